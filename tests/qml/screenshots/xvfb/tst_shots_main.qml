import QtQuick

// The main window on each page of its stack, and the busy layer.
ShotCase {
    id: shotsMain
    name: "ShotsMain"
    shots: [
        { name: "main-window", url: "qrc:/WelcomeScreen.qml", window: true, wait: 1500 },
        { name: "main-window-workspace-status", url: "qrc:/WelcomeScreen.qml", window: true, props: { currentIndex: 1 } },
        { name: "main-window-workspace-editor", url: "qrc:/WelcomeScreen.qml", window: true, props: { currentIndex: 2 } },
        { name: "main-window-screen-status", url: "qrc:/WelcomeScreen.qml", window: true, props: { currentIndex: 3 } },
        { name: "main-window-screen-editor", url: "qrc:/WelcomeScreen.qml", window: true, props: { currentIndex: 4 } },
        { name: "main-window-osint", url: "qrc:/WelcomeScreen.qml", window: true, props: { currentIndex: 5 } },
        { name: "main-window-support", url: "qrc:/WelcomeScreen.qml", window: true, props: { currentWebIndex: 3 }, wait: 1500 },
        { name: "user-area", url: "qrc:/UserArea.qml", w: 800, h: 500, wait: 1500 }
    ]
}
