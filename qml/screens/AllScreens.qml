import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import "qrc:/jsutil.js" as Util
import "qrc:/keynav.js" as KeyNav

// Screen status page: one tile per screen with its run state, memory and
// storage; open, restore, sleep, close and clear, add. Tab reaches the
// current tile and its buttons; the arrows go from tile to tile, Space or
// Return opens one.
Rectangle {
    id: container
    objectName: "container"
    property var design: controller.design ? controller.design.allScreens : null
    function getDesign() { return design }
    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    radius: 10
    color: designColor("foreground")

    function openOrReport(screen) {
        if (!controller.openScreen(screen))
            noResourceError.visible = true
    }

    function tileClicked(screen) {
        if (screen.name === "")
            controller.addScreen()
        else
            openOrReport(screen)
    }

    function closeAndClear(screen) {
        var question = Util.openPopup("qrc:/Confirmation.qml", container, {
            "caller": container,
            "confirmationText": qsTr("Do You want to stop and clear selected screen?")
        })
        if (question)
            question.ok.connect(function() { controller.closeScreen(screen) })
    }

    ResourceError {
        id: noResourceError
        objectName: "noResourceError"
        doEdit: true
        caller: container
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            Layout.maximumHeight: 50
            spacing: 0

            ZarvoText {
                id: title
                objectName: "title"
                text: qsTr("ALL SCREENS")
                font.pointSize: 14
                color: container.designColor("foregroundText")
                Layout.leftMargin: 5
                Layout.alignment: Qt.AlignVCenter
            }
            ButtonImage {
                id: addScreenButton
                objectName: "addScreenButton"
                isInversed: true
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                Layout.leftMargin: 5
                Layout.alignment: Qt.AlignVCenter
                sourceSizeheight: 24
                image: "qrc:/img/add-square"
                toolTipTextBold: qsTr("[Add New Screen]")
                toolTipText: qsTr("Opens Screens Editor to add new screen")
                onClicked: {
                    if (typeof main !== "undefined" && main)
                        main.currentIndex = 4
                    controller.addScreen()
                }
            }
            Item { Layout.fillWidth: true }
            ButtonImage {
                id: refreshButton
                objectName: "refreshButton"
                Layout.preferredWidth: 50
                Layout.fillHeight: true
                image: "qrc:/img/refresh"
                toolTipTextBold: qsTr("[Refresh]")
                toolTipText: qsTr("Updates the resource consumption")
                onClicked: controller.updateStorageCounters()
            }
        }

        Rectangle {
            objectName: "panel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 5
            Layout.rightMargin: 5
            Layout.bottomMargin: 5
            color: container.designColor("background")
            radius: 10

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 5
                spacing: 0

                GridView {
                    id: grid
                    objectName: "grid"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    cellWidth: 310
                    cellHeight: 210
                    flickableDirection: Flickable.VerticalFlick
                    model: controller.screens
                    property string keyFocusId: ""
                    onModelChanged: KeyNav.followModel(grid)
                    ScrollIndicator.vertical: ScrollIndicator { objectName: "indicator" }
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOff }
                    delegate: screenTile
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 20
                    Layout.maximumHeight: 20
                    Layout.bottomMargin: 10
                    ZarvoText {
                        id: screenRam
                        objectName: "screenRam"
                        text: controller.screenMemoryStatus
                        font.pointSize: 12
                        color: container.designColor("backgroundText")
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                    }
                    ZarvoText {
                        id: wspaceRam
                        objectName: "wspaceRam"
                        text: controller.workspaceMemoryStatus
                        font.pointSize: 12
                        color: container.designColor("backgroundText")
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                    }
                }
            }
        }
    }

    Component {
        id: screenTile
        Item {
            id: tile
            objectName: "tile"
            property var screen: modelData
            readonly property bool running: !!screen && screen.isRunning
            readonly property bool saved: !!screen && screen.hasSavedState
            readonly property bool keyCurrent: GridView.isCurrentItem
            width: 300
            height: 200
            activeFocusOnTab: keyCurrent
            onActiveFocusChanged: if (activeFocus) KeyNav.focused(grid, index)
            Keys.onPressed: (event) => { event.accepted = KeyNav.itemKey(grid, event, index, true, tile.activate) }
            Accessible.role: Accessible.Button
            Accessible.name: screen ? screen.name : ""
            Accessible.description: running ? "" : qsTr("CLOSED")
            Accessible.onPressAction: tile.activate()

            function activate() { container.tileClicked(tile.screen) }

            Rectangle {
                id: frame
                objectName: "frame"
                anchors.fill: parent
                color: container.designColor("tileBackground")
                border.color: container.designColor("tileBorder")
                border.width: tileArea.containsMouse ? 2 : 1

                // Inside the tile: the view clips what lies outside it.
                FocusRing {
                    inset: true
                    shown: tile.activeFocus
                }
            }

            Item {
                objectName: "centre"
                anchors.centerIn: parent
                width: 300
                height: 200

                WrappingText {
                    id: nameText
                    objectName: "name"
                    anchors.centerIn: parent
                    width: tile.width
                    initialPixelSize: 14
                    font.bold: true
                    color: container.designColor("tileBackgroundText")
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: tile.screen ? tile.screen.name : ""
                    opacity: tile.running ? 1 : 0.7
                }
                Item {
                    objectName: "logoBand"
                    anchors.bottom: nameText.top
                    width: parent.width
                    height: 50
                    ScreenLogo {
                        objectName: "logo"
                        // A mosaic of two rows is 5 px (its spacing) taller
                        // than the band: it stands that much higher, clear of
                        // the name.
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 5
                        width: 50
                        height: 50
                        screen: tile.screen
                        mosaicSize: 50
                        visible: !!tile.screen && tile.screen.logoType !== 0
                    }
                }
                ZarvoText {
                    objectName: "closed"
                    anchors.top: nameText.bottom
                    width: tile.width
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    color: container.designColor("tileBorder")
                    opacity: 0.7
                    visible: !tile.running
                    text: qsTr("CLOSED")
                }
            }

            MouseArea {
                id: tileArea
                objectName: "tileArea"
                anchors.fill: parent
                hoverEnabled: true
                onClicked: tile.activate()
                onDoubleClicked: {}
            }

            // The badges let clicks through to the tile.
            Rectangle {
                objectName: "memoryBadge"
                visible: tile.running
                x: 0
                y: 0
                width: 50
                height: 50
                color: container.designColor("tileButtonBackground")
                border.color: container.designColor("tileBorder")
                border.width: frame.border.width
                Badge { image: "qrc:/img/monitor-heart-beat"; value: tile.screen ? tile.screen.memoryUsage : ""; colours: container.design }
            }
            Rectangle {
                objectName: "storageBadge"
                visible: tile.running
                x: 50
                y: 0
                width: 50
                height: 50
                color: container.designColor("tileButtonBackground")
                border.color: container.designColor("tileBorder")
                border.width: frame.border.width
                Badge { image: "qrc:/img/storage"; value: tile.screen ? tile.screen.storageUsage : ""; colours: container.design }
            }

            Rectangle {
                objectName: "restoreBox"
                visible: tile.saved && !tile.running
                x: 0
                y: parent.height - height
                width: 50
                height: 50
                color: container.designColor("tileButtonBackground")
                border.color: container.designColor("tileBorder")
                border.width: 1
                ButtonImage {
                    objectName: "restoreButton"
                    activeFocusOnTab: tile.keyCurrent
                    anchors.fill: parent
                    image: "qrc:/img/smiley-smile"
                    toolTipTextBold: qsTr("[Screen Restore]")
                    toolTipText: qsTr("Restores the selected screen with all the data as before sleep")
                    onClicked: container.openOrReport(tile.screen)
                }
            }
            Rectangle {
                objectName: "sleepBox"
                visible: tile.running
                x: 0
                y: parent.height - height
                width: 50
                height: 50
                color: container.designColor("tileButtonBackground")
                border.color: container.designColor("tileBorder")
                border.width: 1
                ButtonImage {
                    objectName: "sleepButton"
                    activeFocusOnTab: tile.keyCurrent
                    anchors.fill: parent
                    image: "qrc:/img/smiley-sleepy"
                    toolTipTextBold: qsTr("[Screen Sleep]")
                    toolTipText: qsTr("Sleeps the selected screen and keeps all the data")
                    onClicked: controller.sleepScreen(tile.screen)
                }
            }
            Rectangle {
                objectName: "closeBox"
                visible: tile.saved || tile.running
                x: parent.width - width
                y: parent.height - height
                width: 50
                height: 50
                color: container.designColor("tileButtonBackground")
                border.color: container.designColor("tileBorder")
                border.width: 1
                ButtonImage {
                    objectName: "closeButton"
                    activeFocusOnTab: tile.keyCurrent
                    anchors.fill: parent
                    image: "qrc:/img/remove-circle-bold"
                    toolTipTextBold: qsTr("[Close and Clear]")
                    toolTipText: qsTr("Closes the running/sleeping screen and clears all the cache")
                    onClicked: container.closeAndClear(tile.screen)
                }
            }
        }
    }

    // A badge's icon, tinted, over its figure.
    component Badge: Item {
        id: badge
        property url image
        property string value: ""
        property var colours: null
        anchors.fill: parent
        ZarvoImage {
            id: badgeIcon
            objectName: "badgeIcon"
            anchors.top: parent.top
            anchors.topMargin: 3
            anchors.horizontalCenter: parent.horizontalCenter
            height: 24
            fillMode: Image.Pad
            sourceSize.height: 24
            source: badge.image
        }
        ColorOverlay {
            anchors.fill: badgeIcon
            source: badgeIcon
            color: badge.colours ? badge.colours.normal || "" : ""
        }
        ZarvoText {
            objectName: "badgeText"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 3
            anchors.horizontalCenter: parent.horizontalCenter
            color: badge.colours ? badge.colours.tileButtonText || "" : ""
            text: badge.value
        }
    }
}
