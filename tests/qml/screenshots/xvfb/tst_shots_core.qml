import QtQuick

// The start-up spinner window.
ShotCase {
    name: "ShotsCore"
    shots: [
        { name: "spinner-window", url: "qrc:/SpinnerWindow.qml", window: true },
    ]
}
