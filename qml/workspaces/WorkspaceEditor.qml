import QtQuick
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util

// The workspace editor page: every workspace as a tile with its resources,
// where workspaces, resources and groups are made, edited and arranged.
Item {
    id: main
    objectName: "main"
    property int radius: 10
    property var design: controller.design ? controller.design.workspaceEditor : null
    function getDesign() { return design }

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    Rectangle {
        anchors.fill: parent
        color: main.designColor("foreground")
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            spacing: 10

            ZarvoText {
                Layout.leftMargin: 5
                text: qsTr("WORKSPACE EDITOR")
                font.pointSize: 14
                color: main.designColor("foregroundText")
            }
            ButtonImage {
                id: addNewWspaceImageButton
                objectName: "addNewWspaceImageButton"
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                Layout.alignment: Qt.AlignVCenter
                image: "qrc:/img/add-square"
                sourceSizeheight: 24
                isInversed: true
                toolTipText: qsTr("Create new Workspace")
                toolTipTextBold: qsTr("[Add New Workspace]")
                doClickWorkaround: true
                onClicked: Util.addWorkspace()
            }
            Item { Layout.fillWidth: true }
        }

        Rectangle {
            objectName: "body"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 5
            Layout.rightMargin: 5
            Layout.bottomMargin: 5
            radius: main.radius
            color: main.designColor("background")

            WorkspaceResourceList {
                id: workspaceResourceList
                objectName: "workspaceResourceList"
                anchors.fill: parent
                anchors.leftMargin: 5
                anchors.rightMargin: 5
            }
        }
    }
}
