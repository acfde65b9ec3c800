import QtQuick
import QtQuick.Controls

CheckBox {
    id: control

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    font.pointSize: 8
    // Its caption, or what its row shows where it has none.
    Accessible.name: text
    Accessible.role: Accessible.CheckBox

    FocusRing {
        shown: control.visualFocus
    }

    indicator: Rectangle {
        objectName: "indicator"
        implicitWidth: 24
        implicitHeight: 24
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 3
        color: control.designColor("inputBackground")
        border.color: control.checked ? control.designColor("radioOn") : control.designColor("radioOff")

        Rectangle {
            objectName: "mark"
            x: 5
            y: 5
            width: 14
            height: 14
            radius: 2
            color: control.designColor("radioOn")
            visible: control.checked
        }
    }

    contentItem: Text {
        objectName: "label"
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.designColor("popupText")
        verticalAlignment: Text.AlignVCenter
        leftPadding: control.indicator.width + control.spacing
        opacity: control.enabled ? 1.0 : 0.3
    }
}
