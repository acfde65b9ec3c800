import QtQuick
import QtQuick.Layouts

// One framed cell of a layout preview, sharing the space of its row or
// column evenly, with the drop target for that cell of the selected screen.
Rectangle {
    property int cellIndex: 0
    // The colour of the frame in the current design.
    property string borderRole: "divider"

    objectName: "cell" + cellIndex
    color: "transparent"
    border.width: 1
    border.color: typeof design !== "undefined" && design ? design[borderRole] || "" : ""
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.preferredWidth: 1
    Layout.preferredHeight: 1

    Droping {
        cellIndex: parent.cellIndex
        resource: screens.currentScreen ? screens.currentScreen["resource" + cellIndex] : null
    }
}
