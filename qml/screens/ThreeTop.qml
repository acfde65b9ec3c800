import QtQuick
import QtQuick.Layouts

// Preview of the "threetop" layout: 0 across the upper half; below it 1 left of 2.
ColumnLayout {
    objectName: "threetop"
    anchors.fill: parent
    spacing: 0
    RowLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        PreviewCell { cellIndex: 0 }
    }
    RowLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        PreviewCell { cellIndex: 1 }
        PreviewCell { cellIndex: 2 }
    }
}
