import QtQuick
import QtQuick.Layouts

// The caption inside the kit's buttons; they override alignment, size and colour.
Text {
    Layout.fillWidth: true
    Layout.margins: 5
    horizontalAlignment: Text.AlignHCenter
    font.pointSize: 8
    textFormat: Text.PlainText
}
