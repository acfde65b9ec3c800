import QtQuick

// Collapsed footer of a screen window: a click anywhere expands it.
Rectangle {
    id: main
    objectName: "main"
    property var design: controller && controller.design ? controller.design.screen : null
    function getDesign() { return design }

    color: design ? design.foreground || "" : ""

    ButtonImage {
        objectName: "expandButton"
        anchors.fill: parent
        isInversed: true
        image: "qrc:/img/arrow-button-circle-up"
        sourceSizeheight: 16
        focusRingInset: true
        accessibleName: qsTr("Show the list of other screens")
        onClicked: screen.showFooter()
    }
}
