import QtQuick
import QtQuick.Layouts

// Preview of the "twoh" layout: 0 above 1.
ColumnLayout {
    objectName: "twoh"
    anchors.fill: parent
    spacing: 0
    PreviewCell { cellIndex: 0 }
    PreviewCell { cellIndex: 1 }
}
