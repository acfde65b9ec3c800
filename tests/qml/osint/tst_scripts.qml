import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/"

// The script lists over the real controller and a fixture scripts folder:
// what each tree shows and how far in, and what add, save and delete do on
// disk.
TestCase {
    id: main
    name: "ScriptLists"
    width: 1000
    height: 800
    visible: true
    when: windowShown

    property var design: controller.design ? controller.design.general : null
    function getDesign() { return design }

    property var page: null
    readonly property string userRoot: harness.userFolder + "/User Scripts"
    readonly property string builtInRoot: harness.userFolder + "/Built-in Scripts"

    function findAll(item, name, out) {
        out = out || []
        if (!item)
            return out
        if (item.objectName === name)
            out.push(item)
        var kids = item.children
        for (var i = 0; kids && i < kids.length; ++i)
            findAll(kids[i], name, out)
        return out
    }
    function inPopup(name) {
        var found = findAll(Overlay.overlay, name).filter(function(i) { return i.visible })
        return found.length ? found[found.length - 1] : null
    }
    function messages() {
        return findAll(Overlay.overlay, "message").filter(function(i) { return i.visible })
                                                  .map(function(i) { return i.text })
    }
    function answer(buttonName) {
        var boxes = findAll(Overlay.overlay, "message").filter(function(i) { return i.visible })
        mouseClick(findAll(boxes[boxes.length - 1].parent, buttonName)[0])
        wait(50)
    }
    function closeAll() {
        while (messages().length > 0)
            answer("okButton")
        var field
        while ((field = inPopup("nameField")) !== null && field.parent && findAll(field.parent, "cancelButton").length) {
            mouseClick(findAll(field.parent, "cancelButton")[0])
            wait(50)
        }
    }

    function userList() { return findChild(page, "userScripts") }
    function buildInList() { return findChild(page, "buildInScripts") }

    // The loaded items of the tree column, top to bottom (delegates waiting
    // in the view's pool for reuse are not among them).
    function treeNodes(list) {
        var tree = findChild(list, "tree")
        var out = []
        for (var r = 0; r < tree.rows; ++r) {
            var n = tree.itemAtCell(Qt.point(0, r))
            if (n && n.shown)
                out.push(n)
        }
        return out
    }
    // "name:level" for every shown item; level 1 is a child of the root.
    function entries(list) {
        return treeNodes(list).map(function(n) {
            return n.fileName + ":" + ((findChild(n, "expander").x - 5) / 20)
        })
    }
    function node(list, fileName) {
        var found = treeNodes(list).filter(function(n) { return n.fileName === fileName })
        return found.length ? found[0] : null
    }
    function waitForEntry(list, fileName) {
        tryVerify(function() { return node(list, fileName) !== null }, 5000, fileName + " is shown")
        return node(list, fileName)
    }
    function select(list, fileName) {
        var n = waitForEntry(list, fileName)
        mouseClick(findChild(n, "label"))
        compare(list.selPath.substring(list.selPath.lastIndexOf("/") + 1), fileName)
    }
    function openAdd(list, isFile) {
        mouseClick(findChild(list, isFile ? "addScriptButton" : "addGroupButton"))
        tryVerify(function() { return inPopup("nameField") !== null && inPopup("nameField") !== findChild(list, "nameField") }, 2000)
    }
    function confirmAdd(name, python, script) {
        var field = inPopup("nameField")
        field.text = name
        if (python)
            mouseClick(inPopup("pythonRadio"))
        if (script !== undefined)
            inPopup("scriptArea").text = script
        mouseClick(findAll(field.parent, "okButton")[0])
        wait(50)
    }
    function dialogOpen() {
        return findAll(Overlay.overlay, "createBookmarklet").length > 0
               || findAll(Overlay.overlay, "scriptArea").filter(function(i) { return i.visible }).length > 0
    }

    function initTestCase() {
        verify(harness.writeFile(userRoot + "/g1/a.js", "a();"))
        verify(harness.writeFile(userRoot + "/b.py", "print('b')\n"))
        verify(harness.writeFile(userRoot + "/util.jsx.js", "util();"))
        verify(harness.writeFile(userRoot + " old/keep.txt", "keep"))
        verify(harness.writeFile(builtInRoot + "/x.js", "x();"))
        // The downloaded archive lies beside the built-in folder.
        verify(harness.fileExists(builtInRoot + ".zip"))
        page = Qt.createComponent("qrc:/Script.qml").createObject(main, { width: 1000, height: 800 })
        verify(page)
        waitForEntry(userList(), "util.jsx.js")
        waitForEntry(buildInList(), "x.js")
    }

    function cleanup() {
        closeAll()
    }

    function test_a_visibleEntries() {
        var user = entries(userList())
        compare(user.slice().sort(), ["b.py:1", "g1:1", "util.jsx.js:1"])
        var builtIn = entries(buildInList())
        compare(builtIn.slice().sort(), ["Page:1", "Search:1", "x.js:1"])
        // Nothing of the sibling folder, the archive or the folders above.
        var all = user.concat(builtIn).join(" ")
        verify(all.indexOf("keep.txt") < 0 && all.indexOf("User Scripts") < 0 && all.indexOf(".zip") < 0, all)
        // A group opens one step further in, its expander turned.
        select(userList(), "g1")
        waitForEntry(userList(), "a.js")
        // The view lays the new rows out on its next polish.
        tryVerify(function() {
            return entries(userList()).slice().sort().join(",") === "a.js:2,b.py:1,g1:1,util.jsx.js:1"
        }, 3000, entries(userList()).join(","))
        compare(findChild(node(userList(), "g1"), "expander").rotation, 90)
        select(userList(), "g1")
        tryVerify(function() { return node(userList(), "a.js") === null }, 2000)
        compare(findChild(node(userList(), "g1"), "expander").rotation, 0)
        // Reused delegates keep the indentation of the row they now show.
        compare(entries(userList()).slice().sort(), ["b.py:1", "g1:1", "util.jsx.js:1"])
    }

    function test_editorFollowsSelection() {
        var list = userList()
        var nameField = findChild(list, "nameField")
        var content = findChild(list, "contentArea")
        var radios = findChild(list, "typeRadios")
        list.clearSelection()
        compare(nameField.text, " ")
        verify(!nameField.enabled && !content.enabled && !radios.visible)
        verify(!findChild(list, "saveButton").enabled)
        verify(!findChild(list, "deleteButton").enabled)
        select(list, "g1")
        compare(nameField.text, "g1")
        verify(nameField.enabled && !content.enabled && !radios.visible)
        compare(content.text, "")
        select(list, "b.py")
        compare(nameField.text, "b")
        compare(content.text, "print('b')\n")
        verify(nameField.enabled && content.enabled && radios.visible && radios.enabled)
        verify(findChild(list, "pythonRadio").checked)
        select(list, "util.jsx.js")
        compare(nameField.text, "util.jsx")
        verify(findChild(list, "javaScriptRadio").checked)
        select(list, "g1")
    }

    function test_builtInIsReadOnly() {
        var list = buildInList()
        verify(!findChild(list, "addGroupButton").visible)
        verify(!findChild(list, "addScriptButton").visible)
        verify(!findChild(list, "deleteButton").visible)
        verify(!findChild(list, "saveButton").visible)
        select(list, "x.js")
        compare(findChild(list, "nameField").text, "x")
        compare(findChild(list, "contentArea").text, "x();")
        verify(!findChild(list, "nameField").enabled)
        verify(!findChild(list, "contentArea").enabled)
        verify(findChild(list, "typeRadios").visible && !findChild(list, "typeRadios").enabled)
    }

    function test_addScriptWritesTypedText() {
        var list = userList()
        list.clearSelection()
        openAdd(list, true)
        compare(inPopup("title").text, "Add New Script")
        var text = "alert('ü');\n\tline two  \n"
        confirmAdd("new one", false, text)
        compare(messages(), [])
        tryVerify(function() { return !dialogOpen() }, 2000)
        compare(harness.readFile(userRoot + "/new one.js"), text)
        waitForEntry(list, "new one.js")
        // The selection stays as it was.
        compare(list.selPath, "")
    }

    function test_addIntoSelectedFolder() {
        var list = userList()
        select(list, "util.jsx.js")
        openAdd(list, true)
        confirmAdd("beside", true, "pass")
        tryVerify(function() { return !dialogOpen() }, 2000)
        compare(harness.readFile(userRoot + "/beside.py"), "pass")
        select(list, "g1")
        openAdd(list, true)
        confirmAdd("inside", false, "in();")
        tryVerify(function() { return !dialogOpen() }, 2000)
        compare(harness.readFile(userRoot + "/g1/inside.js"), "in();")
        list.clearSelection()
    }

    function test_addTakenNameKeepsFileAndDialog() {
        var list = userList()
        list.clearSelection()
        var before = harness.readFile(userRoot + "/b.py")
        openAdd(list, true)
        confirmAdd("b", true, "overwrite()")
        compare(messages(), ["Cannot create script, name is not unique or contains special characters."])
        answer("okButton")
        // Still open with what was typed; the file is as it was.
        verify(dialogOpen())
        compare(inPopup("nameField").text, "b")
        compare(inPopup("scriptArea").text, "overwrite()")
        compare(harness.readFile(userRoot + "/b.py"), before)
        // The same name as the other type is another file.
        mouseClick(inPopup("javaScriptRadio"))
        mouseClick(findAll(inPopup("nameField").parent, "okButton")[0])
        tryVerify(function() { return !dialogOpen() }, 2000)
        compare(harness.readFile(userRoot + "/b.js"), "overwrite()")
        compare(harness.readFile(userRoot + "/b.py"), before)
    }

    function test_addGroup() {
        var list = userList()
        list.clearSelection()
        openAdd(list, false)
        compare(inPopup("title").text, "Add New Script Group")
        verify(!findAll(Overlay.overlay, "scriptArea")[0].visible)
        verify(!findAll(Overlay.overlay, "pythonRadio")[0].visible)
        confirmAdd("grp")
        tryVerify(function() { return !dialogOpen() }, 2000)
        waitForEntry(list, "grp")
        // The folder exists now: a second one is refused.
        openAdd(list, false)
        confirmAdd("grp")
        compare(messages(), ["Cannot create script, name is not unique or contains special characters."])
    }

    function test_emptyName() {
        openAdd(userList(), true)
        confirmAdd("", false, "kept")
        compare(messages(), ["Please Enter Name."])
        answer("okButton")
        compare(inPopup("scriptArea").text, "kept")
    }

    function test_refusedNames_data() {
        return [
            { tag: "going up", name: "../x" },
            { tag: "slash", name: "a/b" },
            { tag: "backslash", name: "a\\b" },
            { tag: "hidden", name: ".hidden" },
            { tag: "dots", name: ".." },
            { tag: "control character", name: "tab\tname" },
            { tag: "NUL", name: "cut\u0000off" },
        ]
    }

    function test_refusedNames(data) {
        var list = userList()
        list.clearSelection()
        openAdd(list, true)
        confirmAdd(data.name, false, "escape();")
        compare(messages(), ["Cannot create script, name is not unique or contains special characters."])
        verify(dialogOpen())
        // Nothing appears outside the folder, nor inside under another name.
        verify(!harness.fileExists(harness.userFolder + "/x.js"))
        verify(!harness.fileExists(userRoot + "/" + data.name + ".js"))
        verify(!harness.fileExists(userRoot + "/cut.js"))
        // The controller refuses the same on its own.
        compare(controller.addBookmarklet("", data.name, true, 0, "escape();"), -1)
        verify(!harness.fileExists(harness.userFolder + "/x.js"))
    }

    function test_saveChangesType() {
        var list = userList()
        verify(harness.writeFile(userRoot + "/kind.py", "print(1)"))
        select(list, "kind.py")
        verify(findChild(list, "pythonRadio").checked)
        mouseClick(findChild(list, "javaScriptRadio"))
        findChild(list, "contentArea").text = "one();"
        mouseClick(findChild(list, "saveButton"))
        compare(messages(), [])
        compare(harness.readFile(userRoot + "/kind.js"), "one();")
        verify(!harness.fileExists(userRoot + "/kind.py"))
        // The editor follows its item to the new name.
        compare(list.selPath, userRoot + "/kind.js")
        waitForEntry(list, "kind.js")
        tryVerify(function() { return node(list, "kind.py") === null }, 2000)
    }

    function test_saveKeepsInnerSuffix() {
        var list = userList()
        select(list, "util.jsx.js")
        findChild(list, "contentArea").text = "util2();"
        mouseClick(findChild(list, "saveButton"))
        compare(messages(), [])
        compare(harness.readFile(userRoot + "/util.jsx.js"), "util2();")
        verify(!harness.fileExists(userRoot + "/util.jsx.jsx.js"))
        verify(!harness.fileExists(userRoot + "/utilx.js"))
        compare(list.selPath, userRoot + "/util.jsx.js")
    }

    function test_saveRefusedName() {
        var list = userList()
        verify(harness.writeFile(userRoot + "/clash.js", "clash"))
        verify(harness.writeFile(userRoot + "/other.js", "other"))
        select(list, "other.js")
        findChild(list, "nameField").text = "clash"
        findChild(list, "contentArea").text = "changed"
        mouseClick(findChild(list, "saveButton"))
        compare(messages(), ["Cannot create script, name is not unique or contains special characters."])
        compare(harness.readFile(userRoot + "/clash.js"), "clash")
        compare(harness.readFile(userRoot + "/other.js"), "other")
        // The editor keeps its fields.
        compare(findChild(list, "nameField").text, "clash")
        compare(findChild(list, "contentArea").text, "changed")
    }

    function test_deleteFolderAfterQuestion() {
        var list = userList()
        verify(harness.writeFile(userRoot + "/gone/one.js", "1"))
        verify(harness.writeFile(userRoot + "/gone/two.py", "2"))
        select(list, "gone")
        verify(findChild(list, "deleteButton").enabled)
        mouseClick(findChild(list, "deleteButton"))
        compare(messages(), ["Do You want to delete selected item?"])
        answer("cancelButton")
        verify(harness.fileExists(userRoot + "/gone/one.js"))
        mouseClick(findChild(list, "deleteButton"))
        answer("okButton")
        verify(!harness.fileExists(userRoot + "/gone"))
        // Nothing else went with it.
        compare(harness.readFile(userRoot + " old/keep.txt"), "keep")
        compare(harness.readFile(userRoot + "/g1/a.js"), "a();")
        verify(harness.fileExists(userRoot + "/b.py"))
        verify(harness.fileExists(builtInRoot + ".zip"))
        compare(list.selPath, "")
        compare(findChild(list, "nameField").text, " ")
        tryVerify(function() { return node(list, "gone") === null }, 5000, entries(list).join(","))
    }
}
