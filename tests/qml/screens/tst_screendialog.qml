import QtQuick
import QtTest
import "popups.js" as Popups
import "named.js" as Named
import QtQuick.Controls
import "qrc:/" as Z

// The screen dialog and the unassigned-resource notice on the real
// controller: name checks, logo types, what is stored.
TestCase {
    id: main
    name: "ScreenDialog"
    width: 800
    height: 600
    when: windowShown
    property var design: harness.fixture.general
    function getDesign() { return design }
    property int currentIndex: 0

    readonly property string dbPath: harness.userFolder + "/db.sqlite"

    function findScreen(name) { return Named.byName(controller.screens, name) }
    function removeScreens() {
        var names = ["Alpha", "ABC", "abc", "Abc", "Other", "NoLogo", "Own", "Mosaic", "Kept"]
        for (var i = 0; i < names.length; ++i) {
            var s = findScreen(names[i])
            while (s) {
                controller.deleteScreen(s)
                s = findScreen(names[i])
            }
        }
    }
    function openDialog(props) {
        var component = Qt.createComponent("qrc:/EditScreen.qml")
        compare(component.status, Component.Ready, component.errorString())
        props.caller = main
        var dialog = createTemporaryObject(component, main, props)
        dialog.open()
        tryCompare(dialog, "opened", true)
        return dialog
    }
    function child(item, name) {
        var found = findChild(item.contentItem ? item.contentItem : item, name)
        verify(found, name)
        return found
    }
    function typeName(dialog, text) {
        var field = child(dialog, "textName")
        field.text = text
    }
    function openNotices() { return Popups.openConfirmations(main, main.Overlay.overlay) }
    // A picture file of one colour, written through a grab.
    Rectangle {
        id: swatch
        width: 40
        height: 40
        color: "#12ab34"
    }
    function writePicture(path) {
        var done = false
        swatch.grabToImage(function(result) { done = result.saveToFile(path) })
        tryVerify(function() { return done }, 5000)
        return path
    }

    function init() { removeScreens() }
    function cleanupTestCase() { removeScreens() }

    function test_emptyNameShowsTheFieldError() {
        var dialog = openDialog({ "isNew": true })
        compare(child(dialog, "heading").text, "ADD NEW SCREEN")
        var field = child(dialog, "textName")
        compare(field.textField.placeholderText, "type in Screen Name")
        compare(field.maximumLength, 25)
        mouseClick(child(dialog, "okButton"))
        compare(field.textField.placeholderText, "Please enter Screen Name")
        compare(String(field.textField.placeholderTextColor), String(Qt.color("red")))
        verify(dialog.opened, "the dialog stays open")
        compare(findScreen(""), null)
    }

    function test_duplicateNames_data() {
        return [
            { tag: "new screen, other case", isNew: true, existing: ["ABC"], edit: "", typed: "abc", refused: true },
            { tag: "new screen, same case", isNew: true, existing: ["ABC"], edit: "", typed: "ABC", refused: true },
            { tag: "rename to its own name in new case", isNew: false, existing: ["Abc"], edit: "Abc", typed: "ABC", refused: false },
            { tag: "rename to another screen's name", isNew: false, existing: ["Abc", "Other"], edit: "Abc", typed: "OTHER", refused: true },
        ]
    }
    function test_duplicateNames(data) {
        for (var i = 0; i < data.existing.length; ++i)
            controller.addScreen(data.existing[i], "", 0)
        var before = controller.screens.length
        var edited = data.edit !== "" ? findScreen(data.edit) : null
        var dialog = openDialog(data.isNew ? { "isNew": true } : { "isNew": false, "screen": edited })
        compare(child(dialog, "heading").text, data.isNew ? "ADD NEW SCREEN" : "MODIFY SCREEN")
        typeName(dialog, data.typed)
        keyClick(Qt.Key_Return)
        var notices = openNotices()
        if (data.refused) {
            tryVerify(function() { return openNotices().length === 1 })
            notices = openNotices()
            compare(notices[0].title, "ATTENTION")
            compare(notices[0].message, "This name already exists. Please enter a non-existing name.")
            compare(notices[0].cancel.visible, false, "OK only")
            verify(dialog.opened, "the dialog keeps its input")
            compare(child(dialog, "textName").text, data.typed)
            compare(controller.screens.length, before)
            if (edited)
                compare(edited.name, data.edit)
            mouseClick(notices[0].ok)
            tryVerify(function() { return openNotices().length === 0 })
        } else {
            compare(notices.length, 0)
            tryCompare(dialog, "opened", false)
            compare(edited.name, data.typed)
            compare(harness.sqlRow(dbPath, "screen", "uid", edited.id).name, data.typed)
        }
    }

    // Radio button -> logo type, and the row the dialog leaves behind.
    function test_logoTypes_data() {
        return [
            { tag: "no image", button: "logoTypeNone", type: 0, picture: false },
            { tag: "mosaic", button: "logoTypeMosaic", type: 2, picture: false },
            { tag: "custom, no file", button: "logoTypeOn", type: 1, picture: false },
            { tag: "custom, picked file", button: "logoTypeOn", type: 1, picture: true },
        ]
    }
    function test_logoTypes(data) {
        var dialog = openDialog({ "isNew": true })
        typeName(dialog, "Own")
        mouseClick(child(dialog, data.button))
        compare(child(dialog, "screenLogo").logoType, data.type)
        if (data.type === 1 && !data.picture) {
            verify(child(dialog, "logoButton").visible, "the file-add button fills the area")
            verify(!child(dialog, "screenLogo").visible)
        }
        if (data.picture) {
            var picker = findChild(dialog, "fileDialogOpenImage")
            picker.file = "file://" + writePicture(harness.userFolder + "/own-logo.png")
            picker.accepted()
            verify(!child(dialog, "logoButton").visible)
            verify(child(dialog, "screenLogo").visible)
        }
        mouseClick(child(dialog, "okButton"))
        tryCompare(dialog, "opened", false)
        var screen = findScreen("Own")
        verify(screen)
        compare(screen.logoType, data.type)
        compare(screen.currentLayout, "single")
        var row = harness.sqlRow(dbPath, "screen", "uid", screen.id)
        compare(row.name, "Own")
        compare(Number(row.logo_type), data.type)
        compare(row.type, "single")
        compare(screen.imageBase64 !== "", data.picture, "an image only from a picked file")
    }

    function test_editKeepsTheStoredImage() {
        var dialog = openDialog({ "isNew": true })
        typeName(dialog, "Kept")
        mouseClick(child(dialog, "logoTypeOn"))
        var picker = findChild(dialog, "fileDialogOpenImage")
        picker.file = "file://" + writePicture(harness.userFolder + "/kept-logo.png")
        picker.accepted()
        mouseClick(child(dialog, "okButton"))
        var screen = findScreen("Kept")
        verify(screen && screen.imageBase64 !== "")
        var image = screen.imageBase64

        // "No Image" keeps the picture; "Custom Image" later shows it again.
        dialog = openDialog({ "isNew": false, "screen": screen })
        verify(child(dialog, "logoTypeOn").checked)
        compare(dialog.imagePath, image)
        mouseClick(child(dialog, "logoTypeNone"))
        mouseClick(child(dialog, "okButton"))
        compare(screen.logoType, 0)
        compare(screen.imageBase64, image)
        dialog = openDialog({ "isNew": false, "screen": screen })
        verify(child(dialog, "logoTypeNone").checked)
        mouseClick(child(dialog, "logoTypeOn"))
        verify(!child(dialog, "logoButton").visible, "the stored picture is shown")
        compare(String(child(dialog, "screenLogo").imageSource), image)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "opened", false)
        compare(screen.logoType, 0, "Escape stores nothing")
    }

    function test_logoAreaOpensThePickerOnlyForCustom() {
        var dialog = openDialog({ "isNew": true })
        var picker = findChild(dialog, "fileDialogOpenImage")
        var area = child(dialog, "logoMouseArea")
        mouseClick(area)
        compare(picker.visible, false)
        mouseClick(child(dialog, "logoTypeOn"))
        mouseClick(area)
        tryCompare(picker, "visible", true)
        picker.close()
    }

    function test_resourceError_data() {
        return [
            { tag: "edit allowed", doEdit: true, ok: "Edit Resource", index: 4 },
            { tag: "plain", doEdit: false, ok: "OK", index: 0 },
        ]
    }
    function test_resourceError(data) {
        main.currentIndex = 0
        var component = Qt.createComponent("qrc:/ResourceError.qml")
        compare(component.status, Component.Ready, component.errorString())
        var notice = createTemporaryObject(component, main, { "caller": main, "doEdit": data.doEdit })
        compare(notice.visible, false)
        notice.visible = true
        tryCompare(notice, "opened", true)
        compare(findChild(notice.contentItem, "title").text, "ATTENTION")
        compare(findChild(notice.contentItem, "message").text,
                "Not all resources assigned to this screen!\nPlease Drag & Drop resource to the selected screen or select another screen type.")
        compare(findChild(notice.contentItem, "cancelButton").visible, true)
        compare(findChild(notice.contentItem, "cancelButton").text, "CANCEL")
        var ok = findChild(notice.contentItem, "okButton")
        compare(ok.text, data.ok)
        mouseClick(ok)
        tryCompare(notice, "opened", false)
        compare(main.currentIndex, data.index)
        // CANCEL only closes.
        main.currentIndex = 0
        notice.visible = true
        tryCompare(notice, "opened", true)
        mouseClick(findChild(notice.contentItem, "cancelButton"))
        tryCompare(notice, "opened", false)
        compare(main.currentIndex, 0)
    }
}
