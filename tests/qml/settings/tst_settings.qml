import QtQuick
import QtTest

// The settings dialog on the real controller: tabs and buttons, the default
// address, the export branches with the files they write, import results and
// import failures.
TestCase {
    id: main
    name: "Settings"
    width: 900
    height: 700
    when: windowShown

    property var design: harness.fixture.general
    function getDesign() { return design }

    property var dialog: null
    readonly property string folder: harness.userFolder + "/exchange"

    function openSettings(props) {
        var component = Qt.createComponent("qrc:/Settings.qml")
        compare(component.status, Component.Ready, component.errorString())
        var p = props || {}
        p.caller = main
        var d = component.createObject(main, p)
        verify(d)
        d.open()
        tryCompare(d, "opened", true, 5000)
        return d
    }

    function child(name) {
        return findChild(dialog, name)
    }

    function message() {
        return child("confirmation")
    }

    function named(list, name) {
        for (var i = 0; i < list.length; ++i)
            if (list[i].name === name)
                return list[i]
        return null
    }

    function initTestCase() {
        harness.writeFile(folder + "/.keep", "")
    }

    function init() {
        controller.exportImport.checkAll(false)
        dialog = openSettings()
    }

    function cleanup() {
        var d = child("fileDialogExport")
        if (d && d.visible)
            d.close()
        d = child("fileDialogImport")
        if (d && d.visible)
            d.close()
        if (message().opened)
            message().close()
        dialog.close()
        dialog.destroy()
        wait(20)
    }

    function test_tabsAndButtons() {
        var tabs = ["mainTab", "proxyTab", "importExportTab"]
        var texts = ["Main", "Proxy", "Impot/Export"]
        compare(dialog.currentIndex, 0)
        for (var i = 0; i < tabs.length; ++i) {
            compare(child(tabs[i]).text, texts[i])
            mouseClick(child(tabs[i]))
            compare(dialog.currentIndex, i)
            waitForRendering(dialog.contentItem)
            verify(findChild(child("buttons"), "okButton").visible)
            compare(child("exportButtons").visible, i === 2)
        }
        var okSeen = 0
        dialog.ok.connect(function () { ++okSeen })
        mouseClick(findChild(child("buttons"), "okButton"))
        tryVerify(function () { return okSeen === 1 }, 5000)
        tryCompare(dialog, "opened", false, 5000)
        // The workspace dialog's way: straight onto the proxies.
        var onProxies = openSettings({ currentIndex: 1 })
        compare(findChild(onProxies, "pages").currentIndex, 1)
        onProxies.close()
        onProxies.destroy()
    }

    function test_defaultUrl() {
        var field = child("defaultUrl")
        compare(field.text, controller.defaultUrl)
        field.textField.forceActiveFocus()
        field.textField.selectAll()
        keyClick(Qt.Key_Delete)
        var typed = "https://exa mple.org/"
        for (var i = 0; i < typed.length; ++i)
            keyClick(typed[i])
        compare(controller.defaultUrl, "https://example.org/")
        compare(harness.readJson(harness.userFolder + "/config.json").defaulturl, "https://example.org/")
    }

    function test_selectAllAndNone() {
        controller.addScreen("select all screen", "", 0)
        controller.addProxy("select all proxy", "10.1.1.1", "80", "", "", "HTTP", "Not connected", "Not connected")
        wait(150)
        mouseClick(child("importExportTab"))
        waitForRendering(dialog.contentItem)
        mouseClick(child("selectAllButton"))
        var lists = [controller.workspaces, controller.screens, controller.proxies]
        for (var l = 0; l < lists.length; ++l)
            for (var i = 0; i < lists[l].length; ++i)
                verify(lists[l][i].checked, lists[l][i].name)
        // The boxes of another inner tab follow.
        mouseClick(child("screensTab"))
        waitForRendering(dialog.contentItem)
        var list = findChild(child("screensList"), "listview")
        tryVerify(function () { return list.count === controller.screens.length }, 5000)
        for (i = 0; i < list.count; ++i) {
            var row = list.itemAtIndex(i)
            if (row && row.visible)
                verify(findChild(row, "check").checked)
        }
        mouseClick(child("selectNoneButton"))
        for (i = 0; i < list.count; ++i) {
            row = list.itemAtIndex(i)
            if (row && row.visible)
                verify(!findChild(row, "check").checked)
        }
        // A click on a box writes the object's flag.
        row = list.itemAtIndex(0)
        mouseClick(findChild(row, "check"))
        verify(row.modelData.checked)
        controller.deleteScreen(named(controller.screens, "select all screen"))
        controller.deleteProxy(named(controller.proxies, "select all proxy"))
        wait(150)
    }

    function test_unnamedObjectsTakeNoRow() {
        controller.addScreen("", "", 0)
        mouseClick(child("importExportTab"))
        waitForRendering(dialog.contentItem)
        mouseClick(child("screensTab"))
        waitForRendering(dialog.contentItem)
        var list = findChild(child("screensList"), "listview")
        tryVerify(function () { return list.count === controller.screens.length }, 5000)
        var unnamed = controller.screens[controller.screens.length - 1]
        list.positionViewAtEnd()
        list.forceLayout()
        var row = null
        tryVerify(function () { row = list.itemAtIndex(list.count - 1); return row !== null }, 5000)
        compare(row.modelData, unnamed)
        compare(row.height, 0)
        verify(!row.visible)
        controller.deleteScreen(unnamed)
        wait(150)
    }

    function test_exportBranches_data() {
        return [
            { tag: "nothing checked", check: [], title: "ATTENTION", exclamation: true,
              text: "Please select at least one object for export.", dialog: false },
            { tag: "only a proxy", check: ["proxy"], dialog: true },
            { tag: "a workspace", check: ["workspace"], title: "CONFIRMATION", exclamation: false,
              text: "When exporting screens or workspaces corresponding workspaces and proxies will be exported too. Do You want to continue?",
              dialog: true }
        ]
    }

    function test_exportBranches(data) {
        controller.addProxy("branch proxy", "10.1.1.2", "80", "", "", "HTTP", "Not connected", "Not connected")
        controller.addWorkspace("branch workspace", false, null, "", 0, false, false, false, false, 0, 0, false, "")
        wait(150)
        var objects = { proxy: named(controller.proxies, "branch proxy"),
                        workspace: named(controller.workspaces, "branch workspace") }
        for (var i = 0; i < data.check.length; ++i)
            objects[data.check[i]].checked = true
        mouseClick(child("importExportTab"))
        waitForRendering(dialog.contentItem)
        mouseClick(child("exportButton"))
        var save = child("fileDialogExport")
        if (data.title) {
            verify(message().opened)
            compare(message().confirmationTitle, data.title)
            compare(message().isExclamation, data.exclamation)
            compare(message().confirmationText, data.text)
            verify(!save.visible)
            mouseClick(findChild(message().contentItem, "okButton"))
        }
        compare(save.visible, data.dialog)
        compare(save.title, "Save File")
        compare(save.nameFilters, ["export files (*.bex)"])
        if (save.visible)
            save.close()
        controller.deleteWorkspace(objects.workspace)
        controller.deleteProxy(objects.proxy)
        wait(150)
    }

    function test_exportSuffix_data() {
        return [
            { tag: "no suffix", name: "plain", file: "plain.bex" },
            { tag: "suffix", name: "given.bex", file: "given.bex" },
            { tag: "suffix in capitals", name: "LOUD.BEX", file: "LOUD.BEX" },
            { tag: "other suffix", name: "other.zip", file: "other.zip.bex" }
        ]
    }

    function test_exportSuffix(data) {
        controller.addProxy("suffix proxy", "10.1.1.3", "80", "", "", "HTTP", "Not connected", "Not connected")
        wait(150)
        var proxy = named(controller.proxies, "suffix proxy")
        proxy.checked = true
        harness.writeFile(folder + "/.keep", "")
        var save = child("fileDialogExport")
        save.file = "file://" + folder + "/" + data.name
        save.accepted()
        verify(harness.fileExists(folder + "/" + data.file), data.file)
        verify(message().opened, "a good export says where it went")
        compare(message().confirmationTitle, "EXPORT FINISHED")
        verify(message().isExclamation)
        compare(message().confirmationText, "The export was written to " + folder + "/" + data.file + ".")
        controller.deleteProxy(proxy)
        wait(150)
    }

    function test_exportFailureIsReported() {
        controller.addProxy("failing proxy", "10.1.1.4", "80", "", "", "HTTP", "Not connected", "Not connected")
        wait(150)
        var proxy = named(controller.proxies, "failing proxy")
        proxy.checked = true
        var save = child("fileDialogExport")
        save.file = "file://" + folder + "/no/such/folder/out.bex"
        save.accepted()
        verify(message().opened)
        compare(message().confirmationTitle, "ATTENTION")
        verify(message().isExclamation)
        verify(message().confirmationText.indexOf("The export failed") === 0, message().confirmationText)
        controller.deleteProxy(proxy)
        wait(150)
    }

    // The save dialog opens where the last export went, through either way
    // of opening it.
    function test_saveDialogOpensInTheLastFolder() {
        controller.addProxy("folder proxy", "10.1.1.5", "80", "", "", "HTTP", "Not connected", "Not connected")
        wait(150)
        var proxy = named(controller.proxies, "folder proxy")
        proxy.checked = true
        var elsewhere = folder + "/elsewhere"
        harness.writeFile(elsewhere + "/.keep", "")
        var save = child("fileDialogExport")
        save.file = "file://" + elsewhere + "/there"
        save.accepted()
        compare(message().confirmationText, "The export was written to " + elsewhere + "/there.bex.")
        message().close()
        mouseClick(child("importExportTab"))
        waitForRendering(dialog.contentItem)
        mouseClick(child("exportButton"))
        verify(save.visible)
        compare(String(save.folder), "file://" + elsewhere)
        save.close()

        controller.addWorkspace("folder workspace", false, null, "", 0, false, false, false, false, 0, 0, false, "")
        var workspace = named(controller.workspaces, "folder workspace")
        workspace.checked = true
        save.folder = "file:///"
        mouseClick(child("exportButton"))
        mouseClick(findChild(message().contentItem, "okButton"))
        verify(save.visible)
        compare(String(save.folder), "file://" + elsewhere)
        save.close()
        controller.deleteWorkspace(workspace)
        controller.deleteProxy(proxy)
        wait(150)
    }

    // A screen takes the workspaces of its cells along, and they their proxy
    // only where proxy use is on; the import gives new ids.
    function test_exportScreenThenImport() {
        controller.addProxy("used proxy", "10.2.0.1", "80", "", "", "HTTP", "Not connected", "Not connected")
        controller.addProxy("unused proxy", "10.2.0.2", "80", "carol", "unused-secret", "HTTP", "Not connected", "Not connected")
        wait(150)
        var used = named(controller.proxies, "used proxy")
        var unused = named(controller.proxies, "unused proxy")
        controller.addWorkspace("exported on", true, used, "", 0, false, false, false, false, 0, 0, false, "")
        controller.addWorkspace("exported off", false, unused, "", 0, false, false, false, false, 0, 0, false, "")
        var on = named(controller.workspaces, "exported on")
        var off = named(controller.workspaces, "exported off")
        var resources = []
        var ws = [on, off]
        for (var i = 0; i < 2; ++i) {
            var r = controller.createResource(ws[i], false)
            r.name = "page " + i
            r.value = "http://127.0.0.1:9/" + i
            controller.database.updateResource(r)
            controller.addResource(ws[i], r, null)
            resources.push(r)
        }
        controller.addScreen("exported screen", "", 0)
        var screen = named(controller.screens, "exported screen")
        screen.currentLayout = "twov"
        screen.setCell(0, resources[0].id)
        screen.setCell(1, resources[1].id)
        controller.database.updateScreen(screen)
        var oldIds = [used.id, on.id, off.id, screen.id]

        screen.checked = true
        mouseClick(child("importExportTab"))
        waitForRendering(dialog.contentItem)
        mouseClick(child("exportButton"))
        mouseClick(findChild(message().contentItem, "okButton"))
        var save = child("fileDialogExport")
        verify(save.visible)
        save.close()
        save.currentFile = "file://" + folder + "/screen"
        save.file = "file://" + folder + "/screen"
        save.accepted()
        compare(message().confirmationTitle, "EXPORT FINISHED")
        compare(message().confirmationText, "The export was written to " + folder + "/screen.bex.")
        message().close()
        verify(harness.fileExists(folder + "/screen.bex"))
        // The completed selection shows in the lists.
        verify(on.checked && off.checked && used.checked)
        verify(!unused.checked, "the proxy of a workspace with proxy use off stays out")

        // Gone from the program, then back from the file.
        controller.deleteScreen(screen)
        controller.deleteWorkspace(on)
        controller.deleteWorkspace(off)
        controller.deleteProxy(used)
        wait(200)
        var counts = [controller.proxies.length, controller.workspaces.length, controller.screens.length]
        var open = child("fileDialogImport")
        open.file = "file://" + folder + "/screen.bex"
        open.accepted()
        verify(message().opened)
        compare(message().confirmationTitle, "IMPORT FINISHED")
        compare(message().confirmationText, "Imported 4 objects.")
        compare(controller.proxies.length, counts[0] + 1)
        compare(controller.workspaces.length, counts[1] + 2)
        compare(controller.screens.length, counts[2] + 1)
        var back = [named(controller.proxies, "used proxy"), named(controller.workspaces, "exported on"),
                    named(controller.workspaces, "exported off"), named(controller.screens, "exported screen")]
        for (i = 0; i < back.length; ++i) {
            verify(back[i], "imported " + i)
            verify(oldIds.indexOf(back[i].id) < 0, "a new id")
        }
        compare(back[1].proxy, back[0])
        compare(back[2].proxy, null)
        compare(back[3].resource0.workspace, back[1])

        // The same file again: every name exists, nothing is added, and the
        // message says why.
        message().close()
        open.accepted()
        compare(message().confirmationTitle, "IMPORT FINISHED")
        compare(message().confirmationText, "Imported 0 objects. Every workspace, screen and proxy in the file has "
                + "the name of one you have already.")
        compare(controller.workspaces.length, counts[1] + 2)

        controller.deleteScreen(back[3])
        controller.deleteWorkspace(back[1])
        controller.deleteWorkspace(back[2])
        controller.deleteProxy(back[0])
        controller.deleteProxy(unused)
        wait(150)
    }

    function test_importFailures_data() {
        return [
            { tag: "missing file", name: "missing.bex", content: null },
            { tag: "foreign file", name: "foreign.bex", content: "just some text, not an export" },
            { tag: "empty file", name: "empty.bex", content: "" }
        ]
    }

    function test_importFailures(data) {
        if (data.content !== null)
            harness.writeFile(folder + "/" + data.name, data.content)
        var counts = [controller.proxies.length, controller.workspaces.length, controller.screens.length]
        var open = child("fileDialogImport")
        compare(open.title, "Open File")
        compare(open.nameFilters, ["export files (*.bex)"])
        open.file = "file://" + folder + "/" + data.name
        open.accepted()
        verify(message().opened)
        compare(message().confirmationTitle, "ATTENTION")
        verify(message().isExclamation)
        verify(message().confirmationText.indexOf("Nothing was imported: ") === 0, message().confirmationText)
        verify(message().confirmationText.length > "Nothing was imported: ".length)
        compare([controller.proxies.length, controller.workspaces.length, controller.screens.length], counts)
    }
}
