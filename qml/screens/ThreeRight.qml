import QtQuick
import QtQuick.Layouts

// Preview of the "threeright" layout: 1 above 2 on the left; 0 down the right half.
RowLayout {
    objectName: "threeright"
    anchors.fill: parent
    spacing: 0
    ColumnLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        PreviewCell { cellIndex: 1 }
        PreviewCell { cellIndex: 2 }
    }
    ColumnLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        PreviewCell { cellIndex: 0 }
    }
}
