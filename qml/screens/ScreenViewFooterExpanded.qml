import QtQuick

// Expanded footer of a screen window: the strip of every screen, this one
// highlighted; a click opens the clicked screen in this window's place.
Rectangle {
    id: main
    objectName: "main"
    property var design: controller && controller.design ? controller.design.screen : null
    function getDesign() { return design }
    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    color: designColor("foreground")

    ResourceError {
        id: noResourceError
        objectName: "noResourceError"
        doEdit: false
        caller: main
    }

    ButtonImage {
        id: roll
        objectName: "roll"
        anchors.top: parent.top
        width: parent.width
        height: 20
        isInversed: true
        image: "qrc:/img/arrow-button-circle-down"
        sourceSizeheight: 16
        focusRingInset: true
        toolTipTextBold: qsTr("[Hide]")
        toolTipText: qsTr("Hide the list of other Sceens")
        onClicked: screen.hideFooter()
    }

    Rectangle {
        objectName: "stripPanel"
        anchors.top: roll.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        color: main.designColor("background")

        ScreenList {
            id: screens
            objectName: "screens"
            fromScreen: true
            tileHeight: 100
            tileWidth: 150
            currentScreen: screen
            onScreenClicked: (clickedScreen) => {
                if (!controller.openScreenFromScreen(clickedScreen, screen))
                    noResourceError.visible = true
            }
        }
    }
}
