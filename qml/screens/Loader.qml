import QtQuick

// Placeholder of a pane until its browser window is embedded in its place.
Rectangle {
    objectName: "placeholder"
    color: "white"

    Rectangle {
        objectName: "square"
        anchors.centerIn: parent
        width: 150
        height: 150
        color: "white"
        AnimatedImage {
            objectName: "animation"
            anchors.fill: parent
            source: controller ? controller.loader : ""
        }
    }
}
