import QtQuick
import QtQuick.Window
import QtTest

// The real main window on the real controller: geometry, side menu, pages,
// web addresses (as the stand-in services saw them), themes, busy layer.
TestCase {
    id: testCase
    name: "MainWindow"
    when: windowShown

    property var window: null

    function entry(name) {
        return findChild(window.contentItem, name)
    }

    // Clicks a side-menu entry and waits for the dialog it opens.
    function openFromEntry(name) {
        mouseClick(entry(name))
        var dialog = null
        tryVerify(function () {
            dialog = findChild(window, "popup")
            return dialog !== null && dialog.opened
        }, 5000, name + " opens its dialog")
        return dialog
    }

    function requested(target) {
        var log = harness.servicesLog("requests")
        for (var i = 0; i < log.length; ++i)
            if (log[i].target === target)
                return true
        return false
    }

    function pathOf(address) {
        return address.substring(harness.servicesUrl.length)
    }

    function initTestCase() {
        var component = Qt.createComponent("qrc:/WelcomeScreen.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(testCase)
        verify(window)
        tryVerify(function () { return window.visible && window.width > 0 }, 5000)
        waitForRendering(window.contentItem, 5000)
    }

    function cleanupTestCase() {
        harness.useTheme(1)
        window.destroy()
    }

    function test_1_windowTitleAndGeometry() {
        compare(window.title, controller.title + " - Ver. " + controller.version)
        compare(window.width, 1170)
        compare(window.height, 700)
        compare(window.minimumWidth, 1170)
        compare(window.minimumHeight, 700)
        compare(window.x, Math.round(Screen.width / 2 - 1170 / 2))
        compare(window.y, Math.round(Screen.height / 2 - 700 / 2))
        window.width = 600
        window.height = 400
        wait(200)
        verify(window.width >= 1170, "width " + window.width)
        verify(window.height >= 700, "height " + window.height)
        window.width = 1170
        window.height = 700
    }

    function test_2_entriesInOrder() {
        var names = ["homeEntry", "workspaceStatusEntry", "workspaceEditorEntry", "screenStatusEntry",
                     "screenEditorEntry", "userProfileEntry", "osintEntry", "supportEntry",
                     "settingsEntry", "aboutEntry"]
        var texts = ["Home", "Workspace Status", "Workspace Editor", "Screen Status", "Screen Editor",
                     "User Profile", "Osint Editor", "Support", "Settings", "About"]
        var lastY = -1
        for (var i = 0; i < names.length; ++i) {
            var e = entry(names[i])
            verify(e, names[i])
            compare(e.text, texts[i])
            if (names[i] === "osintEntry") {
                compare(e.visible, controller.isGadrell)
                if (!controller.isGadrell)
                    continue
            }
            var y = e.mapToItem(window.contentItem, 0, 0).y
            verify(y > lastY, names[i] + " below the one before")
            compare(e.height, 30)
            lastY = y
        }
        // The last two sit at the bottom, About 25 px above the edge.
        var about = entry("aboutEntry")
        compare(Math.round(about.mapToItem(window.contentItem, 0, 0).y + about.height), window.height - 25)
    }

    function test_3_entries_data() {
        return [
            { tag: "Workspace Status", name: "workspaceStatusEntry", page: 1, web: 0 },
            { tag: "User Profile", name: "userProfileEntry", page: 0, web: 1,
              url: controller.welcomeUrl + "account?hideSidebar=true&hideTopbar=true" },
            { tag: "Workspace Editor", name: "workspaceEditorEntry", page: 2, web: 1 },
            { tag: "Support", name: "supportEntry", page: 0, web: 3, url: controller.supportPage },
            { tag: "Screen Status", name: "screenStatusEntry", page: 3, web: 3 },
            { tag: "Screen Editor", name: "screenEditorEntry", page: 4, web: 3 },
            { tag: "Home", name: "homeEntry", page: 0, web: 0, url: controller.homepage },
            { tag: "Home again", name: "homeEntry", page: 0, web: 0, url: controller.homepage, again: true }
        ]
    }

    function test_3_entries(data) {
        var webView = findChild(window.contentItem, "webView")
        var stack = findChild(window.contentItem, "stack")
        var before = harness.servicesLog("requests").length
        mouseClick(entry(data.name))
        compare(window.currentIndex, data.page)
        compare(window.currentWebIndex, data.web)
        compare(stack.currentIndex, data.page)
        compare(findChild(window.contentItem, "mostUsed").visible, data.web === 0 && data.page === 0)
        if (data.url) {
            compare(webView.url.toString(), data.url)
            // The page is fetched again, also when it was already shown.
            tryVerify(function () {
                var log = harness.servicesLog("requests")
                for (var i = before; i < log.length; ++i)
                    if (log[i].target === pathOf(data.url))
                        return true
                return false
            }, 10000, data.url + " requested")
        }
        // Exactly one entry is highlighted: the one just clicked (Home for web 0).
        var names = ["homeEntry", "workspaceStatusEntry", "workspaceEditorEntry", "screenStatusEntry",
                     "screenEditorEntry", "userProfileEntry", "osintEntry", "supportEntry"]
        for (var i = 0; i < names.length; ++i)
            compare(entry(names[i]).isActive, names[i] === data.name, names[i])
        compare(entry("settingsEntry").isActive, false)
        compare(entry("aboutEntry").isActive, false)
    }

    function test_4_pagesByIndex() {
        var stack = findChild(window.contentItem, "stack")
        compare(stack.count, 6)
        compare(stack.children[0].objectName, "home")
        // Every page fills the stack.
        for (var i = 0; i < 6; ++i) {
            window.currentIndex = i
            wait(20)
            compare(stack.children[i].width, stack.width)
            compare(stack.children[i].height, stack.height)
        }
        window.currentIndex = 0
    }

    function test_5_dialogsFreshEachTime_data() {
        return [
            { tag: "Settings", entry: "settingsEntry", title: "SETTINGS" },
            { tag: "About", entry: "aboutEntry", title: controller.title }
        ]
    }

    function test_5_dialogsFreshEachTime(data) {
        var first = null
        for (var round = 0; round < 2; ++round) {
            var dialog = openFromEntry(data.entry)
            verify(dialog !== first, "a new dialog")
            compare(dialog.caller, window)
            if (data.tag === "Settings")
                compare(dialog.currentIndex, 0)
            first = dialog
            compare(entry(data.entry).isActive, false)
            mouseClick(findChild(data.tag === "Settings" ? findChild(dialog, "buttons") : dialog, "okButton"))
            tryVerify(function () { return findChild(window, "popup") === null }, 5000,
                      data.tag + " gone after closing")
        }
        compare(entry("homeEntry").isActive, true)
    }

    function test_6_themes_data() {
        return [
            { tag: "dark", theme: 0, radio: "darkRadio", file: "theme-dark.json" },
            { tag: "blue", theme: 2, radio: "blueRadio", file: "theme-blue.json" },
            { tag: "light", theme: 1, radio: "lightRadio", file: "theme-light.json" },
            { tag: "light again", theme: 1, radio: "lightRadio", file: "theme-light.json" }
        ]
    }

    function test_6_themes(data) {
        var dialog = openFromEntry("settingsEntry")
        var radio = findChild(dialog.contentItem, data.radio)
        verify(radio)
        var config = harness.userFolder + "/config.json"
        harness.writeFile(config, JSON.stringify(Object.assign(harness.readJson(config), { theme: "" })))
        mouseClick(radio)
        compare(controller.design.theme, data.theme)
        compare(harness.readJson(config).theme, data.file)
        verify(radio.checked)
        mouseClick(findChild(findChild(dialog, "buttons"), "okButton"))
        tryVerify(function () { return !dialog || !dialog.visible }, 5000)
        wait(100)
        waitForRendering(window.contentItem, 5000)
        // The side menu's column is drawn in the new theme's foreground.
        var image = grabImage(window.contentItem)
        var menu = findChild(window.contentItem, "sideMenu")
        compare(String(image.pixel(190, Math.round(window.height / 2))),
                String(Qt.color(controller.design.general.foreground)))
        compare(String(menu.color), String(Qt.color(controller.design.general.foreground)))
    }

    // An open browser hears of the theme switch made in the settings dialog.
    function test_6b_themeReachesOpenBrowsers() {
        var log = harness.userFolder + "/theme-browser.log"
        harness.setEnvironment("ZARVO_STANDIN_LOG", log)
        harness.setEnvironment("ZARVO_STANDIN_NOWEB", "1")
        controller.addWorkspace("theme browser", false, null, "", 0, false, false, false, false, 0, 0, false, "")
        var workspace = controller.workspaces[controller.workspaces.length - 1]
        controller.openWorkspace(workspace)
        tryVerify(function () { return harness.readFile(log).indexOf("\"connected\"") >= 0 }, 30000,
                  "the browser connected")
        var dialog = openFromEntry("settingsEntry")
        mouseClick(findChild(dialog.contentItem, "darkRadio"))
        tryVerify(function () { return harness.readFile(log).indexOf("updateTheme") >= 0 }, 15000,
                  "updateTheme received")
        mouseClick(findChild(dialog.contentItem, "lightRadio"))
        mouseClick(findChild(findChild(dialog, "buttons"), "okButton"))
        controller.closeWorkspace(workspace)
        controller.deleteWorkspace(workspace)
        harness.setEnvironment("ZARVO_STANDIN_LOG", "")
        harness.setEnvironment("ZARVO_STANDIN_NOWEB", "")
    }

    // While the controller tests a proxy, a modal layer with the spinner
    // takes the clicks meant for the pages and menu.
    function test_8_busyLayerTakesInput() {
        var overlay = findChild(window, "busyOverlay")
        verify(overlay)
        verify(!overlay.visible)
        window.currentIndex = 0
        controller.isBusy = true
        tryCompare(overlay, "opened", true, 5000)
        var spinner = findChild(overlay.contentItem, "spinner")
        compare(spinner.text, "Checking Proxy..")
        compare(overlay.width, 125)
        compare(overlay.height, 125)
        waitForRendering(window.contentItem)
        mouseClick(entry("workspaceStatusEntry"))
        mouseClick(entry("settingsEntry"))
        wait(100)
        compare(window.currentIndex, 0)
        compare(findChild(window, "popup"), null)
        controller.isBusy = false
        tryCompare(overlay, "visible", false, 5000)
        mouseClick(entry("workspaceStatusEntry"))
        compare(window.currentIndex, 1)
        window.currentIndex = 0
    }

    function test_7_addScreenOnSecondRootReachesTheWindow() {
        // The controller's addScreen() calls the window's function by name;
        // here the window is no root object, so it is called directly.
        verify(typeof window.addScreen === "function")
        harness.startWarningCapture()
        window.addScreen()
        wait(100)
        var dialog = findChild(window, "popup")
        verify(dialog, "the screen dialog")
        compare(dialog.isNew, true)
        compare(dialog.caller, window)
        verify(dialog.opened)
        dialog.close()
        tryVerify(function () { return findChild(window, "popup") === null }, 5000)
        compare(harness.capturedWarnings().join("\n"), "")
    }
}
