import QtQuick
import QtTest
import "qrc:/"

// The page itself: two tabs over one stack, opening on REGEX.
TestCase {
    id: main
    name: "OsintPage"
    width: 1000
    height: 700
    visible: true
    when: windowShown

    function getDesign() { return controller.design.general }

    function test_tabs() {
        var page = createTemporaryObject(Qt.createComponent("qrc:/Osint.qml"), main, { width: 1000, height: 700 })
        verify(page)
        var tabs = findChild(page, "tabs")
        var regexTab = findChild(page, "regexTab")
        var scriptTab = findChild(page, "scriptTab")
        compare(tabs.currentIndex, 0)
        verify(findChild(page, "regexPage").visible)
        verify(findChild(regexTab, "label").font.bold)
        verify(!findChild(scriptTab, "label").font.bold)
        mouseClick(scriptTab)
        compare(tabs.currentIndex, 1)
        verify(findChild(page, "scriptPage").visible)
        verify(!findChild(page, "regexPage").visible)
        verify(findChild(scriptTab, "label").font.bold)
        verify(!findChild(regexTab, "label").font.bold)
        mouseClick(regexTab)
        compare(tabs.currentIndex, 0)
        verify(findChild(regexTab, "label").font.bold)
        // The page takes the main window's colours.
        harness.useFixtureTheme()
        compare(String(findChild(page, "background").color), harness.fixtureColor("general", "popupBackground"))
        harness.useTheme(1)
    }
}
