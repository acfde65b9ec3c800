import QtQuick
import QtQuick.Window
import QtTest

// The main window as a user meets it: opened at its own size, pages switched
// through the side menu, resized while another page shows, dialogs opened
// from the side menu.
TestCase {
    id: testCase
    name: "AsOpened"
    when: windowShown

    property var window: null
    property var screen: null

    function entry(name) { return findChild(window.contentItem, name) }
    function editor() { return findChild(window.contentItem, "stack").children[4] }
    function inWindow(item) {
        var p = item.mapToItem(window.contentItem, 0, 0)
        return { x: p.x, y: p.y, width: item.width, height: item.height }
    }
    function inside(point, rect) {
        return point.x >= rect.x && point.x < rect.x + rect.width && point.y >= rect.y && point.y < rect.y + rect.height
    }
    function centre(rect) { return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 } }

    function tileOf(s) {
        var list = findChild(editor(), "screens")
        var view = findChild(list, "list")
        for (var i = 0; i < view.contentItem.children.length; ++i) {
            var tile = view.contentItem.children[i]
            if (tile.objectName === "tile" && tile.screen === s)
                return tile
        }
        return null
    }

    function initTestCase() {
        controller.addScreen("Opening size screen", "", 0)
        for (var i = 0; i < controller.screens.length; ++i)
            if (controller.screens[i].name === "Opening size screen")
                screen = controller.screens[i]
        verify(screen)
        controller.addWorkspace("Opening size workspace", false, null, "", 0, false, false, false, false, 0, 0, false, "")
    }

    function cleanup() {
        if (window)
            window.destroy()
        window = null
        // The light theme again, also after a test that failed in another.
        harness.useTheme(1)
        wait(50)
    }

    function test_screenEditorColumn_data() {
        return [
            { tag: "at the opening size", width: 0, height: 0 },
            { tag: "resized while the home page shows", width: 1580, height: 980 },
            { tag: "resized twice while the home page shows", width: 1300, height: 800, first: { width: 1700, height: 1000 } }
        ]
    }

    function test_screenEditorColumn(data) {
        window = Qt.createComponent("qrc:/WelcomeScreen.qml").createObject(testCase)
        verify(window)
        tryVerify(function () { return window.visible && window.width > 0 }, 5000)
        waitForRendering(window.contentItem, 5000)
        compare(window.width, 1170)
        compare(window.height, 700)
        screen.currentLayout = "twov"

        if (data.width) {
            mouseClick(entry("homeEntry"))
            if (data.first) {
                window.width = data.first.width
                window.height = data.first.height
                wait(100)
            }
            window.width = data.width
            window.height = data.height
            wait(100)
            compare(window.currentIndex, 0)
        }
        mouseClick(entry("screenEditorEntry"))
        compare(window.currentIndex, 4)
        waitForRendering(window.contentItem, 5000)
        var tile = tileOf(screen)
        verify(tile, "the screen's tile in the strip")
        mouseClick(tile)
        tryCompare(findChild(editor(), "screens"), "currentScreen", screen)
        waitForRendering(window.contentItem, 5000)

        var page = editor()
        var column = inWindow(findChild(page, "layoutPanel"))
        var resources = inWindow(findChild(page, "resourcePanel"))
        var previews = inWindow(findChild(page, "previewPanel"))
        // Half the page, the previews beside it.
        compare(column.width, page.width / 2)
        compare(resources.width, page.width / 2)
        verify(previews.x >= column.x + column.width, "previews right of the column")
        compare(Math.round(previews.x + previews.width), Math.round(inWindow(page).x + page.width - 5))
        verify(resources.height > 100, "the resource panel has room: " + resources.height)

        var instruction = findChild(page, "instruction")
        verify(instruction.visible && instruction.width > 100, "instruction " + instruction.width)
        verify(instruction.truncated === false, "the instruction is not cut")
        var tiles = findChild(page, "workspaceTiles")
        verify(tiles.visible && tiles.width > 200 && tiles.height > 100,
               "workspace tiles " + tiles.width + "x" + tiles.height)

        // Every layout button lies inside its panel, none under the previews.
        var names = ["buttonLayoutSingle", "buttonLayoutFour", "buttonLayoutTwoH", "buttonLayoutTwoV",
                     "buttonLayoutThreeTop", "buttonLayoutThreeBottom", "buttonLayoutThreeRight", "buttonLayoutThreeLeft"]
        var four = null
        for (var i = 0; i < names.length; ++i) {
            var button = findChild(page, names[i])
            verify(button.visible, names[i])
            var r = inWindow(button)
            verify(r.x >= column.x && r.x + r.width <= column.x + column.width, names[i] + " inside its panel")
            verify(!inside(centre(r), previews), names[i] + " not under the previews")
            if (names[i] === "buttonLayoutFour")
                four = r
        }

        // A click on the previews where "four" would lie without its column
        // does nothing; a click on the drawn button switches.
        var hidden = { x: previews.x + 5 + 50 + 25, y: centre(four).y }
        mouseClick(window.contentItem, hidden.x, hidden.y)
        compare(screen.currentLayout, "twov", "a click on the previews keeps the layout")
        var c = centre(four)
        mouseClick(window.contentItem, c.x, c.y)
        compare(screen.currentLayout, "four")
        screen.currentLayout = "twov"
        controller.database.updateScreen(screen)
    }

    // Whether rectangle r lies inside the rounded frame, `gap` px clear of
    // its edge, the corners of r rounded by `own`.
    function clearInside(r, frame, radius, gap, own) {
        var left = frame.x + gap, top = frame.y + gap
        var right = frame.x + frame.width - gap, bottom = frame.y + frame.height - gap
        if (r.x < left || r.y < top || r.x + r.width > right || r.y + r.height > bottom)
            return false
        var arc = radius - gap
        var cut = own * (1 - Math.SQRT1_2)
        var points = [[r.x + cut, r.y + cut], [r.x + r.width - cut, r.y + cut],
                      [r.x + cut, r.y + r.height - cut], [r.x + r.width - cut, r.y + r.height - cut]]
        for (var i = 0; i < points.length; ++i) {
            var cx = Math.min(Math.max(points[i][0], left + arc), right - arc)
            var cy = Math.min(Math.max(points[i][1], top + arc), bottom - arc)
            if (Math.hypot(points[i][0] - cx, points[i][1] - cy) > arc)
                return false
        }
        return true
    }

    // The workspace tile's buttons at the opening size, on both pages that
    // show the tiles: inside the tile's rounded border and clear of it.
    function test_tileButtonsInsideTheTile_data() {
        return [
            { tag: "workspace editor", entry: "workspaceEditorEntry", page: 2 },
            { tag: "screen editor", entry: "screenEditorEntry", page: 4 }
        ]
    }

    function test_tileButtonsInsideTheTile(data) {
        window = Qt.createComponent("qrc:/WelcomeScreen.qml").createObject(testCase)
        tryVerify(function () { return window.visible && window.width > 0 }, 5000)
        compare(window.width, 1170)
        compare(window.height, 700)
        mouseClick(entry(data.entry))
        waitForRendering(window.contentItem, 5000)
        if (data.page === 4) {
            mouseClick(tileOf(screen))
            tryCompare(findChild(editor(), "screens"), "currentScreen", screen)
            waitForRendering(window.contentItem, 5000)
        }
        var header = findChild(editorPage(data.page), "wspace")
        verify(header && header.visible, "a workspace tile")
        var frame = inWindow(header)
        var names = ["addResButton", "addGroupButton", "exportRes", "importResButton"]
        for (var i = 0; i < names.length; ++i) {
            var button = findChild(header, names[i])
            var r = inWindow(button)
            verify(clearInside(r, frame, header.radius, header.border.width + 2, button.background.radius),
                   names[i] + " at " + JSON.stringify(r) + " in the tile at " + JSON.stringify(frame))
        }
    }

    // Share of the picture's pixels that are (near) white.
    function whiteShare(image, x0, y0, w, h) {
        var white = 0, all = 0
        for (var x = x0; x < x0 + w; x += 4)
            for (var y = y0; y < y0 + h; y += 4) {
                var c = image.pixel(x, y)
                ++all
                if (c.r > 0.96 && c.g > 0.96 && c.b > 0.96)
                    ++white
            }
        return all ? white / all : 0
    }

    // About, "3rd Party": the notices open in the PDF viewer as a page, not
    // as the viewer's "Failed to load PDF document." box.
    function test_thirdPartyNotices() {
        window = Qt.createComponent("qrc:/WelcomeScreen.qml").createObject(testCase)
        tryVerify(function () { return window.visible && window.width > 0 }, 5000)
        mouseClick(entry("aboutEntry"))
        var about = null
        tryVerify(function () { about = findChild(window, "popup"); return about && about.opened }, 5000)
        mouseClick(findChild(about, "partiesButton"))
        var overlay = findChild(about, "webEula")
        verify(overlay.visible)
        var view = findChild(overlay, "webView")
        tryVerify(function () { return !view.loading && view.loadProgress === 100 }, 30000, "the notices loaded")
        // Once the viewer is drawn (its dark side bar of thumbnails), the
        // right two thirds hold the white page; the error box covers far
        // less of them.
        var r = inWindow(view)
        var side = 1, page = 0
        tryVerify(function () {
            var image = grabImage(window.contentItem)
            side = whiteShare(image, Math.round(r.x + 10), Math.round(r.y + 80), Math.round(r.width / 3 - 20),
                              Math.round(r.height - 100))
            page = whiteShare(image, Math.round(r.x + r.width / 3), Math.round(r.y + 80),
                              Math.round(r.width * 2 / 3 - 30), Math.round(r.height - 100))
            return side < 0.3 && page > 0.5
        }, 20000, "a page is shown")
        mouseClick(findChild(overlay, "closeButton"))
        verify(!overlay.visible)
    }

    // A two-colour logo stored with a one-bit palette: fine stripes inside a
    // disc. Drawn at 25 px they must blend to grey, not come out as a
    // checkerboard of the two palette colours.
    readonly property string monoLogo: "iVBORw0KGgoAAAANSUhEUgAAAGQAAABkAQMAAABKLAcXAAAABlBMVEUAAAD///+l2Z/dAAAAj0lEQVR4nO3UPQ6AIAwGUC/ZOHIUTsk9XDoaLbX8EwiKiYNsb6A0oV+XIzrb8jkZUEE7AAQhSXsZkvIiwOpkr/FFFrJ0VYalRAxbptRV0hYthSLdlRGpigT04JBcK9TMA6GX/jVdc/7o7oQ0p8412p/dVgJayckyhlKypjS3aaazvCPEuyDdE+kOeWVLjesEX0hqOmG7cE0AAAAASUVORK5CYII="

    function test_monoLogoInTheMosaic() {
        var file = harness.userFolder + "/mono-logo.png"
        verify(harness.writeBase64(file, monoLogo))
        controller.addWorkspace("Mono logo workspace", false, null, file, 1, false, false, false, false, 0, 0, false, "")
        var workspace = null
        for (var i = 0; i < controller.workspaces.length; ++i)
            if (controller.workspaces[i].name === "Mono logo workspace")
                workspace = controller.workspaces[i]
        verify(workspace && workspace.imageBase64 !== "")
        var resource = controller.createResource(workspace, false)
        resource.name = "Mono page"
        resource.value = "https://example.org/"
        controller.addResource(workspace, resource, workspace.resources[workspace.resources.length - 1])
        controller.addScreen("Mono mosaic", "", 2)
        var mosaic = null
        for (i = 0; i < controller.screens.length; ++i)
            if (controller.screens[i].name === "Mono mosaic")
                mosaic = controller.screens[i]
        verify(mosaic, "the screen was added")
        mosaic.currentLayout = "four"
        for (i = 0; i < 4; ++i)
            mosaic.setCell(i, resource.id)

        window = Qt.createComponent("qrc:/WelcomeScreen.qml").createObject(testCase)
        tryVerify(function () { return window.visible && window.width > 0 }, 5000)
        mouseClick(entry("screenStatusEntry"))
        var grid = findChild(findChild(window.contentItem, "stack").children[3], "grid")
        var tile = null
        tryVerify(function () {
            for (var k = 0; k < grid.contentItem.children.length; ++k)
                if (grid.contentItem.children[k].screen === mosaic)
                    tile = grid.contentItem.children[k]
            return tile !== null
        }, 5000, "the screen's tile")
        grid.positionViewAtIndex(controller.screens.indexOf(mosaic), GridView.Contain)
        var picture = findChild(findChild(findChild(tile, "mosaic_four"), "cell0"), "picture")
        tryCompare(picture, "status", Image.Ready)
        compare(picture.paintedWidth, 25)
        waitForRendering(window.contentItem, 5000)
        // The middle of the cell lies inside the striped disc.
        var r = inWindow(picture)
        var image = grabImage(window.contentItem)
        var extreme = 0, all = 0
        for (var x = Math.round(r.x + 9); x < r.x + 16; ++x)
            for (var y = Math.round(r.y + 9); y < r.y + 16; ++y) {
                var c = image.pixel(x, y)
                var light = (c.r + c.g + c.b) / 3
                ++all
                if (light < 0.2 || light > 0.8)
                    ++extreme
            }
        verify(extreme / all < 0.2, "pixels of the palette's own black or white: " + extreme + " of " + all)
    }

    function relativeLuminance(c) {
        function ch(v) { return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4) }
        return 0.2126 * ch(c.r) + 0.7152 * ch(c.g) + 0.0722 * ch(c.b)
    }
    function contrastOf(a, b) {
        var la = relativeLuminance(a), lb = relativeLuminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }

    // The input fields the user found without an edge, in each theme: the
    // drawn edge stands out from the dialog around it.
    function test_inputEdges_data() {
        var fields = [
            { name: "address in Settings", open: function () {
                mouseClick(entry("settingsEntry"))
                var settings = null
                tryVerify(function () { settings = findChild(window, "popup"); return settings && settings.opened })
                return findChild(settings.contentItem, "defaultUrl")
            } },
            { name: "regex value", open: function () {
                window.currentIndex = 5
                waitForRendering(window.contentItem, 5000)
                mouseClick(findChild(findChild(editorPage(5), "userList"), "addButton"))
                var dialog = null
                tryVerify(function () { dialog = findChild(window, "popup"); return dialog && dialog.opened })
                return findChild(dialog.contentItem, "textRegex")
            } },
            { name: "bookmarklet script", open: function () {
                window.currentIndex = 5
                waitForRendering(window.contentItem, 5000)
                mouseClick(findChild(editorPage(5), "scriptTab"))
                tryCompare(findChild(editorPage(5), "tabs"), "currentIndex", 1)
                waitForRendering(window.contentItem, 5000)
                mouseClick(findChild(findChild(editorPage(5), "userScripts"), "addScriptButton"))
                var dialog = null
                tryVerify(function () { dialog = findChild(window, "createBookmarklet"); return dialog && dialog.opened })
                return findChild(dialog.contentItem, "scriptArea")
            } }
        ]
        var rows = []
        var themes = [{ id: 0, name: "dark" }, { id: 1, name: "light" }, { id: 2, name: "blue" }]
        for (var t = 0; t < themes.length; ++t)
            for (var f = 0; f < fields.length; ++f)
                rows.push({ tag: fields[f].name + ", " + themes[t].name, theme: themes[t].id, open: fields[f].open })
        return rows
    }

    function editorPage(index) { return findChild(window.contentItem, "stack").children[index] }

    function test_inputEdges(data) {
        harness.useTheme(data.theme)
        window = Qt.createComponent("qrc:/WelcomeScreen.qml").createObject(testCase)
        tryVerify(function () { return window.visible && window.width > 0 }, 5000)
        waitForRendering(window.contentItem, 5000)
        var field = data.open()
        verify(field, "the field")
        wait(300)
        waitForRendering(window.contentItem, 5000)
        var r = inWindow(field)
        var image = grabImage(window.contentItem)
        var y = Math.round(r.y + r.height / 2)
        var edge = image.pixel(Math.round(r.x), y)
        var around = image.pixel(Math.round(r.x) - 3, y)
        var ratio = contrastOf(edge, around)
        verify(ratio >= 3, "edge " + edge + " against " + around + ": " + ratio.toFixed(2) + ":1")
    }

    // A tooltip as shown under the pointer, in each theme: both lines
    // readable on its box.
    function test_tooltipReadable_data() {
        return [{ tag: "dark", theme: 0 }, { tag: "light", theme: 1 }, { tag: "blue", theme: 2 }]
    }

    function test_tooltipReadable(data) {
        harness.useTheme(data.theme)
        window = Qt.createComponent("qrc:/WelcomeScreen.qml").createObject(testCase)
        tryVerify(function () { return window.visible && window.width > 0 }, 5000)
        mouseClick(entry("screenEditorEntry"))
        waitForRendering(window.contentItem, 5000)
        var button = findChild(editorPage(4), "addScreenButton")
        var c = centre(inWindow(button))
        mouseMove(window.contentItem, c.x - 20, c.y)
        mouseMove(window.contentItem, c.x, c.y)
        var tip = findChild(button, "toolTip")
        tryVerify(function () { return tip.opened }, 5000, "the tooltip shows")
        waitForRendering(window.contentItem, 5000)
        var box = inWindow(tip.background)
        var image = grabImage(window.contentItem)
        var fill = image.pixel(Math.round(box.x + box.width - 3), Math.round(box.y + box.height - 3))
        compare(String(fill), String(Qt.color(tip.background.color)), "the box is drawn in its fill")
        var lines = [findChild(tip.contentItem, "toolTipBold"), findChild(tip.contentItem, "toolTipPlain")]
        for (var i = 0; i < lines.length; ++i) {
            var ratio = contrastOf(lines[i].color, tip.background.color)
            verify(ratio >= 4.5, lines[i].objectName + " " + lines[i].color + " on " + tip.background.color + ": "
                   + ratio.toFixed(2) + ":1")
        }
        mouseMove(window.contentItem, 5, 5)
    }
}
