import QtQuick
import QtQuick.Controls

// A choice list on a themed background with a painted drop-down triangle.
// Its users name it for a screen reader after the label beside it.
ComboBox {
    id: control

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    implicitHeight: 30
    font.pointSize: 8
    bottomPadding: 9
    // The list overlaps the box's bottom edge by one pixel.
    popup.y: height - 1
    Accessible.role: Accessible.ComboBox

    FocusRing {
        shown: control.visualFocus
    }

    background: Rectangle {
        objectName: "background"
        color: control.enabled ? control.designColor("inputBackground")
                               : control.designColor("inputDisabledBackground")
        // The box's edge: its fill may be the dialog's own colour.
        border.width: 1
        border.color: control.designColor("controlBorder")
    }

    contentItem: Text {
        objectName: "content"
        text: control.displayText
        textFormat: Text.PlainText
        font: control.font
        topPadding: 5
        leftPadding: 5
        rightPadding: control.indicator.width + control.spacing
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: control.enabled ? control.designColor("inputText") : control.designColor("inputDisabledText")
    }

    indicator: Canvas {
        id: triangle
        objectName: "indicator"
        property color fill: control.designColor("inputText")

        x: control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2 + 3
        z: 10
        width: 12
        height: 8
        contextType: "2d"
        onFillChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.moveTo(0, 0)
            ctx.lineTo(width, 0)
            ctx.lineTo(width / 2, height)
            ctx.closePath()
            ctx.fillStyle = fill
            ctx.fill()
        }

        MouseArea {
            objectName: "indicatorArea"
            anchors.fill: parent
            onClicked: {
                if (control.popup.visible)
                    control.popup.close()
                else
                    control.popup.open()
            }
        }
    }

    delegate: ItemDelegate {
        id: row
        width: control.width
        highlighted: control.highlightedIndex === index
        background: Rectangle {
            color: control.designColor("inputBackground")
        }
        contentItem: Text {
            // Rows of a model with roles show their "text" role, plain lists their value.
            text: model.text !== undefined ? model.text : modelData
            textFormat: Text.PlainText
            font.pointSize: 8
            font.bold: row.highlighted
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: control.enabled ? control.designColor("inputText") : control.designColor("inputDisabledText")
        }
    }
}
