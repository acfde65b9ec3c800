import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The OSINT editor: regular expressions on one tab, bookmarklet scripts on
// the other. The tab chosen last stays while the user visits other pages.
Item {
    id: osint
    objectName: "osint"
    property var design: controller.design ? controller.design.general : null
    function getDesign() { return design }

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 10
        color: osint.designColor("popupBackground")

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 5
            spacing: 0

            TabBar {
                id: tabBar
                objectName: "tabBar"
                Layout.fillWidth: true
                Layout.preferredHeight: 25
                spacing: 1
                currentIndex: tabs.currentIndex
                background: Item {}

                ZarvoTabButton {
                    objectName: "regexTab"
                    text: qsTr("REGEX")
                    height: 25
                    onClicked: tabs.currentIndex = 0
                }
                ZarvoTabButton {
                    objectName: "scriptTab"
                    text: qsTr("SCRIPT")
                    height: 25
                    onClicked: tabs.currentIndex = 1
                }
            }

            StackLayout {
                id: tabs
                objectName: "tabs"
                Layout.fillWidth: true
                Layout.fillHeight: true
                currentIndex: 0

                Regex {
                    objectName: "regexPage"
                }
                Script {
                    objectName: "scriptPage"
                }
            }
        }
    }
}
