import QtQuick
import QtQuick.Controls

RadioButton {
    id: control

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    font.pointSize: 8
    // Its caption, or what its row shows where it has none.
    Accessible.name: text
    Accessible.role: Accessible.RadioButton

    FocusRing {
        shown: control.visualFocus
    }

    indicator: Rectangle {
        objectName: "indicator"
        implicitWidth: 26
        implicitHeight: 26
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 13
        color: control.enabled ? control.designColor("inputBackground")
                               : control.designColor("inputDisabledBackground")
        border.color: control.designColor("radioOn")

        Rectangle {
            objectName: "dot"
            x: 6
            y: 6
            width: 14
            height: 14
            radius: 7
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
    }
}
