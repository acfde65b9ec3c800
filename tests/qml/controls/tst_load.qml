import QtQuick
import QtTest

// Every component of the kit at its bundle address, and made where no colour
// set is in reach: it must still work, without a single warning.
TestCase {
    id: testCase
    name: "KitLoad"
    width: 400
    height: 300
    when: windowShown
    visible: true

    readonly property var kit: [
        "ZarvoText", "TitleText", "WrappingText", "ZarvoImage", "ZarvoTextField", "ZarvoTextArea",
        "TextContextMenu", "ZarvoComboBox", "ZarvoComboBoxEditable", "ZarvoCheckBox",
        "ZarvoRadioButton", "ZarvoTabButton", "ZarvoFileDialog", "ZarvoButton", "ButtonImage",
        "ButtonText", "ButtonTextImage", "ButtonTextImageH", "Confirmation", "ConfirmationWeb",
        "ImportConfirmation", "Spinner", "MainMenu", "AppMenu"
    ]

    function load(name) {
        var component = Qt.createComponent("qrc:/" + name + ".qml")
        if (component.status === Component.Loading)
            tryCompare(component, "status", Component.Ready, 5000)
        compare(component.status, Component.Ready, name + ": " + component.errorString())
        return component
    }

    function test_1_webComponentLoads() {
        // Qt 6.4's web engine module warns about three of its own types when
        // it is first imported; nothing of ours.
        ignoreWarning(/QWebEngineCertificateError is neither a QObject/)
        ignoreWarning(/QWebEngineFullScreenRequest is neither a QObject/)
        ignoreWarning(/QWebEngineLoadingInfo is neither a QObject/)
        load("ConfirmationWeb")
    }

    function test_everyComponentLoads_data() {
        return kit.map(function (name) { return { tag: name, name: name } })
    }

    function test_everyComponentLoads(data) {
        load(data.name)
    }

    // The web view is made in the drawn tests, which start the web engine's GPU side.
    function test_madeWithoutColourSet_data() {
        return kit.filter(function (name) { return name !== "ConfirmationWeb" })
                  .map(function (name) { return { tag: name, name: name } })
    }

    function test_madeWithoutColourSet(data) {
        verify(typeof design === "undefined", "this test sees no colour set")
        harness.startWarningCapture()
        var object = createTemporaryObject(load(data.name), testCase)
        verify(object, data.name)
        if (object.width !== undefined) {
            object.width = 200
            object.height = 100
        }
        if (object.closePolicy !== undefined) {
            object.open()
            wait(50)
            object.close()
        }
        wait(50)
        compare(harness.capturedWarnings().join("\n"), "")
    }
}
