import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util

// The stored proxies by name, with add, edit and delete.
Item {
    id: container
    objectName: "container"

    function getDesign() {
        return typeof design !== "undefined" ? design : null
    }

    function designColor(role) {
        var set = getDesign()
        return set ? set[role] || "" : ""
    }

    function openPopup(url, props) {
        return Util.openPopup(url, main, props)
    }

    function addProxy() {
        controller.clearProxy()
        return openPopup("qrc:/EditProxy.qml", { "isNew": true, "caller": container })
    }

    function editProxy(proxy) {
        controller.clearProxy()
        controller.proxy.country = proxy.country
        controller.proxy.publicIP = proxy.publicIP
        return openPopup("qrc:/EditProxy.qml", { "proxy": proxy, "caller": container })
    }

    function deleteProxy(proxy) {
        var confirmation = openPopup("qrc:/Confirmation.qml", {
            "caller": container,
            "confirmationText": controller.deleteProxyQuestion(proxy)
        })
        if (confirmation) {
            confirmation.objectName = "deleteConfirmation"
            confirmation.ok.connect(function () { controller.deleteProxy(proxy) })
        }
        return confirmation
    }

    function scrollUp() {
        scroll.position = Math.max(0, scroll.position - 0.1)
    }

    function scrollDown() {
        if (proxyList.height >= proxyList.contentHeight)
            return
        var last = (proxyList.contentHeight - proxyList.height) / proxyList.contentHeight
        scroll.position = Math.min(last, scroll.position + 0.1)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 25

            ZarvoText {
                color: container.designColor("popupText")
                text: qsTr("Proxies")
            }
            ButtonImage {
                id: addButton
                objectName: "addButton"
                Layout.preferredWidth: 16
                Layout.preferredHeight: 16
                Layout.leftMargin: 5
                image: "qrc:/img/plus"
                sourceSizeheight: 16
                toolTipTextBold: qsTr("[Add New Proxy]")
                toolTipText: qsTr("Add a new proxy to the list")
                doClickWorkaround: true
                onClicked: container.addProxy()
            }
            Item {
                Layout.fillWidth: true
            }
        }

        ButtonImage {
            objectName: "scrollUpButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            image: "qrc:/img/arrow-button-up"
            sourceSizeheight: 18
            isArrow: true
            isInversed: true
            toolTipTextBold: qsTr("Scroll Top")
            onClicked: container.scrollUp()
        }

        ListView {
            id: proxyList
            objectName: "proxyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            model: controller.proxies
            ScrollIndicator.vertical: ScrollIndicator {}
            ScrollBar.vertical: ScrollBar {
                id: scroll
                objectName: "scroll"
                policy: ScrollBar.AlwaysOff
            }

            delegate: Rectangle {
                id: row
                required property var modelData
                objectName: "row"
                width: proxyList.width
                height: 25
                color: container.designColor("inputBackground")

                RowLayout {
                    anchors.fill: parent
                    spacing: 5

                    ZarvoText {
                        objectName: "name"
                        Layout.fillWidth: true
                        Layout.leftMargin: 5
                        Layout.alignment: Qt.AlignVCenter
                        color: container.designColor("inputText")
                        textFormat: Text.PlainText
                        text: row.modelData ? row.modelData.name : ""
                    }
                    ButtonImage {
                        objectName: "editButton"
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        image: "qrc:/img/task-list-edit"
                        sourceSizeheight: 16
                        toolTipTextBold: qsTr("[Edit]")
                        toolTipText: qsTr("Edit selected proxy")
                        doClickWorkaround: true
                        onClicked: container.editProxy(row.modelData)
                    }
                    ButtonImage {
                        objectName: "deleteButton"
                        Layout.preferredWidth: 16
                        Layout.preferredHeight: 16
                        Layout.rightMargin: 10
                        image: "qrc:/img/bin"
                        sourceSizeheight: 16
                        toolTipTextBold: qsTr("[Delete]")
                        toolTipText: qsTr("Deletes selected proxy from the list")
                        doClickWorkaround: true
                        onClicked: container.deleteProxy(row.modelData)
                    }
                }
            }
        }

        ButtonImage {
            objectName: "scrollDownButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            Layout.bottomMargin: 5
            image: "qrc:/img/arrow-button-down"
            sourceSizeheight: 18
            isArrow: true
            isInversed: true
            toolTipTextBold: qsTr("Scroll Down")
            onClicked: container.scrollDown()
        }
    }
}
