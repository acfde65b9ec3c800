import QtQuick
import QtQuick.Layouts

// Preview of the "twov" layout: 0 left of 1.
RowLayout {
    objectName: "twov"
    anchors.fill: parent
    spacing: 0
    Rectangle {
        objectName: "cell0"
        color: "transparent"
        border.width: 1
        border.color: typeof design !== "undefined" && design ? design.foreground || "" : ""
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        Droping {
            cellIndex: 0
            resource: screens.currentScreen ? screens.currentScreen.resource0 : null
        }
    }
    Rectangle {
        objectName: "cell1"
        color: "transparent"
        border.width: 1
        border.color: typeof design !== "undefined" && design ? design.foreground || "" : ""
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
        Droping {
            cellIndex: 1
            resource: screens.currentScreen ? screens.currentScreen.resource1 : null
        }
    }
}
