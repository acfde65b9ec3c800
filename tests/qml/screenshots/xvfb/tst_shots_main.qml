import QtQuick
import QtTest

// The whole main window at its opening size on every page, as a user meets
// it: workspaces with logos, groups and resources in every run state,
// screens with mosaics and pictures, a screen chosen in the screen editor,
// regular expressions and scripts. Pages are reached through the side menu.
ShotCase {
    id: shotsMain
    name: "ShotsMain"

    shots: [
        { name: "user-area", url: "qrc:/UserArea.qml", w: 800, h: 500, wait: 1500 }
    ]

    readonly property var colours: ["#c0392b", "#2e86c1", "#27ae60"]
    property var sleeping: null
    property var running: null

    // Logo pictures are grabbed from here, outside every window.
    Rectangle {
        id: swatch
        x: 1300
        width: 120
        height: 120
        radius: 24
    }

    function picture(colour, path) {
        swatch.color = colour
        waitForRendering(swatch)
        var done = false
        swatch.grabToImage(function(result) { done = result.saveToFile(path) })
        tryVerify(function() { return done }, 5000)
        return path
    }

    function resource(ws, name, isGroup, group, url) {
        var r = controller.createResource(ws, isGroup)
        controller.saveResource(r, { name: name, value: url || "", userAgent: "" }, [])
        controller.addResource(ws, r, group || 0)
        return r
    }

    function screenNamed(name, logoType, layout, cells) {
        controller.addScreen(name, "", logoType)
        var s = byName(controller.screens, name)
        s.currentLayout = layout
        for (var i = 0; i < cells.length; ++i)
            s.setCell(i, cells[i].id)
        controller.database.updateScreen(s)
        return s
    }

    function initTestCase() {
        useReviewScreen()
        harness.setEnvironment("ZARVO_STANDIN_NOWEB", "1")

        var names = ["Case Alpha", "Case Bravo", "Case Charlie"]
        for (var n = 0; n < names.length; ++n) {
            var logo = n < 2 ? picture(colours[n], harness.userFolder + "/main-logo-" + n + ".png") : ""
            controller.addWorkspace(names[n], false, null, logo, n < 2 ? 1 : 0, false, false, false, false,
                                    51.1739726374, -1.82237671048, false, "")
        }
        var alpha = byName(controller.workspaces, "Case Alpha")
        var bravo = byName(controller.workspaces, "Case Bravo")
        var charlie = byName(controller.workspaces, "Case Charlie")
        var sources = resource(alpha, "Sources", true)
        var news = resource(alpha, "Local news", false, sources, "https://news.example/")
        var court = resource(alpha, "Court records", false, sources, "https://court.example/")
        var map = resource(alpha, "Street map", false, 0, "https://map.example/")
        var forum = resource(bravo, "Forum thread", false, 0, "https://forum.example/t/1")
        var people = resource(bravo, "People", true)
        var profile = resource(bravo, "Profile page", false, people, "https://profile.example/")
        resource(charlie, "Registry search", false, 0, "https://registry.example/")

        screenNamed("Main four", 2, "four", [news, forum, court, profile])
        var two = screenNamed("Main two", 1, "twov", [map, forum])
        two.image = "file://" + picture(colours[2], harness.userFolder + "/main-screen.png")
        controller.database.updateScreen(two)
        screenNamed("Main single", 0, "single", [court])
        // Run states for the tiles' badges and corners; no screen window is
        // opened for a picture of the page.
        running = byName(controller.screens, "Main four")
        running.isRunning = true
        running.hasSavedState = true
        running.memoryUsage = "412MB"
        running.storageUsage = "18MB"
        sleeping = two
        sleeping.hasSavedState = true

        controller.openWorkspace(alpha)
        controller.openWorkspace(bravo)
        tryVerify(function() { return alpha.isRunning && bravo.isRunning }, 20000)
        wait(1500)
        controller.sleepWorkspace(bravo)
        tryVerify(function() { return !bravo.isRunning }, 5000)

        var regexNames = controller.regexesUser.map(function(r) { return r.name })
        if (regexNames.indexOf("Case number") < 0)
            controller.addRegex("Case number", "\\bCASE-[0-9]{4}\\b", true, null)
        if (regexNames.indexOf("Vessel IMO") < 0)
            controller.addRegex("Vessel IMO", "\\bIMO [0-9]{7}\\b", false, null)
        harness.writeFile(harness.userFolder + "/User Scripts/Case notes/Copy title.js",
                          "// Copies the page title.\nnavigator.clipboard.writeText(document.title);\n")
    }

    function cleanupTestCase() {
        running.isRunning = false
        running.hasSavedState = false
        sleeping.hasSavedState = false
        var list = controller.workspaces
        for (var i = 0; i < list.length; ++i)
            if (list[i].isRunning || list[i].hasSavedState)
                controller.closeWorkspace(list[i])
        harness.setEnvironment("ZARVO_STANDIN_NOWEB", "")
        harness.useTheme(1)
    }

    // The pages in the side menu's order; the OSINT editor has no entry in
    // this product variant, so it is shown by its index.
    readonly property var pages: [
        { name: "main-window", entry: "homeEntry", wait: 2000 },
        { name: "main-window-workspace-status", entry: "workspaceStatusEntry" },
        { name: "main-window-workspace-editor", entry: "workspaceEditorEntry" },
        { name: "main-window-screen-status", entry: "screenStatusEntry" },
        { name: "main-window-screen-editor", entry: "screenEditorEntry", pick: "Main four" },
        { name: "main-window-user-profile", entry: "userProfileEntry", wait: 2000 },
        { name: "main-window-osint", index: 5 },
        { name: "main-window-support", entry: "supportEntry", wait: 2000 },
        // The keyboard's focus ring on the controls it reaches, as Tab and
        // the arrows leave it.
        { name: "focus-side-menu", entry: "homeEntry", wait: 2000, focus: focusSideMenu },
        { name: "focus-workspace-tile", entry: "workspaceStatusEntry", focus: focusTile },
        { name: "focus-resource-row", entry: "workspaceEditorEntry", focus: focusRow },
        { name: "focus-screen-cell", entry: "screenEditorEntry", pick: "Main four", focus: focusCell },
        { name: "focus-dialog", entry: "homeEntry", wait: 1000, focus: focusDialog }
    ]

    function stackPage(window, index) { return findChild(window.contentItem, "stack").children[index] }
    function focusSideMenu(window) {
        for (var i = 0; i < 12 && window.activeFocusItem.objectName !== "workspaceEditorEntry"; ++i)
            keyClick(Qt.Key_Tab)
        compare(window.activeFocusItem.objectName, "workspaceEditorEntry")
    }
    function focusTile(window) {
        var grid = findChild(stackPage(window, 1), "grid")
        grid.currentItem.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Right)
    }
    function focusRow(window) {
        var list = findChild(stackPage(window, 2), "wspaceRes")
        var rows = findChild(list, "listview")
        rows.currentItem.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
    }
    function focusCell(window) {
        var previews = findChild(stackPage(window, 4), "previews")
        for (var i = 0; i < previews.children.length; ++i)
            if (previews.children[i].visible)
                findChild(previews.children[i], "dragTarget").forceActiveFocus(Qt.TabFocusReason)
    }
    function focusDialog(window) {
        mouseClick(findChild(window.contentItem, "settingsEntry"))
        var dialog = null
        tryVerify(function() {
            dialog = findChild(window, "popup")
            return dialog !== null && dialog.opened
        }, 5000)
        mouseMove(window.contentItem, window.width - 2, window.height - 2)
        for (var i = 0; i < 3; ++i)
            keyClick(Qt.Key_Tab)
    }

    function test_window_data() {
        var rows = []
        for (var t = 0; t < themes.length; ++t)
            for (var p = 0; p < pages.length; ++p)
                rows.push({ tag: pages[p].name + "-" + themes[t].name, page: pages[p], theme: themes[t] })
        return rows
    }

    function tileOf(strip, screen) {
        var view = findChild(strip, "list")
        for (var i = 0; i < view.contentItem.children.length; ++i) {
            var tile = view.contentItem.children[i]
            if (tile.objectName === "tile" && tile.screen === screen)
                return tile
        }
        return null
    }

    function test_window(data) {
        harness.useTheme(data.theme.id)
        var window = createTemporaryObject(Qt.createComponent("qrc:/WelcomeScreen.qml"), shotsMain)
        verify(window)
        tryVerify(function() { return window.visible && window.width > 0 }, 5000)
        compare(window.width, 1170)
        compare(window.height, 700)
        waitForRendering(window.contentItem, 5000)
        var page = data.page
        if (page.entry)
            mouseClick(findChild(window.contentItem, page.entry))
        else
            window.currentIndex = page.index
        waitForRendering(window.contentItem, 5000)
        if (page.pick) {
            var strip = findChild(findChild(window.contentItem, "stack").children[4], "screens")
            var tile = tileOf(strip, byName(controller.screens, page.pick))
            verify(tile, page.pick + " in the strip")
            mouseClick(tile)
            tryVerify(function() { return strip.currentScreen && strip.currentScreen.name === page.pick }, 5000)
        }
        // The pointer rests off the menu, so no entry is drawn hovered.
        mouseMove(window.contentItem, window.width - 2, window.height - 2)
        waitForRendering(window.contentItem, 5000)
        if (page.focus) {
            window.requestActivate()
            tryVerify(function() { return window.active && window.activeFocusItem }, 5000, "the window takes the keys")
            page.focus(window)
            verify(window.activeFocusItem, "something has the keyboard focus")
            waitForRendering(window.contentItem, 5000)
        }
        wait(page.wait || 500)
        var image = grabImage(window.contentItem)
        var path = harness.screenshotPath(data.tag)
        if (path !== "")
            image.save(path)
        verify(distinctColours(image) >= 2, data.tag + " is drawn")
        window.close()
    }
}
