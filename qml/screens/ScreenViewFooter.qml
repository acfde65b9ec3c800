import QtQuick

// Collapsed footer of a screen window: a click anywhere expands it.
Rectangle {
    id: main
    property var design: controller && controller.design ? controller.design.screen : null
    color: design && design.foreground ? design.foreground : "#2b2b2b"

    Image {
        anchors.centerIn: parent
        source: "qrc:/img/arrow-button-circle-up"
        sourceSize.height: 16
        height: 16
        fillMode: Image.PreserveAspectFit
    }

    MouseArea {
        anchors.fill: parent
        onClicked: screen.showFooter()
    }
}
