import QtQuick
import QtTest

// The resource and group dialogs on the real controller and database: the
// edits stay in the dialog until OK, which stores them in one transaction;
// CANCEL leaves rows, objects and unrelated writes as they were.
TestCase {
    id: root
    name: "ResourceDialogs"
    width: 1000
    height: 800
    when: windowShown
    visible: true

    Item {
        id: main
        objectName: "main"
        anchors.fill: parent
        property var design: controller.design.workspaceEditor
        function getDesign() { return design }
    }

    readonly property string dbPath: harness.userFolder + "/db.sqlite"
    property int made: 0
    property var workspace: null

    function uniqueName(base) {
        made += 1
        return base + " " + made
    }

    function workspaceByName(name) {
        var list = controller.workspaces
        for (var i = 0; i < list.length; ++i)
            if (list[i].name === name)
                return list[i]
        return null
    }

    function names(ws) {
        var out = []
        for (var i = 0; i < ws.resources.length; ++i)
            out.push(ws.resources[i].name)
        return out
    }

    // A stored entry of `ws`, placed as the pages place it.
    function addEntry(ws, name, isGroup, group, headers) {
        var r = controller.createResource(ws, isGroup)
        verify(controller.saveResource(r, { name: name, value: isGroup ? "" : "https://" + name + "/" }, headers || []))
        controller.addResource(ws, r, group || 0)
        return r
    }

    function init() {
        var name = uniqueName("Resources")
        controller.addWorkspace(name, false, null, "", 0, true, true, false, false, 1, 1, false, "")
        workspace = workspaceByName(name)
        verify(workspace)
    }

    function cleanup() {
        var popup = findChild(main, "attention")
        while (popup) {
            popup.close()
            popup.destroy()
            wait(20)
            popup = findChild(main, "attention")
        }
    }

    function openDialog(url, props) {
        var component = Qt.createComponent(url)
        compare(component.status, Component.Ready, component.errorString())
        props.caller = main
        props.workspace = workspace
        var dialog = component.createObject(main, props)
        verify(dialog)
        dialog.open()
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function newResourceDialog() {
        return openDialog("qrc:/EditResource.qml", { isNew: true, resource: controller.createResource(workspace, false) })
    }

    function child(item, name) {
        var found = findChild(item.contentItem ? item.contentItem : item, name)
        verify(found, name)
        return found
    }

    function attentionText() {
        var popup = findChild(main, "attention")
        return popup && popup.opened ? popup.confirmationText : ""
    }

    function test_urlCompletion_data() {
        return [
            { tag: "bare host", text: "example.org", url: "https://example.org" },
            { tag: "host and port", text: "example.org:8080", url: "https://example.org:8080" },
            { tag: "host, port and path", text: "localhost:8080/a", url: "https://localhost:8080/a" },
            { tag: "web address", text: "http://example.org", url: "http://example.org" },
            { tag: "file", text: "file:///tmp/x.html", url: "file:///tmp/x.html" },
            { tag: "drive path", text: "C:\\pages\\x.html", url: "C:\\pages\\x.html" },
            { tag: "about", text: "about:blank", url: "about:blank" },
            { tag: "data", text: "data:text/html,hello", url: "data:text/html,hello" },
            { tag: "mailto", text: "mailto:desk@example.org", url: "mailto:desk@example.org" },
        ]
    }

    // OK stores the completed address, first under "Ungrouped".
    function test_urlCompletion(data) {
        var dialog = newResourceDialog()
        child(dialog, "textName").text = "Site"
        child(dialog, "textUrl").text = data.text
        mouseClick(child(dialog, "okButton"))
        tryCompare(dialog, "visible", false)
        var r = workspace.resources[1]
        compare(r.name, "Site")
        compare(r.value, data.url)
        var row = harness.sqlRow(dbPath, "resource", "uid", r.id)
        compare(row.url, data.url)
        compare(Number(row.sequence), 0)
        compare(row.workspace_id, workspace.id)
        dialog.destroy()
    }

    function test_emptyFieldsBothShown() {
        var dialog = newResourceDialog()
        mouseClick(child(dialog, "okButton"))
        verify(dialog.opened)
        compare(child(dialog, "textName").textField.placeholderText, "Please enter Resource Name")
        compare(child(dialog, "textUrl").textField.placeholderText, "Please enter Resource URL")
        mouseClick(child(dialog, "cancelButton"))
        dialog.destroy()
    }

    // CANCEL of a new resource: no row, no object; a write made meanwhile by
    // another part of the program stays.
    function test_newCancelledLeavesNothing() {
        var resources = harness.sqlCount(dbPath, "resource")
        var headers = harness.sqlCount(dbPath, "header")
        var dialog = newResourceDialog()
        var made = dialog.resource
        compare(harness.sqlCount(dbPath, "resource"), resources, "nothing is written on opening")
        child(dialog, "textName").text = "Typed"
        child(dialog, "textUrl").text = "typed.example"
        var headersBlock = child(dialog, "headers")
        mouseClick(child(headersBlock, "addHeaderButton"))
        var proxies = harness.sqlCount(dbPath, "proxy")
        controller.addProxy(uniqueName("Meanwhile"), "127.0.0.1", "3128", "", "", "HTTP", "", "")
        mouseClick(child(dialog, "cancelButton"))
        tryCompare(dialog, "visible", false)
        // A freed object reads as nothing, or refuses to be read at all.
        var freed = true
        try { freed = made.id === undefined } catch (e) { freed = true }
        verify(freed, "the new resource is freed")
        compare(harness.sqlCount(dbPath, "resource"), resources)
        compare(harness.sqlCount(dbPath, "header"), headers)
        compare(harness.sqlCount(dbPath, "proxy"), proxies + 1)
        compare(names(workspace), ["Ungrouped"])
        dialog.destroy()
    }

    // Header adds and deletes are undone by CANCEL and stored by OK.
    function test_headersKeptInDialog() {
        var r = addEntry(workspace, "Headed", false, 0, [{ id: "", name: "X-One", value: "1" },
                                                       { id: "", name: "X-Two", value: "2" }])
        var rows = harness.sqlCount(dbPath, "header")
        var dialog = openDialog("qrc:/EditResource.qml", { resource: r })
        var block = child(dialog, "headers")
        tryVerify(function() { return findChild(block, "deleteHeaderButton") !== null })
        mouseClick(findChild(block, "deleteHeaderButton"))
        var question = findChild(main, "confirmation")
        verify(question)
        compare(question.confirmationText, "Do You want to delete selected entry?")
        mouseClick(findChild(question.contentItem, "okButton"))
        mouseClick(child(block, "addHeaderButton"))
        compare(block.currentEntries().length, 2)
        compare(r.headers.length, 2, "the resource itself is untouched")
        compare(harness.sqlCount(dbPath, "header"), rows)
        mouseClick(child(dialog, "cancelButton"))
        tryCompare(dialog, "visible", false)
        dialog.destroy()
        compare(r.headers.length, 2)
        compare(r.headers[0].name, "X-One")
        compare(harness.sqlCount(dbPath, "header"), rows)

        dialog = openDialog("qrc:/EditResource.qml", { resource: r })
        block = child(dialog, "headers")
        tryVerify(function() { return findChild(block, "deleteHeaderButton") !== null })
        mouseClick(findChild(block, "deleteHeaderButton"))
        mouseClick(findChild(findChild(main, "confirmation").contentItem, "okButton"))
        mouseClick(child(block, "addHeaderButton"))
        wait(50)
        var rowsShown = block.currentEntries()
        compare(rowsShown.length, 2)
        compare(rowsShown[0].name, "X-Two")
        mouseClick(child(dialog, "okButton"))
        tryCompare(dialog, "visible", false)
        dialog.destroy()
        compare(r.headers.length, 2)
        compare(r.headers[0].name, "X-Two")
        compare(harness.sqlCount(dbPath, "header"), rows)
    }

    function headerRowNamed(block, name) {
        var rows = findChild(block, "headerList").contentItem.children
        for (var i = 0; i < rows.length; ++i) {
            var field = findChild(rows[i], "headerName")
            if (field && field.text === name)
                return rows[i]
        }
        return null
    }

    // OK stores what the user changed and nothing else: what a browser of
    // the workspace changed in the file meanwhile stays as it made it.
    function test_okStoresOnlyTheUsersChanges() {
        var r = addEntry(workspace, "Shared", false, 0, [{ id: "", name: "S-One", value: "1" },
                                                        { id: "", name: "S-Two", value: "2" }])
        var dialog = openDialog("qrc:/EditResource.qml", { resource: r })
        var block = child(dialog, "headers")
        tryVerify(function() { return headerRowNamed(block, "S-One") !== null })
        verify(harness.sqlExec(dbPath, "INSERT INTO header (uid, resource_id, name, header) VALUES ('{x3}', ?, 'S-Three', '3')",
                               [r.id]))
        verify(harness.sqlExec(dbPath, "DELETE FROM header WHERE resource_id = ? AND name = 'S-Two'", [r.id]))
        verify(harness.sqlExec(dbPath, "UPDATE resource SET url = 'https://browser/' WHERE uid = ?", [r.id]))
        child(dialog, "textName").text = "Shared 2"
        findChild(headerRowNamed(block, "S-One"), "headerValue").text = "one"
        mouseClick(child(dialog, "okButton"))
        tryCompare(dialog, "visible", false)
        dialog.destroy()
        var row = harness.sqlRow(dbPath, "resource", "uid", r.id)
        compare(row.name, "Shared 2")
        compare(row.url, "https://browser/")
        compare(harness.sqlRow(dbPath, "header", "name", "S-One").header, "one")
        compare(harness.sqlRow(dbPath, "header", "uid", "{x3}").header, "3")
        compare(harness.sqlRow(dbPath, "header", "name", "S-Two").uid, undefined, "not made again")
    }

    function test_duplicateNames_data() {
        return [
            { tag: "other resource in other case", name: "ALPHA", refused: true },
            { tag: "a group's name", name: "team", refused: false },
            { tag: "its own name in other case", name: "BETA", refused: false, own: true },
        ]
    }

    function test_duplicateNames(data) {
        addEntry(workspace, "alpha", false)
        addEntry(workspace, "Team", true)
        var beta = addEntry(workspace, "beta", false)
        var dialog = data.own ? openDialog("qrc:/EditResource.qml", { resource: beta }) : newResourceDialog()
        child(dialog, "textName").text = data.name
        child(dialog, "textUrl").text = "x.example"
        mouseClick(child(dialog, "okButton"))
        if (data.refused) {
            tryVerify(function() { return attentionText() === "This name already exists. Please enter a non-existing name." })
            verify(dialog.opened)
            compare(child(dialog, "textUrl").text, "https://x.example", "the completion is shown")
            cleanup()
            mouseClick(child(dialog, "cancelButton"))
        }
        tryCompare(dialog, "visible", false)
        compare(names(workspace).indexOf(data.name) >= 0, !data.refused)
        dialog.destroy()
    }

    // A group chosen in the combo takes the resource first in that group.
    function test_groupChosen() {
        var g1 = addEntry(workspace, "G1", true)
        var g2 = addEntry(workspace, "G2", true)
        var r = addEntry(workspace, "member", false, g1)
        var other = addEntry(workspace, "other", false, g2)
        compare(names(workspace), ["Ungrouped", "G1", "member", "G2", "other"])
        var dialog = openDialog("qrc:/EditResource.qml", { resource: r })
        compare(dialog.currentGroupId, 1)
        compare(child(dialog, "textGroup").model, ["No Group", "G1", "G2"])
        child(dialog, "textGroup").currentIndex = 2
        mouseClick(child(dialog, "okButton"))
        tryCompare(dialog, "visible", false)
        compare(names(workspace), ["Ungrouped", "G1", "G2", "member", "other"])
        dialog.destroy()
    }

    // A store that cannot begin is an error box; the dialog stays open and
    // nothing reads as stored.
    function test_failedStoreIsAnError() {
        var r = addEntry(workspace, "Stable", false)
        var dialog = openDialog("qrc:/EditResource.qml", { resource: r })
        child(dialog, "textName").text = "Changed"
        verify(controller.database.beginTransaction())
        mouseClick(child(dialog, "okButton"))
        controller.database.rollbackTransaction()
        tryVerify(function() { return attentionText() !== "" })
        verify(dialog.opened)
        compare(r.name, "Stable")
        compare(harness.sqlRow(dbPath, "resource", "uid", r.id).name, "Stable")
        cleanup()
        mouseClick(child(dialog, "cancelButton"))
        dialog.destroy()
    }

    function test_groupNames_data() {
        return [
            { tag: "placeholder name", name: "Ungrouped", refused: true },
            { tag: "placeholder in other case", name: "uNGROUPED", refused: true },
            { tag: "other group in other case", name: "TOOLS", refused: true },
            { tag: "a resource's name", name: "tools-site", refused: false },
            { tag: "new name", name: "Sources", refused: false },
        ]
    }

    // A new group goes last; a refused name stays in the open dialog.
    function test_groupNames(data) {
        addEntry(workspace, "Tools", true)
        addEntry(workspace, "tools-site", false)
        var rows = harness.sqlCount(dbPath, "resource")
        var dialog = openDialog("qrc:/EditResourceGroup.qml", { isNew: true, resource: controller.createResource(workspace, true) })
        compare(child(dialog, "title").text, "ADD NEW GROUP")
        child(dialog, "textName").text = data.name
        mouseClick(child(dialog, "okButton"))
        if (data.refused) {
            tryVerify(function() { return attentionText() === "This name already exists. Please enter a non-existing name." })
            verify(dialog.opened)
            cleanup()
            mouseClick(child(dialog, "cancelButton"))
            tryCompare(dialog, "visible", false)
            compare(harness.sqlCount(dbPath, "resource"), rows)
        } else {
            tryCompare(dialog, "visible", false)
            var last = workspace.resources[workspace.resources.length - 1]
            compare(last.name, data.name)
            verify(last.isGroup)
            compare(harness.sqlCount(dbPath, "resource"), rows + 1)
        }
        dialog.destroy()
    }

    function test_groupRenameCancelled() {
        var g = addEntry(workspace, "Named", true)
        var dialog = openDialog("qrc:/EditResourceGroup.qml", { resource: g })
        compare(child(dialog, "title").text, "MODIFY GROUP")
        child(dialog, "textName").text = "Renamed"
        compare(g.name, "Named")
        mouseClick(child(dialog, "cancelButton"))
        tryCompare(dialog, "visible", false)
        compare(g.name, "Named")
        compare(harness.sqlRow(dbPath, "resource", "uid", g.id).name, "Named")
        dialog.destroy()
        dialog = openDialog("qrc:/EditResourceGroup.qml", { resource: g })
        child(dialog, "textName").text = "NAMED"
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "visible", false)
        compare(harness.sqlRow(dbPath, "resource", "uid", g.id).name, "NAMED")
        dialog.destroy()
    }
}
