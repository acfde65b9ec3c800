import QtQuick
import QtTest

// The kit's buttons: one click per double click, the tint by state and the
// icon button's tooltip.
TestCase {
    id: testCase
    name: "KitButtons"
    width: 600
    height: 400
    when: windowShown
    visible: true

    property var design: harness.fixture.general
    function getDesign() { return design }
    function role(name) { return harness.fixtureColor("general", name) }

    function initTestCase() {
        // The tooltip takes the main window's colour set whatever the button uses.
        harness.useFixtureTheme()
    }

    function cleanupTestCase() {
        harness.useTheme(1)
    }

    function make(name, props) {
        var component = Qt.createComponent("qrc:/" + name + ".qml")
        compare(component.status, Component.Ready, component.errorString())
        var object = createTemporaryObject(component, testCase, props || {})
        verify(object, name)
        return object
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    function test_doubleClickIsOneClick_data() {
        return [
            { tag: "ZarvoButton", kind: "ZarvoButton", props: { text: "OK" } },
            { tag: "ButtonImage", kind: "ButtonImage", props: { width: 50, height: 50, image: "qrc:/img/arrow-button-circle-up" } },
            { tag: "ButtonText", kind: "ButtonText", props: { text: "Caption" } },
            { tag: "ButtonTextImage", kind: "ButtonTextImage", props: { width: 80, height: 80, text: "Caption" } },
            { tag: "ButtonTextImageH", kind: "ButtonTextImageH", props: { width: 200, height: 30, text: "Caption" } },
            { tag: "ZarvoTabButton", kind: "ZarvoTabButton", props: { text: "Tab" } },
        ]
    }

    function test_doubleClickIsOneClick(data) {
        var button = make(data.kind, data.props)
        var clicks = spy(button, "clicked")
        mouseDoubleClickSequence(button)
        compare(clicks.count, 1)
        if (data.kind !== "ZarvoButton" && data.kind !== "ZarvoTabButton")
            compare(clicks.signalArguments[0][0], button, "the button hands itself over")
        wait(Qt.styleHints.mouseDoubleClickInterval + 50)
        mouseClick(button)
        compare(clicks.count, 2)
    }

    function test_zarvoButton() {
        var button = make("ZarvoButton", { text: "OK" })
        compare(button.width, 100)
        compare(button.height, 30)
        var background = findChild(button, "background")
        sameColour(background.color, "popupButtonBackground")
        sameColour(background.border.color, "popupButtonBorder")
        compare(background.border.width, 1)
        mouseMove(button, 50, 15)
        tryVerify(function () { return background.border.width === 2 })
        mouseMove(testCase, 300, 300)
        tryVerify(function () { return background.border.width === 1 })

        button.enabled = false
        sameColour(background.color, "inputDisabledBackground")
        var clicks = spy(button, "clicked")
        mouseMove(button, 50, 15)
        mouseClick(button)
        compare(clicks.count, 0)
        compare(background.border.width, 1)
    }

    function sameColour(actual, roleName, what) {
        verify(Qt.colorEqual(actual, role(roleName)), (what || "") + ": " + actual + " is not " + roleName)
    }

    // state: "rest", "hover" (pointer over it) or "pressed" (button held down).
    function test_tint_data() {
        return [
            { tag: "rest", props: {}, state: "rest", tint: "normal" },
            { tag: "inversed", props: { isInversed: true }, state: "rest", tint: "normalInverse" },
            { tag: "active", props: { isActive: true }, state: "rest", tint: "active" },
            { tag: "active, inversed", props: { isActive: true, isInversed: true }, state: "rest", tint: "active" },
            { tag: "active, hovered", props: { isActive: true }, state: "hover", tint: "hover" },
            { tag: "hovered", props: {}, state: "hover", tint: "hover" },
            { tag: "pressed", props: { isActive: true }, state: "pressed", tint: "pressed" },
            { tag: "arrow", props: { isArrow: true }, state: "rest", tint: "arrowNormal" },
            { tag: "arrow, active", props: { isArrow: true, isActive: true }, state: "rest", tint: "arrowNormal" },
            { tag: "arrow, inversed", props: { isArrow: true, isInversed: true }, state: "rest", tint: "arrowNormalInverse" },
            { tag: "arrow, hovered", props: { isArrow: true }, state: "hover", tint: "arrowHover" },
            { tag: "arrow, pressed", props: { isArrow: true }, state: "pressed", tint: "arrowPressed" },
            { tag: "side entry", kind: "ButtonTextImageH", props: {}, state: "rest", tint: "normal" },
            { tag: "side entry, inversed", kind: "ButtonTextImageH", props: { isInversed: true }, state: "rest", tint: "normalInverse" },
            { tag: "side entry, active", kind: "ButtonTextImageH", props: { isActive: true }, state: "rest", tint: "pressed" },
            { tag: "side entry, hovered", kind: "ButtonTextImageH", props: {}, state: "hover", tint: "hover" },
            { tag: "side entry, active, hovered", kind: "ButtonTextImageH", props: { isActive: true }, state: "hover", tint: "pressed" },
            { tag: "side entry, pressed", kind: "ButtonTextImageH", props: {}, state: "pressed", tint: "pressed" },
            { tag: "caption above icon", kind: "ButtonTextImage", props: {}, state: "rest", tint: "normal" },
            { tag: "caption above icon, hovered", kind: "ButtonTextImage", props: {}, state: "hover", tint: "hover" },
            { tag: "caption above icon, pressed", kind: "ButtonTextImage", props: {}, state: "pressed", tint: "pressed" },
        ]
    }

    function test_tint(data) {
        var kind = data.kind || "ButtonImage"
        var props = data.props
        props.x = 100
        props.y = 100
        props.width = kind === "ButtonTextImageH" ? 200 : 50
        props.height = 50
        props.image = "qrc:/img/arrow-button-circle-up"
        var button = make(kind, props)
        var overlay = findChild(button, "overlay")
        verify(overlay)
        if (data.state !== "rest")
            mouseMove(button, 20, 20)
        if (data.state === "pressed")
            mousePress(button, 20, 20)
        sameColour(overlay.color, data.tint, "tint")
        if (kind === "ButtonTextImageH") {
            sameColour(findChild(button, "caption").color, data.tint, "caption")
            sameColour(button.color, "foreground", "entry")
        }
        if (data.state === "pressed")
            mouseRelease(button, 20, 20)
        mouseMove(testCase, 5, 5)
    }

    function test_captionColoursOfButtonText() {
        var button = make("ButtonText", { x: 100, y: 100, text: "Caption" })
        var caption = findChild(button, "caption")
        sameColour(caption.color, "normal", "rest")
        mouseMove(button, 5, 5)
        sameColour(caption.color, "hover", "hovered")
        mousePress(button, 5, 5)
        sameColour(caption.color, "pressed", "pressed")
        mouseRelease(button, 5, 5)
        button.textColor = role("tileForegroundText")
        verify(Qt.colorEqual(caption.color, button.textColor), "a set colour replaces the state colours")
        mouseMove(testCase, 5, 5)
    }

    function test_hiddenIconButton() {
        var button = make("ButtonImage", { x: 100, y: 100, width: 50, height: 50, isVisible: false,
                                           image: "qrc:/img/arrow-button-circle-up" })
        var clicks = spy(button, "clicked")
        mouseMove(button, 20, 20)
        mouseClick(button, 20, 20)
        compare(clicks.count, 0)
        verify(!button.containsMouse)
        verify(!findChild(button, "icon").visible)
        compare(button.width, 50)
        mouseMove(testCase, 5, 5)
    }

    // The tooltip waits a second, then sits 15 px right of and 13 px above the
    // pointer (left of it on request), and goes when the pointer leaves.
    function test_toolTip_data() {
        return [
            { tag: "right of the pointer", left: false },
            { tag: "left of the pointer", left: true },
        ]
    }

    function test_toolTip(data) {
        var button = make("ButtonImage", { x: 300, y: 150, width: 50, height: 50, isLeftTooTip: data.left,
                                           image: "qrc:/img/arrow-button-circle-up",
                                           toolTipTextBold: "Bold line", toolTipText: "Plain line" })
        var tip = findChild(button, "toolTip")
        verify(tip)
        mouseMove(button, 20, 25)
        verify(button.containsMouse)
        wait(700)
        verify(!tip.visible, "no tooltip before the delay")
        tryCompare(tip, "opened", true, 1500)
        var corner = tip.parent.mapToItem(button, tip.x, tip.y)
        compare(corner.y, 25 - 13)
        if (data.left)
            compare(corner.x + tip.width, 20 - 10)
        else
            compare(corner.x, 20 + 15)
        compare(findChild(button, "toolTipBold").text, "Bold line")
        verify(findChild(button, "toolTipBold").font.bold)
        compare(findChild(button, "toolTipPlain").text, "Plain line")
        sameColour(findChild(button, "toolTipBold").color, "toolTipText", "tooltip text")
        sameColour(tip.background.border.color, "toolTipBackground", "tooltip border")
        mouseMove(testCase, 5, 5)
        tryCompare(tip, "visible", false)
    }

    function test_toolTipNeedsBoldLine() {
        var button = make("ButtonImage", { x: 300, y: 150, width: 50, height: 50,
                                           image: "qrc:/img/arrow-button-circle-up", toolTipText: "Plain line" })
        var tip = findChild(button, "toolTip")
        mouseMove(button, 20, 25)
        wait(1300)
        verify(!tip.visible)
        mouseMove(testCase, 5, 5)
    }

    function test_leavingCancelsPendingToolTip() {
        var button = make("ButtonImage", { x: 300, y: 150, width: 50, height: 50,
                                           image: "qrc:/img/arrow-button-circle-up",
                                           toolTipTextBold: "Bold line", toolTipText: "Plain line" })
        var tip = findChild(button, "toolTip")
        mouseMove(button, 20, 25)
        wait(500)
        mouseMove(testCase, 5, 5)
        wait(800)
        verify(!tip.visible)
    }

    // A click that opens a modal popup leaves the pointer over the button but
    // takes its events: only the workaround brings back the rest tint.
    function test_clickOpeningModalPopup_data() {
        return [
            { tag: "with workaround", workaround: true, tint: "normal" },
            { tag: "without workaround", workaround: false, tint: "hover" },
        ]
    }

    function test_clickOpeningModalPopup(data) {
        var button = make("ButtonImage", { x: 100, y: 100, width: 50, height: 50,
                                           image: "qrc:/img/arrow-button-circle-up",
                                           doClickWorkaround: data.workaround })
        var popup = null
        button.clicked.connect(function () {
            popup = Qt.createComponent("qrc:/Confirmation.qml").createObject(testCase, { caller: testCase })
            popup.open()
        })
        mouseMove(button, 20, 20)
        mouseClick(button, 20, 20)
        verify(popup)
        tryCompare(popup, "opened", true)
        sameColour(findChild(button, "overlay").color, data.tint, "tint while the popup is open")
        popup.close()
        popup.destroy()
        mouseMove(testCase, 5, 5)
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
