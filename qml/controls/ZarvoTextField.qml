import QtQuick
import QtQuick.Controls

// A single-line input on a themed background. The text is a property of its
// own, not an alias, so that users hear of a change only after spaces have
// been dropped and the error prompt cleared. A screen reader names it by
// `label` (the text beside it), else by its hint.
Item {
    id: root
    property string text: ""
    property string hint: ""
    property string label: ""
    property bool dissalowSpaces: false
    property int fontPointSize: 8
    property alias maximumLength: field.maximumLength
    property alias inputMethodHints: field.inputMethodHints
    property alias echoMode: field.echoMode
    property alias selectByMouse: field.selectByMouse
    property alias leftPadding: field.leftPadding
    property alias rightPadding: field.rightPadding
    readonly property alias textField: field

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    function showError() {
        field.showingError = true
        field.forceActiveFocus()
    }

    clip: true
    implicitHeight: 25

    onTextChanged: {
        if (field.text !== text)
            field.text = text
    }
    // A field that hides what is typed shows a screen reader only its bullets.
    Component.onCompleted: {
        if (field.echoMode !== TextInput.Normal && typeof controller !== "undefined" && controller)
            controller.describePasswordField(field)
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: root.enabled ? root.designColor("inputBackground")
                            : root.designColor("inputDisabledBackground")
        // The field's edge: its fill may be the dialog's own colour.
        border.width: 1
        border.color: root.designColor("controlBorder")

        TextField {
            id: field
            objectName: "textField"
            property bool showingError: false

            width: parent.width
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            background: Item {}
            font.pointSize: root.fontPointSize
            selectByMouse: true
            color: root.enabled ? root.designColor("inputText") : root.designColor("inputDisabledText")
            placeholderText: (showingError ? qsTr("Please enter ") : qsTr("type in ")) + root.hint
            placeholderTextColor: showingError ? "red" : root.designColor("placeholder")
            // Also read by the program's description of a password field.
            property string accessibleLabel: root.label !== "" ? root.label : root.hint
            Accessible.role: Accessible.EditableText
            Accessible.name: accessibleLabel
            Accessible.description: placeholderText

            Component.onCompleted: text = root.text
            onTextChanged: {
                if (root.dissalowSpaces) {
                    var at = text.indexOf(" ")
                    if (at >= 0) {
                        // The write is itself a change: it repeats until no
                        // space is left, and the innermost one tells the user.
                        text = text.slice(0, at) + text.slice(at + 1)
                        cursorPosition = text.length
                        return
                    }
                }
                showingError = false
                root.text = text
            }

            MouseArea {
                objectName: "menuArea"
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                onClicked: (mouse) => {
                    var start = field.selectionStart
                    var end = field.selectionEnd
                    var cursor = field.cursorPosition
                    contextMenu.popup(this, mouse.x, mouse.y)
                    field.cursorPosition = cursor
                    if (start !== end)
                        field.select(cursor === start ? end : start, cursor)
                }
            }
        }
    }

    // Reached by Tab: the frame marks the field before the cursor is seen.
    FocusRing {
        inset: true
        shown: field.activeFocus
               && (field.focusReason === Qt.TabFocusReason || field.focusReason === Qt.BacktabFocusReason)
    }

    TextContextMenu {
        id: contextMenu
        objectName: "contextMenu"
        textControl: field
    }
}
