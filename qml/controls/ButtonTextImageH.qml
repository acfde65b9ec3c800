import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// An icon followed by a caption: the entry of the side menu.
KitButton {
    id: root
    property string text: ""
    property url image
    property int textSize: 10
    property bool isActive: false
    property bool isInversed: false

    accessibleName: text

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    color: designColor("foreground")

    RowLayout {
        anchors.fill: parent

        Item {
            Layout.preferredWidth: 30
            Layout.fillHeight: true

            ZarvoImage {
                id: icon
                objectName: "icon"
                anchors.fill: parent
                fillMode: Image.Pad
                source: root.image
                sourceSize.height: 24
            }
            ColorOverlay {
                id: overlay
                objectName: "overlay"
                property bool hover: false
                property bool pressed: false

                anchors.fill: icon
                source: icon
                color: pressed || root.isActive ? root.designColor("pressed")
                     : hover ? root.designColor("hover")
                     : root.isInversed ? root.designColor("normalInverse")
                     : root.designColor("normal")
            }
        }

        TitleText {
            objectName: "caption"
            Layout.alignment: Qt.AlignVCenter
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            font.pointSize: root.textSize
            color: overlay.color
            text: root.text
        }
    }

    MouseArea {
        objectName: "mouseArea"
        anchors.fill: parent
        z: 10
        hoverEnabled: true
        onContainsMouseChanged: overlay.hover = containsMouse
        onPressedChanged: overlay.pressed = pressed
        onClicked: root.activate()
        onDoubleClicked: {}
    }
}
