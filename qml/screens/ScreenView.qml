import QtQuick
import QtQuick.Layouts
import "qrc:/keynav.js" as KeyNav

// Title bar of a screen window: the screen's name and the product logo, which
// brings the main window back.
Rectangle {
    id: main
    objectName: "main"
    property var design: controller && controller.design ? controller.design.screen : null
    function getDesign() { return design }
    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    color: designColor("foreground")

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 50
        spacing: 0

        ZarvoText {
            id: title
            objectName: "title"
            Layout.leftMargin: 5
            Layout.preferredWidth: 400
            Layout.maximumWidth: 400
            Layout.alignment: Qt.AlignVCenter
            text: screen ? screen.name : ""
            font.pointSize: 14
            elide: Text.ElideRight
            color: main.designColor("foregroundText")
        }

        // Reaches back over the title, so the logo stands centred over the bar.
        Item {
            id: logoArea
            objectName: "logoArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: -400
            activeFocusOnTab: true
            Keys.onPressed: (event) => {
                if (KeyNav.activates(event)) {
                    event.accepted = true
                    controller.showMainScreen()
                }
            }
            Accessible.role: Accessible.Button
            Accessible.name: controller ? controller.title : ""
            Accessible.onPressAction: controller.showMainScreen()
            ZarvoImage {
                objectName: "logo"
                anchors.centerIn: parent
                source: controller ? controller.logoMini : ""
                sourceSize.height: 45
                fillMode: Image.Pad

                FocusRing {
                    shown: logoArea.activeFocus
                }
            }
            MouseArea {
                objectName: "logoMouseArea"
                anchors.fill: parent
                onClicked: controller.showMainScreen()
            }
        }
    }
}
