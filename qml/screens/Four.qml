import QtQuick
import QtQuick.Layouts

// Preview of the "four" layout: 0 above 1 on the left, 2 above 3 on the right.
RowLayout {
    objectName: "four"
    anchors.fill: parent
    spacing: 0
    ColumnLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        PreviewCell { cellIndex: 0 }
        PreviewCell { cellIndex: 1 }
    }
    ColumnLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        PreviewCell { cellIndex: 2 }
        PreviewCell { cellIndex: 3 }
    }
}
