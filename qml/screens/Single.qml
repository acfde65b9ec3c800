import QtQuick
import QtQuick.Layouts

// Preview of the "single" layout: one cell.
RowLayout {
    objectName: "single"
    anchors.fill: parent
    spacing: 0
    PreviewCell {
        cellIndex: 0
        borderRole: "buttonBorder"
    }
}
