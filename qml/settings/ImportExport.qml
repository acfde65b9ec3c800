import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The export selection: one checkable list per kind of object.
Item {
    id: container
    objectName: "container"

    function getDesign() {
        return typeof design !== "undefined" ? design : null
    }

    ColumnLayout {
        anchors.fill: parent

        TabBar {
            id: eibar
            objectName: "eibar"
            spacing: 1
            background: Rectangle {
                color: "transparent"
                radius: 5
            }

            ZarvoTabButton {
                objectName: "workspacesTab"
                text: qsTr("Workspaces")
                onClicked: eibar.currentIndex = 0
            }
            ZarvoTabButton {
                objectName: "screensTab"
                text: qsTr("Screens")
                onClicked: eibar.currentIndex = 1
            }
            ZarvoTabButton {
                objectName: "proxiesTab"
                text: qsTr("Proxies")
                onClicked: eibar.currentIndex = 2
            }
        }

        StackLayout {
            objectName: "lists"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: eibar.currentIndex

            ExportList {
                objectName: "workspacesList"
                model: controller.workspaces
            }
            ExportList {
                objectName: "screensList"
                model: controller.screens
            }
            ExportList {
                objectName: "proxiesList"
                model: controller.proxies
            }
        }
    }
}
