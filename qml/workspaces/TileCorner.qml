import QtQuick

// An icon button in a square of a tile's corner; a Tab stop while `tabStop`
// (on the tile that has the keyboard's attention).
Rectangle {
    id: root
    property url icon
    property string tip
    property string tipBold
    property bool isLeftTip: false
    property bool tabStop: true
    signal activated()

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    width: 50
    height: 50
    color: designColor("tileButtonBackground")
    border.color: designColor("tileBorder")
    border.width: 1

    ButtonImage {
        objectName: "button"
        anchors.fill: parent
        image: root.icon
        sourceSizeheight: 24
        toolTipText: root.tip
        toolTipTextBold: root.tipBold
        isLeftTooTip: root.isLeftTip
        activeFocusOnTab: root.tabStop
        doClickWorkaround: true
        onClicked: root.activated()
    }
}
