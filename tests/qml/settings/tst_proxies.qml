import QtQuick
import QtTest
import "qrc:/"

// The proxy manager and the proxy dialog on the real controller: required
// fields, duplicate names, what a new or edited proxy stores, a failing test
// on a closed port, a stale answer, and a delete that frees the workspaces.
TestCase {
    id: main
    name: "Proxies"
    width: 800
    height: 600
    when: windowShown
    visible: true

    property var design: harness.fixture.general
    function getDesign() { return design }

    Component {
        id: managerComponent
        ProxyManager {}
    }

    property var manager: null

    function popups() {
        var out = []
        var d = findChild(main, "popup")
        if (d)
            out.push(d)
        return out
    }

    function field(dialog, name) {
        return findChild(dialog.contentItem, name)
    }

    function proxyNamed(name) {
        for (var i = 0; i < controller.proxies.length; ++i)
            if (controller.proxies[i].name === name)
                return controller.proxies[i]
        return null
    }

    // What the settings database holds on disk, its journal included.
    function storedText() {
        var db = harness.userFolder + "/db.sqlite"
        return harness.readFile(db) + harness.readFile(db + "-wal")
    }

    function typeInto(textField, text) {
        textField.textField.forceActiveFocus()
        textField.textField.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function openAdd() {
        var dialog = manager.addProxy()
        verify(dialog)
        tryCompare(dialog, "opened", true, 5000)
        return dialog
    }

    function init() {
        harness.useFixtureTheme()
        manager = createTemporaryObject(managerComponent, main, { width: 500, height: 400 })
        verify(manager)
    }

    function cleanup() {
        var open = popups()
        for (var i = 0; i < open.length; ++i)
            open[i].close()
        wait(50)
    }

    function test_requiredFieldsInOrder() {
        var dialog = openAdd()
        compare(findChild(dialog.contentItem, "title").text, "ADD NEW PROXY")
        mouseClick(field(dialog, "okButton"))
        var required = [["textName", "Proxy Name"], ["proxyIp", "Proxy IP"], ["proxyPort", "Proxy Port"]]
        for (var i = 0; i < required.length; ++i) {
            var inner = field(dialog, required[i][0]).textField
            compare(inner.placeholderText, "Please enter " + required[i][1])
            compare(String(inner.placeholderTextColor), String(Qt.color("red")))
        }
        // The focus ends in the topmost empty field.
        verify(field(dialog, "textName").textField.activeFocus)
        verify(dialog.opened)
        // Filling the name only leaves address and port marked.
        typeInto(field(dialog, "textName"), "only")
        mouseClick(field(dialog, "okButton"))
        compare(field(dialog, "textName").textField.placeholderText, "type in Proxy Name")
        verify(field(dialog, "proxyIp").textField.activeFocus)
        verify(dialog.opened)
        compare(proxyNamed("only"), null)
    }

    function test_inputLimits() {
        var dialog = openAdd()
        typeInto(field(dialog, "textName"), "abcdefghijklmnopqrstuvwxyz")
        compare(field(dialog, "textName").text, "abcdefghijklmnopqrstuvwxy")
        typeInto(field(dialog, "proxyIp"), "127. 0.0.1")
        compare(field(dialog, "proxyIp").text, "127.0.0.1")
        typeInto(field(dialog, "proxyPort"), "80 80")
        compare(field(dialog, "proxyPort").text, "8080")
        compare(field(dialog, "proxyPassword").echoMode, TextInput.Password)
        compare(field(dialog, "proxyType").currentText, "HTTP")
        verify(!field(dialog, "proxyPublicIp").enabled)
        verify(!field(dialog, "proxyCountry").enabled)
    }

    function test_addStoresNotConnectedWithPasswordEnciphered() {
        var dialog = openAdd()
        compare(field(dialog, "proxyPublicIp").text, "Not connected")
        compare(field(dialog, "proxyCountry").text, "Not connected")
        typeInto(field(dialog, "textName"), "  Office ")
        typeInto(field(dialog, "proxyIp"), "10.0.0.1")
        typeInto(field(dialog, "proxyPort"), "3128")
        typeInto(field(dialog, "proxyUserName"), "alice")
        typeInto(field(dialog, "proxyPassword"), "pa55word")
        field(dialog, "proxyType").currentIndex = 1
        mouseClick(field(dialog, "okButton"))
        tryCompare(dialog, "opened", false, 5000)
        tryVerify(function () { return proxyNamed("  Office ") !== null }, 5000)
        var proxy = proxyNamed("  Office ")
        compare(proxy.ip, "10.0.0.1")
        compare(proxy.port, "3128")
        compare(proxy.userName, "alice")
        compare(proxy.type, "SOCKS")
        compare(proxy.publicIP, "Not connected")
        compare(proxy.country, "Not connected")
        compare(proxy.password.plainPassword, "pa55word")
        // Stored, with the password only enciphered.
        var stored = storedText()
        verify(stored.indexOf(proxy.id) >= 0, "the new proxy is stored")
        verify(stored.indexOf("  Office ") >= 0)
        verify(stored.indexOf("pa55word") < 0, "password in clear in the database")
    }

    function test_duplicateNames_data() {
        return [
            { tag: "new, other case", edit: "", name: "DUPLICATE one", refused: true },
            { tag: "new, untrimmed is new", edit: "", name: " duplicate one", refused: false },
            { tag: "edit, own name in other case", edit: "duplicate two", name: "Duplicate TWO", refused: false },
            { tag: "edit, other's name in other case", edit: "duplicate two", name: "Duplicate One", refused: true }
        ]
    }

    function test_duplicateNames(data) {
        if (!proxyNamed("duplicate one"))
            controller.addProxy("duplicate one", "10.0.0.2", "80", "", "", "HTTP", "Not connected", "Not connected")
        if (!proxyNamed("duplicate two") && !proxyNamed("Duplicate TWO"))
            controller.addProxy("duplicate two", "10.0.0.3", "80", "", "", "HTTP", "Not connected", "Not connected")
        var count = controller.proxies.length
        var editing = data.edit ? (proxyNamed(data.edit) || proxyNamed("Duplicate TWO")) : null
        var dialog = editing ? manager.editProxy(editing) : manager.addProxy()
        tryCompare(dialog, "opened", true, 5000)
        typeInto(field(dialog, "textName"), data.name)
        if (!editing) {
            typeInto(field(dialog, "proxyIp"), "10.0.0.9")
            typeInto(field(dialog, "proxyPort"), "81")
        }
        mouseClick(field(dialog, "okButton"))
        var notice = findChild(manager, "duplicateNotice")
        if (data.refused) {
            verify(notice, "the ATTENTION notice")
            compare(notice.confirmationTitle, "ATTENTION")
            compare(notice.confirmationText, "This name already exists. Please enter a non-existing name.")
            verify(notice.isExclamation)
            verify(dialog.opened)
            compare(field(dialog, "textName").text, data.name)
            notice.close()
            wait(50)
            compare(controller.proxies.length, count)
        } else {
            verify(!notice)
            tryCompare(dialog, "opened", false, 5000)
            if (editing)
                compare(editing.name, data.name)
            else
                tryCompare(controller.proxies, "length", count + 1, 5000)
        }
        if (!data.refused && !editing)
            controller.deleteProxy(proxyNamed(data.name))
        if (editing)
            editing.name = "duplicate two"
        wait(150)
    }

    function test_editShowsStoredLookupAndWritesBack() {
        controller.addProxy("edited", "10.0.0.4", "8080", "bob", "old", "SOCKS", "DE", "1.2.3.4")
        tryVerify(function () { return proxyNamed("edited") !== null }, 5000)
        var proxy = proxyNamed("edited")
        // Whatever the test proxy held, the dialog shows the row's own result.
        controller.proxy.publicIP = "9.9.9.9"
        var dialog = manager.editProxy(proxy)
        tryCompare(dialog, "opened", true, 5000)
        compare(findChild(dialog.contentItem, "title").text, "MODIFY PROXY")
        compare(field(dialog, "proxyPublicIp").text, "1.2.3.4")
        compare(field(dialog, "proxyCountry").text, "DE")
        compare(field(dialog, "proxyType").currentText, "SOCKS")
        compare(field(dialog, "proxyPassword").text, "old")
        typeInto(field(dialog, "proxyPassword"), "new")
        typeInto(field(dialog, "proxyPort"), "9090")
        mouseClick(field(dialog, "okButton"))
        tryCompare(dialog, "opened", false, 5000)
        compare(proxy.port, "9090")
        compare(proxy.password.plainPassword, "new")
        compare(proxy.publicIP, "1.2.3.4")
        verify(storedText().indexOf("9090") >= 0, "the new port is stored")
        // Cancel touches nothing.
        dialog = manager.editProxy(proxy)
        tryCompare(dialog, "opened", true, 5000)
        typeInto(field(dialog, "proxyPort"), "1")
        mouseClick(field(dialog, "cancelButton"))
        tryCompare(dialog, "opened", false, 5000)
        compare(proxy.port, "9090")
    }

    function test_failingTestOnClosedPort() {
        var dialog = openAdd()
        typeInto(field(dialog, "textName"), "closed port")
        typeInto(field(dialog, "proxyIp"), "127.0.0.1")
        typeInto(field(dialog, "proxyPort"), "9")
        var status = findChild(dialog.contentItem, "status")
        verify(!status.visible)
        mouseClick(field(dialog, "testButton"))
        // While it runs, neither OK nor Test can be used.
        if (controller.connectionStatus === -2) {
            compare(status.text, "Checking...")
            verify(!field(dialog, "okButton").enabled)
            verify(!field(dialog, "testButton").enabled)
            mouseClick(field(dialog, "okButton"))
            verify(dialog.opened)
        }
        tryCompare(controller, "connectionStatus", 0, 30000)
        compare(status.text, "Connection Failed")
        // The outcome's colour comes from the theme the dialog was opened with.
        compare(String(status.color), String(Qt.color(harness.fixtureColor("general", "failureText"))))
        compare(field(dialog, "proxyPublicIp").text, "Not reachable")
        compare(field(dialog, "proxyCountry").text, "Unknown")
        verify(field(dialog, "okButton").enabled)
        mouseClick(field(dialog, "okButton"))
        tryVerify(function () { return proxyNamed("closed port") !== null }, 5000)
        compare(proxyNamed("closed port").publicIP, "Not reachable")
        compare(proxyNamed("closed port").country, "Unknown")
    }

    // Each outcome in the colour the theme gives it.
    function test_outcomeColours_data() {
        return [
            { tag: "passed", status: 1, text: "Connection Passed", role: "successText" },
            { tag: "failed", status: 0, text: "Connection Failed", role: "failureText" },
            { tag: "checking", status: -2, text: "Checking...", role: "popupText" },
        ]
    }

    function test_outcomeColours(data) {
        var dialog = openAdd()
        var status = findChild(dialog.contentItem, "status")
        controller.connectionStatus = data.status
        compare(status.text, data.text)
        compare(String(status.color), String(Qt.color(harness.fixtureColor("general", data.role))))
        controller.connectionStatus = -1
    }

    function test_staleAnswerNeverLandsInALaterDialog() {
        var dialog = openAdd()
        field(dialog, "proxyIp").text = "127.0.0.1"
        field(dialog, "proxyPort").text = "9"
        // Test, close and open the next dialog before the answer can arrive.
        dialog.testConnection()
        compare(controller.connectionStatus, -2)
        dialog.close()
        var next = manager.addProxy()
        compare(controller.connectionStatus, -1)
        tryCompare(next, "opened", true, 5000)
        // The closed port answers at once; that answer reaches nobody.
        wait(1500)
        compare(controller.connectionStatus, -1)
        compare(field(next, "proxyPublicIp").text, "Not connected")
        compare(field(next, "proxyCountry").text, "Not connected")
    }

    function test_deleteLeavesWorkspacesWithoutProxy() {
        controller.addProxy("to delete", "10.0.0.5", "8080", "", "", "HTTP", "Not connected", "Not connected")
        tryVerify(function () { return proxyNamed("to delete") !== null }, 5000)
        var proxy = proxyNamed("to delete")
        controller.addWorkspace("uses deleted proxy", true, proxy, "", 0, false, false, false, false, 0, 0, false, "")
        var workspace = controller.workspaces[controller.workspaces.length - 1]
        compare(workspace.proxy, proxy)
        var list = findChild(manager, "proxyList")
        tryVerify(function () { return list.count === controller.proxies.length }, 5000)
        var index = controller.proxies.indexOf(proxy)
        list.positionViewAtIndex(index, 0)
        waitForRendering(list)
        var row = list.itemAtIndex(index)
        verify(row, "a row for the proxy")
        compare(row.modelData, proxy)
        compare(findChild(row, "name").text, "to delete")
        // CANCEL keeps it.
        mouseClick(findChild(row, "deleteButton"))
        var question = findChild(main, "deleteConfirmation")
        verify(question)
        compare(question.confirmationText, "Do You want to delete the proxy \"to delete\"? The workspace "
                + "\"uses deleted proxy\" uses it: after the deletion it will connect without a proxy.")
        compare(question.caller, manager)
        mouseClick(findChild(question.contentItem, "cancelButton"))
        wait(150)
        verify(proxyNamed("to delete"))
        tryVerify(function () { return findChild(main, "deleteConfirmation") === null }, 5000)
        mouseClick(findChild(row, "deleteButton"))
        question = findChild(main, "deleteConfirmation")
        mouseClick(findChild(question.contentItem, "okButton"))
        tryVerify(function () { return proxyNamed("to delete") === null }, 5000)
        compare(workspace.proxy, null)
        compare(workspace.proxyEnabled, false)
        controller.deleteWorkspace(workspace)
    }
}
