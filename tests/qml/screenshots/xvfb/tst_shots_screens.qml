import QtQuick
import QtTest

// The screen pages, dialogs, logos, the bars of a screen window and an open
// screen window, with screens in every run state and layouts filled and empty.
ShotCase {
    id: shotsRoot
    name: "ShotsScreens"

    readonly property url stageUrl: Qt.resolvedUrl("../../screens/ShotStage.qml")
    readonly property var colours: ["#d83b3b", "#3bb54a", "#3b6fd8", "#e8b53b"]
    property var shotWorkspaces: []
    property var shotResources: []

    shots: [
        { name: "all-screens", url: "qrc:/AllScreens.qml", w: 1200, h: 700 },
        { name: "screen-list", url: "qrc:/ScreenList.qml", w: 900, h: 130, backdrop: "background" },
        { name: "screen-editor-none", url: "qrc:/ScreenEditor.qml", w: 1200, h: 800 },
        { name: "screen-editor-four", url: stageUrl, w: 1200, h: 800, props: { kind: "editor", screenName: "Shot four" } },
        { name: "screen-editor-threeleft", url: stageUrl, w: 1200, h: 800, props: { kind: "editor", screenName: "Shot three left" } },
        { name: "screen-editor-twoh-empty", url: stageUrl, w: 1200, h: 800, props: { kind: "editor", screenName: "Shot two empty" } },
        { name: "edit-screen", url: "qrc:/EditScreen.qml", w: 300, h: 250, open: true, props: { isNew: true, caller: shotsRoot } },
        { name: "resource-error", url: "qrc:/ResourceError.qml", w: 450, h: 130, open: true, props: { doEdit: true, caller: shotsRoot } },
        { name: "screen-logos", url: stageUrl, w: 700, h: 420, props: { kind: "logos" } },
        { name: "screen-bar", url: "qrc:/ScreenView.qml", w: 1200, h: 60 },
        { name: "screen-footer", url: "qrc:/ScreenViewFooter.qml", w: 1200, h: 20 },
        { name: "screen-footer-expanded", url: "qrc:/ScreenViewFooterExpanded.qml", w: 1200, h: 130 },
        { name: "pane-placeholder", url: "qrc:/Loader.qml", w: 400, h: 300 },
    ]

    // Logo pictures are grabbed from here, outside the stage.
    Rectangle {
        id: swatch
        x: 1300
        width: 120
        height: 120
        radius: 20
    }

    function picture(colour, path) {
        swatch.color = colour
        waitForRendering(swatch)
        var done = false
        swatch.grabToImage(function(result) { done = result.saveToFile(path) })
        tryVerify(function() { return done }, 5000)
        return path
    }
    function newScreen(name, logoType, layout, cells) {
        controller.addScreen(name, "", logoType)
        var s = byName(controller.screens, name)
        s.currentLayout = layout
        for (var i = 0; i < cells.length; ++i)
            if (cells[i] >= 0)
                s.setCell(i, shotResources[cells[i]].id)
        return s
    }

    function initTestCase() {
        useReviewScreen()

        var resources = []
        for (var w = 0; w < 2; ++w) {
            var name = w === 0 ? "Shot ws Alpha" : "Shot ws Beta"
            controller.addWorkspace(name, false, null, picture(colours[w * 2], harness.userFolder + "/shot-" + w + ".png"), 1,
                                    false, false, false, false, 51.1739726374, -1.82237671048, false, "")
            var ws = byName(controller.workspaces, name)
            shotWorkspaces.push(ws)
            for (var k = 0; k < 2; ++k) {
                var r = controller.createResource(ws, false)
                r.name = (w === 0 ? "Search page " : "Profile page ") + (k + 1)
                var c = Qt.color(colours[w * 2 + k])
                r.value = "data:text/html,<html><body style='margin:0;background:rgb(" + Math.round(c.r * 255) + ","
                        + Math.round(c.g * 255) + "," + Math.round(c.b * 255) + ")'></body></html>"
                controller.addResource(ws, r, ws.resources[ws.resources.length - 1])
                controller.database.updateResource(r)
                resources.push(r)
            }
        }
        tryVerify(function() { return shotWorkspaces[1].resources.length === 3 })
        shotResources = resources

        var running = newScreen("Running screen", 2, "four", [0, 1, 2, 3])
        running.isRunning = true
        running.hasSavedState = true
        running.memoryUsage = "345MB"
        running.storageUsage = "12MB"
        var sleeping = newScreen("Sleeping screen", 1, "twov", [0, 2])
        sleeping.image = "file://" + picture(colours[3], harness.userFolder + "/shot-own.png")
        sleeping.hasSavedState = true
        newScreen("Closed screen", 0, "single", [1])
        newScreen("A screen with a rather long name for one tile", 2, "threetop", [2, 0, 1])
        newScreen("Shot four", 2, "four", [0, 2, 1, 3])
        newScreen("Shot three left", 2, "threeleft", [3, 0, -1])
        newScreen("Shot two empty", 0, "twoh", [])
        controller.screenMemoryStatus = "SCREENS OCCUPIED MEMORY 345MB/2%"
        controller.workspaceMemoryStatus = "WORKSPACES OCCUPIED MEMORY 0MB/0%"
    }

    // An open screen window with its four panes, in each theme.
    function test_window() {
        if (harness.screenshotPath("probe") === "")
            skip("pictures of a real window only when screenshots are taken")
        var s = byName(controller.screens, "Shot four")
        verify(controller.openScreen(s))
        var title = "sc: Shot four"
        var win = null
        tryVerify(function() {
            var all = harness.topLevelWindows()
            win = null
            for (var i = 0; i < all.length; ++i)
                if (all[i].title === title)
                    win = all[i]
            if (!win)
                return false
            var embedded = 0
            for (var p = 0; p < win.parts.length; ++p)
                if (win.parts[p].kind === "embedded")
                    ++embedded
            return embedded === 4
        }, 120000)
        wait(2000)
        for (var t = 0; t < themes.length; ++t) {
            harness.useTheme(themes[t].id)
            wait(500)
            harness.raiseWindow(title)
            verify(harness.saveScreenGrab(win.x, win.y, win.width, win.height,
                                          harness.screenshotPath("screen-window-" + themes[t].name)))
        }
        controller.closeScreen(s)
    }
}
