import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest

// Closing the real main window (the close question answered Yes) while a
// dialog is open: the dialog goes with the window, and nothing may warn on
// the way (a popup's own clean-up once ran into the half-destroyed popup).
TestCase {
    id: testCase
    name: "Shutdown"
    when: windowShown

    property var window: null

    function entry(name) { return findChild(window.contentItem, name) }
    function page(index) { return findChild(window.contentItem, "stack").children[index] }
    function click(item) {
        verify(item, "the control to click")
        mouseClick(item)
    }
    function openPopups() {
        var found = []
        var all = window.Overlay.overlay.children
        for (var i = 0; i < all.length; ++i)
            if (all[i].visible && all[i].contentItem !== undefined)
                found.push(all[i])
        return found
    }

    function cleanup() {
        if (window)
            window.destroy()
        window = null
        wait(50)
    }

    function test_closeWithDialogOpen_data() {
        return [
            { tag: "Settings", open: function () { click(entry("settingsEntry")) } },
            { tag: "About", open: function () { click(entry("aboutEntry")) } },
            { tag: "proxy dialog", popups: 2, open: function () {
                click(entry("settingsEntry"))
                var settings = null
                tryVerify(function () { settings = findChild(window, "popup"); return settings && settings.opened })
                click(findChild(settings.contentItem, "proxyTab"))
                click(findChild(findChild(settings.contentItem, "proxyManager"), "addButton"))
            } },
            { tag: "workspace dialog", open: function () {
                click(entry("workspaceStatusEntry"))
                click(findChild(page(1), "addNewWspaceImageButton"))
            } },
            { tag: "screen dialog", open: function () {
                click(entry("screenEditorEntry"))
                click(findChild(page(4), "addScreenButton"))
            } },
            { tag: "regular-expression dialog", open: function () {
                click(entry("osintEntry"))
                click(findChild(findChild(page(5), "userList"), "addButton"))
            } }
        ]
    }

    function test_closeWithDialogOpen(data) {
        window = Qt.createComponent("qrc:/WelcomeScreen.qml").createObject(testCase)
        verify(window)
        tryVerify(function () { return window.visible && window.width > 0 }, 5000)
        waitForRendering(window.contentItem, 5000)
        data.open()
        tryVerify(function () {
            var shown = openPopups()
            return shown.length === (data.popups || 1)
        }, 5000, data.tag + " is open")
        wait(300)

        harness.setCloseAnswer(true)
        harness.startWarningCapture()
        window.close()
        tryVerify(function () { return !window.visible }, 10000, "the window closed")
        verify(harness.closePrompts() > 0, "closed through the close question")
        // As the program ends: the engine takes the window and all in it.
        window.destroy()
        window = null
        wait(200)
        compare(harness.capturedWarnings().join("\n"), "")
    }
}
