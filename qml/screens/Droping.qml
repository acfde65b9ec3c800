import QtQuick

// One cell of a layout preview in the screen editor: shows the resource the
// selected screen holds there and takes a resource dragged from the
// workspace tiles. The drag source calls update() on release. Tab reaches
// the cell (a resource row fills it with Ctrl and the cell's number);
// Delete empties it.
DropArea {
    id: dragTarget
    objectName: "dragTarget"
    property bool isScreen: true
    property int cellIndex: 0
    property var resource: null

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    // Stores a resource id (or none for an empty text) in this cell of the
    // selected screen's current layout.
    function update(id) {
        var screen = screens.currentScreen
        if (!screen)
            return
        controller.setScreenCell(screen, cellIndex, id)
    }

    anchors.fill: parent
    activeFocusOnTab: true
    Keys.onDeletePressed: if (resource) update("")
    Accessible.role: Accessible.Cell
    Accessible.name: qsTr("Cell") + " " + (cellIndex + 1)
    Accessible.description: resource ? resource.name : emptyText.text

    FocusRing {
        inset: true
        shown: dragTarget.activeFocus
        cornerRadius: 5
    }

    Rectangle {
        id: dropRectangle
        objectName: "dropRectangle"
        anchors.fill: parent
        radius: 5
        color: dragTarget.containsDrag ? dragTarget.designColor("tileDrop") : "transparent"
    }

    Rectangle {
        id: textRect
        objectName: "textRect"
        anchors.centerIn: parent
        width: parent.width * 0.75
        height: 50
        radius: 5
        border.width: 1
        border.color: dragTarget.designColor("buttonBorder")
        color: dragTarget.resource ? dragTarget.designColor("foreground") : dragTarget.designColor("background")

        ZarvoText {
            id: emptyText
            objectName: "emptyText"
            anchors.fill: parent
            visible: !dragTarget.resource
            text: qsTr("Drag & Drop Resource Here")
            font.pointSize: 10
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideMiddle
            color: dragTarget.designColor("backgroundText")
        }

        Item {
            anchors.fill: parent
            anchors.rightMargin: 35
            anchors.leftMargin: 5
            visible: !!dragTarget.resource
            ZarvoText {
                id: resourceName
                objectName: "resourceName"
                anchors.top: parent.top
                width: parent.width
                height: parent.height / 2
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                font.bold: true
                font.pointSize: 10
                elide: Text.ElideMiddle
                color: dragTarget.designColor("foregroundText")
                text: dragTarget.resource ? dragTarget.resource.name : ""
            }
            ZarvoText {
                id: workspaceName
                objectName: "workspaceName"
                anchors.top: resourceName.bottom
                width: parent.width
                elide: Text.ElideMiddle
                color: dragTarget.designColor("foregroundText")
                visible: !!dragTarget.resource && !!dragTarget.resource.workspace
                text: visible ? dragTarget.resource.workspace.name : ""
            }
        }

        ZarvoImage {
            objectName: "workspaceLogo"
            anchors.top: parent.bottom
            anchors.topMargin: 15
            anchors.horizontalCenter: parent.horizontalCenter
            fillMode: Image.Pad
            sourceSize.width: 50
            sourceSize.height: 50
            visible: !!dragTarget.resource && !!dragTarget.resource.workspace
            source: visible ? dragTarget.resource.workspace.imageBase64 : ""
        }

        Rectangle {
            objectName: "removeBox"
            visible: !!dragTarget.resource
            anchors.right: parent.right
            anchors.rightMargin: 5
            anchors.verticalCenter: parent.verticalCenter
            width: 25
            height: 25
            radius: 12.5
            color: dragTarget.designColor("background")
            border.color: dragTarget.designColor("buttonBorder")
            ButtonImage {
                objectName: "removeButton"
                anchors.fill: parent
                image: "qrc:/img/bin"
                sourceSizeheight: 16
                toolTipTextBold: qsTr("[Remove]")
                toolTipText: qsTr("Removes the selected resource from the selected screen")
                onClicked: dragTarget.update("")
            }
        }
    }
}
