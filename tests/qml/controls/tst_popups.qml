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

    // Popups centred on a page of odd size stand on whole pixels: on a
    // half pixel their clipped fields are cut short on screen. A question
    // too long for the usual 130 px grows to hold it.
    function test_centredOnWholePixels_data() {
        var longText = "Do You want to delete the proxy \"Office\"? "
        for (var i = 0; i < 12; ++i)
            longText += "The workspace \"Field " + i + "\" uses it. "
        return [
            { tag: "question", url: "qrc:/Confirmation.qml", props: { confirmationText: "Delete it?" }, h: 130 },
            { tag: "long question", url: "qrc:/Confirmation.qml", props: { confirmationText: longText }, taller: 130 },
            { tag: "script group", url: "qrc:/CreateBookmarklet.qml", props: { isFile: false }, h: 175 },
            { tag: "import", url: "qrc:/ImportConfirmation.qml", props: {}, h: 150 },
        ]
    }

    function test_centredOnWholePixels(data) {
        var page = createTemporaryObject(pageComponent, testCase, { width: 801, height: 601 })
        var props = data.props
        props.caller = testCase
        var popup = createTemporaryObject(Qt.createComponent(data.url), page, props)
        verify(popup)
        popup.open()
        tryCompare(popup, "opened", true)
        if (data.h)
            compare(popup.height, data.h)
        else
            verify(popup.height > data.taller, "height " + popup.height)
        compare(popup.x, Math.round(popup.x))
        compare(popup.y, Math.round(popup.y))
        verify(Math.abs(popup.x + popup.width / 2 - page.width / 2) <= 0.5)
        verify(Math.abs(popup.y + popup.height / 2 - page.height / 2) <= 0.5)
        var message = findChild(popup.contentItem, "message")
        if (message)
            verify(message.height >= message.implicitHeight, "the text is cut")
        popup.close()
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
    Component {
        id: pageComponent
        Item {}
    }
}
