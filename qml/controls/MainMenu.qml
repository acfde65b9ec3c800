import QtQuick
import QtQuick.Controls

// Navigation menu with one entry per screen and per workspace, following the
// controller's lists as they change.
Menu {
    id: menu
    signal homeClicked()
    signal allScreensClicked()
    signal screenClicked(var newScreen)
    signal screenEditorClicked()
    signal allWorkspacesClicked()
    signal workspaceClicked(var newWorkspace)
    signal workspaceEditorClicked()

    // A menu entry for a stored object: its name is data, shown as plain text.
    component ObjectItem: MenuItem {
        id: entry
        contentItem: Text {
            text: entry.text
            textFormat: Text.PlainText
            font: entry.font
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: entry.highlighted ? entry.palette.highlightedText : entry.palette.text
        }
    }

    MenuItem { text: qsTr("HOME"); onTriggered: menu.homeClicked() }
    MenuItem { text: qsTr("ALL SCREENS"); onTriggered: menu.allScreensClicked() }
    Menu {
        id: screenViewer
        objectName: "screenViewer"
        title: qsTr("SCREEN VIEWER")

        Instantiator {
            model: typeof controller !== "undefined" && controller ? controller.screens : []
            delegate: ObjectItem {
                text: modelData ? modelData.name : ""
                onTriggered: menu.screenClicked(modelData)
            }
            onObjectAdded: (index, object) => {
                if (object.text !== "")
                    screenViewer.insertItem(index, object)
            }
            onObjectRemoved: (index, object) => screenViewer.removeItem(object)
        }
    }
    MenuItem { text: qsTr("SCREEN EDITOR"); onTriggered: menu.screenEditorClicked() }
    MenuItem { text: qsTr("ALL WORKSPACES"); onTriggered: menu.allWorkspacesClicked() }
    Menu {
        id: workspaceViewer
        objectName: "workspaceViewer"
        title: qsTr("WORKSPACE VIEWER")

        Instantiator {
            model: typeof controller !== "undefined" && controller ? controller.workspaces : []
            delegate: ObjectItem {
                text: modelData ? modelData.name : ""
                onTriggered: menu.workspaceClicked(modelData)
            }
            onObjectAdded: (index, object) => {
                if (object.text !== "")
                    workspaceViewer.insertItem(index, object)
            }
            onObjectRemoved: (index, object) => workspaceViewer.removeItem(object)
        }
    }
    MenuItem { text: qsTr("WORKSPACE EDITOR"); onTriggered: menu.workspaceEditorClicked() }
}
