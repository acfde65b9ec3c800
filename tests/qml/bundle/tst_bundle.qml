import QtQuick
import QtTest

// The bundle as the program serves it: every file at its "qrc:/" address,
// every icon that a file names, each drawn at the height asked for.
TestCase {
    id: testCase
    name: "Bundle"
    width: 200
    height: 200
    when: windowShown

    Component {
        id: iconComponent
        Image {
            fillMode: Image.Pad
        }
    }

    function test_filesCompile() {
        var files = harness.bundleFiles()
        verify(files.indexOf("WelcomeScreen.qml") >= 0, "the main window is served at the root")
        verify(files.indexOf("SpinnerWindow.qml") >= 0)
        verify(files.indexOf("Loader.qml") >= 0)
        for (var i = 0; i < files.length; ++i) {
            if (files[i].endsWith(".js")) {
                // A script compiles when a file imports it.
                var importer = Qt.createQmlObject('import QtQml; import "qrc:/' + files[i] + '" as Script; QtObject {}',
                                                  testCase, files[i])
                verify(importer, files[i])
                importer.destroy()
                continue
            }
            var component = Qt.createComponent("qrc:/" + files[i])
            if (component.status === Component.Loading)
                tryCompare(component, "status", Component.Ready, 5000)
            compare(component.status, Component.Ready, files[i] + ": " + component.errorString())
            component.destroy()
        }
    }

    function test_referencedIconsExist() {
        var names = harness.iconNames()
        var refs = harness.iconReferences()
        // Empty lists would let every check below pass unseen.
        verify(names.length > 0, "icons are served under qrc:/img")
        verify(refs.length > 0, "the interface files were read")
        var missing = []
        for (var i = 0; i < refs.length; ++i)
            if (names.indexOf(refs[i].name) < 0)
                missing.push(refs[i].file + ": qrc:/img/" + refs[i].name)
        compare(missing.join(", "), "", "icons named in the interface without a file")
    }

    function test_iconsRenderAtAskedHeight_data() {
        var rows = []
        var names = harness.iconNames()
        for (var i = 0; i < names.length; ++i) {
            rows.push({ tag: names[i] + "@16", name: names[i], height: 16 })
            rows.push({ tag: names[i] + "@32", name: names[i], height: 32 })
        }
        return rows
    }

    function test_iconsRenderAtAskedHeight(data) {
        verify(data.name.indexOf(".") < 0, "icons are addressed without a suffix")
        var image = createTemporaryObject(iconComponent, testCase,
                                          { source: "qrc:/img/" + data.name, "sourceSize.height": data.height })
        tryCompare(image, "status", Image.Ready, 5000)
        compare(image.paintedHeight, data.height)
        verify(image.paintedWidth > 0)
    }

    function test_unknownIconIsAnError() {
        ignoreWarning(new RegExp("Cannot open: qrc:/img/no-such-icon"))
        var image = createTemporaryObject(iconComponent, testCase, { source: "qrc:/img/no-such-icon" })
        tryCompare(image, "status", Image.Error, 5000)
    }
}
