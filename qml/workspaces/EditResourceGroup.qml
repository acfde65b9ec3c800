import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util

// Adds a named group to a workspace's list or renames one. The name stays in
// the dialog until OK stores it; CANCEL leaves everything as stored. The
// name has the keyboard focus at first; Return acts as OK.
Popup {
    id: root
    objectName: "editResourceGroup"
    property bool isNew: false
    property bool nameChanged: false
    property var resource: null
    property var workspace: null
    property var caller: null
    // Its row went while it was edited: nothing is left to store.
    property bool removedElsewhere: false
    property var design: caller && typeof caller.getDesign === "function" ? caller.getDesign() : null
    property string editName: ""
    // The name as read when the dialog opened: OK stores it only when changed.
    property string openedName: ""

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    // Another group bears the name, letter case ignored; the "Ungrouped"
    // placeholder counts.
    function isDuplicateName(name) {
        var list = workspace ? workspace.resources : []
        var lower = name.toLowerCase()
        for (var i = 0; i < list.length; ++i) {
            var other = list[i]
            if (other && other.isGroup && other.id !== resource.id && other.name.toLowerCase() === lower)
                return true
        }
        return false
    }

    function attention(text) {
        return Util.openPopup("qrc:/Confirmation.qml", main, { caller: root.caller, isExclamation: true,
                                                                objectName: "attention",
                                                                confirmationTitle: qsTr("ATTENTION"),
                                                                confirmationText: text })
    }

    function accept() {
        if (!resource) {
            close()
            return
        }
        if (textName.text === "") {
            textName.showError()
            return
        }
        if (nameChanged && isDuplicateName(editName)) {
            attention(qsTr("This name already exists. Please enter a non-existing name."))
            return
        }
        if (!controller.saveResource(resource, { name: editName, opened: { name: openedName } }, [])) {
            // A removal found on the way has said so and closed the dialog.
            if (!removedElsewhere)
                attention(qsTr("The group could not be stored. Nothing was changed."))
            return
        }
        var entry = resource
        var ws = workspace
        close()
        if (isNew)
            controller.addResource(ws, entry, 0)
        else
            controller.updateWorkspace(ws)
    }

    function reject() {
        if (isNew && resource)
            controller.destroyObject(resource)
        close()
    }

    Component.onCompleted: {
        if (resource) {
            editName = resource.name
            openedName = resource.name
        }
    }

    Connections {
        target: root.workspace
        ignoreUnknownSignals: true
        function onResourceRemoved(removed) {
            if (removed !== root.resource || root.removedElsewhere)
                return
            root.removedElsewhere = true
            root.attention(qsTr("This group was removed elsewhere (by a browser window of its workspace). Nothing was stored."))
            root.close()
        }
    }

    width: 300
    height: 150
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    onOpened: textName.textField.forceActiveFocus()

    background: Rectangle {
        color: root.designColor("popupBackground")
        radius: 5
        border.width: 1
    }

    contentItem: ColumnLayout {
        spacing: 5
        // Return where no button takes it itself.
        Keys.onReturnPressed: okButton.clicked()
        Keys.onEnterPressed: okButton.clicked()

        ZarvoText {
            objectName: "title"
            Layout.fillWidth: true
            text: root.isNew ? qsTr("ADD NEW GROUP") : qsTr("MODIFY GROUP")
            font.pointSize: 12
            color: root.designColor("popupText")
        }
        ZarvoText { text: qsTr("Name"); color: root.designColor("popupText") }
        ZarvoTextField {
            id: textName
            objectName: "textName"
            Layout.fillWidth: true
            hint: qsTr("Group Name")
            maximumLength: 25
            text: root.editName
            Component.onCompleted: textField.forceActiveFocus()
            onTextChanged: {
                if (!root.resource || text === root.editName)
                    return
                root.nameChanged = true
                root.editName = text
            }
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 20
            ZarvoButton {
                id: cancelButton
                objectName: "cancelButton"
                text: qsTr("CANCEL")
                onClicked: root.reject()
            }
            ZarvoButton {
                id: okButton
                objectName: "okButton"
                text: qsTr("OK")
                onClicked: root.accept()
            }
        }
    }
}
