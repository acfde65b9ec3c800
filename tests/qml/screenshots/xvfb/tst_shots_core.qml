import QtQuick

// The start-up spinner window; and the ground every picture stands on.
ShotCase {
    id: shotsCore
    name: "ShotsCore"
    shots: [
        { name: "spinner-window", url: "qrc:/SpinnerWindow.qml", window: true },
    ]

    // Every wait for a frame (waitForRendering) watches the window's frame
    // reports; from a render thread of its own they once crashed a run of
    // the screenshot command midway. They must come on the tests' thread.
    function test_framesOnTestThread() {
        verify(harness.framesOnTestThread(shotsCore.Window.window))
    }
}
