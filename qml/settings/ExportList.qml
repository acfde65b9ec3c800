import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One checkable list of workspaces, screens or proxies; the check lives in
// each object's `checked`, so the selection outlives the dialog.
Item {
    id: container
    objectName: "container"

    property alias model: listview.model

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    function scrollUp() {
        scroll.position = Math.max(0, scroll.position - 0.1)
    }

    function scrollDown() {
        if (listview.height >= listview.contentHeight)
            return
        var last = (listview.contentHeight - listview.height) / listview.contentHeight
        scroll.position = Math.min(last, scroll.position + 0.1)
    }

    ColumnLayout {
        width: container.width
        height: container.height
        spacing: 0

        ButtonImage {
            objectName: "scrollUpButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            Layout.alignment: Qt.AlignTop | Qt.AlignHCenter
            toolTipTextBold: qsTr("Scroll Top")
            image: "qrc:/img/arrow-button-up"
            sourceSizeheight: 18
            isArrow: true
            isInversed: true
            onClicked: container.scrollUp()
        }

        ListView {
            id: listview
            objectName: "listview"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            ScrollIndicator.vertical: ScrollIndicator {}
            ScrollBar.vertical: ScrollBar {
                id: scroll
                objectName: "scroll"
                policy: ScrollBar.AlwaysOff
            }

            delegate: Item {
                required property var modelData
                readonly property bool named: modelData && modelData.name !== ""
                objectName: "row"
                width: listview.width
                height: named ? 30 : 0
                visible: named

                Rectangle {
                    anchors.fill: parent
                    color: container.designColor("inputBackground")

                    RowLayout {
                        anchors.fill: parent
                        anchors.rightMargin: 5

                        ZarvoCheckBox {
                            objectName: "check"
                            Layout.preferredHeight: 15
                            Accessible.name: modelData ? modelData.name : ""
                            // Kept in step with the object after a click too (Select All/None).
                            Binding on checked {
                                value: modelData ? modelData.checked : false
                            }
                            onCheckedChanged: {
                                if (modelData && modelData.checked !== checked)
                                    modelData.checked = checked
                            }
                        }
                        ZarvoText {
                            objectName: "name"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignVCenter
                            clip: true
                            color: container.designColor("inputText")
                            textFormat: Text.PlainText
                            text: modelData ? modelData.name : ""
                        }
                    }
                }
            }
        }

        ButtonImage {
            objectName: "scrollDownButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            Layout.bottomMargin: 5
            Layout.alignment: Qt.AlignBottom | Qt.AlignHCenter
            toolTipTextBold: qsTr("Scroll Down")
            image: "qrc:/img/arrow-button-down"
            sourceSizeheight: 18
            isArrow: true
            isInversed: true
            onClicked: container.scrollDown()
        }
    }
}
