import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util
import "qrc:/keynav.js" as KeyNav

// The entries of one workspace, groups and resources, as rows that can be
// edited, deleted and dragged: onto the drop strips between the rows of any
// workspace's list, or onto a screen cell. It takes the colour set `design`
// and the root item `main` of the host page; popups and the dragged tile go
// there. From the keyboard: Tab reaches the current row and its buttons, Up
// and Down go from row to row, Return edits and Delete deletes the entry,
// and Ctrl with an arrow key does what a drag does (see moveByKey).
Rectangle {
    id: rescontainer
    objectName: "rescontainer"
    property var workspace: null
    property bool canDragGroup: false
    property int tileHeight: 32
    property int tileWidth: 245
    // The rows and buttons are Tab stops (the tile around is the current one).
    property bool keyReachable: true
    // Ctrl+1 to Ctrl+4 put a resource into that cell of the screen editor.
    property bool cellKeys: false

    function getDesign() { return design }

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    readonly property bool workspaceKeepsTabs: workspace ? workspace.isRunning || workspace.hasSavedState : false
    readonly property string tabsClosedText: "\n" + qsTr("All tabs of this resource in running/saved workspace will be closed.")

    function openPopup(url, props) {
        return Util.openPopup(url, main, props)
    }

    function editEntry(entry) {
        return openPopup(entry.isGroup ? "qrc:/EditResourceGroup.qml" : "qrc:/EditResource.qml", {
            caller: rescontainer, workspace: rescontainer.workspace, resource: entry,
            objectName: entry.isGroup ? "editResourceGroup" : "editResource" })
    }

    function deleteEntry(entry) {
        var popup = openPopup("qrc:/Confirmation.qml", {
            caller: rescontainer, objectName: "confirmation",
            confirmationText: qsTr("Do You want to delete selected resource?")
                              + (workspaceKeepsTabs ? tabsClosedText : "") })
        popup.ok.connect(function() { controller.removeResource(entry, true, true) })
        return popup
    }

    // What a release over `target` does with the dragged `entry`.
    function dropOn(entry, target) {
        if (!target)
            return
        if (target.isScreen) {
            target.update(entry.id)
            return
        }
        var res = target.resource
        if (controller.hasDuplicateResource(entry, res)) {
            openPopup("qrc:/Confirmation.qml", {
                caller: rescontainer, objectName: "confirmation", isExclamation: true,
                confirmationTitle: qsTr("ATTENTION"),
                confirmationText: qsTr("The resource name is already in the workspace. Rename it before moving.") })
            return
        }
        if (!controller.areResourcesOfSameWorkspace(entry, res) && workspaceKeepsTabs) {
            var popup = openPopup("qrc:/Confirmation.qml", {
                caller: rescontainer, objectName: "confirmation",
                confirmationText: qsTr("Do You want to move selected resource?") + tabsClosedText })
            popup.ok.connect(function() { controller.regroupResource(entry, res) })
            return
        }
        controller.regroupResource(entry, res)
    }

    // The keyboard's way to a drop: Ctrl+Up and Ctrl+Down move the entry on
    // row `index` one place up or down its list (a group past the group
    // before or after it), Ctrl+Left and Ctrl+Right to the end of the
    // workspace before or after this one. The drop's checks and questions
    // apply; rows that cannot be dragged do not move.
    function moveByKey(index, key) {
        var list = workspace ? workspace.resources : []
        var entry = list[index]
        if (!entry || entry.id === "" || (entry.isGroup && !canDragGroup))
            return
        var target = null
        if (key === Qt.Key_Left || key === Qt.Key_Right)
            target = neighbourWorkspace(key === Qt.Key_Right ? 1 : -1)
        else if (entry.isGroup)
            target = key === Qt.Key_Up ? nextGroup(list, index, -1) : groupAfterNext(list, index)
        else if (key === Qt.Key_Up)
            target = index > 1 ? list[index - 1] : null
        else if (index + 1 < list.length)
            target = index + 2 < list.length ? list[index + 2] : workspace
        if (target)
            dropOn(entry, { isScreen: false, resource: target })
    }

    // The nearest real group before (step -1) or after (step 1) row `index`.
    function nextGroup(list, index, step) {
        for (var i = index + step; i > 0 && i < list.length; i += step)
            if (list[i].isGroup && list[i].id !== "")
                return list[i]
        return null
    }

    // Where a group goes one place down: before the group after the next
    // one, or to the end when there is none.
    function groupAfterNext(list, index) {
        var next = nextGroup(list, index, 1)
        if (!next)
            return null
        var after = nextGroup(list, list.indexOf(next), 1)
        return after ? after : workspace
    }

    function neighbourWorkspace(step) {
        var list = controller.workspaces
        for (var i = list.indexOf(workspace) + step; i >= 0 && i < list.length; i += step)
            if (list[i].name !== "")
                return list[i]
        return null
    }

    // A key on row `index`; true when the row took it.
    function rowKey(index, event) {
        var list = workspace ? workspace.resources : []
        var entry = list[index]
        var real = !!entry && entry.id !== ""
        if (event.modifiers === Qt.ControlModifier) {
            var arrows = [Qt.Key_Up, Qt.Key_Down, Qt.Key_Left, Qt.Key_Right]
            if (arrows.indexOf(event.key) >= 0) {
                if (!event.isAutoRepeat) {
                    // The list is rebuilt after the move: the focus follows the entry.
                    listview.keyFocusId = real ? entry.id : ""
                    moveByKey(index, event.key)
                }
                return true
            }
            if (cellKeys && event.key >= Qt.Key_1 && event.key <= Qt.Key_4) {
                if (real && !entry.isGroup && typeof main.putInCell === "function")
                    main.putInCell(event.key - Qt.Key_1, entry.id)
                return true
            }
            return false
        }
        if (event.key === Qt.Key_Delete) {
            if (real && !event.isAutoRepeat)
                deleteEntry(entry)
            return true
        }
        return KeyNav.itemKey(listview, event, index, true, function() {
            if (real)
                editEntry(entry)
        })
    }

    function scrollTop() {
        scroll.position = Math.max(0, scroll.position - 0.1)
    }

    function scrollDown() {
        if (listview.height >= listview.contentHeight)
            return
        scroll.position = Math.min((listview.contentHeight - listview.height) / listview.contentHeight,
                                   scroll.position + 0.1)
    }

    // The dragged tile covers the pointer, and so the lit strip under it:
    // the lit strip is drawn once more above the tile.
    function markDrop(strip, lit) {
        if (lit)
            dropLine.strip = strip
        else if (dropLine.strip === strip)
            dropLine.strip = null
    }

    radius: 5
    border.width: 2
    border.color: designColor("foreground")
    color: designColor("background")

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ButtonImage {
            id: buttonScrollTop
            objectName: "buttonScrollTop"
            visible: rescontainer.workspace !== null && rescontainer.workspace.name !== ""
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            Layout.topMargin: 5
            image: "qrc:/img/arrow-button-up"
            sourceSizeheight: 18
            isArrow: true
            activeFocusOnTab: rescontainer.keyReachable
            toolTipTextBold: qsTr("Scroll Top")
            onClicked: rescontainer.scrollTop()
        }

        ListView {
            id: listview
            objectName: "listview"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: rescontainer.workspace ? rescontainer.workspace.resources : []
            property string keyFocusId: ""
            onModelChanged: KeyNav.followModel(listview)
            ScrollIndicator.vertical: ScrollIndicator {}
            ScrollBar.vertical: ScrollBar {
                id: scroll
                objectName: "scroll"
                policy: ScrollBar.AlwaysOff
            }

            delegate: Item {
                id: row
                objectName: "row"
                required property var modelData
                required property int index
                readonly property var entry: modelData
                readonly property bool isPlaceholder: entry ? entry.id === "" : true
                readonly property bool isGroup: entry ? entry.isGroup : false
                readonly property bool canDrag: !isPlaceholder && (!isGroup || rescontainer.canDragGroup)
                readonly property bool isLast: index === listview.count - 1
                readonly property bool showButtons: !isPlaceholder
                    && (mouseArea.containsMouse || editButton.containsMouse || deleteButton.containsMouse
                        || activeFocus || editButton.activeFocus || deleteButton.activeFocus)

                x: 5
                width: rescontainer.tileWidth
                height: rescontainer.tileHeight + (isLast ? 3 : 0)
                activeFocusOnTab: rescontainer.keyReachable && ListView.isCurrentItem
                onActiveFocusChanged: if (activeFocus) KeyNav.focused(listview, index)
                Keys.onPressed: (event) => { event.accepted = rescontainer.rowKey(row.index, event) }
                Accessible.role: Accessible.ListItem
                Accessible.name: entry ? entry.name : ""
                Accessible.description: !isPlaceholder && isGroup ? qsTr("Group") : ""

                Rectangle {
                    id: serparator
                    objectName: "serparator"
                    visible: !row.isPlaceholder
                    width: parent.width
                    height: 3
                    color: dragTargetSep.containsDrag ? rescontainer.designColor("tileDrop") : "transparent"

                    DropArea {
                        id: dragTargetSep
                        objectName: "dragTargetSep"
                        property bool isScreen: false
                        property var resource: row.entry
                        anchors.fill: parent
                        enabled: !row.isPlaceholder
                        keys: row.isGroup ? ["resource", "group"] : ["resource"]
                        onContainsDragChanged: rescontainer.markDrop(serparator, containsDrag)
                    }
                }

                Rectangle {
                    id: serparatorLast
                    objectName: "serparatorLast"
                    visible: row.isLast
                    z: -1
                    y: resRectangle.y + resRectangle.height
                    width: parent.width
                    height: 3
                    color: dragTargetLastSep.containsDrag ? rescontainer.designColor("tileDrop") : "transparent"

                    DropArea {
                        id: dragTargetLastSep
                        objectName: "dragTargetLastSep"
                        property bool isScreen: false
                        property var resource: rescontainer.workspace
                        anchors.fill: parent
                        enabled: row.isLast
                        keys: ["resource", "group"]
                        onContainsDragChanged: rescontainer.markDrop(serparatorLast, containsDrag)
                    }
                }

                Rectangle {
                    id: resRectangle
                    objectName: "resRectangle"
                    y: 5
                    width: rescontainer.tileWidth
                    height: 27
                    radius: 5
                    border.width: 1
                    color: rescontainer.designColor(row.isGroup ? "tileForeground" : "tileBackground")
                    border.color: rescontainer.designColor(row.isGroup ? "tileBackground" : "tileForeground")

                    FocusRing {
                        shown: row.activeFocus
                        cornerRadius: 5
                    }

                    WrappingText {
                        objectName: "name"
                        anchors.fill: parent
                        anchors.leftMargin: 25
                        anchors.rightMargin: 25
                        initialPixelSize: 10
                        maxLen: 70
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: rescontainer.designColor(row.isGroup ? "tileForegroundText" : "tileBackgroundText")
                        text: row.entry ? row.entry.name : ""
                    }

                    MouseArea {
                        id: mouseArea
                        objectName: "mouseArea"
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: !row.isPlaceholder
                        drag.target: row.canDrag ? tile : null
                        drag.smoothed: false
                        // The drop lands under the pointer: the hot spot is
                        // where the tile was taken, which stays under it.
                        onPressed: (mouse) => {
                            var taken = mapToItem(tile, mouse.x, mouse.y)
                            tile.Drag.hotSpot.x = taken.x
                            tile.Drag.hotSpot.y = taken.y
                        }
                        // The drag is still active here: its target is the
                        // strip or cell under the hot spot now.
                        onReleased: {
                            if (drag.active)
                                rescontainer.dropOn(row.entry, tile.Drag.target)
                        }
                    }

                    ButtonImage {
                        id: editButton
                        objectName: "editButton"
                        visible: row.showButtons
                        x: 5
                        width: 18; height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        image: "qrc:/img/task-list-edit"
                        sourceSizeheight: 16
                        isInversed: row.isGroup
                        toolTipText: qsTr("Edit selected resource")
                        toolTipTextBold: qsTr("[Edit]")
                        doClickWorkaround: true
                        onClicked: rescontainer.editEntry(row.entry)
                    }
                    ButtonImage {
                        id: deleteButton
                        objectName: "deleteButton"
                        visible: row.showButtons
                        anchors.right: parent.right
                        anchors.rightMargin: 5
                        width: 18; height: 18
                        anchors.verticalCenter: parent.verticalCenter
                        image: "qrc:/img/bin"
                        sourceSizeheight: 16
                        isInversed: row.isGroup
                        isLeftTooTip: true
                        toolTipText: qsTr("Deletes selected resource from the list")
                        toolTipTextBold: qsTr("[Delete]")
                        doClickWorkaround: true
                        onClicked: rescontainer.deleteEntry(row.entry)
                    }
                }

                // The tile that follows the pointer; while dragging it lives
                // in the host page's root, above every list and screen cell.
                Rectangle {
                    id: tile
                    objectName: "tile"
                    width: rescontainer.tileWidth
                    height: 27
                    radius: 5
                    border.width: 1
                    color: resRectangle.color
                    border.color: resRectangle.border.color
                    visible: mouseArea.drag.active
                    anchors.horizontalCenter: resRectangle.horizontalCenter
                    anchors.verticalCenter: resRectangle.verticalCenter
                    Drag.active: mouseArea.drag.active
                    Drag.keys: row.isGroup ? ["group"] : ["resource"]

                    ZarvoText {
                        anchors.centerIn: parent
                        width: parent.width - 10
                        horizontalAlignment: Text.AlignHCenter
                        color: rescontainer.designColor(row.isGroup ? "tileForegroundText" : "tileBackgroundText")
                        text: row.entry ? row.entry.name : ""
                    }

                    states: State {
                        when: mouseArea.drag.active
                        ParentChange { target: tile; parent: main }
                        AnchorChanges {
                            target: tile
                            anchors.horizontalCenter: undefined
                            anchors.verticalCenter: undefined
                        }
                    }
                }
            }
        }

        ButtonImage {
            id: buttonScrollDown
            objectName: "buttonScrollDown"
            visible: rescontainer.workspace !== null && rescontainer.workspace.name !== ""
            Layout.fillWidth: true
            Layout.preferredHeight: 18
            Layout.bottomMargin: 5
            image: "qrc:/img/arrow-button-down"
            sourceSizeheight: 18
            isArrow: true
            activeFocusOnTab: rescontainer.keyReachable
            toolTipTextBold: qsTr("Scroll Down")
            onClicked: rescontainer.scrollDown()
        }
    }

    Rectangle {
        id: dropLine
        objectName: "dropLine"
        property Item strip: null
        readonly property point place: strip ? strip.mapToItem(main, 0, 0) : Qt.point(0, 0)
        parent: strip ? main : rescontainer
        visible: strip !== null
        z: 1
        x: place.x
        y: place.y
        width: strip ? strip.width : 0
        height: strip ? strip.height : 0
        color: rescontainer.designColor("tileDrop")
    }
}
