import QtQuick

// Expanded footer of a screen window: the strip of the other screens; a click
// on one opens it in this window's place.
Rectangle {
    id: main
    property var design: controller && controller.design ? controller.design.screen : null
    function getDesign() { return design }
    color: design && design.foreground ? design.foreground : "#2b2b2b"

    Rectangle {
        id: roll
        anchors.top: parent.top
        width: parent.width
        height: 20
        color: "transparent"
        Image {
            anchors.centerIn: parent
            source: "qrc:/img/arrow-button-circle-down"
            sourceSize.height: 16
            height: 16
            fillMode: Image.PreserveAspectFit
        }
        MouseArea {
            id: rollArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: screen.hideFooter()
        }
        Rectangle {
            visible: rollArea.containsMouse
            anchors.bottom: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            width: tip.implicitWidth + 10
            height: tip.implicitHeight + 6
            color: "#333333"
            Text {
                id: tip
                anchors.centerIn: parent
                color: "white"
                textFormat: Text.StyledText
                text: "<b>[Hide]</b><br>Hide the list of other Sceens"
            }
        }
    }

    Rectangle {
        anchors.top: roll.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        color: main.design && main.design.background ? main.design.background : "#1e1e1e"

        ListView {
            id: strip
            anchors.fill: parent
            anchors.margins: 5
            orientation: ListView.Horizontal
            spacing: 5
            clip: true
            model: controller ? controller.screens : []
            delegate: Rectangle {
                width: 150
                height: 100
                color: main.design && main.design.foreground ? main.design.foreground : "#2b2b2b"
                border.width: modelData === screen ? 3 : 1
                border.color: modelData === screen ? "orange" : "grey"
                Image {
                    anchors.fill: parent
                    anchors.margins: 4
                    anchors.bottomMargin: 24
                    fillMode: Image.PreserveAspectFit
                    source: modelData && modelData.logoType === 1 ? modelData.imageBase64 : ""
                }
                Text {
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 4
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    color: main.design && main.design.foregroundText ? main.design.foregroundText : "white"
                    text: modelData ? modelData.name : ""
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (!controller.openScreenFromScreen(modelData, screen))
                            noResourceError.visible = true
                    }
                }
            }
        }
    }

    // Not every cell of the clicked screen has a resource.
    Rectangle {
        id: noResourceError
        visible: false
        anchors.centerIn: parent
        width: 420
        height: parent.height - 10
        color: "white"
        border.color: "grey"
        Column {
            anchors.centerIn: parent
            spacing: 6
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                font.bold: true
                text: "ATTENTION"
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Not all resources are assigned to this screen."
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                Repeater {
                    model: ["CANCEL", "OK"]
                    Rectangle {
                        width: 80
                        height: 24
                        color: "#dddddd"
                        Text { anchors.centerIn: parent; text: modelData }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: noResourceError.visible = false
                        }
                    }
                }
            }
        }
    }
}
