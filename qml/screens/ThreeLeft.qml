import QtQuick
import QtQuick.Layouts

// Preview of the "threeleft" layout: 0 down the left half; on the right 1 above 2.
RowLayout {
    objectName: "threeleft"
    anchors.fill: parent
    spacing: 0
    ColumnLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        PreviewCell { cellIndex: 0 }
    }
    ColumnLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        PreviewCell { cellIndex: 1 }
        PreviewCell { cellIndex: 2 }
    }
}
