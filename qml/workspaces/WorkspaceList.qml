import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/keynav.js" as KeyNav

// A strip of small workspace tiles, most used first; one click opens a
// workspace. Tiles partly scrolled out of view fade by the share hidden. Tab
// reaches the current tile; the arrows go from tile to tile.
RowLayout {
    id: root
    objectName: "workspaceList"
    property int tileHeight: 120
    property int tileWidth: 180
    property bool fromWorkspace: false

    signal wspaceClicked(var wspace)

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    function scrollLeft() {
        scroll.position = Math.max(0, scroll.position - 0.1)
    }

    function scrollRight() {
        if (list.width >= list.contentWidth)
            return
        scroll.position = Math.min((list.contentWidth - list.width) / list.contentWidth, scroll.position + 0.1)
    }

    anchors.fill: parent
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
        onClicked: root.scrollLeft()
    }

    ListView {
        id: list
        objectName: "list"
        Layout.fillWidth: true
        Layout.fillHeight: true
        orientation: ListView.Horizontal
        spacing: 5
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: controller.workspaces
        property string keyFocusId: ""
        onModelChanged: KeyNav.followModel(list)
        ScrollIndicator.horizontal: ScrollIndicator {}
        ScrollBar.horizontal: ScrollBar {
            id: scroll
            objectName: "scroll"
            policy: ScrollBar.AlwaysOff
        }

        delegate: Item {
            id: tile
            objectName: "tile"
            required property var modelData
            required property int index
            readonly property var workspace: modelData

            function open() {
                if (root.fromWorkspace)
                    root.wspaceClicked(tile.workspace)
                else
                    controller.openWorkspace(tile.workspace)
            }

            // The share of the tile hidden beyond either edge of the list.
            function calcOpacityByVisibility() {
                var xoff = Math.round(x - list.contentX)
                var hiddenArea = 0
                if (xoff < 0)
                    hiddenArea = -xoff
                if (xoff + width > list.width)
                    hiddenArea = xoff + width - list.width
                return hiddenArea === 0 ? 1 : 1 - hiddenArea / width
            }

            width: root.tileWidth
            height: list.height
            activeFocusOnTab: ListView.isCurrentItem
            onActiveFocusChanged: if (activeFocus) KeyNav.focused(list, index)
            Keys.onPressed: (event) => { event.accepted = KeyNav.itemKey(list, event, tile.index, false, tile.open) }
            Accessible.role: Accessible.Button
            Accessible.name: workspace ? workspace.name : ""
            Accessible.onPressAction: tile.open()
            opacity: {
                // Re-evaluated as the view scrolls or resizes.
                list.contentX; list.width; x; width
                return calcOpacityByVisibility()
            }

            Rectangle {
                objectName: "face"
                y: 5
                width: root.tileWidth
                height: root.tileHeight
                color: root.designColor("tileBackground")
                border.color: root.designColor("tileBorder")
                border.width: tileArea.containsMouse ? 2 : 1

                // Inside the tile: the view clips what lies outside it.
                FocusRing {
                    inset: true
                    shown: tile.activeFocus
                }

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 5
                    anchors.topMargin: 0
                    spacing: 0

                    Item {
                        visible: tile.workspace && tile.workspace.logoType === 1
                        Layout.topMargin: 15
                        Layout.preferredWidth: 50
                        Layout.preferredHeight: 50
                        Layout.alignment: Qt.AlignHCenter

                        ZarvoImage {
                            objectName: "logo"
                            anchors.fill: parent
                            fillMode: Image.Pad
                            sourceSize.width: 50
                            sourceSize.height: 50
                            source: parent.visible ? tile.workspace.imageBase64 : ""
                        }
                    }
                    WrappingText {
                        objectName: "caption"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        font.bold: true
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: root.designColor("tileBackgroundText")
                        text: tile.workspace ? tile.workspace.name : ""
                    }
                }

                MouseArea {
                    id: tileArea
                    objectName: "tileArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: tile.open()
                    // The second click of a double click is no click of its own.
                    onDoubleClicked: {}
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
        onClicked: root.scrollRight()
    }
}
