import QtQuick

// Placeholder of a pane until its browser window is embedded in its place.
Rectangle {
    color: "white"

    Rectangle {
        anchors.centerIn: parent
        width: 150
        height: 150
        color: "white"
        AnimatedImage {
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            source: controller ? controller.loader : ""
        }
    }
}
