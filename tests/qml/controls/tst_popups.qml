import QtQuick
import QtTest

// The confirmation popup as the pages use it: created on the page, opened,
// answered through its signals, destroyed when closed.
TestCase {
    id: testCase
    name: "KitPopups"
    width: 800
    height: 600
    when: windowShown
    visible: true

    property var design: harness.fixture.general
    // Cleared by the engine when the object it holds is destroyed.
    property QtObject watched: null
    function getDesign() { return design }
    function role(name) { return harness.fixtureColor("general", name) }

    function create(props) {
        var component = Qt.createComponent("qrc:/Confirmation.qml")
        compare(component.status, Component.Ready, component.errorString())
        props.caller = testCase
        var popup = component.createObject(testCase, props)
        verify(popup)
        return popup
    }

    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase, { target: target, signalName: signalName })
    }

    // way: how the popup is left; ok, cancel: the signals it gives.
    function test_answers_data() {
        return [
            { tag: "OK", way: "ok", ok: 1, cancel: 0, exclamation: false },
            { tag: "CANCEL", way: "cancel", ok: 0, cancel: 1, exclamation: false },
            { tag: "Escape", way: "escape", ok: 0, cancel: 0, exclamation: false },
            { tag: "notice, OK", way: "ok", ok: 1, cancel: 0, exclamation: true },
            { tag: "notice, Escape", way: "escape", ok: 0, cancel: 0, exclamation: true },
        ]
    }

    function test_answers(data) {
        var popup = create({ confirmationText: "Delete it?", isExclamation: data.exclamation })
        var okSpy = spy(popup, "ok")
        var cancelSpy = spy(popup, "cancel")
        var closedSpy = spy(popup, "closed")
        var openWhenAnswered = []
        popup.ok.connect(function () { openWhenAnswered.push(popup.visible) })
        popup.closed.connect(function () { popup.destroy() })
        watched = popup
        popup.open()
        tryCompare(popup, "opened", true)
        verify(watched !== null)
        compare(popup.width, 450)
        compare(popup.height, 130)
        compare(popup.x, (testCase.width - 450) / 2)
        compare(popup.y, (testCase.height - 130) / 2)
        var cancelButton = findChild(popup.contentItem, "cancelButton")
        var okButton = findChild(popup.contentItem, "okButton")
        compare(cancelButton.visible, !data.exclamation)
        compare(okButton.text, "OK")
        if (!data.exclamation)
            compare(cancelButton.text, "CANCEL")

        // A click outside answers nothing and leaves it open.
        mouseClick(testCase, 10, 10)
        verify(popup.opened)
        compare(okSpy.count + cancelSpy.count, 0)

        if (data.way === "ok")
            mouseClick(okButton)
        else if (data.way === "cancel")
            mouseClick(cancelButton)
        else
            keyClick(Qt.Key_Escape)
        compare(okSpy.count, data.ok)
        compare(cancelSpy.count, data.cancel)
        if (data.ok)
            compare(openWhenAnswered, [true], "ok comes while the popup is still open")
        tryCompare(closedSpy, "count", 1)
        tryVerify(function () { return watched === null }, 2000, "a created popup is destroyed when closed")
    }

    function test_doubleClickOnOkAnswersOnce() {
        var popup = create({ confirmationText: "Delete it?" })
        var okSpy = spy(popup, "ok")
        popup.open()
        tryCompare(popup, "opened", true)
        mouseDoubleClickSequence(findChild(popup.contentItem, "okButton"))
        compare(okSpy.count, 1)
        tryCompare(popup, "visible", false)
        popup.destroy()
    }

    // One popup kept by a page serves first as question, then as notice.
    function test_reusedAsNotice() {
        var popup = create({ confirmationText: "Move it?" })
        var acted = 0
        popup.ok.connect(function () { if (!popup.isExclamation) ++acted })
        popup.visible = true
        tryCompare(popup, "opened", true)
        verify(findChild(popup.contentItem, "cancelButton").visible)
        mouseClick(findChild(popup.contentItem, "okButton"))
        tryCompare(popup, "visible", false)
        compare(acted, 1)

        popup.confirmationTitle = "ATTENTION"
        popup.isExclamation = true
        popup.confirmationText = "Nothing selected"
        popup.visible = true
        tryCompare(popup, "opened", true)
        verify(!findChild(popup.contentItem, "cancelButton").visible)
        compare(findChild(popup.contentItem, "title").text, "ATTENTION")
        mouseClick(findChild(popup.contentItem, "okButton"))
        tryCompare(popup, "visible", false)
        compare(acted, 1)
        popup.destroy()
    }

    function test_coloursFollowCaller() {
        var popup = create({ confirmationText: "Delete it?" })
        popup.open()
        tryCompare(popup, "opened", true)
        verify(Qt.colorEqual(popup.background.color, role("popupBackground")))
        verify(Qt.colorEqual(findChild(popup.contentItem, "title").color, role("popupText")))
        compare(findChild(popup.contentItem, "title").font.pointSize, 12)
        compare(findChild(popup.contentItem, "message").font.pointSize, 8)
        // A theme switch gives the caller another colour set: the popup follows.
        testCase.design = harness.fixture.allScreens
        verify(Qt.colorEqual(popup.background.color, harness.fixtureColor("allScreens", "popupBackground")))
        testCase.design = harness.fixture.general
        popup.close()
        popup.destroy()
    }

    function test_withoutCaller() {
        harness.startWarningCapture()
        var popup = Qt.createComponent("qrc:/Confirmation.qml").createObject(testCase, { confirmationText: "x" })
        var okSpy = spy(popup, "ok")
        popup.open()
        tryCompare(popup, "opened", true)
        mouseClick(findChild(popup.contentItem, "okButton"))
        compare(okSpy.count, 1)
        compare(harness.capturedWarnings().join("\n"), "")
        popup.destroy()
    }

    function test_importConfirmation_data() {
        return [
            { tag: "CANCEL", button: "cancelButton", action: -1 },
            { tag: "OK", button: "okButton", action: 2 },
        ]
    }

    function test_importConfirmation(data) {
        var popup = createTemporaryObject(Qt.createComponent("qrc:/ImportConfirmation.qml"), testCase,
                                          { caller: testCase })
        var okSpy = spy(popup, "ok")
        popup.open()
        tryCompare(popup, "opened", true)
        compare(popup.height, 150)
        mouseDoubleClickSequence(findChild(popup.contentItem, data.button))
        compare(okSpy.count, 1)
        compare(okSpy.signalArguments[0][0], data.action)
        tryCompare(popup, "visible", false)
    }

    function test_spinner() {
        var spinner = createTemporaryObject(Qt.createComponent("qrc:/Spinner.qml"), testCase,
                                            { width: 125, height: 125 })
        compare(findChild(spinner, "caption").text, "Loading...")
        verify(Qt.colorEqual(spinner.color, "#f0eded"))
        compare(findChild(spinner, "animation").source, Qt.resolvedUrl(loader))
        spinner.text = "Checking Proxy.."
        compare(findChild(spinner, "caption").text, "Checking Proxy..")
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }
}
