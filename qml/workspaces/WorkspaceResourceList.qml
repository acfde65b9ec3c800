import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.platform as Platform
import "qrc:/jsutil.js" as Util
import "qrc:/keynav.js" as KeyNav

// A horizontal strip of workspace tiles, each with its settings, buttons and
// resource list. It takes the colour set `design` and the root item `main`
// of the page that hosts it; its popups go there. Tab reaches the current
// tile, its buttons and its list; Left and Right go from tile to tile.
RowLayout {
    id: container
    objectName: "workspaceResourceList"
    property bool isScreenEditor: false
    property int tileWidth: 255

    function getDesign() { return design }

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    // A popup of the host page; it goes when it closes.
    function openPopup(url, props) {
        return Util.openPopup(url, main, props)
    }

    function editWorkspace(workspace) {
        return openPopup("qrc:/EditWorkspace.qml", { caller: container, workspace: workspace,
                                                    objectName: "editWorkspace" })
    }

    function deleteWorkspace(workspace) {
        var popup = openPopup("qrc:/Confirmation.qml", {
            caller: container, objectName: "confirmation",
            confirmationText: workspace.isRunning
                ? qsTr("The selected Workspace will be closed and fully deleted. Do you want to continue?")
                : qsTr("Do You want to delete selected workspace with cookies and all data?") })
        popup.ok.connect(function() { controller.deleteWorkspace(workspace) })
        return popup
    }

    function addResource(workspace, isGroup) {
        return openPopup(isGroup ? "qrc:/EditResourceGroup.qml" : "qrc:/EditResource.qml", {
            caller: container, workspace: workspace, isNew: true,
            resource: controller.createResource(workspace, isGroup),
            objectName: isGroup ? "editResourceGroup" : "editResource" })
    }

    function exportResources(workspace) {
        fileDialogExport.workspace = workspace
        // In the user's documents, or where the last export of this run went.
        fileDialogExport.folder = controller.exportImport.saveFolder()
        fileDialogExport.open()
    }

    function importResources(workspace) {
        fileDialogImport.workspace = workspace
        fileDialogImport.open()
    }

    function tell(title, text) {
        confirmation.confirmationTitle = title
        confirmation.confirmationText = text
        confirmation.isExclamation = true
        confirmation.open()
    }

    function importFile(file, workspace) {
        var total = controller.exportImport.doImportCsv(file, workspace)
        if (total < 0) {
            var reason = controller.exportImport.lastError()
            tell(qsTr("ATTENTION"), reason !== "" ? reason : qsTr("The file could not be read as a resource list."))
        } else {
            // Nothing added: the notice says why.
            var notice = controller.exportImport.lastNotice()
            tell(qsTr("IMPORT FINISHED"), qsTr("Imported ") + total + qsTr(" objects.")
                 + (notice !== "" ? " " + notice : ""))
        }
    }

    // Where the list went, or why it did not.
    function exportFile(file, workspace) {
        if (!controller.exportImport.doExportCsv(file, workspace))
            tell(qsTr("ATTENTION"), controller.exportImport.lastError())
        else
            tell(qsTr("EXPORT FINISHED"), controller.exportImport.lastNotice())
    }

    function scrollLeft() {
        scroll.position = Math.max(0, scroll.position - 0.1)
    }

    function scrollRight() {
        if (wspaceList.width >= wspaceList.contentWidth)
            return
        scroll.position = Math.min((wspaceList.contentWidth - wspaceList.width) / wspaceList.contentWidth,
                                   scroll.position + 0.1)
    }

    spacing: 0

    ButtonImage {
        id: buttonScrollLeft
        objectName: "buttonScrollLeft"
        Layout.preferredWidth: 18
        Layout.fillHeight: true
        Layout.margins: 5
        image: "qrc:/img/arrow-button-left"
        sourceSizeheight: 18
        isArrow: true
        toolTipTextBold: qsTr("Scroll Left")
        onClicked: container.scrollLeft()
    }

    ListView {
        id: wspaceList
        objectName: "wspaceList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        orientation: ListView.Horizontal
        spacing: 5
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: controller.workspaces
        property string keyFocusId: ""
        onModelChanged: KeyNav.followModel(wspaceList)
        ScrollIndicator.horizontal: ScrollIndicator {}
        ScrollBar.horizontal: ScrollBar {
            id: scroll
            objectName: "scroll"
            policy: ScrollBar.AlwaysOff
        }

        delegate: Item {
            id: item
            objectName: "item"
            required property var modelData
            required property int index
            readonly property var workspace: modelData
            readonly property bool proxyActive: workspace && workspace.proxyEnabled && workspace.proxy !== null
            readonly property bool keyCurrent: ListView.isCurrentItem

            function calcOpacityByVisibility() {
                var xoff = Math.round(x - wspaceList.contentX)
                var hidden = 0
                if (xoff < 0)
                    hidden = -xoff
                if (xoff + width > wspaceList.width)
                    hidden = xoff + width - wspaceList.width
                return hidden === 0 ? 1 : 1 - hidden / width
            }

            width: container.tileWidth
            height: wspaceList.height
            activeFocusOnTab: keyCurrent
            onActiveFocusChanged: if (activeFocus) KeyNav.focused(wspaceList, index)
            // Left and Right from anywhere on the tile that does not take them itself.
            Keys.onPressed: (event) => { event.accepted = KeyNav.move(wspaceList, event, item.index, false) }
            Accessible.role: Accessible.ListItem
            Accessible.name: workspace ? workspace.name : ""
            Accessible.description: proxyState.text + ", " + exitAddress.text

            FocusRing {
                inset: true
                shown: item.activeFocus
                cornerRadius: 10
            }
            opacity: {
                wspaceList.contentX; wspaceList.width; x; width
                return calcOpacityByVisibility()
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.topMargin: 5
                spacing: 0

                Rectangle {
                    id: wspace
                    objectName: "wspace"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 135
                    Layout.minimumHeight: 135
                    color: container.designColor("tileForeground")
                    border.color: container.designColor("tileBorder")
                    border.width: 1
                    radius: 10

                    Rectangle {
                        objectName: "nameBar"
                        x: 5; y: 5
                        width: parent.width - 10
                        height: 30
                        radius: 5
                        color: container.designColor("tileBackground")

                        ButtonImage {
                            objectName: "editButton"
                            activeFocusOnTab: item.keyCurrent
                            x: 5
                            width: 20; height: 20
                            anchors.verticalCenter: parent.verticalCenter
                            image: "qrc:/img/task-list-edit"
                            sourceSizeheight: 20
                            toolTipText: qsTr("Modify the selected workspace settings")
                            toolTipTextBold: qsTr("[Edit Workspace]")
                            doClickWorkaround: true
                            onClicked: container.editWorkspace(item.workspace)
                        }
                        WrappingText {
                            objectName: "name"
                            anchors.fill: parent
                            anchors.leftMargin: 25
                            anchors.rightMargin: 25
                            maxLen: 40
                            font.bold: true
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            color: container.designColor("tileBackgroundText")
                            text: item.workspace ? item.workspace.name : ""
                        }
                        ButtonImage {
                            objectName: "deleteButton"
                            activeFocusOnTab: item.keyCurrent
                            anchors.right: parent.right
                            anchors.rightMargin: 5
                            width: 20; height: 20
                            anchors.verticalCenter: parent.verticalCenter
                            image: "qrc:/img/bin"
                            sourceSizeheight: 20
                            isLeftTooTip: true
                            toolTipText: qsTr("Deletes the selected workspace with all data")
                            toolTipTextBold: qsTr("[Delete Workspace]")
                            doClickWorkaround: true
                            onClicked: container.deleteWorkspace(item.workspace)
                        }
                    }

                    RowLayout {
                        objectName: "information"
                        x: 5; y: 35
                        width: parent.width - 10
                        height: tileButtons.y - y
                        spacing: 5

                        ZarvoImage {
                            objectName: "logo"
                            visible: item.workspace && item.workspace.logoType === 1
                            Layout.preferredWidth: 40
                            Layout.preferredHeight: 40
                            fillMode: Image.Pad
                            sourceSize.width: 40
                            sourceSize.height: 40
                            source: visible ? item.workspace.imageBase64 : ""
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            ZarvoText {
                                id: proxyState
                                objectName: "proxyState"
                                Layout.fillWidth: true
                                color: container.designColor("tileForegroundText")
                                text: item.proxyActive ? qsTr("Proxy ON") : qsTr("Proxy OFF")
                            }
                            ZarvoText {
                                Layout.fillWidth: true
                                color: container.designColor("tileForegroundText")
                                text: qsTr("Actual IP (country)")
                            }
                            ZarvoText {
                                id: exitAddress
                                objectName: "exitAddress"
                                Layout.fillWidth: true
                                color: container.designColor("tileForegroundText")
                                text: {
                                    var p = item.proxyActive ? item.workspace.proxy : controller.noproxy
                                    return p ? p.publicIP + " (" + p.country + ")" : ""
                                }
                            }
                        }
                        ButtonImage {
                            id: openButton
                            objectName: "openButton"
                            activeFocusOnTab: item.keyCurrent
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            image: "qrc:/img/view-circle"
                            sourceSizeheight: 24
                            isInversed: true
                            isLeftTooTip: true
                            toolTipText: qsTr("Opens the selected Workspace")
                            toolTipTextBold: qsTr("[Open Workspace]")
                            onClicked: controller.openWorkspace(item.workspace)
                        }
                    }

                    // Clear of the border and its rounded corners.
                    Grid {
                        id: tileButtons
                        objectName: "tileButtons"
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 6
                        columns: 2
                        rowSpacing: 1
                        columnSpacing: 4

                        TileButton {
                            id: addResButton
                            objectName: "addResButton"
                            activeFocusOnTab: item.keyCurrent
                            width: (container.tileWidth - 20) / 2
                            text: qsTr("Add Resource")
                            onClicked: container.addResource(item.workspace, false)
                        }
                        TileButton {
                            id: addGroupButton
                            objectName: "addGroupButton"
                            activeFocusOnTab: item.keyCurrent
                            width: (container.tileWidth - 20) / 2
                            text: qsTr("Add Group")
                            onClicked: container.addResource(item.workspace, true)
                        }
                        TileButton {
                            id: exportRes
                            objectName: "exportRes"
                            activeFocusOnTab: item.keyCurrent
                            width: (container.tileWidth - 20) / 2
                            text: qsTr("Export Resources")
                            onClicked: container.exportResources(item.workspace)
                        }
                        TileButton {
                            id: importResButton
                            objectName: "importResButton"
                            activeFocusOnTab: item.keyCurrent
                            width: (container.tileWidth - 20) / 2
                            text: qsTr("Import Resources")
                            onClicked: container.importResources(item.workspace)
                        }
                    }
                }

                ResourceList {
                    id: wspaceRes
                    objectName: "wspaceRes"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.bottomMargin: 10
                    workspace: item.workspace
                    canDragGroup: !container.isScreenEditor
                    keyReachable: item.keyCurrent
                    cellKeys: container.isScreenEditor
                }
            }
        }
    }

    ButtonImage {
        id: buttonScrollRight
        objectName: "buttonScrollRight"
        Layout.preferredWidth: 18
        Layout.fillHeight: true
        Layout.margins: 5
        image: "qrc:/img/arrow-button-right"
        sourceSizeheight: 18
        isArrow: true
        isLeftTooTip: true
        toolTipTextBold: qsTr("Scroll Right")
        onClicked: container.scrollRight()
    }

    ZarvoFileDialog {
        id: fileDialogExport
        objectName: "fileDialogExport"
        property var workspace: null
        title: qsTr("Save File")
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: [qsTr("export files (*.json)")]
        onAccepted: container.exportFile(String(file), workspace)
    }

    ZarvoFileDialog {
        id: fileDialogImport
        objectName: "fileDialogImport"
        property var workspace: null
        title: qsTr("Open File")
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: [qsTr("export files (*.json)")]
        onAccepted: container.importFile(String(file), workspace)
    }

    Confirmation {
        id: confirmation
        objectName: "confirmation"
        caller: container
        isExclamation: true
    }
}
