import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util

// Adds, edits or duplicates a regular expression. Only its buttons close it:
// a refused name leaves the typed pattern in place. The name has the
// keyboard focus at first; Return (outside the pattern) acts as OK.
Popup {
    id: popup
    objectName: "popup"
    property var regex: null
    property string name: ""
    property string value: ""
    property bool checked: true

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    function mainWindow() {
        return typeof main !== "undefined" && main ? main : null
    }

    function showError(text) {
        var owner = mainWindow()
        Util.openPopup("qrc:/Confirmation.qml", owner ? owner : popup.parent, {
            caller: owner,
            confirmationTitle: qsTr("ATTENTION"),
            isExclamation: true,
            confirmationText: text
        })
    }

    function accept() {
        if (textName.text === "" || textRegex.text === "") {
            showError(qsTr("Please Enter Name and Regex."))
            return
        }
        if (controller.addRegex(textName.text, textRegex.text, enabledBox.checked, popup.regex))
            popup.close()
        else
            showError(qsTr("Name already exist. Please Enter Unique Name."))
    }

    width: 550
    height: 350
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    visible: false
    onOpened: textName.textField.forceActiveFocus()

    background: Rectangle {
        objectName: "background"
        color: popup.designColor("popupBackground")
        radius: 5
        border.width: 1
    }

    contentItem: ColumnLayout {
        spacing: 5
        // Return where no button takes it itself (the pattern writes a line).
        Keys.onReturnPressed: regexOk.clicked()
        Keys.onEnterPressed: regexOk.clicked()

        ZarvoText {
            objectName: "title"
            Layout.fillWidth: true
            text: popup.regex ? qsTr("EDIT REGEX (PERL)") : qsTr("ADD NEW REGEX (PERL)")
            font.pointSize: 12
            color: popup.designColor("popupText")
        }
        ZarvoText {
            text: qsTr("Name")
            color: popup.designColor("popupText")
        }
        ZarvoTextField {
            id: textName
            objectName: "textName"
            Layout.fillWidth: true
            hint: qsTr("Name")
            text: popup.regex ? popup.regex.name : popup.name
        }
        ZarvoText {
            text: qsTr("Value")
            font.pointSize: 12
            color: popup.designColor("popupText")
        }
        ZarvoTextArea {
            id: textRegex
            objectName: "textRegex"
            Layout.fillWidth: true
            Layout.preferredHeight: 150
            label: qsTr("Value")
            text: popup.regex ? popup.regex.value : popup.value
        }
        ZarvoCheckBox {
            id: enabledBox
            objectName: "enabledBox"
            Layout.preferredHeight: 25
            text: qsTr("Enabled")
            checked: popup.regex ? popup.regex.checked : popup.checked
        }
        Item {
            Layout.fillHeight: true
        }
        RowLayout {
            Layout.fillHeight: false
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignHCenter
            spacing: 20

            ZarvoButton {
                objectName: "cancelButton"
                text: qsTr("CANCEL")
                onClicked: popup.close()
            }
            ZarvoButton {
                id: regexOk
                objectName: "okButton"
                text: qsTr("OK")
                onClicked: popup.accept()
            }
        }
    }
}
