import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util

// One proxy: its settings, a live test of the typed settings, and on OK a
// new stored proxy or the changes written into the existing one. It opens
// with the keyboard focus in the name; Return acts as OK.
Popup {
    id: popup
    objectName: "popup"

    property bool isNew: false
    property var proxy: null
    property var caller: null
    property var design: caller && typeof caller.getDesign === "function" ? caller.getDesign() : null
    property int labelWidth: 100
    // A running test would leave "ACQUIRING..." as the stored address.
    readonly property bool testing: controller.connectionStatus === -2

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    function testConnection() {
        controller.checkConnection(proxyIp.text, proxyPort.text, proxyUserName.text, proxyPassword.text,
                                   proxyType.currentText)
    }

    function showDuplicate() {
        Util.openPopup("qrc:/Confirmation.qml", caller, {
            "caller": caller,
            "objectName": "duplicateNotice",
            "confirmationTitle": qsTr("ATTENTION"),
            "isExclamation": true,
            "confirmationText": qsTr("This name already exists. Please enter a non-existing name.")
        })
    }

    function accept() {
        if (testing)
            return
        var missing = false
        var required = [proxyPort, proxyIp, textName]
        for (var i = 0; i < required.length; ++i) {
            if (required[i].text === "") {
                required[i].showError()
                missing = true
            }
        }
        if (missing)
            return

        var name = textName.text
        var checkName = isNew || !proxy || name.toLowerCase() !== proxy.name.toLowerCase()
        if (checkName && controller.hasDuplicate(name, controller.proxies)) {
            showDuplicate()
            return
        }

        var editing = proxy
        close()
        if (isNew || !editing) {
            controller.addProxy(name, proxyIp.text, proxyPort.text, proxyUserName.text, proxyPassword.text,
                                proxyType.currentText, proxyCountry.text, proxyPublicIp.text)
            return
        }
        // A store the file refuses leaves the proxy as it was and says so.
        controller.saveProxy(editing, { name: name, ip: proxyIp.text, port: proxyPort.text,
                                        userName: proxyUserName.text, password: proxyPassword.text,
                                        type: proxyType.currentText, publicIP: proxyPublicIp.text,
                                        country: proxyCountry.text })
    }

    width: 600
    height: 500
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: textName.textField.forceActiveFocus()

    background: Rectangle {
        objectName: "background"
        color: popup.designColor("popupBackground")
        radius: 5
        border.width: 1
    }

    contentItem: ColumnLayout {
        spacing: 8
        // Return where no field or button takes it itself.
        Keys.onReturnPressed: okButton.clicked()
        Keys.onEnterPressed: okButton.clicked()

        ZarvoText {
            objectName: "title"
            Layout.fillWidth: true
            font.pointSize: 12
            color: popup.designColor("popupText")
            text: popup.isNew ? qsTr("ADD NEW PROXY") : qsTr("MODIFY PROXY")
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            rowSpacing: 8

            ZarvoText {
                Layout.preferredWidth: popup.labelWidth
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                color: popup.designColor("popupText")
                text: qsTr("Name:")
            }
            ZarvoTextField {
                id: textName
                objectName: "textName"
                Layout.fillWidth: true
                hint: qsTr("Proxy Name")
                maximumLength: 25
                text: popup.proxy ? popup.proxy.name : ""
                Keys.onReturnPressed: okButton.clicked()
                Keys.onEnterPressed: okButton.clicked()
            }

            ZarvoText {
                Layout.preferredWidth: popup.labelWidth
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                color: popup.designColor("popupText")
                text: qsTr("Proxy IP:")
            }
            ZarvoTextField {
                id: proxyIp
                objectName: "proxyIp"
                Layout.fillWidth: true
                hint: qsTr("Proxy IP")
                dissalowSpaces: true
                text: popup.proxy ? popup.proxy.ip : ""
                Keys.onReturnPressed: okButton.clicked()
                Keys.onEnterPressed: okButton.clicked()
            }

            ZarvoText {
                Layout.preferredWidth: popup.labelWidth
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                color: popup.designColor("popupText")
                text: qsTr("Proxy Port")
            }
            ZarvoTextField {
                id: proxyPort
                objectName: "proxyPort"
                Layout.fillWidth: true
                hint: qsTr("Proxy Port")
                dissalowSpaces: true
                inputMethodHints: Qt.ImhDigitsOnly
                text: popup.proxy ? popup.proxy.port : ""
                Keys.onReturnPressed: okButton.clicked()
                Keys.onEnterPressed: okButton.clicked()
            }

            ZarvoText {
                Layout.preferredWidth: popup.labelWidth
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                color: popup.designColor("popupText")
                text: qsTr("Proxy Username")
            }
            ZarvoTextField {
                id: proxyUserName
                objectName: "proxyUserName"
                Layout.fillWidth: true
                hint: qsTr("Proxy Username")
                text: popup.proxy ? popup.proxy.userName : ""
                Keys.onReturnPressed: okButton.clicked()
                Keys.onEnterPressed: okButton.clicked()
            }

            ZarvoText {
                Layout.preferredWidth: popup.labelWidth
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                color: popup.designColor("popupText")
                text: qsTr("Proxy Password")
            }
            ZarvoTextField {
                id: proxyPassword
                objectName: "proxyPassword"
                Layout.fillWidth: true
                hint: qsTr("Proxy Password")
                echoMode: TextInput.Password
                text: popup.proxy ? popup.proxy.password.plainPassword : ""
                Keys.onReturnPressed: okButton.clicked()
                Keys.onEnterPressed: okButton.clicked()
            }

            ZarvoText {
                Layout.preferredWidth: popup.labelWidth
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                color: popup.designColor("popupText")
                text: qsTr("Proxy Type")
            }
            ZarvoComboBox {
                id: proxyType
                objectName: "proxyType"
                Layout.fillWidth: true
                Accessible.name: qsTr("Proxy Type")
                editable: false
                textRole: "text"
                model: ListModel {
                    ListElement { text: "HTTP" }
                    ListElement { text: "SOCKS" }
                }
                currentIndex: popup.proxy && popup.proxy.type === "SOCKS" ? 1 : 0
            }

            ZarvoText {
                Layout.preferredWidth: popup.labelWidth
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                color: popup.designColor("popupText")
                text: qsTr("Public IP")
            }
            ZarvoTextField {
                id: proxyPublicIp
                objectName: "proxyPublicIp"
                Layout.fillWidth: true
                label: qsTr("Public IP")
                enabled: false
                // Follows the test proxy while the dialog is open.
                Binding on text {
                    value: controller.proxy.publicIP
                }
            }

            ZarvoText {
                Layout.preferredWidth: popup.labelWidth
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                color: popup.designColor("popupText")
                text: qsTr("Exit Country")
            }
            ZarvoTextField {
                id: proxyCountry
                objectName: "proxyCountry"
                Layout.fillWidth: true
                label: qsTr("Exit Country")
                enabled: false
                // Follows the test proxy while the dialog is open.
                Binding on text {
                    value: controller.proxy.country
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true

            ZarvoButton {
                id: testButton
                objectName: "testButton"
                Layout.preferredWidth: popup.labelWidth
                Layout.preferredHeight: 30
                width: popup.labelWidth
                height: 30
                font.pointSize: 8
                text: qsTr("Test Connection")
                enabled: !popup.testing
                onClicked: popup.testConnection()
            }
            ZarvoText {
                id: status
                objectName: "status"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                visible: controller.connectionStatus !== -1
                color: controller.connectionStatus === -2 ? popup.designColor("popupText")
                     : popup.designColor(controller.connectionStatus === 0 ? "failureText" : "successText")
                text: controller.connectionStatus === -2 ? qsTr("Checking...")
                    : controller.connectionStatus === 0 ? qsTr("Connection Failed") : qsTr("Connection Passed")
            }
        }

        Item {
            Layout.fillHeight: true
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 20

            ZarvoButton {
                id: cancelButton
                objectName: "cancelButton"
                text: qsTr("CANCEL")
                onClicked: popup.close()
            }
            ZarvoButton {
                id: okButton
                objectName: "okButton"
                text: qsTr("OK")
                enabled: !popup.testing
                onClicked: popup.accept()
            }
        }
    }
}
