import QtQuick
import Qt.labs.platform

// The platform's file dialog; users set title, mode and filters of their own.
FileDialog {
    property bool isImage: false

    nameFilters: isImage ? [qsTr("Image files (*.jpg *.png)"), qsTr("All files (*)")]
                         : [qsTr("Export files (*.bex)")]
}
