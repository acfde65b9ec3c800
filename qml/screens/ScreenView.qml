import QtQuick

// Title bar of a screen window: the screen's name and the product logo, which
// brings the main window back.
Rectangle {
    id: main
    property var design: controller && controller.design ? controller.design.screen : null
    function getDesign() { return design }
    color: design && design.foreground ? design.foreground : "#2b2b2b"

    Text {
        id: title
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 400
        height: 50
        leftPadding: 5
        verticalAlignment: Text.AlignVCenter
        text: screen ? screen.name : ""
        font.pointSize: 14
        elide: Text.ElideRight
        color: main.design && main.design.foregroundText ? main.design.foregroundText : "white"
    }

    // Reaches back over the title, so the logo stands centred over the bar.
    Item {
        id: logoArea
        anchors.left: title.right
        anchors.leftMargin: -400
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 50
        Image {
            anchors.centerIn: parent
            source: controller ? controller.logoMini : ""
            sourceSize.height: 45
            fillMode: Image.Pad
        }
        MouseArea {
            anchors.fill: parent
            onClicked: controller.showMainScreen()
        }
    }
}
