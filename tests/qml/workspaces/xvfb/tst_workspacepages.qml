import QtQuick
import QtTest

// The workspace pages with real stand-in browsers: the status page's tiles
// in every run state with their questions, the strip's fades, arrows and
// one open per double click, a resource edit reaching the running browser,
// and the question before moving a resource out of a running workspace.
TestCase {
    id: root
    name: "WorkspacePages"
    width: 1300
    height: 900
    when: windowShown
    visible: true

    property var design: controller.design.general
    function getDesign() { return design }

    readonly property string logDir: harness.userFolder + "/browser-logs"
    property int made: 0
    property var started: []

    function uniqueName(base) {
        made += 1
        return base + " " + made
    }

    function newWorkspace(base) {
        var name = uniqueName(base)
        controller.addWorkspace(name, false, null, "", 0, true, true, false, false, 1, 1, false, "")
        var list = controller.workspaces
        for (var i = 0; i < list.length; ++i)
            if (list[i].name === name)
                return list[i]
        return null
    }

    // Every browser started from now on logs to this file.
    function nextLog() {
        var path = logDir + "/ws-" + (++made) + ".log"
        harness.setEnvironment("ZARVO_STANDIN_LOG", path)
        return path
    }

    function logEvents(path, kind) {
        var text = harness.readFile(path)
        var out = []
        var lines = text.split("\n")
        for (var i = 0; i < lines.length; ++i) {
            if (lines[i].trim() === "")
                continue
            var e = JSON.parse(lines[i])
            if (!kind || e.event === kind)
                out.push(e)
        }
        return out
    }

    function messageActions(path) {
        return logEvents(path, "message").map(function(e) { return e.message.action })
    }

    function openRunning(ws) {
        var log = nextLog()
        controller.openWorkspace(ws)
        tryCompare(ws, "isRunning", true, 20000)
        tryVerify(function() { return logEvents(log, "connected").length > 0 }, 20000)
        started.push(ws)
        return log
    }

    // The folder above runs offscreen and finds this file too: browser
    // windows and tints need the X server.
    function init() {
        if (Qt.platform.pluginName === "offscreen")
            skip("needs the X server")
    }

    function initTestCase() {
        harness.setEnvironment("ZARVO_STANDIN_NOWEB", "1")
        harness.writeFile(logDir + "/.keep", "")
    }

    function cleanupTestCase() {
        for (var i = 0; i < started.length; ++i)
            if (started[i])
                controller.closeWorkspace(started[i])
        wait(300)
    }

    Loader {
        id: loader
        anchors.fill: parent
    }

    // The host of the lists and dialogs that the test makes itself.
    Item {
        id: main
        objectName: "main"
        anchors.fill: parent
        property var design: controller.design.workspaceEditor
        function getDesign() { return design }
    }

    function load(url) {
        loader.source = ""
        loader.source = url
        tryCompare(loader, "status", Loader.Ready)
        return loader.item
    }

    // The tile of `ws`, once the grid has made it.
    function tileOf(page, ws) {
        var grid = findChild(page, "grid")
        for (var tries = 0; tries < 100; ++tries) {
            for (var i = 0; i < controller.workspaces.length; ++i)
                if (controller.workspaces[i] === ws)
                    grid.positionViewAtIndex(i, GridView.Contain)
            var tiles = grid.contentItem.children
            for (var j = 0; j < tiles.length; ++j)
                if (tiles[j].objectName === "tile" && tiles[j].workspace === ws)
                    return tiles[j]
            wait(20)
        }
        return null
    }

    function question(page) {
        var popup = findChild(page, "confirmation")
        return popup && popup.opened ? popup : null
    }

    function answer(page, how) {
        var popup = question(page)
        verify(popup, "a question is open")
        if (how === "ok")
            mouseClick(findChild(popup.contentItem, "okButton"))
        else if (how === "cancel")
            mouseClick(findChild(popup.contentItem, "cancelButton"))
        else {
            // A browser's window may hold the activation of the X server:
            // keys reach the popup only while its window is the active one.
            var win = popup.parent ? popup.parent.Window.window : null
            if (win) {
                win.requestActivate()
                for (var i = 0; i < 100 && !win.active; ++i)
                    wait(20)
            }
            keyClick(Qt.Key_Escape)
        }
        tryVerify(function() { return findChild(page, "confirmation") === null })
    }

    function tilesOf(list) {
        var out = []
        var children = list.contentItem.children
        for (var i = 0; i < children.length; ++i)
            if (children[i].objectName === "tile" && children[i].workspace)
                out.push(children[i])
        return out
    }

    function visibleCorners(tile) {
        var out = []
        var names = ["memoryBadge", "storageBadge", "logButton", "restoreButton", "sleepButton", "closeButton"]
        for (var i = 0; i < names.length; ++i)
            if (findChild(tile, names[i]).visible)
                out.push(names[i])
        return out.join(",")
    }

    function test_statusTiles_data() {
        return [
            { tag: "running", state: "running", corners: "memoryBadge,storageBadge,logButton,sleepButton,closeButton",
              closed: false, opacity: 1 },
            { tag: "sleeping", state: "sleeping", corners: "logButton,restoreButton,closeButton", closed: true, opacity: 0.7 },
            { tag: "closed", state: "closed", corners: "", closed: true, opacity: 0.7 },
        ]
    }

    function test_statusTiles(data) {
        var ws = newWorkspace("State")
        if (data.state !== "closed")
            openRunning(ws)
        if (data.state === "sleeping") {
            controller.sleepWorkspace(ws)
            tryCompare(ws, "isRunning", false)
            verify(ws.hasSavedState)
        }
        var page = load("qrc:/AllWorkspaces.qml")
        var tile = tileOf(page, ws)
        verify(tile)
        compare(visibleCorners(tile), data.corners)
        compare(findChild(tile, "closedText").visible, data.closed)
        compare(findChild(tile, "caption").opacity, data.opacity)
        compare(findChild(tile, "caption").text, ws.name)
        if (data.state === "running")
            tryVerify(function() { return findChild(findChild(tile, "memoryBadge"), "value").text.indexOf("MB") > 0 }, 5000)
    }

    // The questions before sleep and close, and what each answer does.
    function test_questions_data() {
        return [
            { tag: "sleep, not acquiring", button: "sleepButton", acquiring: false, text: "", after: "sleeping" },
            { tag: "sleep while acquiring, cancel", button: "sleepButton", acquiring: true, answer: "cancel",
              text: "Acquisition in progress. If you close now the ongoing acquisition will be cancelled.", after: "running" },
            { tag: "sleep while acquiring, escape", button: "sleepButton", acquiring: true, answer: "escape",
              text: "Acquisition in progress. If you close now the ongoing acquisition will be cancelled.", after: "running" },
            { tag: "sleep while acquiring, ok", button: "sleepButton", acquiring: true, answer: "ok",
              text: "Acquisition in progress. If you close now the ongoing acquisition will be cancelled.", after: "sleeping" },
            { tag: "close, cancel", button: "closeButton", acquiring: false, answer: "cancel",
              text: "Do You want to stop and clear selected workspace?", after: "running" },
            { tag: "close, ok", button: "closeButton", acquiring: false, answer: "ok",
              text: "Do You want to stop and clear selected workspace?", after: "closed" },
            { tag: "close while acquiring, ok", button: "closeButton", acquiring: true, answer: "ok",
              text: "Acquisition in progress. If you close now the ongoing acquisition will be cancelled.", after: "closed" },
            { tag: "close sleeping, escape", button: "closeButton", sleeping: true, acquiring: false, answer: "escape",
              text: "Do You want to stop and clear selected workspace?", after: "sleeping" },
        ]
    }

    function test_questions(data) {
        var ws = newWorkspace("Asked")
        openRunning(ws)
        if (data.sleeping) {
            controller.sleepWorkspace(ws)
            tryCompare(ws, "isRunning", false)
        }
        ws.isAcquiring = data.acquiring
        var page = load("qrc:/AllWorkspaces.qml")
        var tile = tileOf(page, ws)
        verify(tile, "tile shown")
        var corner = findChild(tile, data.button)
        verify(corner, data.button)
        mouseClick(findChild(corner, "button"))
        if (data.text === "") {
            compare(question(page), null)
        } else {
            var popup = question(page)
            verify(popup)
            compare(popup.confirmationTitle, "CONFIRMATION")
            compare(popup.confirmationText, data.text)
            answer(page, data.answer)
        }
        ws.isAcquiring = false
        var running = data.after === "running"
        tryCompare(ws, "isRunning", running, 5000)
        compare(ws.hasSavedState, data.after !== "closed")
        if (running)
            started.push(ws)
    }

    // A tile click opens; a click on an open workspace only activates it.
    function test_tileClickOpens() {
        var ws = newWorkspace("Clicked")
        var page = load("qrc:/AllWorkspaces.qml")
        var log = nextLog()
        mouseClick(findChild(tileOf(page, ws), "tileArea"))
        tryCompare(ws, "isRunning", true, 20000)
        started.push(ws)
        tryVerify(function() { return logEvents(log, "connected").length > 0 }, 20000)
        wait(300)
        var badge = findChild(tileOf(page, ws), "memoryBadge")
        mouseClick(badge)
        tryVerify(function() { return messageActions(log).indexOf("activate") >= 0 }, 5000, JSON.stringify(messageActions(log)))
        compare(logEvents(log, "start").length, 1)
    }

    // Fades and arrow clamps of the strip, and one open per double click.
    function test_strip() {
        while (controller.workspaces.length < 8)
            newWorkspace("Strip")
        var strip = load("qrc:/WorkspaceList.qml")
        strip.tileWidth = 150
        strip.tileHeight = 100
        loader.width = 600
        var list = findChild(strip, "list")
        var scroll = findChild(strip, "scroll")
        waitForRendering(list)
        // 75 px beyond the right edge: half shown.
        list.contentX = 0
        var tiles = tilesOf(list)
        tiles.sort(function(a, b) { return a.x - b.x })
        list.contentX = tiles[0].x + 30
        compare(tiles[0].opacity, 0.8)
        list.contentX = tiles[3].x + 150 - 75 - list.width
        compare(tiles[3].opacity, 0.5)

        scroll.position = 0.05
        mouseClick(findChild(strip, "buttonScrollLeft"))
        compare(scroll.position, 0)
        var end = (list.contentWidth - list.width) / list.contentWidth
        for (var i = 0; i < 20; ++i)
            mouseClick(findChild(strip, "buttonScrollRight"))
        compare(scroll.position.toFixed(6), end.toFixed(6))
        mouseClick(findChild(strip, "buttonScrollLeft"))
        compare(scroll.position.toFixed(6), (end - 0.1).toFixed(6))

        // A double click opens once.
        list.contentX = 0
        wait(300)
        tiles = tilesOf(list)
        tiles.sort(function(a, b) { return a.x - b.x })
        var ws = tiles[0].workspace
        if (ws.isRunning) {
            controller.closeWorkspace(ws)
            tryCompare(ws, "isRunning", false)
        }
        var log = nextLog()
        mouseDoubleClickSequence(findChild(tiles[0], "tileArea"))
        tryCompare(ws, "isRunning", true, 20000)
        started.push(ws)
        tryVerify(function() { return logEvents(log, "connected").length > 0 }, 20000)
        wait(500)
        compare(logEvents(log, "start").length, 1)
        compare(messageActions(log).indexOf("activate"), -1)

        // A host that asks for the click only hears of it.
        strip.fromWorkspace = true
        var clicked = []
        strip.wspaceClicked.connect(function(w) { clicked.push(w) })
        wait(300)
        tiles = tilesOf(list)
        tiles.sort(function(a, b) { return a.x - b.x })
        var otherTile = tiles[0].workspace === ws ? tiles[1] : tiles[0]
        var other = otherTile.workspace
        var wasRunning = other.isRunning
        mouseClick(findChild(otherTile, "tileArea"))
        compare(clicked.length, 1)
        compare(clicked[0], other)
        wait(300)
        compare(other.isRunning, wasRunning)
        loader.width = Qt.binding(function() { return root.width })
    }

    // An edit of a running workspace's resource reaches its browser.
    function test_editSendsUpdate() {
        var ws = newWorkspace("Updated")
        var r = controller.createResource(ws, false)
        verify(controller.saveResource(r, { name: "page", value: "https://page/" }, []))
        controller.addResource(ws, r, 0)
        var log = openRunning(ws)
        // The program takes the browser's connection a little after the
        // browser logged it; a message sent before that is not delivered.
        wait(1000)
        var before = messageActions(log).filter(function(a) { return a === "update" }).length
        loader.source = ""
        var dialog = Qt.createComponent("qrc:/EditResource.qml").createObject(main, {
            caller: main, workspace: ws, resource: r })
        dialog.open()
        tryCompare(dialog, "opened", true)
        findChild(dialog.contentItem, "textUrl").text = "page.example/changed"
        mouseClick(findChild(dialog.contentItem, "okButton"))
        tryCompare(dialog, "visible", false)
        dialog.destroy()
        compare(r.value, "https://page.example/changed")
        tryVerify(function() { return messageActions(log).filter(function(a) { return a === "update" }).length > before }, 5000,
                  JSON.stringify(messageActions(log)) + " " + ws.isRunning)
    }

    // Moving out of a running workspace asks first.
    function test_moveOutOfRunningAsks_data() {
        return [ { tag: "cancel", answer: "cancel", moved: false }, { tag: "ok", answer: "ok", moved: true } ]
    }

    function test_moveOutOfRunningAsks(data) {
        var a = newWorkspace("Running source")
        var r = controller.createResource(a, false)
        verify(controller.saveResource(r, { name: "leaving", value: "https://leaving/" }, []))
        controller.addResource(a, r, 0)
        var b = newWorkspace("Quiet target")
        openRunning(a)
        loader.source = ""
        var page = main
        var host = Qt.createComponent("qrc:/ResourceList.qml")
        var listA = host.createObject(page, { x: 20, y: 400, width: 260, height: 300, workspace: a, canDragGroup: true })
        var listB = host.createObject(page, { x: 400, y: 400, width: 260, height: 300, workspace: b, canDragGroup: true })
        waitForRendering(listB)
        var view = findChild(listA, "listview")
        var row = null
        for (var k = 0; k < view.contentItem.children.length; ++k)
            if (view.contentItem.children[k].objectName === "row" && view.contentItem.children[k].entry === r)
                row = view.contentItem.children[k]
        var area = findChild(row, "mouseArea")
        var lastB = null
        var rowsB = findChild(listB, "listview").contentItem.children
        for (var m = 0; m < rowsB.length; ++m)
            if (rowsB[m].objectName === "row" && rowsB[m].isLast)
                lastB = rowsB[m]
        var strip = findChild(lastB, "serparatorLast")
        // Let go with the pointer on the middle of the strip.
        var start = area.mapToItem(root, 40, 10)
        var goal = strip.mapToItem(root, strip.width / 2, strip.height / 2)
        mousePress(root, start.x, start.y)
        for (var i = 1; i <= 12; ++i) {
            mouseMove(root, start.x + (goal.x - start.x) * i / 12, start.y + (goal.y - start.y) * i / 12)
            wait(5)
        }
        mouseRelease(root, goal.x, goal.y)
        var popup = question(page)
        verify(popup, "asked before moving")
        compare(popup.confirmationText,
                "Do You want to move selected resource?\nAll tabs of this resource in running/saved workspace will be closed.")
        answer(page, data.answer)
        wait(300)
        compare(b.resources.length, data.moved ? 2 : 1)
        compare(a.resources.length, data.moved ? 1 : 2)
        listA.destroy()
        listB.destroy()
    }
}
