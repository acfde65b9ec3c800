import QtQuick
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util
import "qrc:/keynav.js" as KeyNav

// One folder of bookmarklet scripts as a tree, with its tool buttons and an
// editor for the selected item. The model lists the file system from "/":
// the rows above the root folder are hidden and the root is opened here.
// Tab reaches one row of the tree; Up and Down go from row to row, Right and
// Left open and close a folder, Space or Return selects as a click does.
Item {
    id: scriptList
    objectName: "scriptList"
    property var design: controller.design ? controller.design.general : null
    property alias model: tree.model
    property alias title: titleText.text
    property bool canEdit: true

    // What the editor shows. Kept by path, not by row: rows move when items
    // are added, renamed or removed above the selection.
    property string selPath: ""
    property bool selIsDir: false

    function getDesign() { return design }

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    function mainWindow() {
        return typeof main !== "undefined" && main ? main : null
    }

    function openPopup(url, properties) {
        var owner = mainWindow()
        return Util.openPopup(url, owner ? owner : scriptList, properties)
    }

    function showError() {
        openPopup("qrc:/Confirmation.qml", {
            caller: mainWindow(),
            isExclamation: true,
            confirmationTitle: qsTr("ATTENTION"),
            confirmationText: qsTr("Cannot create script, name is not unique or contains special characters.")
        })
    }

    // Walks down from the top of the model to its root folder along the
    // folders the controller says lie on the way, and opens them all.
    function openRoot() {
        var m = tree.model
        if (!m)
            return
        var index = null
        var path = ""
        for (;;) {
            var count = index ? m.rowCount(index) : m.rowCount()
            var next = null
            for (var r = 0; r < count && !next; ++r) {
                var child = index ? m.index(r, 0, index) : m.index(r, 0)
                var childPath = m.data(child, Qt.UserRole + 1)
                if (controller.needExpandTree(childPath, m)) {
                    next = child
                    path = childPath
                }
            }
            if (!next)
                break
            index = next
        }
        if (!index)
            return
        // "/" has depth 0, each folder below it one more.
        tree.hiddenDepth = path.split("/").filter(function(s) { return s !== "" }).length
        tree.expandToIndex(index)
        var row = tree.rowAtIndex(index)
        if (row >= 0 && !tree.isExpanded(row))
            tree.expand(row)
        // The root's own row is hidden: its first item is the first row shown.
        tree.firstShownRow = row + 1
    }

    // The keyboard focus to row `row` of the tree, when that row is shown.
    function focusRow(row) {
        if (row < tree.firstShownRow || row >= tree.rows)
            return
        tree.positionViewAtRow(row, TableView.Contain)
        tree.forceLayout()
        var node = tree.itemAtCell(Qt.point(0, row))
        if (node && node.shown)
            node.forceActiveFocus(Qt.TabFocusReason)
    }

    // A key on a focused row of the tree; true when the row took it.
    function nodeKey(node, event) {
        if (KeyNav.activates(event)) {
            if (!event.isAutoRepeat)
                select(node.row, node.filePath, node.isDir)
            return true
        }
        if (event.modifiers !== Qt.NoModifier)
            return false
        switch (event.key) {
        case Qt.Key_Up:
            focusRow(node.row - 1)
            return true
        case Qt.Key_Down:
            focusRow(node.row + 1)
            return true
        case Qt.Key_Right:
            if (node.isDir && !node.expanded)
                tree.expand(node.row)
            return true
        case Qt.Key_Left:
            if (node.isDir && node.expanded)
                tree.collapse(node.row)
            return true
        }
        return false
    }

    function select(row, path, isDir) {
        if (isDir)
            tree.toggleExpanded(row)
        tree.selRow = row
        selPath = path
        selIsDir = isDir
        fillEditor()
    }

    function clearSelection() {
        tree.selRow = -1
        selPath = ""
        selIsDir = false
        fillEditor()
    }

    function fillEditor() {
        if (selPath === "") {
            nameField.enabled = false
            nameField.text = " "
            contentArea.enabled = false
            contentArea.text = ""
            typeRadios.visible = false
            typeRadios.enabled = false
            return
        }
        nameField.text = controller.fileNameNoExt(selPath)
        nameField.enabled = canEdit
        if (selIsDir) {
            contentArea.enabled = false
            contentArea.text = ""
            typeRadios.visible = false
            typeRadios.enabled = false
            return
        }
        contentArea.text = controller.fileContent(selPath)
        contentArea.enabled = canEdit
        typeRadios.visible = true
        typeRadios.enabled = canEdit
        if (controller.fileNameExt(selPath) === "js")
            javaScriptRadio.checked = true
        else
            pythonRadio.checked = true
    }

    function addItem(isFile) {
        var popup = openPopup("qrc:/CreateBookmarklet.qml", {
            title: isFile ? qsTr("Add New Script") : qsTr("Add New Script Group"),
            isFile: isFile
        })
        if (!popup)
            return
        // The popup stays open with its input until the item exists.
        popup.ok.connect(function(name, type, script) {
            if (controller.addBookmarklet(selPath, name, isFile, type, script) === -1)
                showError()
            else
                popup.close()
        })
    }

    function deleteItem() {
        var path = selPath
        var popup = openPopup("qrc:/Confirmation.qml", {
            caller: mainWindow(),
            confirmationText: qsTr("Do You want to delete selected item?")
        })
        if (!popup)
            return
        popup.ok.connect(function() {
            controller.deleteBookmarklet(path)
            if (selPath === path)
                clearSelection()
        })
    }

    function save() {
        var isFile = contentArea.enabled
        var type = javaScriptRadio.checked ? 0 : 1
        var name = nameField.text
        if (!controller.updateBookmarklet(selPath, name, contentArea.text, isFile, type)) {
            showError()
            return
        }
        // Follow the item to its new name; a file renamed only in letter
        // case keeps its name on disk.
        var cut = selPath.lastIndexOf("/")
        var oldName = selPath.substring(cut + 1)
        var newName = isFile ? name + (type === 0 ? ".js" : ".py") : name
        var renamed = isFile ? newName.toLowerCase() !== oldName.toLowerCase() : newName !== oldName
        if (renamed)
            selPath = selPath.substring(0, cut + 1) + newName
    }

    Component.onCompleted: openRoot()

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "treePanel"
            Layout.preferredWidth: 300
            Layout.fillHeight: true
            color: scriptList.designColor("background")
            clip: true

            Rectangle {
                id: header
                objectName: "header"
                z: 1
                width: parent.width
                height: 30
                color: scriptList.designColor("popupBackground")

                RowLayout {
                    anchors.fill: parent
                    spacing: 0

                    ZarvoText {
                        id: titleText
                        objectName: "title"
                        Layout.preferredWidth: 100
                        Layout.alignment: Qt.AlignVCenter
                        color: scriptList.designColor("backgroundText")
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    ButtonImage {
                        objectName: "addGroupButton"
                        visible: scriptList.canEdit
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        sourceSizeheight: 24
                        image: "qrc:/img/add-square"
                        toolTipText: qsTr("Add Group")
                        toolTipTextBold: qsTr("[Add Group]")
                        isLeftTooTip: true
                        doClickWorkaround: true
                        onClicked: scriptList.addItem(false)
                    }
                    ButtonImage {
                        objectName: "addScriptButton"
                        visible: scriptList.canEdit
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        sourceSizeheight: 24
                        image: "qrc:/img/plus"
                        toolTipText: qsTr("Add Script")
                        toolTipTextBold: qsTr("[Add Script]")
                        isLeftTooTip: true
                        doClickWorkaround: true
                        onClicked: scriptList.addItem(true)
                    }
                    ButtonImage {
                        objectName: "deleteButton"
                        visible: scriptList.canEdit
                        enabled: nameField.enabled
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        sourceSizeheight: 24
                        image: "qrc:/img/bin"
                        toolTipText: qsTr("Deletes selected item")
                        toolTipTextBold: qsTr("[Delete]")
                        isLeftTooTip: true
                        doClickWorkaround: true
                        onClicked: scriptList.deleteItem()
                    }
                }
            }

            TreeView {
                id: tree
                objectName: "tree"
                property int selRow: -1
                property int hiddenDepth: -1
                // The row Tab reaches: the one last focused, else the first shown.
                property int keyRow: -1
                property int firstShownRow: -1
                Accessible.role: Accessible.Tree
                Accessible.name: scriptList.title

                anchors.top: header.bottom
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.leftMargin: -15
                anchors.right: parent.right
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                onModelChanged: scriptList.openRoot()
                // The names take the whole panel. The view would size the
                // column once, from the rows loaded first: the hidden ones.
                columnWidthProvider: function(column) { return column === 0 ? Math.max(1, tree.width) : -1 }
                onWidthChanged: forceLayout()

                delegate: Item {
                    id: node
                    objectName: "node"
                    required property TreeView treeView
                    required property bool isTreeNode
                    required property bool expanded
                    required property bool hasChildren
                    required property int depth
                    required property int row
                    required property int column
                    required property string filePath
                    required property string fileName

                    readonly property bool isDir: isTreeNode && hasChildren
                    readonly property bool shown: controller.isTreeNodeVisible(filePath, treeView.model)
                    readonly property real indent: 20 * tree.hiddenDepth

                    // A hidden row shows nothing, but the view wants some width.
                    implicitWidth: Math.max(1, 5 + label.x + label.implicitWidth + 5)
                    implicitHeight: shown ? label.implicitHeight * 1.5 : 0.01
                    activeFocusOnTab: shown && isTreeNode
                                      && (tree.keyRow >= 0 ? row === tree.keyRow : row === tree.firstShownRow)
                    onActiveFocusChanged: if (activeFocus) tree.keyRow = row
                    Keys.onPressed: (event) => { event.accepted = scriptList.nodeKey(node, event) }
                    Accessible.role: Accessible.TreeItem
                    Accessible.name: shown ? fileName : ""
                    Accessible.ignored: !shown
                    Accessible.description: isDir ? qsTr("Group") : ""

                    FocusRing {
                        inset: true
                        shown: node.activeFocus
                    }

                    Text {
                        id: expander
                        objectName: "expander"
                        visible: node.shown && node.isDir
                        x: 5 + 20 * node.depth - node.indent
                        anchors.verticalCenter: parent.verticalCenter
                        text: "▸"
                        textFormat: Text.PlainText
                        font.pointSize: 8
                        color: scriptList.designColor("backgroundText")
                        rotation: node.expanded ? 90 : 0
                    }
                    ZarvoText {
                        id: label
                        objectName: "label"
                        visible: node.shown
                        x: node.isTreeNode ? 5 + 20 * (node.depth + 1) - node.depth - node.indent
                                           : 5 - node.depth - node.indent
                        width: Math.max(0, node.width - 5 - x)
                        anchors.verticalCenter: parent.verticalCenter
                        text: node.isTreeNode && node.shown ? node.fileName : ""
                        font.bold: node.isTreeNode && node.filePath === scriptList.selPath
                        color: scriptList.designColor("backgroundText")
                    }
                    TapHandler {
                        enabled: node.shown && node.isTreeNode
                        onTapped: scriptList.select(node.row, node.filePath, node.isDir)
                    }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: false
                Layout.preferredHeight: 30
                spacing: 0

                ZarvoTextField {
                    id: nameField
                    objectName: "nameField"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 25
                    label: qsTr("Name:")
                    enabled: false
                    text: " "
                }
                RowLayout {
                    id: typeRadios
                    objectName: "typeRadios"
                    Layout.fillWidth: false
                    visible: false
                    enabled: false
                    spacing: 0

                    ZarvoRadioButton {
                        id: javaScriptRadio
                        objectName: "javaScriptRadio"
                        Layout.preferredWidth: 100
                        Layout.preferredHeight: 25
                        text: qsTr("JavaScript")
                        checked: true
                    }
                    ZarvoRadioButton {
                        id: pythonRadio
                        objectName: "pythonRadio"
                        Layout.preferredWidth: 100
                        Layout.preferredHeight: 25
                        text: qsTr("Python")
                    }
                }
                ZarvoButton {
                    objectName: "saveButton"
                    visible: scriptList.canEdit
                    enabled: nameField.enabled
                    Layout.preferredWidth: 120
                    Layout.preferredHeight: 30
                    text: qsTr("Save Changes")
                    onClicked: scriptList.save()
                }
            }
            ZarvoTextArea {
                id: contentArea
                objectName: "contentArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                label: qsTr("Script:")
                enabled: false
            }
        }
    }
}
