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
    }
    ColumnLayout {
        spacing: 0
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: 1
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
        Rectangle {
            objectName: "cell2"
            color: "transparent"
            border.width: 1
            border.color: typeof design !== "undefined" && design ? design.foreground || "" : ""
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            Layout.preferredHeight: 1
            Droping {
                cellIndex: 2
                resource: screens.currentScreen ? screens.currentScreen.resource2 : null
            }
        }
    }
}
