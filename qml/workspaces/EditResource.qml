import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util

// Adds a resource to a workspace or modifies one. The edits stay in the
// dialog; OK stores them all at once, CANCEL leaves everything as stored.
// The name has the keyboard focus at first; Return acts as OK (in the name,
// first on to an empty address).
Popup {
    id: root
    objectName: "editResource"
    property bool isNew: false
    property bool nameChanged: false
    property var resource: null
    property var workspace: null
    property int currentGroupId: isNew || !workspace || !resource ? 0 : controller.getResourceGroupId(workspace, resource)
    property var caller: null
    // Its row went while it was edited: nothing is left to store.
    property bool removedElsewhere: false
    property var design: caller && typeof caller.getDesign === "function" ? caller.getDesign() : null

    // The fields as edited, read from the resource once, and as they were
    // read: OK stores only what the user changed.
    property var openedFields: ({})
    property string editName: ""
    property string editUrl: ""
    property string editUserAgent: ""
    property string editScript: ""
    property bool editExecute: false

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    // A text without a scheme gets "https://"; "host:port" counts as no scheme.
    function completeUrl(text) {
        if (text.indexOf(":/") >= 0 || text.indexOf(":\\") >= 0)
            return text
        var scheme = /^[A-Za-z][A-Za-z0-9+.\-]*:(.*)$/.exec(text)
        if (scheme && !/^\d*([\/?#].*)?$/.test(scheme[1]))
            return text
        return "https://" + text
    }

    function applyUrlCompletion() {
        var completed = completeUrl(textUrl.text)
        if (completed !== textUrl.text)
            textUrl.text = completed
        editUrl = completed
    }

    // Another entry of the same kind bears the name, letter case ignored.
    function isDuplicateName(name) {
        var list = workspace ? workspace.resources : []
        var lower = name.toLowerCase()
        for (var i = 0; i < list.length; ++i) {
            var other = list[i]
            if (other && other.id !== resource.id && other.isGroup === resource.isGroup
                    && other.name.toLowerCase() === lower)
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

    function groupAt(index) {
        if (index <= 0 || !workspace)
            return 0
        var groups = workspace.resourceGroups
        return index < groups.length ? groups[index] : 0
    }

    function accept() {
        if (!resource) {
            close()
            return
        }
        var emptyUrl = textUrl.text === ""
        var emptyName = textName.text === ""
        if (emptyUrl)
            textUrl.showError()
        if (emptyName)
            textName.showError()
        if (emptyUrl || emptyName)
            return
        applyUrlCompletion()
        if (nameChanged && isDuplicateName(editName)) {
            attention(qsTr("This name already exists. Please enter a non-existing name."))
            return
        }
        var fields = { name: editName, value: editUrl, userAgent: editUserAgent,
                       initialScript: editScript, executeInitialScript: editExecute, opened: openedFields }
        // Without the headers block the stored headers stay as they are.
        var headers = headersLoader.block ? headersLoader.block.changes() : []
        if (!controller.saveResource(resource, fields, headers)) {
            // A removal found on the way has said so and closed the dialog.
            if (!removedElsewhere)
                attention(qsTr("The resource could not be stored. Nothing was changed."))
            return
        }
        var group = groupAt(textGroup.currentIndex)
        var entry = resource
        var ws = workspace
        var moved = textGroup.currentIndex !== currentGroupId
        close()
        if (isNew)
            controller.addResource(ws, entry, group)
        else if (moved)
            controller.changeResourceGroup(entry, group)
        else
            controller.updateWorkspace(ws)
    }

    function reject() {
        if (isNew && resource)
            controller.destroyObject(resource)
        close()
    }

    function test() {
        applyUrlCompletion()
        return Util.openPopup("qrc:/JSTest.qml", root.parent, {
            caller: root.caller, testUrl: textUrl.text, jscript: initialScript.text,
            workspace: root.workspace, userAgent: editUserAgent,
            headers: headersLoader.block ? headersLoader.block.currentEntries() : [],
            objectName: "jsTest" })
    }

    // Headers that could not be read would look like none, and OK would
    // drop them: the dialog does not open on such a list.
    onOpened: {
        textName.textField.forceActiveFocus()
        var unread = headersLoader.block ? headersLoader.block.readFailed : resource && !resource.headersRead()
        if (resource && !isNew && unread) {
            attention(qsTr("The headers of this resource could not be read from the settings database (another program may be writing it). Try again in a moment."))
            close()
        }
    }

    Component.onCompleted: {
        if (!resource)
            return
        editName = resource.name
        editUrl = resource.value
        editUserAgent = resource.userAgent
        editScript = resource.initialScript
        editExecute = resource.executeInitialScript
        openedFields = { name: editName, value: editUrl, userAgent: editUserAgent, initialScript: editScript,
                   executeInitialScript: editExecute }
    }

    // A reload from the database may drop the entry while it is edited:
    // nothing is left to store then.
    Connections {
        target: root.workspace
        ignoreUnknownSignals: true
        function onResourceRemoved(removed) {
            if (removed !== root.resource || root.removedElsewhere)
                return
            root.removedElsewhere = true
            root.attention(qsTr("This resource was removed elsewhere (by a browser window of its workspace). Nothing was stored."))
            root.close()
        }
    }

    width: 600
    height: controller.isGadrell ? 650 : 450
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose

    background: Rectangle {
        color: root.designColor("popupBackground")
        radius: 5
        border.width: 1
    }

    contentItem: ColumnLayout {
        spacing: 5
        // Return where no field or button takes it itself.
        Keys.onReturnPressed: okButton.clicked()
        Keys.onEnterPressed: okButton.clicked()

        ZarvoText {
            objectName: "title"
            Layout.fillWidth: true
            text: root.isNew ? qsTr("ADD NEW RESOURCE") : qsTr("MODIFY RESOURCE")
            font.pointSize: 12
            color: root.designColor("popupText")
        }
        ZarvoText { text: qsTr("Name"); color: root.designColor("popupText") }
        ZarvoTextField {
            id: textName
            objectName: "textName"
            Layout.fillWidth: true
            hint: qsTr("Resource Name")
            maximumLength: 40
            text: root.editName
            focus: true
            Component.onCompleted: textField.forceActiveFocus()
            onTextChanged: {
                if (!root.resource || text === root.editName)
                    return
                root.nameChanged = true
                root.editName = text
            }
            function accept() {
                if (textUrl.text === "")
                    textUrl.textField.forceActiveFocus()
                else
                    root.accept()
            }
            Keys.onReturnPressed: textName.accept()
            Keys.onEnterPressed: textName.accept()
        }
        ZarvoText { text: qsTr("URL"); color: root.designColor("popupText") }
        ZarvoTextField {
            id: textUrl
            objectName: "textUrl"
            Layout.fillWidth: true
            hint: qsTr("Resource URL")
            dissalowSpaces: true
            text: root.editUrl
            onTextChanged: root.editUrl = text
        }
        ZarvoText { text: qsTr("User Agent"); color: root.designColor("popupText") }
        ZarvoTextField {
            id: textUserAgent
            objectName: "textUserAgent"
            Layout.fillWidth: true
            hint: qsTr("User Agent")
            selectByMouse: true
            text: root.editUserAgent
            onTextChanged: root.editUserAgent = text
        }
        ZarvoText { text: qsTr("Group"); color: root.designColor("popupText") }
        ZarvoComboBox {
            id: textGroup
            objectName: "textGroup"
            Layout.fillWidth: true
            Accessible.name: qsTr("Group")
            model: {
                var names = [qsTr("No Group")]
                var groups = root.workspace ? root.workspace.resourceGroups : []
                for (var i = 0; i < groups.length; ++i)
                    if (groups[i].id !== "")
                        names.push(groups[i].name)
                return names
            }
            currentIndex: root.currentGroupId
        }
        RowLayout {
            Layout.fillWidth: true
            ZarvoCheckBox {
                id: executeInitialScript
                objectName: "executeInitialScript"
                text: qsTr("Use Custom Script on Page Load")
                checked: root.editExecute
                onCheckedChanged: root.editExecute = checked
            }
            Item { Layout.fillWidth: true }
            ZarvoButton {
                id: testButton
                objectName: "testButton"
                text: qsTr("TEST")
                enabled: controller.connectionStatus !== -2
                onClicked: root.test()
            }
        }
        ZarvoTextArea {
            id: initialScript
            objectName: "initialScript"
            Layout.fillWidth: true
            Layout.preferredHeight: 75
            font.pointSize: 8
            leftPadding: 5
            placeholderText: qsTr("type in Custom JavaScript")
            text: root.editScript
            onTextChanged: root.editScript = text
        }
        Loader {
            id: headersLoader
            objectName: "headersLoader"
            // The loaded Headers block: the Loader only knows its item as an object.
            property var block: item
            Layout.fillWidth: true
            Layout.preferredHeight: active ? 200 : 0
            active: controller.isGadrell
            sourceComponent: Headers {
                source: root.resource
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
