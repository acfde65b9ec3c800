import QtQuick
import QtQuick.Window
import QtTest
import "../popups.js" as Popups
import "../named.js" as Named
import QtQuick.Controls
import "qrc:/" as Z

// An open screen window with stand-in browsers: its bars, the footer swap,
// the placeholders until each pane's window is embedded, the logo bringing
// the main window back, and one user's road from the dialog to four panes.
TestCase {
    id: root
    name: "ScreenWindow"
    width: 900
    height: 900
    when: windowShown
    visible: true
    property var design: controller.design.general
    function getDesign() { return design }
    property int currentIndex: 4

    readonly property var colours: ["#ff0000", "#00c800", "#0000ff", "#ffc800"]
    property var resources: []
    property var workspaceList: []

    Loader {
        id: page
        anchors.fill: parent
        source: "qrc:/ScreenEditor.qml"
    }

    // The drag source of the road: a resource row's contract.
    Rectangle {
        id: dragSource
        property string resourceId: ""
        x: 10
        y: 860
        width: 30
        height: 20
        z: 100
        Drag.active: sourceArea.drag.active
        Drag.keys: ["resource"]
        Drag.source: dragSource
        MouseArea {
            id: sourceArea
            anchors.fill: parent
            drag.target: parent
            onReleased: {
                var target = dragSource.Drag.target
                if (target && target.isScreen)
                    target.update(dragSource.resourceId)
                dragSource.x = 10
                dragSource.y = 860
            }
        }
    }

    Window {
        id: mainWindow
        width: 300
        height: 200
        title: "main window of the test"
        x: 1500
        y: 850
    }

    // A page of one colour; "rgb()" because a "#" would start the address's fragment.
    function colourPage(colour) {
        var c = Qt.color(colour)
        return "data:text/html,<html><body style='margin:0;background:rgb(" + Math.round(c.r * 255) + ","
                + Math.round(c.g * 255) + "," + Math.round(c.b * 255) + ")'></body></html>"
    }
    function makeWorkspace(name, first) {
        controller.addWorkspace(name, false, null, "", 0, false, false, false, false,
                                51.1739726374, -1.82237671048, false, "")
        var ws = Named.byName(controller.workspaces, name)
        verify(ws)
        var list = []
        for (var i = first; i < first + 2; ++i) {
            var r = controller.createResource(ws, false)
            r.name = "Pane " + i
            r.value = colourPage(colours[i])
            controller.addResource(ws, r, ws.resources[ws.resources.length - 1])
            controller.database.updateResource(r)
            list.push(r)
        }
        tryVerify(function() { return ws.resources.length === 3 })
        workspaceList.push(ws)
        return list
    }
    function windowNamed(title) {
        var all = harness.topLevelWindows()
        for (var i = 0; i < all.length; ++i)
            if (all[i].title === title)
                return all[i]
        return null
    }
    function parts(win, kind, source) {
        var out = []
        for (var i = 0; i < win.parts.length; ++i) {
            var p = win.parts[i]
            if (p.kind === kind && (source === undefined || p.source === source))
                out.push(p)
        }
        return out
    }
    function colourNear(a, b) {
        var x = Qt.color(a), y = Qt.color(b)
        return Math.abs(x.r - y.r) < 0.16 && Math.abs(x.g - y.g) < 0.16 && Math.abs(x.b - y.b) < 0.16
    }
    function editor() { return page.item }
    function cellTarget(layout, index) {
        var p = findChild(findChild(editor(), "previews"), layout)
        return findChild(findChild(p, "cell" + index), "dragTarget")
    }
    // Other test programs share the X server and may take the activation in
    // the middle of a drag, which ends it: try again, up to three times.
    function dropOn(target, resource) {
        dragSource.resourceId = resource.id
        var centre = target.mapToItem(root, target.width / 2, target.height / 2)
        for (var attempt = 0; attempt < 3; ++attempt) {
            root.Window.window.requestActivate()
            var from = dragSource.mapToItem(root, 5, 5)
            mousePress(root, from.x, from.y)
            for (var step = 1; step <= 10; ++step) {
                mouseMove(root, from.x + (centre.x - from.x) * step / 10, from.y + (centre.y - from.y) * step / 10)
                wait(5)
            }
            for (var again = 0; again < 10 && !target.containsDrag; ++again) {
                mouseMove(root, centre.x + (again % 2), centre.y)
                wait(20)
            }
            if (target.containsDrag)
                break
            mouseRelease(root, 5, 880)
            wait(50)
        }
        verify(target.containsDrag, "the cell takes the drag")
        mouseRelease(root, centre.x, centre.y)
        wait(5)
    }
    // Waits until every pane shows its browser's window.
    function waitForPanes(title, count) {
        var win = null
        tryVerify(function() {
            win = windowNamed(title)
            return win !== null && parts(win, "embedded").length === count
                   && parts(win, "quick", "qrc:/Loader.qml").length === 0
        }, 120000, "every pane embedded")
        return win
    }
    // The colour at the centre of each cell of the pane area (between the
    // 60 px bar and the 20 px footer), by the one cell map.
    function paneColours(win, map) {
        // Other test programs share the X server: keep this window on top.
        harness.raiseWindow(win.title)
        var points = []
        var h = win.height - 60 - 20
        for (var i = 0; i < map.length; ++i) {
            var r = map[i]
            points.push({ x: win.x + Math.round((r[0] + r[2]) / 2 * win.width),
                          y: win.y + 60 + Math.round((r[1] + r[3]) / 2 * h) })
        }
        return harness.screenPixels(points)
    }

    // Drawn pictures and embedded windows need the X server.
    function init() {
        if (Qt.platform.pluginName !== "xcb")
            skip("needs the X server (xcb)")
    }
    function initTestCase() {
        if (Qt.platform.pluginName !== "xcb")
            return
        // There is no window manager to stack windows: keep this one right
        // of where the screen windows open, so the grabs see them.
        root.Window.window.x = 1010
        root.Window.window.y = 0
        resources = makeWorkspace("Window ws A", 0).concat(makeWorkspace("Window ws B", 2))
        tryVerify(function() { return editor() !== null })
        mainWindow.visible = true
        controller.setWindow(mainWindow)
    }
    function cleanupTestCase() {
        for (var i = controller.screens.length - 1; i >= 0; --i)
            if (controller.screens[i].name.indexOf("Window ") === 0)
                controller.deleteScreen(controller.screens[i])
        for (var w = 0; w < workspaceList.length; ++w)
            controller.deleteWorkspace(workspaceList[w])
        mainWindow.visible = false
    }

    function test_barsFooterPlaceholdersAndLogo() {
        controller.addScreen("Window bars", "", 0)
        var screen = Named.byName(controller.screens, "Window bars")
        screen.currentLayout = "twov"
        screen.setCell(0, resources[0].id)
        screen.setCell(1, resources[1].id)
        verify(controller.openScreen(screen))
        var title = "sc: Window bars"
        var win = windowNamed(title)
        verify(win, "the window's title")
        // Each pane shows its placeholder until its browser reports a window.
        compare(parts(win, "quick", "qrc:/Loader.qml").length, 2)
        compare(parts(win, "embedded").length, 0)
        var bar = parts(win, "quick", "qrc:/ScreenView.qml")[0]
        compare(bar.y, 0)
        compare(bar.height, 60)
        var footer = parts(win, "quick", "qrc:/ScreenViewFooter.qml")[0]
        compare(footer.height, 20)
        compare(footer.y + footer.height, win.height)

        win = waitForPanes(title, 2)
        var seen = []
        tryVerify(function() {
            seen = paneColours(windowNamed(title), [[0, 0, .5, 1], [.5, 0, 1, 1]])
            return colourNear(seen[0], colours[0]) && colourNear(seen[1], colours[1])
        }, 60000, "each pane shows its page")

        // The footer opens to 130 px and closes again.
        verify(harness.clickQuickWidget(title, "qrc:/ScreenViewFooter.qml", 200, 10))
        tryVerify(function() {
            win = windowNamed(title)
            var f = parts(win, "quick", "qrc:/ScreenViewFooterExpanded.qml")
            return f.length === 1 && f[0].height === 130
        }, 10000, "expanded footer")
        compare(parts(win, "quick", "qrc:/ScreenViewFooter.qml").length, 0)
        compare(screen.screenListExpanded, true)
        verify(harness.clickQuickWidget(title, "qrc:/ScreenViewFooterExpanded.qml", 200, 10))
        tryVerify(function() {
            win = windowNamed(title)
            var f = parts(win, "quick", "qrc:/ScreenViewFooter.qml")
            return f.length === 1 && f[0].height === 20
                   && parts(win, "quick", "qrc:/ScreenViewFooterExpanded.qml").length === 0
        }, 10000, "collapsed footer")
        compare(screen.screenListExpanded, false)

        // The logo brings the main window back.
        mainWindow.visible = false
        verify(harness.clickQuickWidget(title, "qrc:/ScreenView.qml", Math.round(win.width / 2), 30))
        tryCompare(mainWindow, "visible", true)

        controller.closeScreen(screen)
        tryVerify(function() { return windowNamed(title) === null })
    }

    // From the dialog to four embedded panes, as a user goes.
    function test_usersRoad() {
        editor().addScreen()
        // The dialog's content, found in the window's overlay.
        var dialog = null
        tryVerify(function() {
            var overlay = root.Overlay.overlay
            for (var i = 0; i < overlay.children.length; ++i)
                if (overlay.children[i].visible && findChild(overlay.children[i], "textName"))
                    dialog = overlay.children[i]
            return dialog !== null
        }, 5000, "the new-screen dialog")
        compare(findChild(dialog, "heading").text, "ADD NEW SCREEN")
        findChild(dialog, "textName").text = "Window road"
        mouseClick(findChild(dialog, "okButton"))
        tryVerify(function() { return !dialog.visible })
        var screen = Named.byName(controller.screens, "Window road")
        verify(screen)

        // Select it in the strip.
        var strip = findChild(editor(), "screens")
        var tile = null
        tryVerify(function() {
            function walk(item) {
                if (!item || tile)
                    return
                if (item.objectName === "tile" && item.screen === screen)
                    tile = item
                for (var c = 0; c < item.children.length; ++c)
                    walk(item.children[c])
                if (item.contentItem)
                    walk(item.contentItem)
            }
            walk(strip)
            return tile !== null
        })
        findChild(strip, "list").positionViewAtIndex(controller.screens.indexOf(screen), 0)
        mouseClick(findChild(tile, "tileArea"))
        compare(strip.currentScreen, screen)

        mouseClick(findChild(editor(), "buttonLayoutFour"))
        compare(screen.currentLayout, "four")
        waitForItemPolished(findChild(findChild(editor(), "previews"), "four"))
        waitForRendering(editor())
        for (var c = 0; c < 4; ++c)
            dropOn(cellTarget("four", c), resources[c])
        compare(screen.resource2.workspace.name, "Window ws B")

        mouseClick(findChild(findChild(editor(), "previewPanel"), "openButton"))
        var title = "sc: Window road"
        tryVerify(function() { return windowNamed(title) !== null }, 10000)
        var win = waitForPanes(title, 4)
        var map = [[0, 0, .5, .5], [0, .5, .5, 1], [.5, 0, 1, .5], [.5, .5, 1, 1]]
        var seen = []
        tryVerify(function() {
            seen = paneColours(windowNamed(title), map)
            for (var k = 0; k < 4; ++k)
                if (!colourNear(seen[k], colours[k]))
                    return false
            return true
        }, 60000, "each pane where the layout puts it")
        controller.closeScreen(screen)
        tryVerify(function() { return windowNamed(title) === null })
    }
}
