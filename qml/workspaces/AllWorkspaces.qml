import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util
import "qrc:/keynav.js" as KeyNav

// Every workspace as a tile with its run state: open, restore, sleep, close
// and clear, and the memory taken by all running workspaces and screens.
// Tab reaches the current tile and its corner buttons; the arrows go from
// tile to tile, Space or Return opens one.
Item {
    id: main
    objectName: "main"
    property var design: controller.design ? controller.design.allWorkspaces : null
    property int radius: 10
    property int border: 2
    function getDesign() { return design }

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    // A question on this page; `onOk` runs only on OK, every other way out
    // (CANCEL, Escape) does nothing. The popup goes when it closes.
    function ask(text, onOk) {
        var popup = Util.openPopup("qrc:/Confirmation.qml", main, { caller: main, confirmationText: text,
                                                                    objectName: "confirmation" })
        if (popup)
            popup.ok.connect(onOk)
        return popup
    }

    readonly property string acquiringText:
        qsTr("Acquisition in progress. If you close now the ongoing acquisition will be cancelled.")

    function sleep(workspace) {
        if (!workspace.isAcquiring) {
            controller.sleepWorkspace(workspace)
            return
        }
        ask(acquiringText, function() { controller.sleepWorkspace(workspace) })
    }

    function closeAndClear(workspace) {
        ask(workspace.isAcquiring ? acquiringText : qsTr("Do You want to stop and clear selected workspace?"),
            function() { controller.closeWorkspace(workspace) })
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
                text: qsTr("ALL WORKSPACES")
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
            ButtonImage {
                id: refreshButton
                objectName: "refreshButton"
                Layout.preferredWidth: 50
                Layout.preferredHeight: 50
                image: "qrc:/img/refresh"
                sourceSizeheight: 24
                isLeftTooTip: true
                toolTipText: qsTr("Updates the resource consumption")
                toolTipTextBold: qsTr("[Refresh]")
                onClicked: controller.updateStorageCounters()
            }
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

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                GridView {
                    id: grid
                    objectName: "grid"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: 5
                    clip: true
                    cellWidth: 310
                    cellHeight: 210
                    boundsBehavior: Flickable.StopAtBounds
                    model: controller.workspaces
                    property string keyFocusId: ""
                    onModelChanged: KeyNav.followModel(grid)
                    ScrollIndicator.vertical: ScrollIndicator {}
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
                    delegate: workspaceTile
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 20
                    Layout.bottomMargin: 10
                    spacing: 0

                    ZarvoText {
                        id: screenRam
                        objectName: "screenRam"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        horizontalAlignment: Text.AlignHCenter
                        font.pointSize: 12
                        color: main.designColor("backgroundText")
                        text: controller.screenMemoryStatus
                    }
                    ZarvoText {
                        id: wspaceRam
                        objectName: "wspaceRam"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        horizontalAlignment: Text.AlignHCenter
                        font.pointSize: 12
                        color: main.designColor("backgroundText")
                        text: controller.workspaceMemoryStatus
                    }
                }
            }
        }
    }

    Component {
        id: workspaceTile

        Rectangle {
            id: tile
            objectName: "tile"
            required property var modelData
            required property int index
            readonly property var workspace: modelData
            readonly property bool running: workspace ? workspace.isRunning : false
            readonly property bool saved: workspace ? workspace.hasSavedState : false
            readonly property bool hasName: workspace ? workspace.name !== "" : false
            readonly property bool keyCurrent: GridView.isCurrentItem

            // A workspace without a name offers the way to a new one instead.
            function activate() {
                if (tile.hasName)
                    controller.openWorkspace(tile.workspace)
                else
                    Util.addWorkspace()
            }

            width: 300
            height: 200
            activeFocusOnTab: keyCurrent
            onActiveFocusChanged: if (activeFocus) KeyNav.focused(grid, index)
            Keys.onPressed: (event) => { event.accepted = KeyNav.itemKey(grid, event, tile.index, true, tile.activate) }
            Accessible.role: Accessible.Button
            Accessible.name: hasName ? workspace.name : qsTr("Add New Workspace")
            Accessible.description: hasName && !running ? qsTr("CLOSED") : ""
            Accessible.onPressAction: tile.activate()

            // Inside the tile: the view clips what lies outside it.
            FocusRing {
                inset: true
                shown: tile.activeFocus
            }
            color: main.designColor("tileBackground")
            border.color: main.designColor("tileBorder")
            border.width: tileArea.containsMouse ? 2 : 1

            // The caption, logo and "CLOSED", centred on the tile.
            Item {
                anchors.centerIn: parent
                width: 300
                height: 200

                WrappingText {
                    id: caption
                    objectName: "caption"
                    anchors.centerIn: parent
                    width: 300
                    initialPixelSize: 14
                    maxLen: 20
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: main.designColor("tileBackgroundText")
                    opacity: tile.running ? 1 : 0.7
                    text: tile.workspace ? tile.workspace.name : ""
                }
                ZarvoImage {
                    objectName: "logo"
                    visible: tile.workspace && tile.workspace.logoType === 1
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: caption.top
                    anchors.bottomMargin: 5
                    fillMode: Image.Pad
                    sourceSize.width: 50
                    sourceSize.height: 50
                    source: visible ? tile.workspace.imageBase64 : ""
                }
                ZarvoText {
                    objectName: "closedText"
                    visible: !tile.running
                    anchors.top: caption.bottom
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    font.bold: true
                    color: main.designColor("tileBorder")
                    opacity: 0.7
                    text: qsTr("CLOSED")
                }
            }

            MouseArea {
                id: tileArea
                objectName: "tileArea"
                anchors.fill: parent
                enabled: tile.hasName
                hoverEnabled: true
                onClicked: tile.activate()
            }

            // A workspace without a name (only from stored or imported data)
            // offers the way to a new workspace instead.
            ButtonImage {
                objectName: "addTileButton"
                visible: !tile.hasName
                anchors.fill: parent
                image: "qrc:/img/add-square"
                sourceSizeheight: 50
                isInversed: true
                toolTipText: qsTr("Create new Workspace")
                toolTipTextBold: qsTr("[Add New Workspace]")
                doClickWorkaround: true
                // The tile itself takes the keys for it.
                activeFocusOnTab: false
                onClicked: Util.addWorkspace()
            }

            TileBadge {
                objectName: "memoryBadge"
                border.width: tile.border.width
                visible: tile.running
                x: 0; y: 0
                icon: "qrc:/img/monitor-heart-beat"
                value: tile.workspace ? tile.workspace.memoryUsage : ""
            }
            TileBadge {
                objectName: "storageBadge"
                border.width: tile.border.width
                visible: tile.running
                x: 50; y: 0
                icon: "qrc:/img/storage"
                value: tile.workspace ? tile.workspace.storageUsage : ""
            }
            TileCorner {
                objectName: "logButton"
                tabStop: tile.keyCurrent
                visible: tile.hasName && (tile.running || tile.saved)
                anchors.top: parent.top
                anchors.right: parent.right
                icon: "qrc:/img/other-functions"
                tip: qsTr("Open Log")
                tipBold: qsTr("[Open Log]")
                onActivated: controller.openWspaceLogsFolder(tile.workspace)
            }
            TileCorner {
                objectName: "restoreButton"
                tabStop: tile.keyCurrent
                visible: tile.hasName && tile.saved && !tile.running
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                icon: "qrc:/img/smiley-smile"
                tip: qsTr("Restores the selected workspace with all the data as before sleep")
                tipBold: qsTr("[Workspace Restore]")
                onActivated: controller.openWorkspace(tile.workspace)
            }
            TileCorner {
                objectName: "sleepButton"
                tabStop: tile.keyCurrent
                visible: tile.hasName && tile.running
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                icon: "qrc:/img/smiley-sleepy"
                tip: qsTr("Sleeps the selected workspace and keeps all the data")
                tipBold: qsTr("[Workspace Sleep]")
                onActivated: main.sleep(tile.workspace)
            }
            TileCorner {
                objectName: "closeButton"
                tabStop: tile.keyCurrent
                visible: tile.hasName && (tile.running || tile.saved)
                anchors.bottom: parent.bottom
                anchors.right: parent.right
                icon: "qrc:/img/remove-circle-bold"
                tip: qsTr("Closes the running/sleeping workspace and clears all the cache")
                tipBold: qsTr("[Close and Clear]")
                isLeftTip: true
                onActivated: main.closeAndClear(tile.workspace)
            }
        }
    }
}
