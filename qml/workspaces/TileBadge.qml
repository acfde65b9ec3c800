import QtQuick
import Qt5Compat.GraphicalEffects

// A figure of a running browser in a tile's corner: an icon over its value.
// It takes no clicks, so the tile's own click applies.
Rectangle {
    id: root
    property url icon
    property string value

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    width: 50
    height: 50
    color: designColor("tileButtonBackground")
    border.color: designColor("tileBorder")

    ZarvoImage {
        id: badgeIcon
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 3
        source: root.icon
        sourceSize.height: 24
        fillMode: Image.Pad
        visible: false
    }
    ColorOverlay {
        anchors.fill: badgeIcon
        source: badgeIcon
        color: root.designColor("normal")
    }
    ZarvoText {
        objectName: "value"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 3
        color: root.designColor("tileButtonText")
        text: root.value
    }
}
