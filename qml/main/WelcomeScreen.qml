import QtQuick
import QtQuick.Window

// The main window: hands itself to the controller once complete.
Window {
    id: main
    minimumWidth: 1170
    minimumHeight: 700
    width: 1170
    height: 700
    visible: true
    title: controller.title + " - Ver. " + controller.version

    function addScreen() {
        var component = Qt.createComponent("qrc:/EditScreen.qml")
        if (component.status !== Component.Ready) {
            console.warn("WelcomeScreen::addScreen", component.errorString())
            return
        }
        var dialog = component.createObject(main, { "isNew": true })
        if (!dialog)
            return
        if (dialog.closed)
            dialog.closed.connect(function() { dialog.destroy() })
        if (dialog.open)
            dialog.open()
    }

    Component.onCompleted: {
        if (!session.isWin) {
            x = Screen.width / 2 - width / 2
            y = Screen.height / 2 - height / 2
        }
        controller.setWindow(main)
    }
}
