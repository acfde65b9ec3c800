import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util
import "qrc:/keynav.js" as KeyNav

// The strip of screen tiles, most used first. On the home page a click opens
// the screen; in the screen editor it selects it (with edit and delete); in a
// screen window's footer it reports the click to the footer. Tab reaches
// the current tile (and its buttons); the arrows go from tile to tile.
RowLayout {
    id: container
    objectName: "container"
    property int tileHeight: 120
    property int tileWidth: 180
    property var currentScreen: undefined
    property bool canSelect: false
    property bool fromScreen: false

    signal screenClicked(var clickedScreen)

    // The host page's colour set: the strip has none of its own.
    function getDesign() { return typeof design !== "undefined" ? design : null }
    function designColor(role) {
        var d = getDesign()
        return d ? d[role] || "" : ""
    }

    function scrollLeft() {
        scroll.position = Math.max(0, scroll.position - 0.1)
    }
    function scrollRight() {
        if (list.width >= list.contentWidth)
            return
        var limit = (list.contentWidth - list.width) / list.contentWidth
        scroll.position = Math.min(limit, scroll.position + 0.1)
    }

    function openOnMain(url, props) {
        return Util.openPopup(url, main, props)
    }

    function tileClicked(screen) {
        if (fromScreen) {
            screenClicked(screen)
        } else if (canSelect) {
            currentScreen = screen
        } else if (!controller.openScreen(screen)) {
            noResourceError.visible = true
        }
    }

    function editScreen(screen) {
        openOnMain("qrc:/EditScreen.qml", { "caller": container, "isNew": false, "screen": screen })
    }

    function deleteScreen(screen) {
        var text = screen.isRunning
                ? qsTr("The selected Screen will be closed and fully deleted. Do you want to continue?")
                : qsTr("Do You want to delete selected screen with cookies and all data?")
        var question = openOnMain("qrc:/Confirmation.qml", { "caller": container, "confirmationText": text })
        if (!question)
            return
        question.ok.connect(function() {
            controller.deleteScreen(screen)
            container.currentScreen = undefined
        })
    }

    spacing: 0
    anchors.fill: parent

    ResourceError {
        id: noResourceError
        objectName: "noResourceError"
        doEdit: true
        caller: container
    }

    ButtonImage {
        id: buttonScrollLeft
        objectName: "buttonScrollLeft"
        isArrow: true
        image: "qrc:/img/arrow-button-left"
        toolTipTextBold: qsTr("Scroll Left")
        Layout.preferredWidth: 18
        Layout.fillHeight: true
        Layout.margins: 5
        Layout.alignment: Qt.AlignVCenter
        sourceSizeheight: 18
        onClicked: container.scrollLeft()
    }

    ListView {
        id: list
        objectName: "list"
        Layout.fillWidth: true
        Layout.fillHeight: true
        orientation: ListView.Horizontal
        spacing: 5
        clip: true
        model: controller.screens
        property string keyFocusId: ""
        onModelChanged: KeyNav.followModel(list)
        ScrollIndicator.horizontal: ScrollIndicator { objectName: "indicator" }
        ScrollBar.horizontal: ScrollBar {
            id: scroll
            objectName: "scroll"
            policy: ScrollBar.AlwaysOff
        }

        delegate: Item {
            id: tile
            objectName: "tile"
            property var screen: modelData
            readonly property bool isCurrent: !!container.currentScreen && !!screen
                                              && container.currentScreen.id === screen.id
            width: container.tileWidth
            height: container.tileHeight
            y: 5
            activeFocusOnTab: ListView.isCurrentItem
            onActiveFocusChanged: if (activeFocus) KeyNav.focused(list, index)
            Keys.onPressed: (event) => { event.accepted = KeyNav.itemKey(list, event, index, false, tile.activate) }
            Accessible.role: Accessible.Button
            Accessible.name: screen ? screen.name : ""
            Accessible.onPressAction: tile.activate()

            function activate() { container.tileClicked(tile.screen) }

            // Partly hidden tiles fade with the share that is out of view.
            function calcOpacityByVisibility() {
                var xoff = Math.round(x - list.contentX)
                var hidden = 0
                if (xoff < 0)
                    hidden = -xoff
                if (xoff + width > list.width)
                    hidden = xoff + width - list.width
                return hidden === 0 ? 1 : 1 - hidden / width
            }
            opacity: { list.contentX; list.width; x; return calcOpacityByVisibility() }

            Rectangle {
                id: frame
                objectName: "frame"
                anchors.fill: parent
                color: container.designColor("tileBackground")
                border.color: tile.isCurrent ? container.designColor("activeBorder") : container.designColor("tileBorder")
                border.width: tileArea.containsMouse || tile.isCurrent ? 2 : 1

                // Inside the tile: the view clips what lies outside it.
                FocusRing {
                    inset: true
                    shown: tile.activeFocus
                }

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 0
                    ScreenLogo {
                        objectName: "logo"
                        screen: tile.screen
                        mosaicSize: 50
                        visible: !!tile.screen && tile.screen.logoType !== 0
                        Layout.fillWidth: false
                        Layout.preferredWidth: 50
                        Layout.maximumWidth: 50
                        Layout.preferredHeight: 50
                        Layout.maximumHeight: 50
                        Layout.topMargin: 15
                        Layout.alignment: Qt.AlignHCenter
                    }
                    WrappingText {
                        objectName: "name"
                        text: tile.screen ? tile.screen.name : ""
                        font.bold: true
                        color: container.designColor("tileBackgroundText")
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.margins: 5
                        Layout.topMargin: 0
                    }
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

            Rectangle {
                objectName: "editBox"
                visible: container.canSelect
                color: "transparent"
                x: 5
                y: 5
                width: 18
                height: 18
                ButtonImage {
                    id: editButton
                    objectName: "editButton"
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    activeFocusOnTab: tile.ListView.isCurrentItem
                    image: "qrc:/img/task-list-edit"
                    sourceSizeheight: 16
                    toolTipTextBold: qsTr("[Edit Screen]")
                    toolTipText: qsTr("Rename the screen")
                    onClicked: container.editScreen(tile.screen)
                }
            }

            Rectangle {
                objectName: "deleteBox"
                visible: container.canSelect
                color: "transparent"
                x: parent.width - width - 5
                y: 5
                width: 18
                height: 18
                ButtonImage {
                    objectName: "deleteButton"
                    anchors.fill: parent
                    activeFocusOnTab: tile.ListView.isCurrentItem
                    image: "qrc:/img/bin"
                    sourceSizeheight: 16
                    isInversed: false
                    toolTipTextBold: qsTr("[Delete Screen]")
                    toolTipText: qsTr("Deletes the selected screen with all data")
                    onClicked: container.deleteScreen(tile.screen)
                }
            }
        }
    }

    ButtonImage {
        id: buttonScrollRight
        objectName: "buttonScrollRight"
        isArrow: true
        isLeftTooTip: true
        image: "qrc:/img/arrow-button-right"
        toolTipTextBold: qsTr("Scroll Right")
        Layout.preferredWidth: 18
        Layout.fillHeight: true
        Layout.margins: 5
        Layout.alignment: Qt.AlignVCenter
        sourceSizeheight: 18
        onClicked: container.scrollRight()
    }
}
