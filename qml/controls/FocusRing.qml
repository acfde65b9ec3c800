import QtQuick

// The mark of the control that has the keyboard focus: a frame in the
// theme's focus colour around its parent, just outside it unless `inset`
// (a parent that clips its children). Nothing of it shows without the focus,
// so a pointer user sees the controls as ever.
Rectangle {
    id: ring
    objectName: "focusRing"
    property bool shown: false
    property bool inset: false
    // The corner radius of what it frames.
    property real cornerRadius: 0

    anchors.fill: parent
    anchors.margins: inset ? 0 : -3
    z: 100
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: typeof design !== "undefined" && design ? design.focusRing || "" : ""
    radius: cornerRadius > 0 ? cornerRadius + (inset ? 0 : 3) : 0
}
