import QtQuick
import QtTest
import "qrc:/"

// Resource rows as the drag source, with real workspaces and entries: where
// a moved entry lands and how it is stored, the refusals, a screen cell as
// target, deleting rows, and the resource-list export and import of a tile.
TestCase {
    id: root
    name: "ResourceList"
    width: 1200
    height: 800
    when: windowShown
    visible: true

    property var design: controller.design.workspaceEditor
    function getDesign() { return design }

    Item {
        id: main
        objectName: "main"
        anchors.fill: parent
        property var design: controller.design.workspaceEditor
        function getDesign() { return design }

        ResourceList {
            id: listA
            x: 10; y: 10
            width: 260; height: 400
            canDragGroup: true
        }
        ResourceList {
            id: listB
            x: 300; y: 10
            width: 260; height: 400
            canDragGroup: true
        }
        // A screen cell as the rows see it: key "resource", isScreen, update(id).
        DropArea {
            id: cell
            objectName: "cell"
            property bool isScreen: true
            property var resource: null
            property var updates: []
            function update(id) { updates.push(id); updates = updates }
            x: 620; y: 10
            width: 200; height: 150
            keys: ["resource"]
        }
    }

    readonly property string dbPath: harness.userFolder + "/db.sqlite"
    property int made: 0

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

    function make(ws, name, isGroup) {
        var r = controller.createResource(ws, isGroup)
        verify(controller.saveResource(r, { name: name, value: "https://" + name.toLowerCase() + "/" }, []))
        return r
    }

    // Entries given as names, a leading "#" making a group; members follow
    // their group. A resource is placed first in its section, so each
    // section's members go in backwards.
    function fill(ws, entries) {
        var sections = [{ group: "", members: [] }]
        for (var i = 0; i < entries.length; ++i) {
            if (entries[i][0] === "#")
                sections.push({ group: entries[i].slice(1), members: [] })
            else
                sections[sections.length - 1].members.push(entries[i])
        }
        for (var s = 0; s < sections.length; ++s) {
            var group = 0
            if (sections[s].group !== "") {
                group = make(ws, sections[s].group, true)
                controller.addResource(ws, group, 0)
            }
            for (var m = sections[s].members.length - 1; m >= 0; --m)
                controller.addResource(ws, make(ws, sections[s].members[m], false), group)
        }
        return ws
    }

    function names(ws) {
        var out = []
        for (var i = 0; i < ws.resources.length; ++i)
            out.push(ws.resources[i].name)
        return out
    }

    // The row of that name; the placeholder only when asked for.
    function rowOf(list, name, placeholder) {
        var view = findChild(list, "listview")
        var rows = view.contentItem.children
        for (var i = 0; i < rows.length; ++i)
            if (rows[i].objectName === "row" && rows[i].entry && rows[i].entry.name === name
                    && rows[i].isPlaceholder === (placeholder === true))
                return rows[i]
        return null
    }

    function lastRow(list) {
        var view = findChild(list, "listview")
        var rows = view.contentItem.children
        for (var i = 0; i < rows.length; ++i)
            if (rows[i].objectName === "row" && rows[i].isLast)
                return rows[i]
        return null
    }

    // Drags the row `name` of `from`, taken at (px, py) of its rectangle
    // (the middle unless given), and lets go with the pointer on (x, y) of
    // `target`, with events between the moves. `whileOver` runs before the
    // release.
    function drag(from, name, target, tx, ty, px, py, whileOver) {
        // Let both lists lay out their rows first.
        wait(50)
        var row = rowOf(from, name)
        verify(row, name)
        var area = findChild(row, "mouseArea")
        var tile = findChild(row, "tile")
        var start = area.mapToItem(root, px === undefined ? area.width / 2 : px, py === undefined ? area.height / 2 : py)
        mousePress(root, start.x, start.y)
        var end = target.mapToItem(root, tx, ty)
        var steps = 12
        for (var i = 1; i <= steps; ++i) {
            mouseMove(root, start.x + (end.x - start.x) * i / steps, start.y + (end.y - start.y) * i / steps)
            wait(5)
        }
        mouseMove(root, end.x, end.y)
        wait(10)
        var reached = tile.Drag.target
        if (whileOver)
            whileOver(end)
        mouseRelease(root, end.x, end.y)
        wait(10)
        return reached
    }

    function onStrip(list, name) {
        var row = rowOf(list, name)
        verify(row, name)
        return findChild(row, "serparator")
    }

    function endStrip(list) {
        return findChild(lastRow(list), "serparatorLast")
    }

    function popupText() {
        var popup = findChild(main, "confirmation")
        return popup && popup.opened ? popup.confirmationTitle + ": " + popup.confirmationText : ""
    }

    function closePopups() {
        var popup = findChild(main, "confirmation")
        while (popup) {
            popup.close()
            popup.destroy()
            wait(20)
            popup = findChild(main, "confirmation")
        }
    }

    function cleanup() {
        closePopups()
        listA.workspace = null
        listB.workspace = null
        cell.updates = []
    }

    function test_moves_data() {
        return [
            { tag: "before a resource of another workspace", drag: "a1", to: "b2",
              a: ["Ungrouped", "a2", "#GA", "a3"], b: ["Ungrouped", "b1", "#G", "a1", "b2"] },
            { tag: "before a group of another workspace joins the section above", drag: "a1", to: "#G",
              a: ["Ungrouped", "a2", "#GA", "a3"], b: ["Ungrouped", "b1", "a1", "#G", "b2"] },
            { tag: "end strip of another workspace", drag: "a3", to: "",
              a: ["Ungrouped", "a1", "a2", "#GA"], b: ["Ungrouped", "b1", "#G", "b2", "a3"] },
            { tag: "a group with its members to the end", drag: "#GA", to: "",
              a: ["Ungrouped", "a1", "a2"], b: ["Ungrouped", "b1", "#G", "b2", "#GA", "a3"] },
            { tag: "a group before another group", drag: "#GA", to: "#G",
              a: ["Ungrouped", "a1", "a2"], b: ["Ungrouped", "b1", "#GA", "a3", "#G", "b2"] },
            { tag: "within its own list onto the first group", drag: "a2", to: "#GA", own: true,
              a: ["Ungrouped", "a1", "a2", "#GA", "a3"] },
            { tag: "within its own list before a member", drag: "a1", to: "a3", own: true,
              a: ["Ungrouped", "a2", "#GA", "a1", "a3"] },
            { tag: "onto its own strip", drag: "a2", to: "a2", own: true,
              a: ["Ungrouped", "a1", "a2", "#GA", "a3"] },
        ]
    }

    function test_moves(data) {
        var a = fill(newWorkspace("Source"), ["a1", "a2", "#GA", "a3"])
        var b = fill(newWorkspace("Target"), ["b1", "#G", "b2"])
        listA.workspace = a
        listB.workspace = b
        compare(names(a), ["Ungrouped", "a1", "a2", "GA", "a3"])
        var targetList = data.own ? listA : listB
        var strip = data.to === "" ? endStrip(targetList) : onStrip(targetList, data.to.replace("#", ""))
        var reached = drag(listA, data.drag.replace("#", ""), strip, strip.width / 2, strip.height / 2)
        verify(reached, "the drag reached a strip")
        compare(reached.resource, data.to === "" ? targetList.workspace : rowOf(targetList, data.to.replace("#", "")).entry)
        var plain = function(list) { return list.map(function(n) { return n.replace("#", "") }) }
        tryCompare(root, "namesA", plain(data.a).join(","), 2000, undefined)
        compare(names(a).join(","), plain(data.a).join(","))
        if (!data.own) {
            compare(names(b).join(","), plain(data.b).join(","))
            // The rows say where each entry now is.
            for (var i = 1; i < b.resources.length; ++i) {
                var row = harness.sqlRow(dbPath, "resource", "uid", b.resources[i].id)
                compare(row.workspace_id, b.id)
                compare(Number(row.sequence), i - 1)
            }
        }
    }
    property string namesA: listA.workspace ? names(listA.workspace).join(",") : ""

    // The drop lands under the pointer, wherever the row was taken.
    function test_dropFollowsThePointer_data() {
        return [
            { tag: "resource taken at its left end", drag: "r1", px: 3, py: 3 },
            { tag: "resource taken at its right end", drag: "r1", px: 242, py: 24 },
            { tag: "group taken in the middle", drag: "#G1" },
            { tag: "group let go at the strip's right end", drag: "#G1", px: 200, py: 13, atEnd: true },
        ]
    }

    function test_dropFollowsThePointer(data) {
        var a = fill(newWorkspace("Taken"), ["r1", "#G1", "g1"])
        var b = fill(newWorkspace("Let go"), ["b1"])
        listA.workspace = a
        listB.workspace = b
        var strip = endStrip(listB)
        var reached = drag(listA, data.drag.replace("#", ""), strip, data.atEnd ? strip.width - 2 : strip.width / 2,
                           strip.height / 2, data.px, data.py)
        verify(reached, "the strip under the pointer takes the drag")
        compare(reached.resource, b)
        var moved = data.drag[0] === "#" ? ["G1", "g1"] : ["r1"]
        tryCompare(root, "namesB", ["Ungrouped", "b1"].concat(moved).join(","), 2000, undefined)
    }
    property string namesB: listB.workspace ? names(listB.workspace).join(",") : ""

    // The lit strip under the pointer shows above the dragged tile, which
    // covers the pointer.
    function test_dropLineAboveTheTile() {
        listA.workspace = fill(newWorkspace("Line source"), ["l1"])
        listB.workspace = fill(newWorkspace("Line target"), ["m1"])
        var strip = onStrip(listB, "m1")
        var line = null, below = null
        drag(listA, "l1", strip, strip.width / 2, strip.height / 2, undefined, undefined, function(end) {
            waitForRendering(root)
            var image = grabImage(root)
            var p = strip.mapToItem(root, strip.width / 2, 1)
            line = image.pixel(Math.round(p.x), Math.round(p.y))
            below = image.pixel(Math.round(p.x), Math.round(p.y) + 8)
        })
        compare(String(line), String(Qt.color(design.tileDrop)), "the lit strip")
        compare(String(below), String(Qt.color(design.tileBackground)), "the dragged tile around it")
    }

    function test_duplicateRefused_data() {
        return [
            { tag: "resource in other case", drag: "Alpha", b: ["ALPHA"] },
            { tag: "group named like the placeholder", drag: "Ungrouped", group: true, b: ["x"] },
            { tag: "group whose member is there", drag: "Team", group: true, b: ["MEMBER"] },
        ]
    }

    function test_duplicateRefused(data) {
        var a = newWorkspace("Dup source")
        if (data.group)
            fill(a, ["#" + data.drag, "member"])
        else
            fill(a, [data.drag])
        var b = fill(newWorkspace("Dup target"), data.b)
        listA.workspace = a
        listB.workspace = b
        var before = names(b).join(",")
        var strip = endStrip(listB)
        drag(listA, data.drag, strip, strip.width / 2, strip.height / 2)
        tryCompare(root, "shownPopup",
                   "ATTENTION: The resource name is already in the workspace. Rename it before moving.")
        wait(200)
        compare(names(b).join(","), before)
    }
    property string shownPopup: ""
    Timer {
        interval: 20; running: true; repeat: true
        onTriggered: root.shownPopup = root.popupText()
    }

    // A screen cell gets the id, and nothing else happens.
    function test_screenCell() {
        var a = fill(newWorkspace("Cells"), ["c1", "c2"])
        listA.workspace = a
        drag(listA, "c2", cell, cell.width / 2, cell.height / 2)
        compare(cell.updates.length, 1)
        compare(cell.updates[0], a.resources[2].id)
        wait(200)
        compare(names(a), ["Ungrouped", "c1", "c2"])
        compare(popupText(), "")
    }

    function test_releaseOutside() {
        var a = fill(newWorkspace("Nowhere"), ["n1"])
        listA.workspace = a
        drag(listA, "n1", main, 900, 600)
        wait(200)
        compare(names(a), ["Ungrouped", "n1"])
        compare(popupText(), "")
    }

    // Without group drags (the screen editor) a group row stays put.
    function test_groupNotDraggable() {
        var a = fill(newWorkspace("Fixed groups"), ["#Fixed", "f1"])
        var b = fill(newWorkspace("Elsewhere"), ["e1"])
        listA.workspace = a
        listB.workspace = b
        listA.canDragGroup = false
        var strip = endStrip(listB)
        drag(listA, "Fixed", strip, strip.width / 2, strip.height / 2)
        listA.canDragGroup = true
        wait(200)
        compare(names(a), ["Ungrouped", "Fixed", "f1"])
        compare(names(b), ["Ungrouped", "e1"])
        verify(!findChild(rowOf(listA, "Ungrouped", true), "mouseArea").enabled)
    }

    // Deleting a group row leaves its members under the group above.
    function test_deleteRows() {
        var a = fill(newWorkspace("Deleting"), ["keep", "#Gone", "m1", "m2"])
        listA.workspace = a
        var rows = harness.sqlCount(dbPath, "resource")
        var row = rowOf(listA, "Gone")
        mouseMove(findChild(row, "resRectangle"), 100, 10)
        var del = findChild(row, "deleteButton")
        tryCompare(del, "visible", true)
        mouseClick(del)
        compare(popupText(), "CONFIRMATION: Do You want to delete selected resource?")
        var popup = findChild(main, "confirmation")
        mouseClick(findChild(popup.contentItem, "cancelButton"))
        compare(names(a), ["Ungrouped", "keep", "Gone", "m1", "m2"])
        closePopups()
        mouseMove(findChild(row, "resRectangle"), 100, 10)
        mouseClick(findChild(row, "deleteButton"))
        popup = findChild(main, "confirmation")
        mouseClick(findChild(popup.contentItem, "okButton"))
        tryCompare(root, "namesA", "Ungrouped,keep,m1,m2")
        compare(harness.sqlCount(dbPath, "resource"), rows - 1)
        // The placeholder row has no buttons.
        var placeholder = rowOf(listA, "Ungrouped", true)
        mouseMove(findChild(placeholder, "resRectangle"), 100, 10)
        wait(50)
        verify(!findChild(placeholder, "deleteButton").visible)
    }

    // The export of a tile with its exact keys and indentation, and its import back.
    function test_exportImport() {
        var page = Qt.createComponent("qrc:/WorkspaceResourceList.qml").createObject(main, { width: 1, height: 1, visible: false })
        verify(page)
        var a = newWorkspace("Exported")
        var r = controller.createResource(a, false)
        verify(controller.saveResource(r, { name: "a", value: "https://a/", userAgent: "UA1" }, []))
        controller.addResource(a, r, 0)
        fill(a, ["#G", "b"])
        compare(names(a), ["Ungrouped", "a", "G", "b"])
        var file = harness.userFolder + "/exported-" + made
        var exportDialog = findChild(page, "fileDialogExport")
        exportDialog.workspace = a
        exportDialog.file = "file://" + file
        exportDialog.accepted()
        var result = findChild(page, "confirmation")
        tryCompare(result, "opened", true)
        compare(result.confirmationTitle, "EXPORT FINISHED")
        compare(result.confirmationText, "The resource list was written to " + file + ".json.")
        result.close()
        // The next export's dialog opens where this one went.
        page.exportResources(a)
        compare(String(exportDialog.folder), "file://" + harness.userFolder)
        exportDialog.close()
        compare(harness.readFile(file + ".json"),
                '[\n'
                + '    {\n        "!": 0,\n        "g": "a",\n        "n": "a",\n        "u": "UA1",\n        "v": "https://a/"\n    },\n'
                + '    {\n        "!": 1,\n        "?": true,\n        "n": "G"\n    },\n'
                + '    {\n        "!": 2,\n        "g": "b",\n        "n": "b",\n        "u": "",\n        "v": "https://b/"\n    }\n'
                + ']\n')

        var b = newWorkspace("Imported")
        var importDialog = findChild(page, "fileDialogImport")
        importDialog.workspace = b
        importDialog.file = "file://" + file + ".json"
        importDialog.accepted()
        tryCompare(result, "opened", true)
        compare(result.confirmationTitle, "IMPORT FINISHED")
        compare(result.confirmationText, "Imported 3 objects.")
        compare(names(b), ["Ungrouped", "a", "G", "b"])
        result.close()

        harness.writeFile(file + "-bad.json", "{ not a list")
        importDialog.file = "file://" + file + "-bad.json"
        importDialog.accepted()
        tryCompare(result, "opened", true)
        compare(result.confirmationTitle, "ATTENTION")
        result.close()
        page.destroy()
    }

    // A deleted entry or workspace leaves the lists first and is freed
    // afterwards: no row or tile reads a freed object.
    function test_removedObjectsLeaveListsFirst() {
        var a = fill(newWorkspace("Removed"), ["r1", "#G", "r2"])
        listA.workspace = a
        var page = Qt.createComponent("qrc:/AllWorkspaces.qml").createObject(main, { x: 0, y: 420, width: 1200, height: 380 })
        wait(100)
        harness.startWarningCapture()
        controller.removeResource(a.resources[3], true, true)
        controller.removeResource(a.resources[1], true, true)
        compare(names(a), ["Ungrouped", "G"])
        wait(100)
        compare(rowOf(listA, "r1"), null)
        controller.deleteWorkspace(a)
        wait(300)
        compare(harness.capturedWarnings().filter(function(w) {
            return w.indexOf("TypeError") >= 0 || w.indexOf("ReferenceError") >= 0 }), [])
        page.destroy()
    }
}
