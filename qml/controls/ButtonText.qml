import QtQuick

// A clickable caption; textColor, once set, replaces the state colours.
KitButton {
    id: root
    property string text: ""
    property var textColor: undefined
    property int textPointSize: 8

    accessibleName: text

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    border.width: 0
    implicitWidth: caption.implicitWidth
    implicitHeight: caption.implicitHeight

    Text {
        id: caption
        objectName: "caption"
        property bool hover: false
        property bool pressed: false

        anchors.fill: parent
        text: root.text
        textFormat: Text.PlainText
        font.pointSize: root.textPointSize
        color: root.textColor !== undefined && root.textColor !== "" ? root.textColor
             : pressed ? root.designColor("pressed")
             : hover ? root.designColor("hover")
             : root.designColor("normal")

        MouseArea {
            objectName: "mouseArea"
            anchors.fill: parent
            hoverEnabled: true
            onContainsMouseChanged: caption.hover = containsMouse
            onPressedChanged: caption.pressed = pressed
            onClicked: root.activate()
            onDoubleClicked: {}
        }
    }
}
