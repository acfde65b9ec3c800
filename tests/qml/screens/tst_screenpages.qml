import QtQuick
import QtQuick.Layouts
import QtTest
import "popups.js" as Popups
import "named.js" as Named
import QtQuick.Controls
import "qrc:/" as Z

// The screen status page and the screen strip on the real controller: tile
// states, the questions, failed opens with the notice, and "Edit Resource"
// taking the user to the editor with that screen selected.
TestCase {
    id: main
    name: "ScreenPages"
    width: 1300
    height: 900
    when: windowShown
    visible: true
    property var design: controller.design.general
    function getDesign() { return design }
    property int currentIndex: 3

    StackLayout {
        id: stack
        anchors.fill: parent
        currentIndex: main.currentIndex
        Item {}
        Item {
            // The home page's row of screens.
            Item {
                id: homeRow
                width: 900
                height: 110
            }
        }
        Item {}
        Loader { id: statusPage; source: "qrc:/AllScreens.qml" }
        Loader { id: editorPage; source: "qrc:/ScreenEditor.qml" }
    }

    property var workspace: null

    function tileOf(view, screen) {
        var found = null
        function walk(item) {
            if (found || !item)
                return
            if (item.objectName === "tile" && item.screen === screen) {
                found = item
                return
            }
            for (var c = 0; c < item.children.length; ++c)
                walk(item.children[c])
            if (item.contentItem)
                walk(item.contentItem)
        }
        walk(view)
        return found
    }
    function addScreen(name) {
        controller.addScreen(name, "", 0)
        var s = Named.byName(controller.screens, name)
        verify(s, name)
        return s
    }
    function cleanScreens() {
        for (var i = controller.screens.length - 1; i >= 0; --i) {
            var s = controller.screens[i]
            if (s.name.indexOf("Page ") === 0 || s.name === "")
                controller.deleteScreen(s)
        }
    }
    function noticeOf(host) {
        var n = findChild(host, "noResourceError")
        verify(n)
        return n
    }
    function openPopups() { return Popups.openConfirmations(main, main.Overlay.overlay) }
    function waitQuestion() {
        tryVerify(function() { return openPopups().length === 1 }, 5000, "one question")
        return openPopups()[0]
    }

    function initTestCase() {
        controller.addWorkspace("Page ws", false, null, "", 0, false, false, false, false,
                                51.1739726374, -1.82237671048, false, "")
        workspace = Named.byName(controller.workspaces, "Page ws")
        verify(workspace)
        var r = controller.createResource(workspace, false)
        r.name = "Page res"
        r.value = "http://127.0.0.1:9/"
        controller.addResource(workspace, r, workspace.resources[0])
        controller.database.updateResource(r)
        tryVerify(function() { return Named.byName(workspace.resources, "Page res") !== null })
    }
    function cleanupTestCase() {
        cleanScreens()
        controller.deleteWorkspace(workspace)
    }
    function init() {
        cleanScreens()
        main.currentIndex = 3
    }

    // Corner squares and texts by run state.
    function test_tileStates_data() {
        return [
            { tag: "running", running: true, saved: true, badges: true, restore: false, sleep: true, close: true, closed: false, opacity: 1 },
            { tag: "sleeping", running: false, saved: true, badges: false, restore: true, sleep: false, close: true, closed: true, opacity: 0.7 },
            { tag: "closed", running: false, saved: false, badges: false, restore: false, sleep: false, close: false, closed: true, opacity: 0.7 },
        ]
    }
    function test_tileStates(data) {
        var screen = addScreen("Page " + data.tag)
        screen.hasSavedState = data.saved
        screen.isRunning = data.running
        screen.memoryUsage = "12MB"
        screen.storageUsage = "3MB"
        var tile = null
        tryVerify(function() { tile = tileOf(statusPage.item, screen); return tile !== null })
        compare(findChild(tile, "memoryBadge").visible, data.badges)
        compare(findChild(tile, "storageBadge").visible, data.badges)
        compare(findChild(tile, "restoreBox").visible, data.restore)
        compare(findChild(tile, "sleepBox").visible, data.sleep)
        compare(findChild(tile, "closeBox").visible, data.close)
        compare(findChild(tile, "closed").visible, data.closed)
        compare(findChild(tile, "closed").text, "CLOSED")
        compare(findChild(tile, "name").opacity, data.opacity)
        compare(findChild(tile, "name").text, "Page " + data.tag)
        if (data.badges) {
            compare(findChild(findChild(tile, "memoryBadge"), "badgeText").text, "12MB")
            compare(findChild(findChild(tile, "storageBadge"), "badgeText").text, "3MB")
        }
        screen.isRunning = false
    }

    function test_sleepAsksNothingCloseAsks() {
        var screen = addScreen("Page sleeper")
        screen.hasSavedState = true
        screen.isRunning = true
        var page = statusPage.item
        var tile = null
        tryVerify(function() { tile = tileOf(page, screen); return tile !== null })
        mouseClick(findChild(tile, "sleepButton"))
        compare(screen.isRunning, false)
        compare(screen.hasSavedState, true, "sleep keeps the saved state")
        compare(openPopups().length, 0, "sleep asks nothing")

        // Close and clear: CANCEL changes nothing, OK clears.
        mouseClick(findChild(tile, "closeButton"))
        var question = waitQuestion()
        verify(question)
        compare(question.message, "Do You want to stop and clear selected screen?")
        compare(question.title, "CONFIRMATION")
        mouseClick(question.cancel)
        tryVerify(function() { return openPopups().length === 0 })
        compare(screen.hasSavedState, true)
        mouseClick(findChild(tile, "closeButton"))
        question = waitQuestion()
        mouseClick(question.ok)
        tryCompare(screen, "hasSavedState", false)
        compare(findChild(tile, "restoreBox").visible, false)
    }

    // A screen whose current layout has an empty cell opens nothing: the
    // notice comes, and "Edit Resource" shows the editor with that screen.
    function test_failedOpenLeadsToTheEditor_data() {
        return [
            { tag: "tile click", how: "tile" },
            { tag: "restore button", how: "restore" },
            { tag: "memory badge", how: "badge" },
        ]
    }
    function test_failedOpenLeadsToTheEditor(data) {
        var other = addScreen("Page other")
        var screen = addScreen("Page empty cell")
        screen.currentLayout = "four"
        screen.setCell(0, Named.byName(workspace.resources, "Page res").id)
        if (data.how === "restore")
            screen.hasSavedState = true
        if (data.how === "badge")
            screen.isRunning = true
        // The editor shows another screen first.
        findChild(editorPage.item, "screens").currentScreen = other
        var page = statusPage.item
        var tile = null
        tryVerify(function() { tile = tileOf(page, screen); return tile !== null })
        var target = data.how === "tile" ? findChild(tile, "tileArea")
                   : data.how === "restore" ? findChild(tile, "restoreButton") : findChild(tile, "memoryBadge")
        mouseClick(target)
        var notice = noticeOf(page)
        tryCompare(notice, "opened", true)
        compare(notice.okTitle, "Edit Resource")
        if (data.how !== "badge")
            compare(screen.isRunning, false)
        verify(!screen.window, "no window")
        var windows = harness.topLevelWindows()
        for (var i = 0; i < windows.length; ++i)
            verify(windows[i].title !== "sc: Page empty cell", "no screen window was made")
        mouseClick(findChild(notice.contentItem, "okButton"))
        tryCompare(notice, "opened", false)
        compare(main.currentIndex, 4)
        tryCompare(findChild(editorPage.item, "screens"), "currentScreen", screen)
        compare(findChild(editorPage.item, "screenName").text, "Page empty cell")
        screen.isRunning = false
    }

    function test_cancelOnlyCloses() {
        var screen = addScreen("Page cancel")
        screen.currentLayout = "twov"
        var tile = null
        tryVerify(function() { tile = tileOf(statusPage.item, screen); return tile !== null })
        mouseClick(findChild(tile, "tileArea"))
        var notice = noticeOf(statusPage.item)
        tryCompare(notice, "opened", true)
        mouseClick(findChild(notice.contentItem, "cancelButton"))
        tryCompare(notice, "opened", false)
        compare(main.currentIndex, 3)
    }

    function test_addButtonSwitchesToTheEditorFirst() {
        main.currentIndex = 3
        mouseClick(findChild(statusPage.item, "addScreenButton"))
        compare(main.currentIndex, 4, "switched even when the dialog is then cancelled")
    }

    function test_totalsAndRefresh() {
        var page = statusPage.item
        compare(findChild(page, "screenRam").text, controller.screenMemoryStatus)
        compare(findChild(page, "wspaceRam").text, controller.workspaceMemoryStatus)
        controller.screenMemoryStatus = "SCREENS OCCUPIED MEMORY 7MB/1%"
        compare(findChild(page, "screenRam").text, "SCREENS OCCUPIED MEMORY 7MB/1%")
        var screen = addScreen("Page figures")
        screen.isRunning = true
        screen.storageUsage = "99MB"
        mouseClick(findChild(page, "refreshButton"))
        compare(screen.storageUsage, "0MB", "measured again at once")
        screen.isRunning = false
    }

    // The home row: a click opens; a failed open shows the notice.
    Component {
        id: homeStrip
        Z.ScreenList { tileWidth: 150; tileHeight: 100 }
    }
    function test_homeStripReportsAFailedOpen() {
        main.currentIndex = 1
        var screen = addScreen("Page home")
        screen.currentLayout = "twoh"
        var strip = createTemporaryObject(homeStrip, homeRow)
        var tile = null
        tryVerify(function() { tile = tileOf(strip, screen); return tile !== null })
        compare(tile.width, 150)
        compare(tile.height, 100)
        compare(findChild(tile, "editBox").visible, false)
        mouseClick(findChild(tile, "tileArea"))
        var notice = noticeOf(strip)
        tryCompare(notice, "opened", true)
        compare(notice.okTitle, "Edit Resource")
        mouseClick(findChild(notice.contentItem, "okButton"))
        compare(main.currentIndex, 4)
    }

    Component {
        id: selectStrip
        Z.ScreenList { canSelect: true }
    }
    function test_selectStripSelectsAndDeletes() {
        main.currentIndex = 1
        var a = addScreen("Page A")
        var b = addScreen("Page B")
        var strip = createTemporaryObject(selectStrip, homeRow)
        var tileA = null, tileB = null
        tryVerify(function() { tileA = tileOf(strip, a); tileB = tileOf(strip, b); return tileA && tileB })
        mouseClick(findChild(tileA, "tileArea"))
        compare(strip.currentScreen, a)
        compare(findChild(tileA, "frame").border.width, 2)
        compare(String(findChild(tileA, "frame").border.color), String(Qt.color(controller.design.general.activeBorder)))
        compare(findChild(tileB, "frame").border.width, 1)
        verify(findChild(tileA, "editBox").visible)
        // Deleting another tile than the selected one still clears the selection.
        mouseClick(findChild(tileB, "deleteButton"))
        var question = waitQuestion()
        verify(question)
        compare(question.message, "Do You want to delete selected screen with cookies and all data?")
        mouseClick(question.ok)
        compare(strip.currentScreen, undefined)
        compare(Named.byName(controller.screens, "Page B"), null)
    }

    Component {
        id: footerStrip
        Z.ScreenList { fromScreen: true; tileWidth: 150; tileHeight: 100 }
    }
    function test_footerStripOnlyReports() {
        main.currentIndex = 1
        var screen = addScreen("Page footer")
        var strip = createTemporaryObject(footerStrip, homeRow)
        var spy = createTemporaryQmlObject("import QtTest; SignalSpy { signalName: \"screenClicked\" }", main)
        spy.target = strip
        var tile = null
        tryVerify(function() { tile = tileOf(strip, screen); return tile !== null })
        mouseClick(findChild(tile, "tileArea"))
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], screen)
        compare(findChild(strip, "noResourceError").opened, false)
        compare(strip.currentScreen, undefined, "the footer strip does not select")
    }

    function test_scrollArrows() {
        main.currentIndex = 1
        for (var i = 0; i < 9; ++i)
            addScreen("Page scroll " + i)
        var strip = createTemporaryObject(homeStrip, homeRow)
        var list = findChild(strip, "list")
        var scroll = findChild(strip, "scroll")
        tryVerify(function() { return list.contentWidth > list.width })
        mouseClick(findChild(strip, "buttonScrollRight"))
        compare(scroll.position.toFixed(3), (0.1).toFixed(3))
        for (var k = 0; k < 20; ++k)
            mouseClick(findChild(strip, "buttonScrollRight"))
        var limit = (list.contentWidth - list.width) / list.contentWidth
        compare(scroll.position.toFixed(3), limit.toFixed(3))
        scroll.position = 0.05
        mouseClick(findChild(strip, "buttonScrollLeft"))
        compare(scroll.position, 0)
    }
}
