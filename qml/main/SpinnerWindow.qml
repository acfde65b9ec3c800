import QtQuick
import QtQuick.Controls
import QtQuick.Window

// Shown while the domain information loads; start-up closes it through
// closeWindow() and keeps it as the engine's first root object.
ApplicationWindow {
    id: mainSpinner
    objectName: "mainSpinner"
    width: 125
    height: 125
    visible: true
    flags: Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"

    function closeWindow() {
        mainSpinner.close()
    }

    Component.onCompleted: {
        if (!session.isWin) {
            x = Screen.width / 2 - width / 2
            y = Screen.height / 2 - height / 2
        }
    }

    Spinner {
        id: spinner
        objectName: "spinner"
        anchors.fill: parent
        text: qsTr("Loading...")
    }
}
