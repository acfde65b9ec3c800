import QtQuick
import QtQuick.Controls
import "qrc:/keynav.js" as KeyNav
import QtQuick.Layouts

// The labelled push button of the dialogs. A mouse area takes every press and
// emits the button's own clicked(), so a disabled button neither reacts to the
// pointer nor emits anything. Reached by Tab, it takes Space (as every button
// does) and Return as a click.
Button {
    id: control

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    width: 100
    height: 30
    Layout.alignment: Qt.AlignHCenter
    hoverEnabled: false
    font.pointSize: 8
    palette.buttonText: designColor("popupText")
    Keys.onPressed: (event) => KeyNav.buttonKey(control, event)
    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    FocusRing {
        shown: control.visualFocus
        cornerRadius: 5
    }

    background: Rectangle {
        objectName: "background"
        implicitWidth: control.width
        implicitHeight: control.height
        radius: 5
        border.width: area.containsMouse ? 2 : 1
        border.color: control.designColor("popupButtonBorder")
        color: control.enabled ? control.designColor("popupButtonBackground")
                               : control.designColor("inputDisabledBackground")
    }

    MouseArea {
        id: area
        objectName: "mouseArea"
        anchors.fill: parent
        // MouseArea's own enabled flag does not follow the button's.
        enabled: control.enabled
        hoverEnabled: control.enabled
        onClicked: control.clicked()
        onDoubleClicked: {}
    }
}
