import QtQuick
import QtQuick.Window

// Start-up busy window while the domain information loads.
Window {
    id: spinner
    width: 125
    height: 125
    visible: true
    color: "transparent"
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint

    function closeWindow() {
        spinner.close()
    }

    Component.onCompleted: {
        if (!session.isWin) {
            x = Screen.width / 2 - width / 2
            y = Screen.height / 2 - height / 2
        }
    }

    AnimatedImage {
        id: busy
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: 100
        height: 100
        fillMode: Image.PreserveAspectFit
        source: loader
        playing: spinner.visible
    }

    Text {
        anchors.top: busy.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Loading..."
        color: "#808080"
        font.pixelSize: 14
    }
}
