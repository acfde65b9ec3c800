import QtQuick
import QtTest

// The workspace dialog on the real controller: a new workspace with the
// defaults, the order of the checks, duplicate names in any letter case, an
// edit read back from the stored row, and the proxy, password-manager and
// seed cases that must not store what the user did not choose.
TestCase {
    id: root
    name: "WorkspaceDialog"
    width: 1000
    height: 800
    when: windowShown
    visible: true

    // The page the dialog opens on.
    Item {
        id: main
        objectName: "main"
        anchors.fill: parent
        property var design: controller.design.workspaceEditor
        function getDesign() { return design }
    }

    readonly property string dbPath: harness.userFolder + "/db.sqlite"
    property int made: 0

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

    function addWorkspace(name) {
        controller.addWorkspace(name, false, null, "", 0, true, true, false, false,
                                51.1739726374, -1.82237671048, false, "")
        return workspaceByName(name)
    }

    function openDialog(props) {
        var component = Qt.createComponent("qrc:/EditWorkspace.qml")
        compare(component.status, Component.Ready, component.errorString())
        props.caller = main
        var dialog = component.createObject(main, props)
        verify(dialog)
        dialog.open()
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function child(dialog, name) {
        var item = findChild(dialog.contentItem, name)
        verify(item, name)
        return item
    }

    function setText(dialog, name, text) {
        child(dialog, name).text = text
    }

    function clickOk(dialog) {
        var ok = child(dialog, "okButton")
        mouseClick(ok)
    }

    // The attention popup the dialog put on its caller, if any.
    function attentionText() {
        var popup = findChild(main, "attention")
        return popup && popup.opened ? popup.confirmationText : ""
    }

    function closeAttention() {
        var popup = findChild(main, "attention")
        if (popup) {
            popup.close()
            tryVerify(function() { return findChild(main, "attention") === null })
        }
    }

    function cleanup() {
        closeAttention()
    }

    function test_newWorkspaceDefaults() {
        var name = uniqueName("Fresh")
        var before = controller.workspaces.length
        var dialog = openDialog({ isNew: true })
        compare(child(dialog, "title").text, "ADD NEW WORKSPACE")
        compare(dialog.height, 550)
        setText(dialog, "textName", name)
        clickOk(dialog)
        tryCompare(dialog, "visible", false)
        compare(controller.workspaces.length, before + 1)
        var ws = controller.workspaces[controller.workspaces.length - 1]
        compare(ws.name, name)
        // The 13 values as the dialog hands them over with nothing changed.
        compare(ws.proxyEnabled, false)
        compare(ws.proxy, null)
        compare(ws.logoType, 0)
        compare(ws.imageBase64, "")
        compare(ws.addLocationFingerprint, true)
        compare(ws.overrideFingerprint, true)
        compare(ws.autoRegex, false)
        compare(ws.overrideLocation, false)
        compare(ws.overrideLat, 51.1739726374)
        compare(ws.overrideLon, -1.82237671048)
        compare(ws.isLocalPasswordManager, true)
        compare(ws.passwordManager, controller.passwordManagers.length > 0 ? controller.passwordManagers[0] : "")
        var row = harness.sqlRow(dbPath, "workspace", "uid", ws.id)
        compare(row.name, name)
        dialog.destroy()
    }

    // The first failing check is the only one reported.
    function test_checkOrder_data() {
        return [
            { tag: "empty name", name: "", lat: "100", lon: "500", error: "" , field: true },
            { tag: "duplicate before latitude", name: "Taken", lat: "100", lon: "500",
              error: "This name already exists. Please enter a non-existing name." },
            { tag: "duplicate in other case", name: "TAKEN", lat: "1", lon: "1",
              error: "This name already exists. Please enter a non-existing name." },
            { tag: "latitude before longitude", name: "", unique: true, lat: "90.0001", lon: "500",
              error: "Latitude is specified in degrees within the range [-90, 90]" },
            { tag: "empty latitude", unique: true, lat: "", lon: "1",
              error: "Latitude is specified in degrees within the range [-90, 90]" },
            { tag: "longitude", unique: true, lat: "-90", lon: "-180.5",
              error: "Longitude is specified in degrees within the range [-180, 180]" },
            { tag: "longitude without a number", unique: true, lat: "90", lon: "east",
              error: "Longitude is specified in degrees within the range [-180, 180]" },
        ]
    }

    function test_checkOrder(data) {
        if (!workspaceByName("Taken"))
            addWorkspace("Taken")
        var before = controller.workspaces.length
        var dialog = openDialog({ isNew: true })
        setText(dialog, "textName", data.unique ? uniqueName("Checked") : data.name)
        setText(dialog, "lat", data.lat)
        setText(dialog, "lon", data.lon)
        clickOk(dialog)
        verify(dialog.opened, "the dialog stays open")
        if (data.field) {
            compare(attentionText(), "")
            compare(child(dialog, "textName").textField.placeholderText, "Please enter Workspace Name")
        } else {
            tryVerify(function() { return attentionText() === data.error }, 3000, attentionText())
        }
        compare(controller.workspaces.length, before)
        dialog.close()
        dialog.destroy()
    }

    // Numbers are read as far as they go: "45abc" stores 45.
    function test_leadingNumbersStored_data() {
        return [
            { tag: "letters after", lat: "45abc", lon: "180", storedLat: 45, storedLon: 180 },
            { tag: "blanks before", lat: "  -90", lon: " 12.5x", storedLat: -90, storedLon: 12.5 },
        ]
    }

    function test_leadingNumbersStored(data) {
        var name = uniqueName("Numbers")
        var dialog = openDialog({ isNew: true })
        setText(dialog, "textName", name)
        setText(dialog, "lat", data.lat)
        setText(dialog, "lon", data.lon)
        clickOk(dialog)
        tryCompare(dialog, "visible", false)
        var ws = workspaceByName(name)
        verify(ws)
        compare(ws.overrideLat, data.storedLat)
        compare(ws.overrideLon, data.storedLon)
        dialog.destroy()
    }

    function test_editReadBackFromRow() {
        var ws = addWorkspace(uniqueName("Edited"))
        var other = addWorkspace(uniqueName("Other"))
        var dialog = openDialog({ workspace: ws })
        compare(child(dialog, "title").text, "MODIFY WORKSPACE")
        // Another workspace's name in other letter case is refused.
        setText(dialog, "textName", other.name.toUpperCase())
        clickOk(dialog)
        tryVerify(function() { return attentionText() === "This name already exists. Please enter a non-existing name." })
        closeAttention()
        // Its own name in other letter case is fine.
        var renamed = ws.name.toUpperCase()
        setText(dialog, "textName", renamed)
        child(dialog, "overrideLocation").checked = true
        child(dialog, "autoRegex").checked = true
        child(dialog, "addLocationFingerprint").checked = false
        setText(dialog, "lat", "10.5")
        setText(dialog, "lon", "-20.25")
        clickOk(dialog)
        tryCompare(dialog, "visible", false)
        var row = harness.sqlRow(dbPath, "workspace", "uid", ws.id)
        compare(row.name, renamed)
        compare(Number(row.override_lat), 10.5)
        compare(Number(row.override_lon), -20.25)
        compare(Number(row.override_location), 1)
        compare(Number(row.autoRegex), 1)
        compare(Number(row.add_location_fingerprint), 0)
        dialog.destroy()
    }

    // "Use a specific proxy settings" with none chosen is refused; a
    // workspace without proxy use keeps no proxy.
    function test_proxyChoice() {
        var dialog = openDialog({ isNew: true })
        var name = uniqueName("Proxied")
        setText(dialog, "textName", name)
        child(dialog, "proxyEnabled").checked = true
        child(dialog, "proxyCombo").currentIndex = -1
        clickOk(dialog)
        tryVerify(function() { return attentionText().indexOf("proxy") >= 0 })
        verify(dialog.opened)
        verify(!workspaceByName(name))
        closeAttention()
        dialog.close()
        dialog.destroy()

        controller.addProxy(uniqueName("Route"), "127.0.0.1", "1", "user", "secret", "HTTP", "", "")
        tryVerify(function() { return controller.proxies.length > 0 })
        var proxy = controller.proxies[controller.proxies.length - 1]
        var ws = addWorkspace(uniqueName("Had proxy"))
        ws.proxy = proxy
        ws.proxyEnabled = true
        controller.database.updateWorkspace(ws)
        dialog = openDialog({ workspace: ws })
        compare(child(dialog, "proxyCombo").currentIndex, controller.proxies.length - 1)
        child(dialog, "systemNetwork").checked = true
        clickOk(dialog)
        tryCompare(dialog, "visible", false)
        compare(ws.proxyEnabled, false)
        compare(ws.proxy, null)
        var row = harness.sqlRow(dbPath, "workspace", "uid", ws.id)
        compare(Number(row.proxy_enabled), 0)
        verify(!row.proxy_id, "no proxy stored: " + row.proxy_id)
        dialog.destroy()
    }

    function proxyIndex(name) {
        for (var i = 0; i < controller.proxies.length; ++i)
            if (controller.proxies[i].name === name)
                return i
        return -1
    }

    // The proxy chosen in a half-filled dialog is deleted through its EDIT
    // button: the combo then shows none (not the proxy that takes its place
    // in the list), OK asks for a choice, and a proxy added meanwhile is not
    // taken either.
    function test_deletedChoiceIsNotReplaced_data() {
        return [ { tag: "first of three", chosen: 0 }, { tag: "middle", chosen: 1 }, { tag: "last", chosen: 2 } ]
    }

    function test_deletedChoiceIsNotReplaced(data) {
        var names = [uniqueName("Route"), uniqueName("Route"), uniqueName("Route")]
        for (var n = 0; n < names.length; ++n)
            controller.addProxy(names[n], "127.0.0.1", "1", "", "", "HTTP", "", "")
        tryVerify(function() { return proxyIndex(names[2]) >= 0 })
        var chosenName = names[data.chosen]
        var dialog = openDialog({ isNew: true })
        var name = uniqueName("Half filled")
        setText(dialog, "textName", name)
        mouseClick(child(dialog, "proxyEnabled"))
        var combo = child(dialog, "proxyCombo")
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        var list = combo.popup.contentItem
        list.positionViewAtIndex(proxyIndex(chosenName), ListView.Center)
        waitForRendering(list)
        mouseClick(list.itemAtIndex(proxyIndex(chosenName)))
        tryCompare(combo.popup, "visible", false)
        compare(combo.displayText, chosenName)

        mouseClick(child(dialog, "editProxiesButton"))
        var settings = findChild(main, "popup")
        verify(settings)
        tryCompare(settings, "opened", true)
        var rows = findChild(settings.contentItem, "proxyList")
        var at = proxyIndex(chosenName)
        rows.positionViewAtIndex(at, ListView.Center)
        waitForRendering(rows)
        mouseClick(findChild(rows.itemAtIndex(at), "deleteButton"))
        var question = findChild(main, "deleteConfirmation")
        verify(question)
        compare(question.confirmationText, "Do You want to delete the proxy \"" + chosenName + "\"?")
        mouseClick(findChild(question.contentItem, "okButton"))
        tryVerify(function() { return proxyIndex(chosenName) < 0 })
        controller.addProxy(uniqueName("Added"), "127.0.0.1", "2", "", "", "HTTP", "", "")
        wait(300)
        settings.close()
        tryVerify(function() { return findChild(main, "popup") === null })

        compare(combo.currentIndex, -1)
        compare(combo.displayText, "")
        clickOk(dialog)
        tryVerify(function() { return attentionText().indexOf("proxy") >= 0 })
        verify(dialog.opened)
        verify(!workspaceByName(name))
        closeAttention()
        dialog.close()
        dialog.destroy()
    }

    // A stored password manager that is no longer offered is shown and kept.
    function test_passwordManagerKept() {
        var ws = addWorkspace(uniqueName("Manager"))
        ws.isLocalPasswordManager = false
        ws.passwordManager = "Retired Manager"
        controller.database.updateWorkspace(ws)
        var dialog = openDialog({ workspace: ws })
        compare(child(dialog, "pmCombo").currentText, "Retired Manager")
        clickOk(dialog)
        tryCompare(dialog, "visible", false)
        compare(ws.passwordManager, "Retired Manager")
        compare(harness.sqlRow(dbPath, "workspace", "uid", ws.id).password_manager, "Retired Manager")
        dialog.destroy()
    }

    // A seed reset counts with OK only.
    function test_seedReset_data() {
        return [ { tag: "cancel", ok: false }, { tag: "escape", ok: false, escape: true }, { tag: "ok", ok: true } ]
    }

    function test_seedReset(data) {
        var ws = addWorkspace(uniqueName("Seed"))
        var seed = ws.overrideFingerprintSeed
        var digest = ws.overrideFingerprintSeedHashTruncated
        var dialog = openDialog({ workspace: ws })
        mouseClick(child(dialog, "overrideFingerprintSeed"))
        verify(ws.overrideFingerprintSeed !== seed)
        compare(child(dialog, "seedDigest").text, ws.overrideFingerprintSeedHashTruncated)
        var reset = ws.overrideFingerprintSeed
        if (data.ok)
            clickOk(dialog)
        else if (data.escape)
            keyClick(Qt.Key_Escape)
        else
            mouseClick(child(dialog, "cancelButton"))
        tryCompare(dialog, "visible", false)
        var stored = Number(harness.sqlRow(dbPath, "workspace", "uid", ws.id).override_fingerprint_seed)
        if (data.ok) {
            compare(ws.overrideFingerprintSeed, reset)
            compare(stored, reset)
        } else {
            compare(ws.overrideFingerprintSeed, seed)
            compare(ws.overrideFingerprintSeedHashTruncated, digest)
            compare(stored, seed)
        }
        dialog.destroy()
    }
}
