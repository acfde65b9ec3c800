import QtQuick

// The start-up windows and the bars of a screen window.
ShotCase {
    name: "ShotsCore"
    shots: [
        { name: "spinner-window", url: "qrc:/SpinnerWindow.qml", window: true },
        { name: "screen-bar", url: "qrc:/ScreenView.qml", w: 1200, h: 60 },
        { name: "screen-footer", url: "qrc:/ScreenViewFooter.qml", w: 1200, h: 20 },
        { name: "screen-footer-expanded", url: "qrc:/ScreenViewFooterExpanded.qml", w: 1200, h: 130 },
        { name: "pane-placeholder", url: "qrc:/Loader.qml", w: 400, h: 300 },
    ]
}
