import QtQuick
import QtTest

// The real main window on the real controller from the keyboard alone: the
// Tab order, the focus ring, the arrows in grids and lists, the keys that do
// what a drag does, and the dialogs' first field, Return and Escape.
TestCase {
    id: testCase
    name: "Keys"
    when: windowShown

    property var window: null

    function byName(list, name) {
        for (var i = 0; i < list.length; ++i)
            if (list[i].name === name)
                return list[i]
        return null
    }
    function names(list) {
        return list.filter(function(e) { return e.id !== "" }).map(function(e) { return e.name }).join(",")
    }
    function resource(ws, name, isGroup, group) {
        var r = controller.createResource(ws, isGroup)
        controller.saveResource(r, { name: name, value: isGroup ? "" : "https://example.org/" + name,
                                     userAgent: "" }, [])
        controller.addResource(ws, r, group || 0)
        return r
    }
    function focused() { return window.activeFocusItem }
    function focusedName() {
        var item = focused()
        return item ? item.objectName : ""
    }
    function page(index) {
        window.currentIndex = index
        waitForRendering(window.contentItem, 5000)
        return findChild(window.contentItem, "stack").children[index]
    }
    function opened(parent, name) {
        var popup = null
        tryVerify(function() {
            popup = findChild(parent, name)
            return popup !== null && popup.opened
        }, 5000, name + " opens")
        return popup
    }
    function closedOrGone(popup) {
        tryVerify(function() { return !popup || !popup.visible }, 5000, "closed")
    }
    // The row of the workspace's resource list on the page that shows `name`.
    function rowOf(root, workspaceName, name) {
        var list = resourceList(root, workspaceName)
        var view = findChild(list, "listview")
        var at = -1
        var entries = list.workspace.resources
        for (var i = 0; i < entries.length; ++i)
            if (entries[i].name === name)
                at = i
        verify(at >= 0, name + " in " + workspaceName)
        view.positionViewAtIndex(at, ListView.Contain)
        return view.itemAtIndex(at)
    }
    function resourceList(root, workspaceName) {
        var strip = findChild(root, "wspaceList")
        for (var i = 0; i < strip.count; ++i) {
            strip.positionViewAtIndex(i, ListView.Contain)
            var tile = strip.itemAtIndex(i)
            if (tile && tile.workspace && tile.workspace.name === workspaceName)
                return findChild(tile, "wspaceRes")
        }
        fail("no tile for " + workspaceName)
    }
    function keysA() { return byName(controller.workspaces, "Keys A") }
    function keysB() { return byName(controller.workspaces, "Keys B") }

    function initTestCase() {
        controller.addWorkspace("Keys A", false, null, "", 0, false, false, false, false, 51.1, -1.8, false, "")
        controller.addWorkspace("Keys B", false, null, "", 0, false, false, false, false, 51.1, -1.8, false, "")
        tryVerify(function() { return keysA() !== null && keysB() !== null }, 5000)
        resource(keysA(), "First", false)
        resource(keysA(), "Second", false)
        var group = resource(keysA(), "Group", true)
        resource(keysA(), "Third", false, group)
        resource(keysB(), "Second", false)
        // Each new resource goes first under "Ungrouped".
        tryCompare(testCase, "entriesOfA", "Second,First,Group,Third", 5000)
        controller.addScreen("Keys screen", "", 0)
        var s = byName(controller.screens, "Keys screen")
        s.currentLayout = "four"
        controller.database.updateScreen(s)

        window = Qt.createComponent("qrc:/WelcomeScreen.qml").createObject(testCase)
        verify(window)
        tryVerify(function() { return window.visible && window.width > 0 }, 5000)
        window.requestActivate()
        tryVerify(function() { return window.active }, 5000, "the main window takes the keys")
        waitForRendering(window.contentItem, 5000)
    }
    readonly property string entriesOfA: keysA() ? names(keysA().resources) : ""

    function cleanupTestCase() {
        harness.useTheme(1)
        if (window)
            window.destroy()
    }

    // Nothing inside keeps the focus, as in a window just opened.
    function noFocus() {
        if (window.activeFocusItem && window.activeFocusItem !== window.contentItem)
            window.activeFocusItem.focus = false
        window.contentItem.forceActiveFocus()
    }

    // A dialog a failed row left open.
    property var shown: null
    function cleanup() {
        if (shown && shown.visible === true)
            shown.close()
        shown = null
        for (var i = 0; i < 5; ++i) {
            var left = findChild(window, "popup")
            if (!left || !left.visible)
                break
            left.close()
            wait(20)
        }
        window.currentIndex = 0
        noFocus()
        window.requestActivate()
        tryVerify(function() { return window.active }, 5000, "the main window takes the keys")
        wait(50)
    }

    // From nothing focused: the side menu top to bottom, then back.
    function test_sideMenuInReadingOrder() {
        var order = ["homeEntry", "workspaceStatusEntry", "workspaceEditorEntry", "screenStatusEntry",
                     "screenEditorEntry", "userProfileEntry", "osintEntry", "supportEntry", "settingsEntry",
                     "aboutEntry"].filter(function(n) { return n !== "osintEntry" || controller.isGadrell })
        var seen = []
        for (var i = 0; i < order.length; ++i) {
            keyClick(Qt.Key_Tab)
            seen.push(focusedName())
        }
        compare(seen.join(" "), order.join(" "))
        keyClick(Qt.Key_Backtab)
        compare(focusedName(), "settingsEntry")
    }

    // The ring shows on the control the keys reached, in the theme's colour,
    // and Return acts on it; a click shows no ring.
    function test_focusRingAndReturn_data() {
        return [
            { tag: "dark", theme: 0 },
            { tag: "light", theme: 1 },
            { tag: "blue", theme: 2 }
        ]
    }

    function test_focusRingAndReturn(data) {
        harness.useTheme(data.theme)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Tab)
        var entry = focused()
        compare(entry.objectName, "workspaceStatusEntry")
        var ring = findChild(entry, "focusRing")
        verify(ring.visible, "a ring on the focused entry")
        compare(String(ring.border.color), String(Qt.color(controller.design.general.focusRing)))
        keyClick(Qt.Key_Return)
        compare(window.currentIndex, 1)

        // The pointer moves no focus: nothing new shows after a click.
        noFocus()
        var add = findChild(page(1), "addNewWspaceImageButton")
        mouseClick(findChild(window.contentItem, "workspaceEditorEntry"))
        compare(window.currentIndex, 2)
        verify(!findChild(findChild(window.contentItem, "workspaceEditorEntry"), "focusRing").visible)
        verify(add !== null)
    }

    // In a grid of tiles the arrows go from tile to tile; Tab passes the grid
    // in one stop (the tile and its buttons) instead of every tile.
    function test_gridArrows() {
        var grid = findChild(page(1), "grid")
        verify(grid.count >= 2)
        grid.currentIndex = 0
        grid.currentItem.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
        compare(focused(), grid.itemAtIndex(1))
        compare(grid.currentIndex, 1)
        keyClick(Qt.Key_Left)
        compare(focused(), grid.itemAtIndex(0))
        keyClick(Qt.Key_End)
        compare(grid.currentIndex, grid.count - 1)
        keyClick(Qt.Key_Home)
        compare(grid.currentIndex, 0)
        for (var i = 0; i < 6; ++i) {
            keyClick(Qt.Key_Tab)
            var item = focused()
            verify(!item || item.objectName !== "tile" || item === grid.itemAtIndex(0),
                   "Tab reached another tile")
        }
    }

    // Ctrl and an arrow on a resource row do what dragging it does; the row
    // keeps the focus where it lands.
    function test_movesByKeys_data() {
        return [
            { tag: "down past the next row", row: "Second", key: Qt.Key_Down, a: "First,Second,Group,Third" },
            { tag: "down into the group", row: "Second", key: Qt.Key_Down, a: "First,Group,Second,Third" },
            { tag: "up out of the group", row: "Second", key: Qt.Key_Up, a: "First,Second,Group,Third" },
            { tag: "the first row stays", row: "First", key: Qt.Key_Up, a: "First,Second,Group,Third", stays: true },
            { tag: "a group has no group above", row: "Group", key: Qt.Key_Up, a: "First,Second,Group,Third", stays: true },
            { tag: "the last row stays", row: "Third", key: Qt.Key_Down, a: "First,Second,Group,Third", stays: true }
        ]
    }

    function test_movesByKeys(data) {
        var root = page(2)
        rowOf(root, "Keys A", data.row).forceActiveFocus(Qt.TabFocusReason)
        keyClick(data.key, Qt.ControlModifier)
        if (data.stays)
            wait(300)
        tryCompare(testCase, "entriesOfA", data.a, 5000)
        tryVerify(function() { return focused() && focused().entry && focused().entry.name === data.row }, 5000,
                  "the moved row keeps the focus")
    }

    // To the next workspace, refused for a name it holds (the notice goes
    // with Return, its only button), and Delete asks first.
    function test_toTheNextWorkspace() {
        var root = page(2)
        var list = controller.workspaces
        var toward = list.indexOf(keysB()) > list.indexOf(keysA()) ? Qt.Key_Right : Qt.Key_Left
        rowOf(root, "Keys A", "Second").forceActiveFocus(Qt.TabFocusReason)
        keyClick(toward, Qt.ControlModifier)
        var notice = opened(root, "confirmation")
        compare(notice.confirmationTitle, "ATTENTION")
        compare(window.activeFocusItem, findChild(notice.contentItem, "okButton"))
        keyClick(Qt.Key_Return)
        closedOrGone(notice)
        compare(entriesOfA, "First,Second,Group,Third")

        rowOf(root, "Keys A", "Third").forceActiveFocus(Qt.TabFocusReason)
        keyClick(toward, Qt.ControlModifier)
        tryCompare(testCase, "entriesOfA", "First,Second,Group", 5000)
        tryCompare(testCase, "entriesOfB", "Second,Third", 5000)

        rowOf(root, "Keys A", "First").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Delete)
        var question = opened(root, "confirmation")
        keyClick(Qt.Key_Escape)
        closedOrGone(question)
        compare(entriesOfA, "First,Second,Group")
    }
    readonly property string entriesOfB: keysB() ? names(keysB().resources) : ""

    // In the screen editor Ctrl and a cell's number fill that cell of the
    // chosen screen; Delete on a cell empties it.
    function test_cellsByKeys() {
        var editor = page(4)
        var screen = byName(controller.screens, "Keys screen")
        findChild(editor, "screens").currentScreen = screen
        waitForRendering(window.contentItem, 5000)
        var tiles = findChild(editor, "workspaceTiles").item
        rowOf(tiles, "Keys A", "First").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_2, Qt.ControlModifier)
        tryVerify(function() { return screen.resource1 && screen.resource1.name === "First" }, 5000)
        screen.currentLayout = "twoh"
        rowOf(tiles, "Keys A", "Second").forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_4, Qt.ControlModifier)
        wait(200)
        verify(!screen.resource3, "no fourth cell in two panes")
        screen.currentLayout = "four"
        waitForRendering(window.contentItem, 5000)
        var cell = findChild(findChild(editor, "previews"), "cell1")
        var drop = findChild(cell, "dragTarget")
        drop.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Delete)
        tryVerify(function() { return !screen.resource1 }, 5000, "the cell is empty")
    }

    // Each dialog opens with the keyboard in its first field (Add Proxy
    // among them), and Escape closes only those the user may leave so.
    function test_dialogs_data() {
        return [
            { tag: "add proxy", open: addProxy, first: "textName", escape: true },
            { tag: "new workspace", open: function() { return newOn(page(1), "addNewWspaceImageButton", "editWorkspace") },
              first: "textName", escape: true },
            { tag: "new screen", open: function() { window.addScreen(); return opened(window, "popup") },
              first: "textName", escape: true },
            { tag: "new resource", open: function() { return editorTiles().addResource(keysB(), false) },
              first: "textName", escape: false },
            { tag: "new group", open: function() { return editorTiles().addResource(keysB(), true) },
              first: "textName", escape: false },
            { tag: "new regular expression", open: newRegex, first: "textName", escape: false },
            { tag: "new script", open: newScript, first: "nameField", escape: false }
        ]
    }

    function test_dialogs(data) {
        var dialog = data.open()
        verify(dialog, data.tag)
        shown = dialog
        var field = findChild(dialog.contentItem, data.first)
        tryCompare(window, "activeFocusItem", field.textField, 5000)
        keyClick(Qt.Key_Escape)
        wait(200)
        var open = Boolean(dialog && dialog.visible === true)
        compare(open, !data.escape, "Escape " + (data.escape ? "closes" : "leaves it open"))
        if (open) {
            findChild(dialog.contentItem, "cancelButton").clicked()
            closedOrGone(dialog)
        }
    }

    function newOn(root, button, name) {
        mouseClick(findChild(root, button))
        return opened(root, name)
    }
    function editorTiles() { return findChild(page(2), "workspaceResourceList") }
    // What the proxy list's add button opens.
    function addProxy() {
        mouseClick(findChild(window.contentItem, "settingsEntry"))
        var settings = opened(window, "popup")
        settings.currentIndex = 1
        return findChild(settings.contentItem, "proxyManager").addProxy()
    }
    function newRegex() {
        findChild(page(5), "userList").addRegex()
        return opened(window, "popup")
    }
    function newScript() {
        findChild(page(5), "tabs").currentIndex = 1
        findChild(page(5), "userScripts").addItem(true)
        return opened(window, "createBookmarklet")
    }

    // Return acts as OK from a field that takes no Return itself.
    function test_returnAsOk() {
        window.addScreen()
        var dialog = opened(window, "popup")
        keyClick(Qt.Key_K)
        keyClick(Qt.Key_Tab)
        compare(focusedName(), "logoTypeNone")
        keyClick(Qt.Key_Return)
        closedOrGone(dialog)
        tryVerify(function() { return byName(controller.screens, "k") !== null }, 5000, "the screen was made")
    }

    // Tab leaves a multi-line editor instead of writing a tab into it.
    function test_tabLeavesTheEditor() {
        var dialog = newRegex()
        var area = findChild(dialog.contentItem, "textRegex").textArea
        area.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        compare(area.text, "")
        compare(focusedName(), "enabledBox")
        keyClick(Qt.Key_Backtab)
        compare(window.activeFocusItem, area)
        findChild(dialog.contentItem, "cancelButton").clicked()
        closedOrGone(dialog)
    }
}
