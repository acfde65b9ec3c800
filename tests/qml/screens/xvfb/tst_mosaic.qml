import QtQuick
import QtTest
import QtQuick.Controls
import "../named.js" as Named
import "qrc:/" as Z

// The logo mosaic drawn: each cell shows its workspace's logo at the cell's
// centre, decoded within half the mosaic; a workspace without a logo leaves
// its cell empty; the cells sit where the one cell map puts them.
TestCase {
    id: root
    name: "ScreenMosaic"
    width: 600
    height: 400
    when: windowShown
    visible: true
    property var design: controller.design.general

    readonly property var colours: ["#ff0000", "#00c800", "#0000ff", "#ffc800"]
    property var workspaces: []
    property var resources: []
    property var plainResource: null
    property var screen: null

    Rectangle {
        id: swatch
        width: 200
        height: 200
    }
    Rectangle {
        id: stage
        x: 20
        y: 20
        width: 140
        height: 140
        color: "#ff00ff"
        Z.ScreenLogo {
            id: logo
            x: 20
            y: 20
            width: 100
            height: 100
            mosaicSize: 100
        }
    }

    function writePicture(colour, path) {
        swatch.color = colour
        waitForRendering(swatch)
        var done = false
        swatch.grabToImage(function(result) { done = result.saveToFile(path) })
        tryVerify(function() { return done }, 5000)
        return path
    }
    function makeWorkspace(name, picture) {
        controller.addWorkspace(name, false, null, picture, picture === "" ? 0 : 1, false, false, false, false,
                                51.1739726374, -1.82237671048, false, "")
        var ws = Named.byName(controller.workspaces, name)
        verify(ws, name)
        var r = controller.createResource(ws, false)
        r.name = name + " page"
        r.value = "http://127.0.0.1:9/"
        controller.addResource(ws, r, ws.resources[0])
        controller.database.updateResource(r)
        tryVerify(function() { return Named.byName(ws.resources, name + " page") !== null })
        return ws
    }
    function colourNear(a, b) {
        var x = Qt.color(a), y = Qt.color(b)
        return Math.abs(x.r - y.r) < 0.1 && Math.abs(x.g - y.g) < 0.1 && Math.abs(x.b - y.b) < 0.1
    }

    // Drawn pictures and embedded windows need the X server.
    function init() {
        if (Qt.platform.pluginName !== "xcb")
            skip("needs the X server (xcb)")
    }
    function initTestCase() {
        if (Qt.platform.pluginName !== "xcb")
            return
        var list = [], res = []
        for (var i = 0; i < 4; ++i) {
            var ws = makeWorkspace("Mosaic ws " + i, writePicture(colours[i], harness.userFolder + "/mosaic-" + i + ".png"))
            verify(ws.imageBase64 !== "", "the logo was read")
            list.push(ws)
            res.push(Named.byName(ws.resources, "Mosaic ws " + i + " page"))
        }
        workspaces = list
        resources = res
        var plain = makeWorkspace("Mosaic ws plain", "")
        plainResource = Named.byName(plain.resources, "Mosaic ws plain page")
        controller.addScreen("Mosaic screen", "", 2)
        screen = Named.byName(controller.screens, "Mosaic screen")
        screen.currentLayout = "four"
        for (var c = 0; c < 4; ++c)
            screen.setCell(c, resources[c].id)
        logo.screen = screen
    }
    function cleanupTestCase() {
        controller.deleteScreen(screen)
        for (var i = 0; i < workspaces.length; ++i)
            controller.deleteWorkspace(workspaces[i])
        controller.deleteWorkspace(Named.byName(controller.workspaces, "Mosaic ws plain"))
    }

    function cellOf(layout, index) {
        var arrangement = findChild(logo, "mosaic_" + layout)
        verify(arrangement, layout)
        var c = findChild(arrangement, "cell" + index)
        verify(c, layout + " " + index)
        return c
    }
    function centreColour(image, item) {
        var p = item.mapToItem(stage, item.width / 2, item.height / 2)
        return image.pixel(Math.round(p.x), Math.round(p.y))
    }

    function test_fourLogosAtTheirCells() {
        screen.currentLayout = "four"
        for (var c = 0; c < 4; ++c)
            screen.setCell(c, resources[c].id)
        waitForRendering(stage)
        var image = grabImage(stage)
        for (var i = 0; i < 4; ++i) {
            var cell = cellOf("four", i)
            var picture = findChild(cell, "picture")
            tryCompare(picture, "status", Image.Ready)
            verify(picture.implicitWidth <= 50 && picture.implicitHeight <= 50,
                   "decoded within half the mosaic: " + picture.implicitWidth)
            verify(picture.implicitWidth > 40, "and not smaller than that")
            verify(colourNear(centreColour(image, cell), colours[i]), "cell " + i + " shows " + colours[i]
                   + ", not " + centreColour(image, cell))
        }
    }

    function test_workspaceWithoutLogoLeavesItsCellEmpty() {
        screen.currentLayout = "four"
        screen.setCell(3, plainResource.id)
        waitForRendering(stage)
        var image = grabImage(stage)
        verify(colourNear(centreColour(image, cellOf("four", 3)), "#ff00ff"), "nothing drawn in cell 3")
        verify(colourNear(centreColour(image, cellOf("four", 0)), colours[0]))
        screen.setCell(3, resources[3].id)
    }

    // The mosaic's cells fall into the cells of the one map.
    function test_cellsFollowTheMap_data() {
        var whole = [0, 0, 1, 1], left = [0, 0, .5, 1], right = [.5, 0, 1, 1], top = [0, 0, 1, .5], bottom = [0, .5, 1, 1]
        var tl = [0, 0, .5, .5], tr = [.5, 0, 1, .5], bl = [0, .5, .5, 1], br = [.5, .5, 1, 1]
        return [
            { tag: "single", map: [whole] }, { tag: "twoh", map: [top, bottom] }, { tag: "twov", map: [left, right] },
            { tag: "threetop", map: [top, bl, br] }, { tag: "threebottom", map: [bottom, tl, tr] },
            { tag: "threeleft", map: [left, tr, br] }, { tag: "threeright", map: [right, tl, bl] },
            { tag: "four", map: [tl, bl, tr, br] },
        ]
    }
    function test_cellsFollowTheMap(data) {
        screen.currentLayout = data.tag
        for (var c = 0; c < data.map.length; ++c)
            screen.setCell(c, resources[c].id)
        var mosaic = findChild(logo, "mosaic")
        // The single arrangement's cell is the picture itself: wait until it is laid out.
        for (var w = 0; w < data.map.length; ++w) {
            var sized = cellOf(data.tag, w)
            tryVerify(function() { return sized.width > 0 && sized.height > 0 }, 5000, "cell " + w + " has a size")
        }
        waitForItemPolished(mosaic)
        wait(100)
        var image = grabImage(stage)
        for (var i = 0; i < data.map.length; ++i) {
            var cell = cellOf(data.tag, i)
            var p = cell.mapToItem(mosaic, cell.width / 2, cell.height / 2)
            var fx = p.x / 100, fy = p.y / 100, r = data.map[i]
            verify(fx > r[0] && fx < r[2] && fy > r[1] && fy < r[3],
                   data.tag + " cell " + i + " centre " + fx + "," + fy + " outside " + r)
            verify(colourNear(centreColour(image, cell), colours[i]), data.tag + " cell " + i + " colour")
        }
        // Only the current arrangement is shown.
        var names = ["single", "twoh", "twov", "threetop", "threebottom", "threeleft", "threeright", "four"]
        for (var n = 0; n < names.length; ++n)
            compare(findChild(logo, "mosaic_" + names[n]).visible, names[n] === data.tag, names[n])
    }

    function test_typesOfTheLogo() {
        compare(logo.visible, true)
        screen.logoType = 0
        compare(logo.visible, false)
        screen.logoType = 1
        compare(findChild(logo, "customLogo").visible, true)
        compare(findChild(logo, "mosaic").visible, false)
        screen.logoType = 2
        logo.screen = null
        compare(logo.visible, false, "no screen: hidden")
        logo.screen = screen
    }
}
