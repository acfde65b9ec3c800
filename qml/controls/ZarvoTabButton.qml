import QtQuick
import QtQuick.Controls
import "qrc:/keynav.js" as KeyNav

// A tab that never checks itself: its user sets the tab bar's index on click
// (or on Space or Return, once Tab has reached it).
TabButton {
    id: control

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    width: 100
    font.pointSize: 8
    Keys.onPressed: (event) => KeyNav.buttonKey(control, event)
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    FocusRing {
        shown: control.visualFocus
        cornerRadius: 5
    }

    background: Rectangle {
        objectName: "background"
        radius: 5
        color: control.designColor("popupButtonBackground")
        border.color: control.designColor("popupButtonBorder")
        border.width: area.containsMouse ? 2 : 1
    }

    contentItem: Text {
        objectName: "label"
        text: control.text
        textFormat: Text.PlainText
        font.family: control.font.family
        font.pointSize: 8
        font.bold: control.checked
        color: control.designColor("popupText")
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    MouseArea {
        id: area
        objectName: "mouseArea"
        anchors.fill: parent
        hoverEnabled: control.enabled
        onClicked: control.clicked()
        // The second click of a double click is no second click.
        onDoubleClicked: {}
    }
}
