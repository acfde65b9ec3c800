import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util
import "qrc:/keynav.js" as KeyNav

// One list of regular expressions: an enabled box, copy and duplicate on
// every row; add, edit and delete only where the list can be edited. Tab
// reaches the current row and its controls; Up and Down go from row to row.
Item {
    id: container
    objectName: "container"
    property bool canEdit: true
    property alias model: list.model
    property alias title: titleText.text

    function getDesign() { return design }

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    // Popups belong to the main window; alone (as in a test) to the list.
    function popupParent() {
        return typeof main !== "undefined" && main ? main : container
    }

    function openPopup(url, properties) {
        return Util.openPopup(url, popupParent(), properties)
    }

    function addRegex() {
        openPopup("qrc:/EditRegex.qml", {})
    }

    function editRegex(entry) {
        openPopup("qrc:/EditRegex.qml", { regex: entry })
    }

    function duplicateRegex(entry) {
        openPopup("qrc:/EditRegex.qml", { name: entry.name, value: entry.value, checked: entry.checked })
    }

    function deleteRegex(entry) {
        var popup = openPopup("qrc:/Confirmation.qml", {
            caller: container,
            confirmationText: qsTr("Do You want to delete selected Regex?")
        })
        if (popup)
            popup.ok.connect(function() { controller.deleteRegex(entry) })
    }

    // The box follows its entry; only a state that differs from the entry's
    // is the user's own change, and only that one is stored.
    function setEnabled(entry, enabled) {
        if (!entry || entry.checked === enabled)
            return
        entry.checked = enabled
        // Refused by the file (the notice says so): the box shows what is stored.
        if (!controller.updateRegex(entry))
            entry.checked = !enabled
    }

    function scrollUp() {
        scrollBar.position = Math.max(0, scrollBar.position - 0.1)
    }

    function scrollDown() {
        if (list.height >= list.contentHeight)
            return
        var end = (list.contentHeight - list.height) / list.contentHeight
        scrollBar.position = Math.min(end, scrollBar.position + 0.1)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: false
            Layout.preferredHeight: 25
            spacing: 0

            ZarvoText {
                id: titleText
                objectName: "title"
                color: container.designColor("popupText")
                verticalAlignment: Text.AlignVCenter
                Layout.fillHeight: true
            }
            ButtonImage {
                objectName: "addButton"
                visible: container.canEdit
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                Layout.leftMargin: 5
                sourceSizeheight: 16
                image: "qrc:/img/plus"
                toolTipTextBold: qsTr("[Add New Regex]")
                toolTipText: qsTr("Add a new regex to the list")
                doClickWorkaround: true
                onClicked: container.addRegex()
            }
            Item {
                Layout.fillWidth: true
            }
        }

        ButtonImage {
            objectName: "scrollUp"
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            sourceSizeheight: 18
            isArrow: true
            isInversed: true
            image: "qrc:/img/arrow-button-up"
            toolTipTextBold: qsTr("Scroll Top")
            onClicked: container.scrollUp()
        }

        Rectangle {
            objectName: "columnHeader"
            Layout.fillWidth: true
            Layout.preferredHeight: 25
            color: container.designColor("background")

            Row {
                anchors.fill: parent

                ZarvoText {
                    width: 50
                    height: parent.height
                    text: qsTr("Enabled")
                    font.bold: true
                    color: container.designColor("backgroundText")
                    verticalAlignment: Text.AlignVCenter
                }
                ZarvoText {
                    width: 205
                    height: parent.height
                    leftPadding: 5
                    text: qsTr("Name")
                    font.bold: true
                    color: container.designColor("backgroundText")
                    verticalAlignment: Text.AlignVCenter
                }
                ZarvoText {
                    width: parent.width - 255
                    height: parent.height
                    leftPadding: 5
                    text: qsTr("Value")
                    font.bold: true
                    color: container.designColor("backgroundText")
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        ListView {
            id: list
            objectName: "list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            property string keyFocusId: ""
            onModelChanged: KeyNav.followModel(list)
            ScrollBar.vertical: ScrollBar {
                id: scrollBar
                objectName: "scrollBar"
                policy: ScrollBar.AlwaysOff
            }
            ScrollIndicator.vertical: ScrollIndicator {}

            delegate: Rectangle {
                id: row
                objectName: "row"
                required property var modelData
                required property int index
                width: ListView.view.width
                height: 25
                color: container.designColor("inputBackground")
                readonly property bool keyCurrent: ListView.isCurrentItem
                activeFocusOnTab: keyCurrent
                onActiveFocusChanged: if (activeFocus) KeyNav.focused(list, index)
                // Up and Down from the row or anything on it.
                Keys.onPressed: (event) => { event.accepted = KeyNav.move(list, event, row.index, true) }
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData ? modelData.name : ""
                Accessible.description: modelData ? modelData.value : ""

                FocusRing {
                    inset: true
                    shown: row.activeFocus
                }

                RowLayout {
                    anchors.fill: parent
                    spacing: 0

                    ZarvoCheckBox {
                        objectName: "enabledBox"
                        Layout.preferredWidth: 50
                        Layout.fillHeight: true
                        activeFocusOnTab: row.keyCurrent
                        Accessible.name: qsTr("Enabled")
                        Accessible.description: row.modelData ? row.modelData.name : ""
                        checked: row.modelData ? row.modelData.checked : false
                        onCheckedChanged: container.setEnabled(row.modelData, checked)
                    }
                    ZarvoText {
                        objectName: "nameText"
                        Layout.preferredWidth: 200
                        Layout.leftMargin: 5
                        Layout.fillHeight: true
                        text: row.modelData ? row.modelData.name : ""
                        color: container.designColor("inputText")
                        verticalAlignment: Text.AlignVCenter
                    }
                    ButtonImage {
                        objectName: "copyButton"
                        activeFocusOnTab: row.keyCurrent
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        Layout.margins: 5
                        sourceSizeheight: 16
                        image: "qrc:/img/page_snapshot"
                        toolTipTextBold: qsTr("[Copy]")
                        toolTipText: qsTr("Copy selected regex")
                        doClickWorkaround: true
                        onClicked: controller.copyToClipboard(row.modelData.value)
                    }
                    ZarvoText {
                        objectName: "valueText"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        text: row.modelData ? row.modelData.value : ""
                        color: container.designColor("inputText")
                        verticalAlignment: Text.AlignVCenter
                    }
                    ButtonImage {
                        objectName: "editButton"
                        activeFocusOnTab: row.keyCurrent
                        visible: container.canEdit
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        Layout.margins: 5
                        sourceSizeheight: 16
                        image: "qrc:/img/task-list-edit"
                        toolTipTextBold: qsTr("[Edit]")
                        toolTipText: qsTr("Edit selected regex")
                        doClickWorkaround: true
                        onClicked: container.editRegex(row.modelData)
                    }
                    ButtonImage {
                        objectName: "duplicateButton"
                        activeFocusOnTab: row.keyCurrent
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        Layout.rightMargin: container.canEdit ? 0 : 10
                        sourceSizeheight: 16
                        image: "qrc:/img/file-add"
                        toolTipTextBold: qsTr("[Duplicate]")
                        toolTipText: qsTr("Duplicate selected regex")
                        doClickWorkaround: true
                        onClicked: container.duplicateRegex(row.modelData)
                    }
                    ButtonImage {
                        objectName: "deleteButton"
                        activeFocusOnTab: row.keyCurrent
                        visible: container.canEdit
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        Layout.leftMargin: 5
                        Layout.rightMargin: 10
                        sourceSizeheight: 16
                        image: "qrc:/img/bin"
                        toolTipTextBold: qsTr("[Delete]")
                        toolTipText: qsTr("Deletes selected regex from the list")
                        doClickWorkaround: true
                        onClicked: container.deleteRegex(row.modelData)
                    }
                }
            }
        }

        ButtonImage {
            objectName: "scrollDown"
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            Layout.bottomMargin: 5
            sourceSizeheight: 18
            isArrow: true
            isInversed: true
            image: "qrc:/img/arrow-button-down"
            toolTipTextBold: qsTr("Scroll Down")
            onClicked: container.scrollDown()
        }
    }
}
