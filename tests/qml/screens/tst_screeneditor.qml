import QtQuick
import QtTest
import "popups.js" as Popups
import "named.js" as Named
import QtQuick.Controls
import "qrc:/" as Z

// The screen editor page and its drop cells on the real controller: layout
// buttons, drops, the bin, layout switches, no selection, the reload
// question. Drags come from a small source of the test that follows the
// resource rows' contract (key "resource", update(id) on a screen cell).
TestCase {
    id: root
    name: "ScreenEditor"
    width: 1400
    height: 900
    when: windowShown
    visible: true
    property var design: controller.design.general
    function getDesign() { return design }

    Loader {
        id: page
        anchors.fill: parent
        source: "qrc:/ScreenEditor.qml"
    }

    // The drag source: what a resource row of the workspace tiles does.
    Rectangle {
        id: dragSource
        property string resourceId: ""
        x: 10
        y: 860
        width: 30
        height: 20
        z: 100
        color: "black"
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

    readonly property string dbPath: harness.userFolder + "/db.sqlite"
    property var workspace: null
    property var resources: []

    // Where each cell of a layout lies, as fractions of the pane area: the
    // one cell map of the previews, the mosaic and the screen window.
    readonly property var cellMap: {
        var whole = [0, 0, 1, 1], left = [0, 0, .5, 1], right = [.5, 0, 1, 1], top = [0, 0, 1, .5], bottom = [0, .5, 1, 1]
        var tl = [0, 0, .5, .5], tr = [.5, 0, 1, .5], bl = [0, .5, .5, 1], br = [.5, .5, 1, 1]
        return {
            "single": [whole], "twoh": [top, bottom], "twov": [left, right],
            "threetop": [top, bl, br], "threebottom": [bottom, tl, tr],
            "threeleft": [left, tr, br], "threeright": [right, tl, bl], "four": [tl, bl, tr, br]
        }
    }
    readonly property var columns: ({
        "single": ["resource_single_id"],
        "four": ["resource_four_0_id", "resource_four_1_id", "resource_four_2_id", "resource_four_3_id"],
        "twoh": ["resource_twoh_0_id", "resource_twoh_1_id"],
        "twov": ["resource_twov_0_id", "resource_twov_1_id"],
        "threetop": ["resource_threetop_0_id", "resource_threetop_1_id", "resource_threetop_2_id"],
        "threebottom": ["resource_threebottom_0_id", "resource_threebottom_1_id", "resource_threebottom_2_id"],
        "threeleft": ["resource_threeleft_0_id", "resource_threeleft_1_id", "resource_threeleft_2_id"],
        "threeright": ["resource_threeright_0_id", "resource_threeright_1_id", "resource_threeright_2_id"]
    })
    readonly property var buttons: ({
        "single": "buttonLayoutSingle", "four": "buttonLayoutFour", "twoh": "buttonLayoutTwoH",
        "twov": "buttonLayoutTwoV", "threetop": "buttonLayoutThreeTop", "threebottom": "buttonLayoutThreeBottom",
        "threeright": "buttonLayoutThreeRight", "threeleft": "buttonLayoutThreeLeft"
    })

    function editor() { return page.item }
    function strip() { return findChild(editor(), "screens") }
    function row(screen) { return harness.sqlRow(dbPath, "screen", "uid", screen.id) }
    function preview(layout) {
        var p = findChild(findChild(editor(), "previews"), layout)
        verify(p, layout)
        return p
    }
    function cell(layout, index) {
        var c = findChild(preview(layout), "cell" + index)
        verify(c, layout + " cell " + index)
        return findChild(c, "dragTarget")
    }
    function select(screen) {
        strip().currentScreen = screen
        waitForRendering(editor())
    }
    // A layout button, and the preview laid out before it is measured.
    function chooseLayout(layout) {
        mouseClick(findChild(editor(), buttons[layout]))
        waitForItemPolished(preview(layout))
        waitForRendering(editor())
    }
    function addScreen(name) {
        controller.addScreen(name, "", 0)
        var s = Named.byName(controller.screens, name)
        verify(s)
        return s
    }
    function popups() { return Popups.openConfirmations(root, root.Overlay.overlay) }
    function waitQuestion() {
        tryVerify(function() { return popups().length === 1 }, 5000, "one question")
        return popups()[0]
    }

    // Drags the test's source onto a drop cell and lets go there.
    function dropOn(target, resource) {
        dragSource.resourceId = resource.id
        var centre = target.mapToItem(root, target.width / 2, target.height / 2)
        mousePress(dragSource, 5, 5)
        var from = dragSource.mapToItem(root, 5, 5)
        for (var step = 1; step <= 10; ++step) {
            mouseMove(root, from.x + (centre.x - from.x) * step / 10, from.y + (centre.y - from.y) * step / 10)
            wait(5)
        }
        // A loaded machine may need a few more moves before the cell sees the drag.
        for (var again = 0; again < 20 && !target.containsDrag; ++again) {
            mouseMove(root, centre.x + (again % 2), centre.y)
            wait(20)
        }
        verify(target.containsDrag, "the cell takes the drag")
        // Lit in the page's drop colour.
        compare(String(findChild(target, "dropRectangle").color), String(Qt.color(editor().design.tileDrop)))
        mouseRelease(root, centre.x, centre.y)
        wait(5)
    }

    function initTestCase() {
        controller.addWorkspace("Editor ws", false, null, "", 0, false, false, false, false,
                                51.1739726374, -1.82237671048, false, "")
        workspace = Named.byName(controller.workspaces, "Editor ws")
        var list = []
        for (var i = 0; i < 4; ++i) {
            var r = controller.createResource(workspace, false)
            r.name = "Editor res " + i
            r.value = "http://127.0.0.1:9/" + i
            controller.addResource(workspace, r, workspace.resources[0])
            controller.database.updateResource(r)
            list.push(r)
        }
        tryVerify(function() { return workspace.resources.length === 5 })
        resources = list
        tryVerify(function() { return editor() !== null })
    }
    function cleanupTestCase() {
        for (var i = controller.screens.length - 1; i >= 0; --i)
            if (controller.screens[i].name.indexOf("Editor ") === 0)
                controller.deleteScreen(controller.screens[i])
        controller.deleteWorkspace(workspace)
    }
    function init() {
        for (var i = controller.screens.length - 1; i >= 0; --i)
            if (controller.screens[i].name.indexOf("Editor ") === 0)
                controller.deleteScreen(controller.screens[i])
        select(undefined)
    }

    function test_noScreenSelected() {
        compare(findChild(editor(), "screenName").text, "SELECT SCREEN FIRST")
        compare(findChild(editor(), "columnContent").enabled, false)
        compare(findChild(editor(), "layoutButtons").visible, false)
        compare(findChild(findChild(editor(), "previewPanel"), "clearButton").visible, false)
        compare(findChild(findChild(editor(), "previewPanel"), "openButton").visible, false)
        compare(findChild(editor(), "workspaceTiles").visible, false)
        for (var layout in buttons)
            compare(preview(layout).visible, false, layout)
        verify(findChild(editor(), "instruction").visible)
    }

    function test_layoutButtonsStoreTheirLayout_data() {
        var rows = []
        for (var layout in buttons)
            rows.push({ tag: layout, layout: layout, button: buttons[layout] })
        return rows
    }
    function test_layoutButtonsStoreTheirLayout(data) {
        var screen = addScreen("Editor layouts")
        select(screen)
        chooseLayout(data.layout)
        compare(screen.currentLayout, data.layout)
        compare(row(screen).type, data.layout)
        verify(preview(data.layout).visible)
        for (var other in buttons) {
            compare(findChild(editor(), buttons[other]).isActive, other === data.layout, other)
            if (other !== data.layout)
                compare(preview(other).visible, false, other)
        }
    }

    // The lines between the cells are drawn in the theme's divider colour
    // (the single cell keeps its button edge) and follow a theme switch.
    function test_cellLinesFollowTheTheme() {
        select(addScreen("Editor lines"))
        try {
            for (var theme = 0; theme < 3; ++theme) {
                harness.useTheme(theme)
                for (var layout in buttons) {
                    var frame = cell(layout, 0).parent
                    var role = layout === "single" ? "buttonBorder" : "divider"
                    compare(String(frame.border.color), String(Qt.color(editor().design[role])),
                            layout + " in theme " + theme)
                }
            }
        } finally {
            harness.useTheme(1)
        }
    }

    // A drop stores that cell's column, the bin empties it; the previews
    // place the cells by the one map.
    function test_dropsAndGeometry_data() {
        var rows = []
        for (var layout in columns)
            rows.push({ tag: layout, layout: layout })
        return rows
    }
    function test_dropsAndGeometry(data) {
        var screen = addScreen("Editor drops")
        select(screen)
        chooseLayout(data.layout)
        var area = findChild(editor(), "previewPanel")
        var map = cellMap[data.layout]
        for (var i = 0; i < map.length; ++i) {
            var target = cell(data.layout, i)
            var box = target.mapToItem(area, 0, 0)
            var got = [box.x / area.width, box.y / area.height,
                       (box.x + target.width) / area.width, (box.y + target.height) / area.height]
            for (var k = 0; k < 4; ++k)
                verify(Math.abs(got[k] - map[i][k]) < 0.01, data.layout + " cell " + i + ": " + got + " vs " + map[i])
            compare(findChild(target, "emptyText").text, "Drag & Drop Resource Here")
            dropOn(target, resources[i])
            compare(String(findChild(target, "dropRectangle").color), String(Qt.color("transparent")))
            compare(row(screen)[columns[data.layout][i]], resources[i].id)
            compare(findChild(target, "resourceName").text, resources[i].name)
            compare(findChild(target, "workspaceName").text, "Editor ws")
            verify(!findChild(target, "emptyText").visible)
        }
        // The bin empties only its own cell.
        mouseClick(findChild(cell(data.layout, 0), "removeButton"))
        var stored = row(screen)
        verify(!stored[columns[data.layout][0]], "cell 0 emptied")
        for (var j = 1; j < map.length; ++j)
            compare(stored[columns[data.layout][j]], resources[j].id)
        verify(findChild(cell(data.layout, 0), "emptyText").visible)
    }

    function test_layoutSwitchKeepsTheOtherCells() {
        var screen = addScreen("Editor switch")
        select(screen)
        chooseLayout("four")
        dropOn(cell("four", 1), resources[2])
        chooseLayout("twoh")
        compare(findChild(cell("twoh", 1), "emptyText").visible, true, "twoh's cell 1 is its own")
        dropOn(cell("twoh", 0), resources[3])
        chooseLayout("four")
        compare(findChild(cell("four", 1), "resourceName").text, resources[2].name)
        verify(findChild(cell("four", 0), "emptyText").visible)
        var stored = row(screen)
        compare(stored.type, "four")
        compare(stored.resource_four_1_id, resources[2].id)
        compare(stored.resource_twoh_0_id, resources[3].id)
        verify(!stored.resource_twoh_1_id)
    }

    function test_dragReleasedElsewhereChangesNothing() {
        var screen = addScreen("Editor elsewhere")
        select(screen)
        chooseLayout("single")
        var target = cell("single", 0)
        dragSource.resourceId = resources[0].id
        var centre = target.mapToItem(root, target.width / 2, target.height / 2)
        mousePress(dragSource, 5, 5)
        var from = dragSource.mapToItem(root, 5, 5)
        for (var step = 1; step <= 10; ++step) {
            mouseMove(root, from.x + (centre.x - from.x) * step / 10, from.y + (centre.y - from.y) * step / 10)
            wait(5)
        }
        // A loaded machine may need a few more moves before the cell sees the drag.
        for (var again = 0; again < 20 && !target.containsDrag; ++again) {
            mouseMove(root, centre.x + (again % 2), centre.y)
            wait(20)
        }
        verify(target.containsDrag)
        mouseMove(root, 5, 880)
        wait(5)
        mouseRelease(root, 5, 880)
        verify(!target.containsDrag)
        compare(String(findChild(target, "dropRectangle").color), String(Qt.color("transparent")))
        compare(screen.resource0, null)
        verify(!row(screen).resource_single_id)
    }

    function test_deleteFromTheBar() {
        var screen = addScreen("Editor delete")
        select(screen)
        mouseClick(findChild(findChild(editor(), "previewPanel"), "clearButton"))
        var question = waitQuestion()
        verify(question)
        compare(question.message, "Do You want to delete selected screen with cookies and all data?")
        mouseClick(question.ok)
        compare(strip().currentScreen, undefined)
        compare(findChild(editor(), "screenName").text, "SELECT SCREEN FIRST")
        tryVerify(function() { return Named.byName(controller.screens, "Editor delete") === null })
    }

    function test_openWithAnEmptyCellShowsThePlainNotice() {
        var screen = addScreen("Editor open")
        select(screen)
        chooseLayout("twov")
        mouseClick(findChild(findChild(editor(), "previewPanel"), "openButton"))
        var notice = findChild(editor(), "noResourceError")
        tryCompare(notice, "opened", true)
        compare(popups().length, 1, "the notice, and no reload question for a closed screen")
        compare(notice.okTitle, "OK")
        mouseClick(findChild(notice.contentItem, "okButton"))
        tryCompare(notice, "opened", false)
        compare(screen.isRunning, false)
    }

    // A reload of a screen that cannot open again must not throw its saved
    // state away first.
    function test_reloadChecksTheCellsBeforeClosing() {
        var screen = addScreen("Editor reload")
        select(screen)
        chooseLayout("twov")
        dropOn(cell("twov", 0), resources[0])
        // A saved state as a sleep leaves it: the marker in the cache folder.
        screen.hasSavedState = true
        mouseClick(findChild(findChild(editor(), "previewPanel"), "openButton"))
        var question = waitQuestion()
        verify(question, "the reload question")
        compare(question.message, "Screen is already shown/or in saved state, do You want to reload?")
        compare(question.title, "CONFIRMATION")
        mouseClick(question.cancel)
        tryVerify(function() { return popups().length === 0 })
        compare(screen.hasSavedState, true)

        mouseClick(findChild(findChild(editor(), "previewPanel"), "openButton"))
        question = waitQuestion()
        mouseClick(question.ok)
        var notice = findChild(editor(), "noResourceError")
        tryCompare(notice, "opened", true)
        compare(screen.hasSavedState, true, "not closed: the saved state stays")
        compare(screen.isRunning, false)
        mouseClick(findChild(notice.contentItem, "cancelButton"))
    }

    // The workspace tiles' own resource rows are the drag source: a row
    // dragged onto a cell lands in the cell under the pointer, wherever the
    // row was taken.
    function test_dragFromTheWorkspaceTiles_data() {
        return [{ tag: "taken in the middle", at: 0.5 }, { tag: "taken at its right end", at: 0.97 }]
    }

    function test_dragFromTheWorkspaceTiles(data) {
        var screen = addScreen("Editor rows " + data.tag)
        select(screen)
        chooseLayout("twov")
        var tiles = findChild(editor(), "workspaceTiles").item
        verify(tiles, "the workspace tiles are loaded")
        var handle = null
        function walk(item) {
            if (!item || handle)
                return
            if (item.objectName === "row" && item.modelData === resources[1]) {
                handle = findChild(item, "mouseArea")
                return
            }
            for (var c = 0; c < item.children.length; ++c)
                walk(item.children[c])
            if (item.contentItem)
                walk(item.contentItem)
        }
        tryVerify(function() { walk(tiles); return handle !== null }, 5000, "the row of the resource")
        var target = cell("twov", 1)
        var from = handle.mapToItem(root, handle.width * data.at, handle.height / 2)
        var to = target.mapToItem(root, target.width / 2, target.height / 2)
        mousePress(root, from.x, from.y)
        for (var step = 1; step <= 20; ++step) {
            mouseMove(root, from.x + (to.x - from.x) * step / 20, from.y + (to.y - from.y) * step / 20)
            wait(5)
        }
        tryVerify(function() { return target.containsDrag }, 2000, "the cell takes the row")
        mouseRelease(root, to.x, to.y)
        tryCompare(screen, "resource1", resources[1])
        compare(row(screen).resource_twov_1_id, resources[1].id)
        verify(!row(screen).resource_twov_0_id)
    }

    // A screen whose open failed is selected whenever the page is shown,
    // also after the user picked another tile.
    function test_screenToEditIsSelectedWhenShown() {
        var picked = addScreen("Editor picked")
        var failed = addScreen("Editor failed")
        failed.currentLayout = "four"
        select(picked)
        page.visible = false
        verify(!controller.openScreen(failed))
        page.visible = true
        compare(strip().currentScreen, failed)
        compare(controller.getScreenToEdit(), -1, "taken by the page")
        page.visible = false
        page.visible = true
        compare(strip().currentScreen, failed, "nothing remembered: selection unchanged")
    }
}
