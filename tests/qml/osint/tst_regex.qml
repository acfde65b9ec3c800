import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/"

// The regular-expression lists and their dialog over the real controller:
// the name rule on add, edit and duplicate, the enabled box, copy, delete.
TestCase {
    id: main
    name: "RegexLists"
    width: 1000
    height: 700
    visible: true
    when: windowShown

    property var design: controller.design ? controller.design.general : null
    function getDesign() { return design }

    property var page: null

    // Stands in for the controller where the calls must be counted; every
    // call goes on to the real one.
    QtObject {
        id: recorder
        property int updates: 0
        property var design: controller.design
        function updateRegex(regex) { ++updates; return controller.updateRegex(regex) }
        function addRegex(name, value, enabled, regex) { return controller.addRegex(name, value, enabled, regex) }
        function deleteRegex(regex) { controller.deleteRegex(regex) }
        function copyToClipboard(text) { controller.copyToClipboard(text) }
    }

    Component {
        id: recordedHost
        Item {
            property var controller: recorder
            property alias list: recordedList
            width: 900
            height: 300
            RegexList {
                id: recordedList
                anchors.fill: parent
            }
        }
    }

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
    // The top-most open popup's item of that name.
    function inPopup(name) {
        var found = findAll(Overlay.overlay, name).filter(function(i) { return i.visible })
        return found.length ? found[found.length - 1] : null
    }
    function messages() {
        return findAll(Overlay.overlay, "message").filter(function(i) { return i.visible })
                                                  .map(function(i) { return i.text })
    }
    function closeMessages() {
        var ok
        while (messages().length > 0) {
            var boxes = findAll(Overlay.overlay, "message").filter(function(i) { return i.visible })
            // The confirmation's own OK is a sibling of its message.
            ok = findAll(boxes[boxes.length - 1].parent, "okButton")[0]
            mouseClick(ok)
            wait(50)
        }
    }
    function closeDialogs() {
        closeMessages()
        var cancel
        while ((cancel = inPopup("textName")) !== null) {
            mouseClick(findAll(cancel.parent, "cancelButton")[0])
            wait(50)
        }
        tryVerify(function() { return findAll(Overlay.overlay, "textName").length === 0 }, 2000)
    }
    function storedRow(name) {
        return harness.sqlRow(harness.userFolder + "/db.sqlite", "regex", "name", name)
    }
    function names(list) {
        return list.map(function(r) { return r.name })
    }
    function find(list, name) {
        for (var i = 0; i < list.length; ++i)
            if (list[i].name === name)
                return list[i]
        return null
    }
    function userList() { return findChild(page, "userList") }
    function buildInList() { return findChild(page, "buildInList") }
    function rowOf(list, name) {
        var rows = findAll(findChild(list, "list"), "row")
        for (var i = 0; i < rows.length; ++i)
            if (rows[i].modelData && rows[i].modelData.name === name)
                return rows[i]
        return null
    }
    function clickRowButton(list, name, button) {
        var row = null
        tryVerify(function() { row = rowOf(list, name); return row !== null }, 2000, "row " + name)
        mouseClick(findChild(row, button))
    }
    function fillAndConfirm(name, pattern, enabled) {
        var field = inPopup("textName")
        verify(field, "the dialog is open")
        if (name !== undefined)
            field.text = name
        if (pattern !== undefined)
            inPopup("textRegex").text = pattern
        if (enabled !== undefined)
            inPopup("enabledBox").checked = enabled
        mouseClick(findAll(field.parent, "okButton")[0])
        wait(50)
    }

    function initTestCase() {
        tryVerify(function() { return controller.regexesBuildIn.length >= 3 }, 5000)
        page = Qt.createComponent("qrc:/Regex.qml").createObject(main, { width: 1000, height: 700 })
        verify(page)
        // Two user entries to edit and duplicate against.
        verify(controller.addRegex("Phone", "\\+[0-9]+", true, null))
        verify(controller.addRegex("Off entry", "off[0-9]", false, null))
        waitForRendering(page)
    }

    function cleanup() {
        closeDialogs()
    }

    function test_headersAndButtons() {
        compare(findChild(userList(), "title").text, "User Regexes")
        compare(findChild(buildInList(), "title").text, "BuildIn Regexes")
        verify(findChild(userList(), "addButton").visible)
        verify(!findChild(buildInList(), "addButton").visible)
        var builtIn = rowOf(buildInList(), "Email")
        verify(builtIn)
        verify(!findChild(builtIn, "editButton").visible)
        verify(!findChild(builtIn, "deleteButton").visible)
        verify(findChild(builtIn, "duplicateButton").visible)
        verify(findChild(builtIn, "copyButton").visible)
        var user = rowOf(userList(), "Phone")
        verify(findChild(user, "editButton").visible && findChild(user, "deleteButton").visible)
        compare(findChild(user, "valueText").text, "\\+[0-9]+")
    }

    // source: "add", "edit:<entry>", "duplicate:<entry>" (user or built-in).
    function test_nameRule_data() {
        var taken = "Name already exist. Please Enter Unique Name."
        var empty = "Please Enter Name and Regex."
        return [
            { tag: "add new", source: "add", name: "Bank card", pattern: "[0-9]{16}", message: "" },
            { tag: "add built-in name in other case", source: "add", name: "email", pattern: "x", message: taken },
            { tag: "add user name", source: "add", name: "PHONE", pattern: "x", message: taken },
            { tag: "add without name", source: "add", name: "", pattern: "x", message: empty },
            { tag: "add without pattern", source: "add", name: "Nothing", pattern: "", message: empty },
            { tag: "add blanks only", source: "add", name: "   ", pattern: "b", message: "" },
            { tag: "add with blanks around a taken name", source: "add", name: " Phone ", pattern: "c", message: "" },
            { tag: "edit only letter case", source: "edit:Phone", name: "PHONE", pattern: "\\+[0-9]+", message: "" },
            { tag: "edit to another user name", source: "edit:Off entry", name: "bank card", pattern: "x", message: taken },
            { tag: "edit to a built-in name", source: "edit:Off entry", name: "IPv4", pattern: "x", message: taken },
            { tag: "duplicate unchanged", source: "duplicate:Off entry", name: undefined, pattern: undefined, message: taken },
            { tag: "duplicate built-in unchanged", source: "duplicate:Email", name: undefined, pattern: undefined, message: taken },
            { tag: "duplicate built-in renamed", source: "duplicate:Email", name: "Email copy", pattern: undefined, message: "" },
            { tag: "duplicate user renamed", source: "duplicate:Off entry", name: "Off copy", pattern: undefined, message: "" },
        ]
    }

    function test_nameRule(data) {
        var parts = data.source.split(":")
        var userBefore = names(controller.regexesUser)
        var builtInBefore = names(controller.regexesBuildIn)
        var source = parts.length > 1 ? (find(controller.regexesUser, parts[1]) || find(controller.regexesBuildIn, parts[1])) : null
        var sourceCopy = source ? { name: source.name, value: source.value, checked: source.checked } : null
        if (parts[0] === "add") {
            mouseClick(findChild(userList(), "addButton"))
            compare(inPopup("title").text, "ADD NEW REGEX (PERL)")
            compare(inPopup("textName").text, "")
            verify(inPopup("enabledBox").checked)
        } else {
            var list = find(controller.regexesUser, parts[1]) ? userList() : buildInList()
            clickRowButton(list, parts[1], parts[0] === "edit" ? "editButton" : "duplicateButton")
            compare(inPopup("title").text, parts[0] === "edit" ? "EDIT REGEX (PERL)" : "ADD NEW REGEX (PERL)")
            compare(inPopup("textName").text, source.name)
            compare(inPopup("textRegex").text, source.value)
            compare(inPopup("enabledBox").checked, source.checked)
        }
        var typedName = data.name !== undefined ? data.name : sourceCopy.name
        var typedPattern = data.pattern !== undefined ? data.pattern : sourceCopy.value
        fillAndConfirm(data.name, data.pattern)

        if (data.message !== "") {
            compare(messages(), [data.message])
            // The dialog stays with what was typed; nothing changed.
            verify(inPopup("textName"), "the dialog stays open")
            compare(inPopup("textName").text, typedName)
            compare(inPopup("textRegex").text, typedPattern)
            compare(names(controller.regexesUser), userBefore)
            if (parts[0] === "edit") {
                compare(source.name, sourceCopy.name)
                compare(source.value, sourceCopy.value)
            }
        } else {
            compare(messages(), [])
            tryVerify(function() { return inPopup("textName") === null }, 2000)
            var stored = find(controller.regexesUser, typedName)
            verify(stored, "user entry " + typedName)
            compare(stored.value, typedPattern)
            compare(stored.buildIn, false)
            var row = storedRow(typedName)
            compare(row.value, typedPattern)
            compare(!!row.buildin, false)
            compare(!!row.enabled, stored.checked)
            if (parts[0] === "duplicate") {
                compare(stored.checked, sourceCopy.checked)
                verify(stored !== source)
                compare(controller.regexesUser.length, userBefore.length + 1)
            }
            if (parts[0] === "edit")
                verify(stored === source)
            // The list is kept sorted by name, ignoring letter case.
            var sorted = names(controller.regexesUser).slice().sort(function(a, b) {
                return a.toLowerCase() < b.toLowerCase() ? -1 : a.toLowerCase() > b.toLowerCase() ? 1 : 0 })
            compare(names(controller.regexesUser), sorted)
            tryVerify(function() { return rowOf(userList(), typedName) !== null }, 2000)
        }
        // The built-in list never changes through the dialog.
        compare(names(controller.regexesBuildIn), builtInBefore)
        for (var i = 0; i < controller.regexesBuildIn.length; ++i)
            verify(controller.regexesBuildIn[i].buildIn)
    }

    function test_duplicateOfSwitchedOffEntry() {
        clickRowButton(userList(), "Off entry", "duplicateButton")
        compare(inPopup("enabledBox").checked, false)
    }

    function test_escapeKeepsDialog() {
        mouseClick(findChild(userList(), "addButton"))
        inPopup("textName").text = "typed"
        keyClick(Qt.Key_Escape)
        wait(100)
        verify(inPopup("textName"), "Escape leaves the dialog open")
        compare(inPopup("textName").text, "typed")
        // Nor does a click outside it close it.
        mouseClick(main, 5, 5)
        wait(100)
        verify(inPopup("textName"))
    }

    function test_cancelTouchesNothing() {
        var entry = find(controller.regexesUser, "Off entry")
        clickRowButton(userList(), "Off entry", "editButton")
        inPopup("textName").text = "Changed"
        inPopup("textRegex").text = "changed"
        mouseClick(findAll(inPopup("textName").parent, "cancelButton")[0])
        tryVerify(function() { return inPopup("textName") === null }, 2000)
        compare(entry.name, "Off entry")
        compare(entry.value, "off[0-9]")
    }

    function test_copyPutsPattern_data() {
        return [ { tag: "user", list: "userList", entry: "Phone" },
                 { tag: "built-in", list: "buildInList", entry: "IPv4" } ]
    }

    function test_copyPutsPattern(data) {
        harness.setClipboardText("before")
        var list = findChild(page, data.list)
        clickRowButton(list, data.entry, "copyButton")
        var entry = find(controller.regexesUser, data.entry) || find(controller.regexesBuildIn, data.entry)
        compare(harness.clipboardText(), entry.value)
    }

    function test_recorderMatchesController() {
        var calls = ["updateRegex", "addRegex", "deleteRegex", "copyToClipboard"]
        for (var i = 0; i < calls.length; ++i)
            compare(typeof controller[calls[i]], "function", calls[i])
    }

    function test_toggleStoresOnce_data() {
        return [ { tag: "user entry", builtIn: false }, { tag: "built-in entry", builtIn: true } ]
    }

    function test_toggleStoresOnce(data) {
        var host = createTemporaryObject(recordedHost, main)
        var model = data.builtIn ? controller.regexesBuildIn : controller.regexesUser
        host.list.model = model
        host.list.canEdit = !data.builtIn
        waitForRendering(host)
        var entry = model[0]
        var row = null
        tryVerify(function() { row = rowOf(host.list, entry.name); return row !== null }, 2000)
        var box = findChild(row, "enabledBox")
        var before = entry.checked
        recorder.updates = 0
        mouseClick(box)
        compare(entry.checked, !before)
        compare(box.checked, !before)
        wait(100)
        compare(recorder.updates, 1)
        compare(!!storedRow(entry.name).enabled, !before)
        // A change from outside moves the box and stores nothing.
        entry.checked = before
        compare(box.checked, before)
        wait(100)
        compare(recorder.updates, 1)
        // The entry stays where it was.
        compare(data.builtIn ? find(controller.regexesBuildIn, entry.name) : find(controller.regexesUser, entry.name), entry)
        controller.updateRegex(entry)
    }

    function test_scrollArrows() {
        var host = createTemporaryObject(recordedHost, main)
        var rows = []
        for (var i = 0; i < 40; ++i)
            rows.push({ name: "entry " + i, value: "v" + i, checked: true })
        host.list.model = rows
        waitForRendering(host)
        var bar = findChild(host.list, "scrollBar")
        var view = findChild(host.list, "list")
        tryVerify(function() { return view.contentHeight > view.height }, 2000)
        var end = (view.contentHeight - view.height) / view.contentHeight
        mouseClick(findChild(host.list, "scrollUp"))
        compare(bar.position, 0)
        mouseClick(findChild(host.list, "scrollDown"))
        fuzzyCompare(bar.position, 0.1, 0.0001)
        for (var n = 0; n < 15; ++n)
            mouseClick(findChild(host.list, "scrollDown"))
        fuzzyCompare(bar.position, end, 0.0001)
        mouseClick(findChild(host.list, "scrollUp"))
        fuzzyCompare(bar.position, end - 0.1, 0.0001)
        // A list that fits its view does not move.
        host.list.model = rows.slice(0, 2)
        waitForRendering(host)
        bar.position = 0
        mouseClick(findChild(host.list, "scrollDown"))
        compare(bar.position, 0)
    }

    function test_deleteAfterQuestion() {
        verify(controller.addRegex("Doomed", "d", true, null))
        tryVerify(function() { return rowOf(userList(), "Doomed") !== null }, 2000)
        clickRowButton(userList(), "Doomed", "deleteButton")
        compare(messages(), ["Do You want to delete selected Regex?"])
        // CANCEL keeps it.
        var box = findAll(Overlay.overlay, "message").filter(function(i) { return i.visible })[0]
        mouseClick(findAll(box.parent, "cancelButton")[0])
        wait(50)
        verify(find(controller.regexesUser, "Doomed"))
        clickRowButton(userList(), "Doomed", "deleteButton")
        closeMessages()
        tryVerify(function() { return find(controller.regexesUser, "Doomed") === null }, 2000)
        tryVerify(function() { return rowOf(userList(), "Doomed") === null }, 2000)
    }
}
