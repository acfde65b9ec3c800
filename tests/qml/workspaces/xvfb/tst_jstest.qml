import QtQuick
import QtTest

// The script test of the resource dialog: the script's result is shown in
// the popup, and a workspace with proxy use never loads the page outside
// its proxy.
TestCase {
    id: root
    name: "JSTest"
    width: 1200
    height: 900
    when: windowShown
    visible: true

    Item {
        id: main
        anchors.fill: parent
        property var design: controller.design.workspaceEditor
        function getDesign() { return design }
    }

    property int port: 0

    function init() {
        if (Qt.platform.pluginName === "offscreen")
            skip("needs the X server")
        if (port === 0)
            port = harness.startServer()
        harness.clearRequests()
    }

    function workspace(proxyEnabled) {
        var name = "Script test " + Math.random()
        controller.addWorkspace(name, proxyEnabled, null, "", 0, true, true, false, false, 1, 1, false, "")
        return controller.workspaces[controller.workspaces.length - 1]
    }

    function open(ws) {
        var popup = Qt.createComponent("qrc:/JSTest.qml").createObject(main, {
            caller: main, workspace: ws, testUrl: harness.serverUrl("/page.html"),
            jscript: "'token-' + (40 + 2)", userAgent: "ReviewAgent/1.0" })
        verify(popup)
        popup.open()
        return popup
    }

    function test_resultShown() {
        var popup = open(workspace(false))
        tryCompare(findChild(popup.contentItem, "resultText"), "text", "token-42", 20000)
        verify(harness.requestCount("/page.html") >= 1)
        popup.close()
        popup.destroy()
    }

    function test_refusedWithProxyUse() {
        var popup = open(workspace(true))
        verify(findChild(popup.contentItem, "refusedText").visible)
        wait(1500)
        compare(harness.requestCount("/page.html"), 0)
        compare(findChild(popup.contentItem, "resultText").text, "")
        popup.close()
        popup.destroy()
    }
}
