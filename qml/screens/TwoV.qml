import QtQuick
import QtQuick.Layouts

// Preview of the "twov" layout: 0 left of 1.
RowLayout {
    objectName: "twov"
    anchors.fill: parent
    spacing: 0
    PreviewCell { cellIndex: 0 }
    PreviewCell { cellIndex: 1 }
}
