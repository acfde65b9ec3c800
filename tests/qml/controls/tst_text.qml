import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/"

// The text, input and choice controls, on the fixture theme whose colour
// roles are all distinct.
TestCase {
    id: testCase
    name: "KitText"
    width: 600
    height: 400
    when: windowShown
    visible: true

    property var design: harness.fixture.general
    function role(name) { return harness.fixtureColor("general", name) }

    function make(name, props) {
        var component = Qt.createComponent("qrc:/" + name + ".qml")
        compare(component.status, Component.Ready, component.errorString())
        var object = createTemporaryObject(component, testCase, props || {})
        verify(object, name)
        return object
    }

    function sameColour(actual, roleName, what) {
        verify(Qt.colorEqual(actual, role(roleName)), (what || "") + ": " + actual + " is not " + roleName)
    }

    function test_wrappingTextSize_data() {
        var chars = function (n) { return "abcdefghij".repeat(10).slice(0, n) }
        return [
            { tag: "empty", text: "", props: {}, size: 10 },
            { tag: "20 chars", text: chars(20), props: {}, size: 10 },
            { tag: "40 chars", text: chars(40), props: {}, size: 5 },
            { tag: "80 chars", text: chars(80), props: {}, size: 2.5 },
            { tag: "30 chars unrounded", text: chars(30), props: {}, size: 10 / 1.5 },
            { tag: "maxLen 70, 35 chars", text: chars(35), props: { maxLen: 70 }, size: 10 },
            { tag: "start 14, 28 chars", text: chars(28), props: { initialPixelSize: 14 }, size: 10 },
        ]
    }

    function test_wrappingTextSize(data) {
        var props = data.props
        props.text = data.text
        var caption = make("WrappingText", props)
        fuzzyCompare(caption.font.pointSize, data.size, 0.001)
    }

    // Spaces go while typing and pasting, the cursor ends up at the end, users
    // hear one change with the final text, and other white space stays.
    function test_spacesDropped_data() {
        return [
            { tag: "typed space", start: "ab", cursor: 1, key: Qt.Key_Space, expected: "ab", changes: 0 },
            { tag: "pasted spaces", start: "", paste: "a b  c", expected: "abc", changes: 1 },
            { tag: "tab kept", start: "", paste: "a\tb c", expected: "a\tbc", changes: 1 },
            { tag: "no-break space kept", start: "", paste: "a\u00a0b", expected: "a\u00a0b", changes: 1 },
        ]
    }

    function test_spacesDropped(data) {
        var field = make("ZarvoTextField", { width: 200, dissalowSpaces: true, text: data.start })
        var spy = createTemporaryObject(spyComponent, testCase, { target: field, signalName: "textChanged" })
        field.textField.forceActiveFocus()
        if (data.cursor !== undefined)
            field.textField.cursorPosition = data.cursor
        if (data.key !== undefined)
            keyClick(data.key)
        if (data.paste !== undefined) {
            harness.setClipboardText(data.paste)
            field.textField.paste()
        }
        compare(field.text, data.expected)
        compare(field.textField.text, data.expected)
        compare(field.textField.cursorPosition, data.expected.length)
        compare(spy.count, data.changes)
    }

    function test_spacesKeptByDefault() {
        var field = make("ZarvoTextField", { width: 200 })
        harness.setClipboardText("a b")
        field.textField.paste()
        compare(field.text, "a b")
    }

    function test_placeholderAndError() {
        var field = make("ZarvoTextField", { width: 200, hint: "Screen Name" })
        var inner = field.textField
        compare(inner.placeholderText, "type in Screen Name")
        sameColour(inner.placeholderTextColor, "placeholder", "placeholder")
        field.showError()
        compare(inner.placeholderText, "Please enter Screen Name")
        verify(Qt.colorEqual(inner.placeholderTextColor, "red"))
        verify(inner.activeFocus)
        keyClick(Qt.Key_X)
        compare(field.text, "x")
        compare(inner.placeholderText, "type in Screen Name")
        sameColour(inner.placeholderTextColor, "placeholder", "after a change")
        field.showError()
        keyClick(Qt.Key_Backspace)
        compare(field.text, "")
        compare(inner.placeholderText, "type in Screen Name")
    }

    function test_textFollowsBothWays() {
        var field = make("ZarvoTextField", { width: 200, text: "first" })
        compare(field.textField.text, "first")
        field.text = "second"
        compare(field.textField.text, "second")
        field.textField.forceActiveFocus()
        keyClick(Qt.Key_Z)
        compare(field.text, "secondz")
    }

    // The menu opens on a right click without losing the selection it copies.
    function test_contextMenu_data() {
        return [
            { tag: "field, selection", kind: "ZarvoTextField", select: true, clip: "x", copy: true, paste: true },
            { tag: "field, no selection", kind: "ZarvoTextField", select: false, clip: "x", copy: false, paste: true },
            { tag: "field, empty clipboard", kind: "ZarvoTextField", select: true, clip: "", copy: true, paste: false },
            { tag: "password field", kind: "ZarvoTextField", password: true, select: true, clip: "x", copy: false, paste: true },
            { tag: "area, selection", kind: "ZarvoTextArea", select: true, clip: "x", copy: true, paste: true },
            { tag: "area, no selection", kind: "ZarvoTextArea", select: false, clip: "", copy: false, paste: false },
        ]
    }

    function test_contextMenu(data) {
        var control = make(data.kind, { width: 300, height: data.kind === "ZarvoTextArea" ? 75 : 25,
                                        text: "hello world" })
        var input = data.kind === "ZarvoTextArea" ? control.textArea : control.textField
        if (data.password)
            control.echoMode = TextInput.Password
        harness.setClipboardText(data.clip)
        input.forceActiveFocus()
        if (data.select)
            input.select(6, 11)
        else
            input.cursorPosition = 3
        var menu = findChild(control, "contextMenu")
        verify(menu)
        mouseClick(input, 20, 10, Qt.RightButton)
        tryCompare(menu, "opened", true)
        compare(input.selectedText, data.select ? "world" : "")
        compare(input.cursorPosition, data.select ? 11 : 3)
        compare(findChild(menu, "copyItem").enabled, data.copy, "Copy")
        compare(findChild(menu, "pasteItem").enabled, data.paste, "Paste")
        if (data.copy) {
            findChild(menu, "copyItem").triggered()
            compare(harness.clipboardText(), "world")
        }
        menu.close()
        tryCompare(menu, "visible", false)
    }

    // Disabled inputs take the disabled roles; a check box only dims its
    // label, a radio button only fills its ring.
    function test_disabledColours() {
        var field = make("ZarvoTextField", { width: 200, enabled: false })
        sameColour(findChild(field, "background").color, "inputDisabledBackground", "field background")
        sameColour(field.textField.color, "inputDisabledText", "field text")
        field.enabled = true
        sameColour(findChild(field, "background").color, "inputBackground", "enabled field background")
        sameColour(field.textField.color, "inputText", "enabled field text")

        var area = make("ZarvoTextArea", { width: 200, height: 75, enabled: false })
        sameColour(area.textArea.background.color, "inputDisabledBackground", "area background")
        sameColour(area.textArea.color, "inputDisabledText", "area text")
        sameColour(area.textArea.placeholderTextColor, "placeholder", "area placeholder")

        var combo = make("ZarvoComboBox", { width: 200, model: ["one", "two"], enabled: false })
        sameColour(combo.background.color, "inputDisabledBackground", "combo background")
        sameColour(combo.contentItem.color, "inputDisabledText", "combo text")
        combo.enabled = true
        sameColour(combo.background.color, "inputBackground", "enabled combo background")
        sameColour(combo.contentItem.color, "inputText", "enabled combo text")

        var check = make("ZarvoCheckBox", { text: "Check", enabled: false })
        compare(check.contentItem.opacity, 0.3)
        sameColour(check.contentItem.color, "popupText", "check label")
        sameColour(check.indicator.color, "inputBackground", "check fill")
        sameColour(check.indicator.border.color, "radioOff", "unchecked border")
        check.checked = true
        sameColour(check.indicator.border.color, "radioOn", "checked border")
        verify(findChild(check, "mark").visible)
        check.enabled = true
        compare(check.contentItem.opacity, 1.0)

        var radio = make("ZarvoRadioButton", { text: "Radio", enabled: false })
        sameColour(radio.indicator.color, "inputDisabledBackground", "radio fill")
        sameColour(radio.indicator.border.color, "radioOn", "radio ring")
        sameColour(radio.contentItem.color, "popupText", "radio label")
        compare(radio.contentItem.opacity, 1.0)
        radio.enabled = true
        sameColour(radio.indicator.color, "inputBackground", "enabled radio fill")
    }

    function test_comboIndicatorToggles() {
        var combo = make("ZarvoComboBox", { x: 10, y: 10, width: 200, model: ["one", "two"] })
        var indicator = findChild(combo, "indicator")
        verify(indicator)
        compare(indicator.width, 12)
        compare(indicator.height, 8)
        mouseClick(indicator)
        tryCompare(combo.popup, "opened", true)
        compare(combo.popup.y, combo.height - 1)
        mouseClick(indicator)
        tryCompare(combo.popup, "visible", false)
        mouseClick(indicator)
        tryCompare(combo.popup, "opened", true)
        combo.popup.close()
        tryCompare(combo.popup, "visible", false)
    }

    function test_comboRows_data() {
        return [
            { tag: "plain list", model: ["one", "two"], first: "one" },
            { tag: "list model with text role", model: rolesModel, first: "from role" },
        ]
    }

    function test_comboRows(data) {
        var combo = make("ZarvoComboBox", { width: 200, model: data.model, textRole: "text" })
        combo.popup.open()
        tryCompare(combo.popup, "opened", true)
        var row = combo.popup.contentItem.itemAtIndex(0)
        verify(row)
        compare(row.contentItem.text, data.first)
        compare(row.contentItem.textFormat, Text.PlainText)
        sameColour(row.background.color, "inputBackground", "row")
        combo.popup.close()
        tryCompare(combo.popup, "visible", false)
    }

    function test_tabButtonDoesNotCheckItself() {
        var bar = createTemporaryObject(tabBarComponent, testCase)
        var second = bar.itemAt(1)
        mouseClick(second)
        compare(bar.currentIndex, 0)
        verify(!second.contentItem.font.bold)
        verify(bar.itemAt(0).contentItem.font.bold)
        bar.currentIndex = 1
        verify(second.contentItem.font.bold)
        compare(second.width, 100)
    }

    function test_fileDialogFilters() {
        var dialog = make("ZarvoFileDialog")
        compare(dialog.nameFilters, ["Export files (*.bex)"])
        dialog.isImage = true
        compare(dialog.nameFilters, ["Image files (*.jpg *.png)", "All files (*)"])
    }

    // Names and patterns are data: markup in them shows as typed.
    function test_dataShownAsTyped_data() {
        return [
            { tag: "ZarvoText", kind: "ZarvoText", find: function (o) { return o } },
            { tag: "TitleText", kind: "TitleText", find: function (o) { return o } },
            { tag: "WrappingText", kind: "WrappingText", find: function (o) { return o } },
            { tag: "ZarvoCheckBox", kind: "ZarvoCheckBox", find: function (o) { return o.contentItem } },
            { tag: "ZarvoRadioButton", kind: "ZarvoRadioButton", find: function (o) { return o.contentItem } },
            { tag: "ZarvoTabButton", kind: "ZarvoTabButton", find: function (o) { return o.contentItem } },
            { tag: "ButtonText", kind: "ButtonText", find: function (o) { return findChild(o, "caption") } },
            { tag: "ButtonTextImage", kind: "ButtonTextImage", find: function (o) { return findChild(o, "caption") } },
            { tag: "ButtonTextImageH", kind: "ButtonTextImageH", find: function (o) { return findChild(o, "caption") } },
            { tag: "ZarvoTextArea", kind: "ZarvoTextArea", find: function (o) { return o.textArea } },
        ]
    }

    function test_dataShownAsTyped(data) {
        var raw = "<b>x</b>"
        var object = make(data.kind, { text: raw })
        var text = data.find(object)
        verify(text)
        compare(text.textFormat, Text.PlainText)
        compare(text.text, raw)
        reference.text = raw
        verify(text.contentWidth > reference.contentWidth * 3,
               "the tags take room: " + text.contentWidth + " vs " + reference.contentWidth)
    }

    function test_dataShownAsTypedInComboAndPopups() {
        var raw = "<b>x</b>"
        var combo = make("ZarvoComboBox", { width: 200, model: [raw] })
        compare(combo.contentItem.textFormat, Text.PlainText)
        compare(combo.contentItem.text, raw)

        var popup = make("Confirmation", { caller: testCase, confirmationTitle: raw, confirmationText: raw })
        compare(findChild(popup, "title").textFormat, Text.PlainText)
        compare(findChild(popup, "message").textFormat, Text.PlainText)
        compare(findChild(popup, "message").text, raw)

        var button = make("ButtonImage", { toolTipTextBold: raw, toolTipText: raw })
        compare(findChild(button, "toolTipBold").textFormat, Text.PlainText)
        compare(findChild(button, "toolTipPlain").textFormat, Text.PlainText)
    }

    // What a markup-reading label would show for "<b>x</b>": one letter.
    Text {
        id: reference
        textFormat: Text.StyledText
        font.pointSize: 8
    }

    ListModel {
        id: rolesModel
        ListElement { text: "from role" }
        ListElement { text: "second" }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    Component {
        id: tabBarComponent
        TabBar {
            width: 300
            Repeater {
                model: ["First", "Second"]
                delegate: ZarvoTabButton { text: modelData }
            }
        }
    }
}
