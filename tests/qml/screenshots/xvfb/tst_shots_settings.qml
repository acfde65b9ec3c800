import QtQuick

// The About dialog, the settings dialog on each tab, the proxy manager and
// the proxy dialog.
ShotCase {
    id: shotsSettings
    name: "ShotsSettings"
    shots: [
        { name: "about", url: "qrc:/About.qml", w: 460, h: 270, open: true, props: { caller: shotsSettings } },
        { name: "settings-main", url: "qrc:/Settings.qml", w: 520, h: 480, open: true, props: { caller: shotsSettings } },
        { name: "settings-proxy", url: "qrc:/Settings.qml", w: 520, h: 480, open: true, props: { caller: shotsSettings, currentIndex: 1 } },
        { name: "settings-import-export", url: "qrc:/Settings.qml", w: 520, h: 480, open: true, props: { caller: shotsSettings, currentIndex: 2 } },
        { name: "proxy-manager", url: "qrc:/ProxyManager.qml", w: 500, h: 300, backdrop: "popupBackground" },
        { name: "edit-proxy-new", url: "qrc:/EditProxy.qml", w: 600, h: 500, open: true, before: testOutcome(-1), props: { caller: shotsSettings, isNew: true } },
        { name: "edit-proxy", url: "qrc:/EditProxy.qml", w: 600, h: 500, open: true, before: testOutcome(-1), props: { caller: shotsSettings, proxy: controller.proxy } },
        { name: "edit-proxy-passed", url: "qrc:/EditProxy.qml", w: 600, h: 500, open: true, before: testOutcome(1), props: { caller: shotsSettings, proxy: controller.proxy } },
        { name: "edit-proxy-failed", url: "qrc:/EditProxy.qml", w: 600, h: 500, open: true, before: testOutcome(0), props: { caller: shotsSettings, proxy: controller.proxy } }
    ]

    // The proxy test's outcome that the proxy dialog shows.
    function testOutcome(status) {
        return function() { controller.connectionStatus = status }
    }

    function cleanupTestCase() {
        controller.connectionStatus = -1
        harness.useTheme(1)
    }

    function initTestCase() {
        useReviewScreen()
        controller.addProxy("Office proxy", "10.0.0.1", "3128", "alice", "secret", "HTTP", "DE", "203.0.113.7")
        controller.addProxy("Home SOCKS", "10.0.0.2", "1080", "", "", "SOCKS", "Not connected", "Not connected")
        controller.addWorkspace("Research", false, null, "", 0, false, false, false, false, 0, 0, false, "")
        controller.addWorkspace("Social media", false, null, "", 0, false, false, false, false, 0, 0, false, "")
        controller.proxy.publicIP = "203.0.113.7"
        controller.proxy.country = "DE"
        controller.proxy.ip = "10.0.0.1"
        controller.proxy.name = "Office proxy"
        wait(200)
    }
}
