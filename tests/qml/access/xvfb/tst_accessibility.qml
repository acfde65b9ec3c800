import QtQuick
import QtTest

// What a screen reader gets of the real main window on the real controller:
// on every page and in every dialog, each item a user can click, type into or
// reach with Tab has a control in the accessibility tree with a role and a
// name, and the kit's buttons read as their captions and tooltips.
TestCase {
    id: testCase
    name: "Accessibility"
    when: windowShown
    visible: true
    width: 400
    height: 300

    property var window: null
    // What the bars of a screen window show.
    property var screen: null
    property var design: controller.design ? controller.design.screen : null
    function getDesign() { return design }

    function byName(list, name) {
        for (var i = 0; i < list.length; ++i)
            if (list[i].name === name)
                return list[i]
        return null
    }
    function resource(ws, name, isGroup, group) {
        var r = controller.createResource(ws, isGroup)
        controller.saveResource(r, { name: name, value: isGroup ? "" : "https://example.org/" + name,
                                     userAgent: "" }, [])
        controller.addResource(ws, r, group || 0)
        return r
    }
    function stack() { return findChild(window.contentItem, "stack") }
    function page(index) {
        window.currentIndex = index
        waitForRendering(window.contentItem, 5000)
        return stack().children[index]
    }
    function alpha() { return byName(controller.workspaces, "Access alpha") }

    // Every problem in one failure message, one a line.
    function expectNamed(root, what) {
        var problems = harness.accessibilityProblems(root)
        for (var i = 0; i < problems.length; ++i)
            console.warn(what + ": " + problems[i])
        compare(problems.length, 0, what + ": unnamed controls (listed above)")
    }

    function opened(parent, name) {
        var popup = null
        tryVerify(function() {
            popup = findChild(parent, name)
            return popup !== null && popup.opened
        }, 5000, name + " opens")
        return popup
    }

    function initTestCase() {
        if (!byName(controller.proxies, "Access proxy"))
            controller.addProxy("Access proxy", "127.0.0.1", "1080", "reader", "secret-word", "SOCKS", "", "")
        controller.addWorkspace("Access alpha", false, null, "", 0, false, false, false, false, 51.1, -1.8, false, "")
        controller.addWorkspace("Access bravo", false, null, "", 0, false, false, false, false, 51.1, -1.8, false, "")
        tryVerify(function() { return alpha() !== null }, 5000)
        var group = resource(alpha(), "Access group", true)
        var first = resource(alpha(), "Access page", false, group)
        controller.addScreen("Access screen", "", 2)
        var s = byName(controller.screens, "Access screen")
        s.currentLayout = "four"
        s.setCell(0, first.id)
        controller.database.updateScreen(s)
        screen = s
        controller.addRegex("Access regex", "a+b", true, null)
        harness.writeFile(harness.userFolder + "/User Scripts/Access folder/Access script.js", "void 0;\n")

        window = Qt.createComponent("qrc:/WelcomeScreen.qml").createObject(testCase)
        verify(window)
        tryVerify(function() { return window.visible && window.width > 0 }, 5000)
        waitForRendering(window.contentItem, 5000)
    }

    // A failed row leaves its page and dialog behind: the next starts afresh.
    property var shown: null
    function cleanup() {
        if (shown && shown.visible)
            shown.close()
        shown = null
        var stale = findChild(window, "popup")
        if (stale && stale.visible)
            stale.close()
        window.currentIndex = 0
        wait(50)
    }

    function cleanupTestCase() {
        window.destroy()
    }

    function test_1_pages_data() {
        return [
            { tag: "home", page: 0 },
            { tag: "workspace status", page: 1 },
            { tag: "workspace editor", page: 2 },
            { tag: "screen status", page: 3 },
            { tag: "screen editor with a screen chosen", page: 4, pick: true },
            { tag: "osint editor, regular expressions", page: 5, tab: 0 },
            { tag: "osint editor, scripts", page: 5, tab: 1 }
        ]
    }

    function test_1_pages(data) {
        var root = page(data.page)
        if (data.pick)
            findChild(root, "screens").currentScreen = screen
        if (data.tab !== undefined)
            findChild(root, "tabs").currentIndex = data.tab
        waitForRendering(window.contentItem, 5000)
        wait(200)
        expectNamed(window, data.tag)
        window.currentIndex = 0
    }

    // Each opens one dialog on the page or window it belongs to and returns it.
    function test_2_dialogs_data() {
        return [
            { tag: "settings, main", open: function() { return settingsAt(0) } },
            { tag: "settings, proxies", open: function() { return settingsAt(1) } },
            { tag: "settings, export workspaces", open: function() { return settingsAt(2, 0) } },
            { tag: "settings, export screens", open: function() { return settingsAt(2, 1) } },
            { tag: "settings, export proxies", open: function() { return settingsAt(2, 2) } },
            { tag: "new proxy", open: function() { return proxyDialog(null) } },
            { tag: "proxy modified", open: function() { return proxyDialog(byName(controller.proxies, "Access proxy")) } },
            { tag: "about", open: function() { return about(false) } },
            { tag: "about, third parties", open: function() { return about(true) } },
            { tag: "new workspace", open: function() { return workspaceDialog(true) } },
            { tag: "workspace modified", open: function() { return workspaceDialog(false) } },
            { tag: "question", open: function() { return deleteQuestion() } },
            { tag: "notice", open: notice },
            { tag: "new resource", open: function() { return resourceDialog(false, true) } },
            { tag: "resource modified", open: function() { return resourceDialog(false, false) } },
            { tag: "new group", open: function() { return resourceDialog(true, true) } },
            { tag: "script test", open: scriptTest },
            { tag: "new screen", open: function() { return screenDialog(true) } },
            { tag: "screen modified, custom image", open: function() { return screenDialog(false) } },
            { tag: "unassigned cells", open: unassigned },
            { tag: "new regular expression", open: regexDialog },
            { tag: "new script", open: function() { return bookmarklet(true) } },
            { tag: "new script group", open: function() { return bookmarklet(false) } },
            { tag: "import duplicates", open: importQuestion }
        ]
    }

    function test_2_dialogs(data) {
        var popup = data.open()
        verify(popup, data.tag)
        shown = popup
        waitForRendering(window.contentItem, 5000)
        wait(200)
        expectNamed(window, data.tag)
        popup.close()
        tryVerify(function() { return !popup || !popup.visible }, 5000)
        window.currentIndex = 0
        wait(50)
    }

    function settingsAt(tab, exportTab) {
        mouseClick(findChild(window.contentItem, "settingsEntry"))
        var dialog = opened(window, "popup")
        dialog.currentIndex = tab
        if (exportTab !== undefined)
            findChild(dialog.contentItem, "eibar").currentIndex = exportTab
        return dialog
    }

    function proxyDialog(proxy) {
        var settings = settingsAt(1)
        var manager = findChild(settings.contentItem, "proxyManager")
        var dialog = proxy ? manager.editProxy(proxy) : manager.addProxy()
        settings.close()
        return dialog
    }

    function about(parties) {
        mouseClick(findChild(window.contentItem, "aboutEntry"))
        var dialog = opened(window, "popup")
        if (parties)
            mouseClick(findChild(dialog.contentItem, "partiesButton"))
        return dialog
    }

    function editorList() { return findChild(page(2), "workspaceResourceList") }

    function workspaceDialog(isNew) {
        if (isNew) {
            mouseClick(findChild(page(1), "addNewWspaceImageButton"))
            return opened(page(1), "editWorkspace")
        }
        return editorList().editWorkspace(alpha())
    }

    function deleteQuestion() {
        return editorList().deleteWorkspace(byName(controller.workspaces, "Access bravo"))
    }

    function notice() {
        var list = editorList()
        list.tell("ATTENTION", "A notice with one button.")
        return findChild(list, "confirmation")
    }

    function resourceDialog(isGroup, isNew) {
        var list = editorList()
        if (isNew)
            return list.addResource(alpha(), isGroup)
        var rows = findChild(list, "wspaceRes")
        return rows.editEntry(byName(alpha().resources, "Access page"))
    }

    function scriptTest() {
        var dialog = resourceDialog(false, false)
        var test = dialog.test()
        dialog.close()
        return test
    }

    function screenDialog(isNew) {
        var editor = page(4)
        if (isNew) {
            mouseClick(findChild(editor, "addScreenButton"))
            return opened(editor, "popup")
        }
        var strip = findChild(editor, "screens")
        strip.editScreen(screen)
        var dialog = opened(editor, "popup")
        findChild(dialog.contentItem, "logoTypeOn").checked = true
        return dialog
    }

    function unassigned() {
        var notice = findChild(page(3), "noResourceError")
        notice.visible = true
        return notice
    }

    function regexDialog() {
        var list = findChild(page(5), "userList")
        list.addRegex()
        return opened(window, "popup")
    }

    function bookmarklet(isFile) {
        var list = findChild(page(5), "userScripts")
        findChild(page(5), "tabs").currentIndex = 1
        list.addItem(isFile)
        return opened(window, "createBookmarklet")
    }

    function importQuestion() {
        var question = Qt.createComponent("qrc:/ImportConfirmation.qml").createObject(window.contentItem,
                                                                                     { caller: window })
        question.closed.connect(question.destroy)
        question.open()
        return question
    }

    // The bars of a screen window, each in the colour set of screen windows.
    function test_3_screenWindowBars_data() {
        return [
            { tag: "top bar", url: "qrc:/ScreenView.qml", height: 60 },
            { tag: "footer", url: "qrc:/ScreenViewFooter.qml", height: 20 },
            { tag: "footer expanded", url: "qrc:/ScreenViewFooterExpanded.qml", height: 150 }
        ]
    }

    function test_3_screenWindowBars(data) {
        var bar = createTemporaryObject(Qt.createComponent(data.url), testCase,
                                        { width: testCase.width, height: data.height })
        verify(bar)
        waitForRendering(bar, 5000)
        expectNamed(bar, data.tag)
    }

    // What a reader says of a few controls, and that its press acts as a click.
    function test_4_whatAReaderSays_data() {
        return [
            { tag: "side menu entry", find: function() { return findChild(window.contentItem, "workspaceStatusEntry") },
              role: "Button", name: "Workspace Status" },
            { tag: "icon button: its tooltip's lines", find: function() { return findChild(page(1), "addNewWspaceImageButton") },
              role: "Button", name: "Add New Workspace", description: "Create new Workspace" },
            { tag: "workspace tile", find: function() { return tileOf(page(1), "Access alpha") },
              role: "Button", name: "Access alpha" },
            { tag: "dialog button", find: function() { return findChild(settingsAt(0).contentItem, "okButton") },
              role: "Button", name: "OK" },
            { tag: "theme choice", find: function() { return findChild(settingsAt(0).contentItem, "darkRadio") },
              role: "RadioButton", name: "Dark" },
            { tag: "text field by its hint", find: function() { return findChild(settingsAt(0).contentItem, "defaultUrl").textField },
              role: "EditableText", name: "default URL" }
        ]
    }

    function test_4_whatAReaderSays(data) {
        var item = data.find()
        verify(item, data.tag)
        var info = harness.accessibleInfo(item)
        compare(info.role, data.role)
        compare(info.name, data.name)
        if (data.description !== undefined)
            compare(info.description, data.description)
        verify(info.inTree, "in the accessibility tree")
        var popup = findChild(window, "popup")
        if (popup)
            popup.close()
        window.currentIndex = 0
    }

    function tileOf(root, name) {
        var grid = findChild(root, "grid")
        for (var i = 0; i < grid.contentItem.children.length; ++i) {
            var tile = grid.contentItem.children[i]
            if (tile.workspace && tile.workspace.name === name)
                return tile
        }
        return null
    }

    function test_5_pressActsAsAClick() {
        window.currentIndex = 0
        verify(harness.accessiblePress(findChild(window.contentItem, "workspaceStatusEntry")))
        compare(window.currentIndex, 1)
        verify(harness.accessiblePress(findChild(page(1), "addNewWspaceImageButton")))
        var dialog = opened(page(1), "editWorkspace")
        verify(harness.accessiblePress(findChild(dialog.contentItem, "cancelButton")))
        tryVerify(function() { return !dialog || !dialog.visible }, 5000)
    }

    // The proxy password is a password field to a reader, and never read out.
    function test_6_passwordNotReadOut() {
        var dialog = proxyDialog(byName(controller.proxies, "Access proxy"))
        var field = findChild(dialog.contentItem, "proxyPassword").textField
        compare(field.text, "secret-word")
        var info = harness.accessibleInfo(field)
        verify(info.passwordEdit, "marked as a password")
        compare(info.name, "Proxy Password")
        compare(info.value.length, "secret-word".length)
        verify(info.value.indexOf("secret") < 0, "the reader gets " + info.value)
        dialog.close()
    }
}
