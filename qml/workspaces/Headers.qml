import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util

// The extra request headers of a resource as an editable list. The edits
// stay here until the dialog around it stores them: `changes()`.
Item {
    id: headersBlock
    objectName: "headers"
    property var source: null
    // The stored headers could not be read when the block was made: what it
    // shows is not what is stored.
    property bool readFailed: false

    function getDesign() { return design }

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    // The ids of stored entries the user deleted here.
    property var removedIds: []

    // The list as shown: maps of id (empty for a new entry), name and value,
    // with the name and value it showed when it opened.
    function currentEntries() {
        var out = new Array()
        for (var i = 0; i < entries.count; ++i) {
            var e = entries.get(i)
            out.push({ id: e.hid, name: e.name, value: e.value, openedName: e.openedName, openedValue: e.openedValue })
        }
        return out
    }

    // What the store needs to tell the user's changes from the rest: the
    // rows as shown and the deleted ones (controller.saveResource).
    function changes() {
        var out = currentEntries()
        for (var i = 0; i < removedIds.length; ++i)
            out.push({ id: removedIds[i], removed: true })
        return out
    }

    function addEntry() {
        entries.append({ hid: "", name: "", value: "", openedName: "", openedValue: "" })
        list.positionViewAtEnd()
    }

    function deleteEntry(index) {
        var popup = Util.openPopup("qrc:/Confirmation.qml", main, {
            caller: headersBlock, objectName: "confirmation",
            confirmationText: qsTr("Do You want to delete selected entry?") })
        if (popup)
            popup.ok.connect(function() {
                var hid = entries.get(index).hid
                if (hid !== "")
                    removedIds = removedIds.concat([hid])
                entries.remove(index)
            })
        return popup
    }

    function scrollUp() {
        scroll.position = Math.max(0, scroll.position - 0.1)
    }

    function scrollDown() {
        if (list.height >= list.contentHeight)
            return
        scroll.position = Math.min((list.contentHeight - list.height) / list.contentHeight, scroll.position + 0.1)
    }

    ListModel {
        id: entries
        objectName: "entries"
    }

    Component.onCompleted: {
        if (!source)
            return
        readFailed = !source.headersRead()
        var headers = source.headers
        for (var i = 0; i < headers.length; ++i)
            entries.append({ hid: headers[i].id, name: headers[i].name, value: headers[i].value,
                             openedName: headers[i].name, openedValue: headers[i].value })
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 25
            ZarvoText {
                text: qsTr("Headers:")
                color: headersBlock.designColor("popupText")
            }
            ButtonImage {
                objectName: "addHeaderButton"
                Layout.preferredWidth: 25
                Layout.preferredHeight: 25
                image: "qrc:/img/plus"
                sourceSizeheight: 16
                toolTipText: qsTr("Adds new entry to the list")
                toolTipTextBold: qsTr("[Add New Entry]")
                onClicked: headersBlock.addEntry()
            }
            Item { Layout.fillWidth: true }
        }
        ButtonImage {
            objectName: "buttonScrollTop"
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            image: "qrc:/img/arrow-button-up"
            sourceSizeheight: 18
            isArrow: true
            isInversed: true
            toolTipTextBold: qsTr("Scroll Top")
            onClicked: headersBlock.scrollUp()
        }
        ListView {
            id: list
            objectName: "headerList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            model: headersBlock.source ? entries : null
            boundsBehavior: Flickable.StopAtBounds
            ScrollIndicator.vertical: ScrollIndicator {}
            ScrollBar.vertical: ScrollBar {
                id: scroll
                policy: ScrollBar.AlwaysOff
            }
            delegate: RowLayout {
                id: headerRow
                objectName: "headerRow"
                required property int index
                required property string name
                required property string value
                width: list.width
                height: 25
                spacing: 5

                ZarvoTextField {
                    objectName: "headerName"
                    Layout.preferredWidth: 200
                    Layout.preferredHeight: 25
                    hint: qsTr("Name")
                    text: headerRow.name
                    onTextChanged: if (text !== headerRow.name) entries.setProperty(headerRow.index, "name", text)
                }
                ZarvoTextField {
                    objectName: "headerValue"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 25
                    hint: qsTr("Value")
                    text: headerRow.value
                    onTextChanged: if (text !== headerRow.value) entries.setProperty(headerRow.index, "value", text)
                }
                ButtonImage {
                    objectName: "deleteHeaderButton"
                    Layout.preferredWidth: 25
                    Layout.preferredHeight: 25
                    Layout.alignment: Qt.AlignRight
                    image: "qrc:/img/bin"
                    sourceSizeheight: 16
                    isLeftTooTip: true
                    toolTipText: qsTr("Deletes entry from the list")
                    toolTipTextBold: qsTr("[Delete]")
                    doClickWorkaround: true
                    onClicked: headersBlock.deleteEntry(headerRow.index)
                }
            }
        }
        ButtonImage {
            objectName: "buttonScrollDown"
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            Layout.bottomMargin: 10
            image: "qrc:/img/arrow-button-down"
            sourceSizeheight: 18
            isArrow: true
            isInversed: true
            toolTipTextBold: qsTr("Scroll Down")
            onClicked: headersBlock.scrollDown()
        }
    }
}
