import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects

// The icon button: a single-colour drawing tinted by the button's state, with
// a two-line tooltip that follows the pointer. A screen reader reads the
// tooltip's lines as its name and description.
KitButton {
    id: root
    property url image
    property int sourceSizeheight: 32
    property string toolTipTextBold: ""
    property string toolTipText: ""
    property bool isVisible: true
    property bool isActive: false
    property bool isInversed: false
    property bool isArrow: false
    property bool isLeftTooTip: false
    property bool doClickWorkaround: false
    readonly property alias containsMouse: area.containsMouse

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }
    // The tooltip always takes the main window's colours.
    function generalColor(role) {
        return typeof controller !== "undefined" && controller && controller.design
               && controller.design.general ? controller.design.general[role] || "" : ""
    }

    // The bold line without the brackets that set it off on screen.
    function plainTip(text) {
        return text.replace(/^\[(.*)\]$/, "$1")
    }

    function activate() {
        if (!root.enabled)
            return
        // A modal popup opened by the click takes the pointer: without
        // this the button would stay tinted as hovered, its tooltip shown.
        if (root.doClickWorkaround) {
            overlay.hover = false
            overlay.pressed = false
            toolTip.hide()
        }
        root.clicked(root)
    }

    accessibleName: toolTipTextBold !== "" ? plainTip(toolTipTextBold) : toolTipText
    accessibleDescription: toolTipTextBold !== "" ? toolTipText : ""
    color: "transparent"
    enabled: isVisible
    Layout.preferredWidth: 50
    Layout.preferredHeight: 50

    ColumnLayout {
        anchors.fill: parent

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: root.isVisible

            ZarvoImage {
                id: icon
                objectName: "icon"
                anchors.fill: parent
                fillMode: Image.Pad
                source: root.image
                sourceSize.height: root.sourceSizeheight

                ToolTip {
                    id: toolTip
                    objectName: "toolTip"
                    delay: 1000
                    timeout: -1
                    font.pointSize: 8
                    // The icon lies at the button's origin, so the pointer's
                    // position in the button places the tooltip directly.
                    x: root.isLeftTooTip ? area.mouseX - 10 - width : area.mouseX + 15
                    y: area.mouseY - 13

                    contentItem: Column {
                        Text {
                            objectName: "toolTipBold"
                            text: root.toolTipTextBold
                            textFormat: Text.PlainText
                            font.pointSize: 8
                            font.bold: true
                            color: root.generalColor("toolTipText")
                        }
                        Text {
                            objectName: "toolTipPlain"
                            text: root.toolTipText
                            textFormat: Text.PlainText
                            font.pointSize: 8
                            color: root.generalColor("toolTipText")
                        }
                    }
                    background: Rectangle {
                        border.width: 1
                        border.color: root.generalColor("toolTipBackground")
                    }
                }
            }

            ColorOverlay {
                id: overlay
                objectName: "overlay"
                property bool hover: false
                property bool pressed: false

                anchors.fill: icon
                source: icon
                color: {
                    if (root.isArrow) {
                        if (pressed) return root.designColor("arrowPressed")
                        if (hover) return root.designColor("arrowHover")
                        if (root.isInversed) return root.designColor("arrowNormalInverse")
                        return root.designColor("arrowNormal")
                    }
                    if (pressed) return root.designColor("pressed")
                    if (hover) return root.designColor("hover")
                    if (root.isActive) return root.designColor("active")
                    if (root.isInversed) return root.designColor("normalInverse")
                    return root.designColor("normal")
                }
            }
        }
    }

    MouseArea {
        id: area
        objectName: "mouseArea"
        anchors.fill: parent
        // MouseArea's own enabled flag does not follow its parent's.
        enabled: root.enabled
        hoverEnabled: true
        onContainsMouseChanged: {
            if (containsMouse) {
                overlay.hover = true
                if (root.toolTipTextBold !== "")
                    toolTip.show(root.toolTipText, -1)
            } else {
                overlay.hover = false
                toolTip.hide()
            }
        }
        onPressedChanged: overlay.pressed = pressed
        onClicked: root.activate()
        onDoubleClicked: {}
    }
}
