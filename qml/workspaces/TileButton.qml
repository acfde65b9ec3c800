import QtQuick
import QtQuick.Controls
import "qrc:/keynav.js" as KeyNav

// The small push button of a workspace tile; a mouse area takes the click
// and tracks the hover, Space or Return the keyboard's.
Button {
    id: control

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    height: 18
    hoverEnabled: false
    padding: 0
    font.pointSize: 7
    Keys.onPressed: (event) => KeyNav.buttonKey(control, event)
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    FocusRing {
        shown: control.visualFocus
        cornerRadius: 5
    }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.designColor("tileButtonText")
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        objectName: "background"
        radius: 5
        color: control.designColor("tileButtonBackground")
        border.color: control.designColor("tileButtonBorder")
        border.width: control.enabled && area.containsMouse ? 2 : 1
    }

    MouseArea {
        id: area
        objectName: "mouseArea"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: control.clicked()
    }
}
