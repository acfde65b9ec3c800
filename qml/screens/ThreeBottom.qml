import QtQuick
import QtQuick.Layouts

// Preview of the "threebottom" layout: 1 left of 2 in the upper half; 0 across the lower half.
ColumnLayout {
    objectName: "threebottom"
    anchors.fill: parent
    spacing: 0
    RowLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        PreviewCell { cellIndex: 1 }
        PreviewCell { cellIndex: 2 }
    }
    RowLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        PreviewCell { cellIndex: 0 }
    }
}
