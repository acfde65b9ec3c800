import QtQuick
import QtQuick.Controls

// A scrollable multi-line editor on a themed background. Tab and Shift+Tab
// leave it for the next and the previous control instead of writing a tab,
// so a keyboard user is never held in it; a screen reader names it by
// `label`, else by its placeholder.
Flickable {
    id: root
    property alias text: area.text
    property alias font: area.font
    property alias leftPadding: area.leftPadding
    property alias color: area.color
    property alias placeholderText: area.placeholderText
    property alias background: area.background
    readonly property alias textArea: area
    property string label: ""

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    // The control after (or before) the editor in the Tab order.
    function leave(event, forward) {
        var next = area.nextItemInFocusChain(forward)
        if (next && next !== area)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        event.accepted = true
    }

    clip: true
    ScrollIndicator.vertical: ScrollIndicator {}

    TextArea.flickable: TextArea {
        id: area
        objectName: "textArea"
        font.pointSize: 8
        selectByMouse: true
        leftPadding: 5
        bottomPadding: 10
        wrapMode: TextEdit.WrapAtWordBoundaryOrAnywhere
        textFormat: TextEdit.PlainText
        color: root.enabled ? root.designColor("inputText") : root.designColor("inputDisabledText")
        placeholderTextColor: root.designColor("placeholder")
        Accessible.role: Accessible.EditableText
        Accessible.name: root.label !== "" ? root.label : placeholderText
        Keys.onTabPressed: (event) => root.leave(event, true)
        Keys.onBacktabPressed: (event) => root.leave(event, false)
        background: Rectangle {
            objectName: "background"
            color: root.enabled ? root.designColor("inputBackground")
                                : root.designColor("inputDisabledBackground")
        }

        MouseArea {
            objectName: "menuArea"
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: (mouse) => {
                var start = area.selectionStart
                var end = area.selectionEnd
                var cursor = area.cursorPosition
                contextMenu.popup(this, mouse.x, mouse.y)
                area.cursorPosition = cursor
                if (start !== end)
                    area.select(cursor === start ? end : start, cursor)
            }
        }
    }

    // The editor's edge (its fill may be the dialog's own colour), over the
    // view rather than on the text, so it stays in place while the text scrolls.
    Rectangle {
        objectName: "edge"
        parent: root
        anchors.fill: parent
        z: 1
        color: "transparent"
        border.width: 1
        border.color: root.designColor("controlBorder")

        FocusRing {
            inset: true
            shown: area.activeFocus
                   && (area.focusReason === Qt.TabFocusReason || area.focusReason === Qt.BacktabFocusReason)
        }
    }

    TextContextMenu {
        id: contextMenu
        objectName: "contextMenu"
        textControl: area
    }
}
