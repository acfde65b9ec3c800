import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.platform as Platform
import "qrc:/jsutil.js" as Util
import "qrc:/keynav.js" as KeyNav

// Creates a workspace or changes its settings: name, identity options,
// network route, password manager and logo. Nothing is stored before OK.
// The name has the keyboard focus at first; Return acts as OK.
Popup {
    id: root
    objectName: "editWorkspace"
    property bool isNew: false
    property var workspace: null
    property var caller: null
    property var design: caller && typeof caller.getDesign === "function" ? caller.getDesign() : null
    property string imagePath: isNew || !workspace ? "" : workspace.imageBase64
    property int labelWidth: 100
    property int currentProxyId: isNew || !workspace ? 0 : workspace.getObjectIndex(controller.proxies, workspace.proxy)

    // The seed as it was stored, for a reset that is not confirmed.
    property real storedSeed: 0
    property bool seedReset: false
    property bool accepted: false

    // The configured managers, plus the stored one when it is no longer
    // offered, so that an edit shows and keeps it.
    readonly property var passwordManagerChoices: {
        var list = controller.passwordManagers.slice()
        if (!isNew && workspace && workspace.passwordManager !== "" && list.indexOf(workspace.passwordManager) < 0)
            list.push(workspace.passwordManager)
        return list
    }

    function getCurrentPasswordManager() {
        if (isNew || !workspace)
            return 0
        var at = passwordManagerChoices.indexOf(workspace.passwordManager)
        return at < 0 ? 0 : at
    }

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    function attention(text) {
        return Util.openPopup("qrc:/Confirmation.qml", root.caller, { caller: root.caller, isExclamation: true,
                                                                objectName: "attention",
                                                                confirmationTitle: qsTr("ATTENTION"),
                                                                confirmationText: text })
    }

    function resetSeed() {
        if (isNew || !workspace)
            return
        workspace.resetOverrideFingerprintSeed()
        seedReset = true
    }

    function openProxySettings() {
        var host = root.parent
        return Util.openPopup("qrc:/Settings.qml", host, { caller: host, currentIndex: 1 })
    }

    function currentProxy() {
        var proxies = controller.proxies
        var at = proxyCombo.currentIndex
        return at >= 0 && at < proxies.length ? proxies[at] : null
    }

    // The proxy in the combo, by id: when the list changes (a proxy added
    // or deleted through EDIT) the combo stays on it, and shows none once it
    // is deleted, never the proxy that moved into its place.
    property string chosenProxyId: ""
    function proxyIndexOf(id) {
        var proxies = controller.proxies
        for (var i = 0; i < proxies.length; ++i)
            if (proxies[i] && proxies[i].id === id)
                return i
        return -1
    }
    function followChosenProxy() {
        // A new workspace starts on the first proxy, also one added later.
        if (chosenProxyId === "" && isNew && controller.proxies.length > 0)
            chosenProxyId = controller.proxies[0].id
        proxyCombo.currentIndex = chosenProxyId === "" ? -1 : proxyIndexOf(chosenProxyId)
    }
    Connections {
        target: controller
        function onProxiesChanged() { followProxies.restart() }
    }
    // After the combo has taken the new list.
    Timer {
        id: followProxies
        interval: 0
        onTriggered: root.followChosenProxy()
    }

    function accept() {
        var name = textName.text
        if (name === "") {
            textName.showError()
            return
        }
        var renamed = isNew || name.toLowerCase() !== workspace.name.toLowerCase()
        if (renamed && controller.hasDuplicate(name, controller.workspaces)) {
            attention(qsTr("This name already exists. Please enter a non-existing name."))
            return
        }
        var latValue = parseFloat(lat.text)
        if (isNaN(latValue) || latValue < -90 || latValue > 90) {
            attention(qsTr("Latitude is specified in degrees within the range [-90, 90]"))
            return
        }
        var lonValue = parseFloat(lon.text)
        if (isNaN(lonValue) || lonValue < -180 || lonValue > 180) {
            attention(qsTr("Longitude is specified in degrees within the range [-180, 180]"))
            return
        }
        var useProxy = proxyEnabled.checked
        var proxy = useProxy ? currentProxy() : null
        // Proxy use without a proxy would open the workspace on the
        // investigator's own address.
        if (useProxy && !proxy) {
            attention(qsTr("Please choose the proxy of this workspace, or use the system network settings."))
            return
        }
        var customPm = pmEnabled.checked
        var pm = pmCombo.count > 0 ? pmCombo.currentText : ""
        if (isNew) {
            accepted = true
            close()
            controller.addWorkspace(name, useProxy, proxy, imagePath, logoTypeOn.checked ? 1 : 0,
                                    addLocationFingerprint.checked, overrideFingerprint.checked,
                                    autoRegex.checked, overrideLocation.checked, latValue, lonValue,
                                    customPm, pm)
            return
        }
        // Without proxy use no proxy is kept, so no proxy password travels
        // with it. A store the file refuses leaves the workspace as it was
        // (a reset seed included) and says so.
        accepted = controller.saveWorkspace(workspace, {
            name: name, proxyEnabled: useProxy, proxy: proxy, logoType: logoTypeOn.checked ? 1 : 0,
            image: imagePath, addLocationFingerprint: addLocationFingerprint.checked,
            overrideFingerprint: overrideFingerprint.checked, autoRegex: autoRegex.checked,
            overrideLocation: overrideLocation.checked, overrideLat: latValue, overrideLon: lonValue,
            isLocalPasswordManager: !customPm, passwordManager: pm })
        close()
    }

    Component.onCompleted: {
        if (!isNew && workspace)
            storedSeed = workspace.overrideFingerprintSeed
        var proxy = currentProxy()
        chosenProxyId = proxy ? proxy.id : ""
    }

    // A seed reset counts only with OK.
    onClosed: {
        if (!accepted && seedReset && workspace)
            workspace.overrideFingerprintSeed = storedSeed
    }

    width: 600
    // The given heights, grown where the rows need more (without the
    // identity options the rows of the other settings still need about 360).
    height: Math.max(controller.isGadrell ? 550 : 300, implicitContentHeight + topPadding + bottomPadding)
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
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

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 20

            ColumnLayout {
                Layout.preferredWidth: 400
                Layout.maximumWidth: 400
                Layout.alignment: Qt.AlignTop
                spacing: 4

                ZarvoText {
                    objectName: "title"
                    text: root.isNew ? qsTr("ADD NEW WORKSPACE") : qsTr("MODIFY WORKSPACE")
                    font.pointSize: 12
                    color: root.designColor("popupText")
                }
                RowLayout {
                    Layout.fillWidth: true
                    ZarvoText {
                        Layout.leftMargin: 10
                        Layout.preferredWidth: root.labelWidth
                        text: qsTr("Name")
                        color: root.designColor("popupText")
                    }
                    ZarvoTextField {
                        id: textName
                        objectName: "textName"
                        Layout.fillWidth: true
                        maximumLength: 25
                        hint: qsTr("Workspace Name")
                        text: root.isNew || !root.workspace ? "" : root.workspace.name
                        Component.onCompleted: textField.forceActiveFocus()
                    }
                }

                ColumnLayout {
                    objectName: "identityOptions"
                    visible: controller.isGadrell
                    Layout.fillWidth: true
                    spacing: 2

                    ZarvoCheckBox {
                        id: addLocationFingerprint
                        objectName: "addLocationFingerprint"
                        text: qsTr("Activate Smart Localiser")
                        Component.onCompleted: checked = root.isNew || !root.workspace ? true : root.workspace.addLocationFingerprint
                    }
                    RowLayout {
                        ZarvoCheckBox {
                            id: overrideFingerprint
                            objectName: "overrideFingerprint"
                            text: qsTr("Override Fingerprint")
                            Component.onCompleted: checked = root.isNew || !root.workspace ? true : root.workspace.overrideFingerprint
                        }
                        ZarvoButton {
                            id: overrideFingerprintSeed
                            objectName: "overrideFingerprintSeed"
                            width: 150
                            text: qsTr("Reset Fingerprint Seed")
                            enabled: overrideFingerprint.checked
                            onClicked: root.resetSeed()
                        }
                        ZarvoText {
                            objectName: "seedDigest"
                            visible: overrideFingerprint.checked
                            color: root.designColor("popupText")
                            text: root.isNew || !root.workspace ? "" : root.workspace.overrideFingerprintSeedHashTruncated
                        }
                    }
                    RowLayout {
                        ZarvoCheckBox {
                            id: overrideLocation
                            objectName: "overrideLocation"
                            text: qsTr("Custom GPS")
                            Component.onCompleted: checked = root.isNew || !root.workspace ? false : root.workspace.overrideLocation
                        }
                        ZarvoText { text: qsTr("LAT"); color: root.designColor("popupText") }
                        ZarvoTextField {
                            id: lat
                            objectName: "lat"
                            Layout.preferredWidth: 125
                            enabled: overrideLocation.checked
                            label: qsTr("LAT")
                            text: root.isNew || !root.workspace ? "51.1739726374" : String(root.workspace.overrideLat)
                        }
                        ZarvoText { text: qsTr("LON"); color: root.designColor("popupText") }
                        ZarvoTextField {
                            id: lon
                            objectName: "lon"
                            Layout.preferredWidth: 125
                            enabled: overrideLocation.checked
                            label: qsTr("LON")
                            text: root.isNew || !root.workspace ? "-1.82237671048" : String(root.workspace.overrideLon)
                        }
                    }
                    ZarvoCheckBox {
                        id: autoRegex
                        objectName: "autoRegex"
                        text: qsTr("Do regex on every page load")
                        Component.onCompleted: checked = root.isNew || !root.workspace ? false : root.workspace.autoRegex
                    }
                }

                ZarvoText {
                    text: qsTr("Proxy Settings")
                    font.pointSize: 12
                    color: root.designColor("popupText")
                }
                ButtonGroup { id: proxyGroup }
                ZarvoRadioButton {
                    id: systemNetwork
                    objectName: "systemNetwork"
                    ButtonGroup.group: proxyGroup
                    text: qsTr("Use system network settings")
                    checked: root.isNew || !root.workspace || !root.workspace.proxyEnabled
                }
                ZarvoRadioButton {
                    id: proxyEnabled
                    objectName: "proxyEnabled"
                    ButtonGroup.group: proxyGroup
                    text: qsTr("Use a specific proxy settings")
                    checked: !root.isNew && root.workspace ? root.workspace.proxyEnabled : false
                }
                RowLayout {
                    ZarvoComboBox {
                        id: proxyCombo
                        objectName: "proxyCombo"
                        Layout.preferredWidth: 290
                        enabled: proxyEnabled.checked
                        Accessible.name: proxyEnabled.text
                        model: controller.proxies
                        textRole: "name"
                        currentIndex: root.currentProxyId
                        displayText: enabled ? currentText : ""
                        onActivated: function(index) {
                            var proxy = root.currentProxy()
                            root.chosenProxyId = proxy ? proxy.id : ""
                        }
                        delegate: ItemDelegate {
                            id: proxyRow
                            required property var modelData
                            required property int index
                            width: proxyCombo.width
                            highlighted: proxyCombo.highlightedIndex === index
                            background: Rectangle { color: root.designColor("inputBackground") }
                            contentItem: Text {
                                text: proxyRow.modelData ? proxyRow.modelData.name : ""
                                textFormat: Text.PlainText
                                font.pointSize: 8
                                font.bold: proxyRow.highlighted
                                elide: Text.ElideRight
                                verticalAlignment: Text.AlignVCenter
                                color: root.designColor("inputText")
                            }
                        }
                    }
                    ZarvoButton {
                        objectName: "editProxiesButton"
                        text: qsTr("EDIT")
                        onClicked: root.openProxySettings()
                    }
                }
                ButtonGroup { id: pmGroup }
                ZarvoRadioButton {
                    id: localPm
                    objectName: "localPm"
                    ButtonGroup.group: pmGroup
                    text: qsTr("Use local Password Manager")
                    checked: root.isNew || !root.workspace ? true : root.workspace.isLocalPasswordManager
                }
                ZarvoRadioButton {
                    id: pmEnabled
                    objectName: "pmEnabled"
                    ButtonGroup.group: pmGroup
                    text: qsTr("Use a specific Password Manager")
                    checked: !localPm.checked
                }
                ZarvoComboBox {
                    id: pmCombo
                    objectName: "pmCombo"
                    Layout.fillWidth: true
                    enabled: pmEnabled.checked
                    Accessible.name: pmEnabled.text
                    model: root.passwordManagerChoices
                    currentIndex: root.getCurrentPasswordManager()
                }
            }

            ColumnLayout {
                Layout.preferredWidth: 150
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 35
                spacing: 4

                ButtonGroup { id: logoGroup }
                ZarvoRadioButton {
                    id: noImage
                    objectName: "noImage"
                    ButtonGroup.group: logoGroup
                    text: qsTr("No Image")
                    checked: root.isNew || !root.workspace || root.workspace.logoType === 0
                }
                ZarvoRadioButton {
                    id: logoTypeOn
                    objectName: "logoTypeOn"
                    ButtonGroup.group: logoGroup
                    text: qsTr("Custom Image")
                    checked: !root.isNew && root.workspace ? root.workspace.logoType === 1 : false
                }
                Item {
                    objectName: "imageArea"
                    Layout.leftMargin: 15
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: 100

                    ButtonImage {
                        objectName: "chooseImageButton"
                        anchors.fill: parent
                        visible: logoTypeOn.checked && root.imagePath === ""
                        image: "qrc:/img/file-add"
                        sourceSizeheight: 100
                        accessibleName: logoTypeOn.text
                        accessibleDescription: fileDialogOpenImage.title
                        onClicked: fileDialogOpenImage.open()
                    }
                    ZarvoImage {
                        id: logo
                        objectName: "logo"
                        anchors.fill: parent
                        visible: logoTypeOn.checked && root.imagePath !== ""
                        fillMode: Image.Pad
                        sourceSize.width: 100
                        sourceSize.height: 100
                        source: visible ? root.imagePath : ""
                        // The chosen logo is the button for another one.
                        activeFocusOnTab: true
                        Keys.onPressed: (event) => {
                            if (KeyNav.activates(event)) {
                                event.accepted = true
                                fileDialogOpenImage.open()
                            }
                        }
                        Accessible.role: Accessible.Button
                        Accessible.name: logoTypeOn.text
                        Accessible.description: fileDialogOpenImage.title
                        Accessible.onPressAction: fileDialogOpenImage.open()
                        FocusRing {
                            shown: logo.activeFocus
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: fileDialogOpenImage.open()
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 20
            ZarvoButton {
                id: cancelButton
                objectName: "cancelButton"
                text: qsTr("CANCEL")
                enabled: controller.connectionStatus !== -2
                onClicked: root.close()
            }
            ZarvoButton {
                id: okButton
                objectName: "okButton"
                text: qsTr("OK")
                enabled: controller.connectionStatus !== -2
                onClicked: root.accept()
            }
        }
    }

    ZarvoFileDialog {
        id: fileDialogOpenImage
        objectName: "fileDialogOpenImage"
        title: qsTr("Open File")
        isImage: true
        fileMode: Platform.FileDialog.OpenFile
        onAccepted: root.imagePath = String(file)
    }
}
