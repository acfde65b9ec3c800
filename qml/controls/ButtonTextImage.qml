import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// A caption above an icon.
KitButton {
    id: root
    property string text: ""
    property color textColor
    property int textPointSize: 8
    property color backgroundColor
    property url image
    property color borderColor

    accessibleName: text

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    Layout.preferredWidth: 80
    Layout.preferredHeight: 80
    Layout.margins: 5
    // The main window's border width and corner radius.
    border.width: 2
    radius: 10
    border.color: borderColor
    color: backgroundColor

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        TitleText {
            objectName: "caption"
            text: root.text
            color: root.textColor
            font.pointSize: root.textPointSize
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ZarvoImage {
                id: icon
                objectName: "icon"
                anchors.fill: parent
                fillMode: Image.Pad
                source: root.image
                sourceSize.height: 32
            }
            ColorOverlay {
                id: overlay
                objectName: "overlay"
                property bool hover: false
                property bool pressed: false

                anchors.fill: icon
                source: icon
                color: pressed ? root.designColor("pressed")
                     : hover ? root.designColor("hover")
                     : root.designColor("normal")
            }
        }
    }

    MouseArea {
        objectName: "mouseArea"
        anchors.fill: parent
        hoverEnabled: true
        onContainsMouseChanged: overlay.hover = containsMouse
        onPressedChanged: overlay.pressed = pressed
        onClicked: root.activate()
        onDoubleClicked: {}
    }
}
