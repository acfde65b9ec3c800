import QtQuick
import QtTest

// What the kit really draws: icon tints in the theme's colours, a PDF in the
// web overlay fetched once, and no address fetched from markup in data.
TestCase {
    id: testCase
    name: "KitDrawn"
    width: 800
    height: 600
    when: windowShown
    visible: true

    property var design: harness.fixture.general
    function getDesign() { return design }
    function role(name) { return harness.fixtureColor("general", name) }

    // The offscreen program also finds this file: its effects draw nothing.
    function init() {
        if (Qt.platform.pluginName !== "xcb")
            skip("drawn tests need the X server")
    }

    function make(name, props) {
        var component = Qt.createComponent("qrc:/" + name + ".qml")
        compare(component.status, Component.Ready, component.errorString())
        var object = createTemporaryObject(component, testCase, props || {})
        verify(object, name)
        return object
    }

    // How many pixels of the picture (or of its area r) have the colour, give
    // or take rounding.
    function pixelsOf(image, colour, r) {
        var want = Qt.color(colour)
        var area = r || Qt.rect(0, 0, image.width, image.height)
        var n = 0
        for (var x = Math.max(0, Math.floor(area.x)); x < Math.min(image.width, area.x + area.width); ++x)
            for (var y = Math.max(0, Math.floor(area.y)); y < Math.min(image.height, area.y + area.height); ++y) {
                var p = image.pixel(x, y)
                if (Math.abs(p.r - want.r) < 0.02 && Math.abs(p.g - want.g) < 0.02
                        && Math.abs(p.b - want.b) < 0.02 && p.a > 0.98)
                    ++n
            }
        return n
    }

    function test_iconTint_data() {
        return [
            { tag: "icon button at rest", kind: "ButtonImage", props: {}, hover: false, tint: "normal" },
            { tag: "icon button hovered", kind: "ButtonImage", props: {}, hover: true, tint: "hover" },
            { tag: "arrow button", kind: "ButtonImage", props: { isArrow: true }, hover: false, tint: "arrowNormal" },
            { tag: "side entry, active", kind: "ButtonTextImageH", props: { isActive: true, text: "HOME" }, hover: false, tint: "pressed" },
        ]
    }

    function test_iconTint(data) {
        var props = data.props
        props.x = 100
        props.y = 100
        props.width = data.kind === "ButtonImage" ? 50 : 200
        props.height = data.kind === "ButtonImage" ? 50 : 30
        props.image = "qrc:/img/arrow-button-circle-up"
        var button = make(data.kind, props)
        tryCompare(findChild(button, "icon"), "status", Image.Ready)
        if (data.hover)
            mouseMove(button, 10, 10)
        waitForRendering(button)
        var picture = grabImage(button)
        // Only the icon's area counts: a caption beside it has the same colour.
        var icon = findChild(button, "icon")
        var corner = icon.mapToItem(button, 0, 0)
        var area = Qt.rect(corner.x, corner.y, icon.width, icon.height)
        verify(pixelsOf(picture, role(data.tint), area) > 10,
               "the drawing shows in " + data.tint + " " + role(data.tint))
        // The tint replaces the drawing's own colour: no other role's colour shows.
        var other = data.tint === "normal" ? "hover" : "normal"
        compare(pixelsOf(picture, role(other), area), 0, other + " shows too")
        mouseMove(testCase, 5, 5)
    }

    // Markup in data must not fetch: a page's proxy would be bypassed.
    function test_imageInDataFetchesNothing() {
        var port = harness.startServer()
        verify(port > 0)
        harness.clearRequests()
        var markup = "<img src=\"" + harness.serverUrl("/pic.png") + "\">"
        var kinds = [
            { kind: "ZarvoText", props: { text: markup } },
            { kind: "TitleText", props: { text: markup } },
            { kind: "WrappingText", props: { text: markup } },
            { kind: "ZarvoCheckBox", props: { text: markup } },
            { kind: "ZarvoRadioButton", props: { text: markup } },
            { kind: "ZarvoTabButton", props: { text: markup } },
            { kind: "ZarvoComboBox", props: { model: [markup] } },
            { kind: "ButtonText", props: { text: markup } },
            { kind: "ButtonTextImage", props: { text: markup } },
            { kind: "ButtonTextImageH", props: { text: markup } },
            { kind: "ZarvoTextArea", props: { text: markup } },
            { kind: "ButtonImage", props: { toolTipTextBold: markup, toolTipText: markup } },
        ]
        for (var i = 0; i < kinds.length; ++i)
            make(kinds[i].kind, kinds[i].props)
        var popup = make("Confirmation", { caller: testCase, confirmationTitle: markup, confirmationText: markup })
        popup.open()
        tryCompare(popup, "opened", true)
        wait(1000)
        compare(harness.requestCount("/pic.png"), 0)
        popup.close()

        // The same markup in a label that reads it does fetch: the server would see it.
        createTemporaryQmlObject("import QtQuick; Text { text: '" + markup + "' }", testCase)
        tryVerify(function () { return harness.requestCount("/pic.png") > 0 }, 5000)
    }

    // Shown again, the overlay shows the page it kept: no second request.
    function test_webOverlayLoadsOnce() {
        // Qt 6.4's web engine module warns about three of its own types when
        // it is first imported; nothing of ours.
        ignoreWarning(/QWebEngineCertificateError is neither a QObject/)
        ignoreWarning(/QWebEngineFullScreenRequest is neither a QObject/)
        ignoreWarning(/QWebEngineLoadingInfo is neither a QObject/)
        var port = harness.startServer()
        verify(port > 0)
        harness.clearRequests()
        var web = make("ConfirmationWeb", { caller: testCase, width: 700, height: 500,
                                            url: harness.serverUrl("/doc.pdf") })
        var view = findChild(web, "webView")
        verify(view)
        verify(!web.visible)
        web.visible = true
        tryVerify(function () { return harness.requestCount("/doc.pdf") > 0 }, 20000)
        tryCompare(view, "loading", false, 20000)
        wait(1000)
        compare(harness.requestCount("/doc.pdf"), 1)
        verify(Qt.colorEqual(findChild(web, "background").color, role("background")))
        compare(view.profile.offTheRecord, false)
        compare(view.profile.cachePath, controller.cache)
        compare(view.profile.persistentStoragePath, controller.cache)
        compare(view.profile.downloadPath, controller.cache)

        var close = findChild(web, "closeButton")
        compare(close.text, "CLOSE")
        mouseClick(close)
        verify(!web.visible)
        web.visible = true
        wait(1500)
        compare(harness.requestCount("/doc.pdf"), 1)
        verify(!view.loading)
    }
}
