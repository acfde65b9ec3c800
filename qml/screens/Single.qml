import QtQuick
import QtQuick.Layouts

// Preview of the "single" layout: one cell.
RowLayout {
    objectName: "single"
    anchors.fill: parent
    spacing: 0
    Rectangle {
        objectName: "cell0"
        color: "transparent"
        border.width: 1
        border.color: typeof design !== "undefined" && design ? design.buttonBorder || "" : ""
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        Droping {
            cellIndex: 0
            resource: screens.currentScreen ? screens.currentScreen.resource0 : null
        }
    }
}
