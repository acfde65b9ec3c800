import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util

// Asks for the name of a new script group, or the name, type and text of a
// new script. It stays open until its user closes it: the script list does
// so only once the controller has made the file. The name has the keyboard
// focus at first; Return (outside the script) acts as OK.
Popup {
    id: popup
    objectName: "createBookmarklet"
    property string title: ""
    property bool isFile: true

    signal ok(string name, int type, string script)
    signal cancel()

    function designColor(role) {
        return typeof design !== "undefined" && design ? design[role] || "" : ""
    }

    function mainWindow() {
        return typeof main !== "undefined" && main ? main : null
    }

    // One entry of one folder: no separators, no "..", nothing hidden, no
    // control characters (the controller refuses the same).
    function isPlainName(text) {
        return !/[\/\\\u0000-\u001f\u007f]/.test(text) && text.indexOf("..") < 0 && text.charAt(0) !== "."
    }

    function showMessage(text) {
        var owner = mainWindow()
        Util.openPopup("qrc:/Confirmation.qml", owner ? owner : popup.parent, {
            caller: owner,
            confirmationTitle: qsTr("ATTENTION"),
            isExclamation: true,
            confirmationText: text
        })
    }

    function accept() {
        if (nameField.text === "") {
            showMessage(qsTr("Please Enter Name."))
            return
        }
        if (!isPlainName(nameField.text)) {
            showMessage(qsTr("Cannot create script, name is not unique or contains special characters."))
            return
        }
        popup.ok(nameField.text, isFile && pythonRadio.checked ? 1 : 0, isFile ? scriptArea.text : "")
    }

    width: 350
    height: isFile ? 400 : 175
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    onOpened: nameField.textField.forceActiveFocus()

    background: Rectangle {
        objectName: "background"
        color: popup.designColor("popupBackground")
        radius: 5
        border.width: 1
    }

    contentItem: ColumnLayout {
        spacing: 5
        // Return where no button takes it itself (the script writes a line).
        Keys.onReturnPressed: bookmarkletOk.clicked()
        Keys.onEnterPressed: bookmarkletOk.clicked()

        ZarvoText {
            objectName: "title"
            Layout.fillWidth: true
            text: popup.title
            font.pointSize: 12
            color: popup.designColor("popupText")
        }
        ZarvoText {
            text: qsTr("Name:")
            color: popup.designColor("popupText")
        }
        ZarvoTextField {
            id: nameField
            objectName: "nameField"
            Layout.fillWidth: true
            hint: qsTr("Name")
            maximumLength: 25
        }
        RowLayout {
            visible: popup.isFile
            Layout.fillHeight: false
            Layout.preferredHeight: 25
            spacing: 0

            ZarvoText {
                Layout.preferredWidth: 50
                text: qsTr("Type:")
                color: popup.designColor("popupText")
            }
            ZarvoRadioButton {
                id: javaScriptRadio
                objectName: "javaScriptRadio"
                text: qsTr("JavaScript")
                checked: true
            }
            ZarvoRadioButton {
                id: pythonRadio
                objectName: "pythonRadio"
                text: qsTr("Python")
            }
        }
        ZarvoText {
            visible: popup.isFile
            text: qsTr("Script:")
            color: popup.designColor("popupText")
        }
        ZarvoTextArea {
            id: scriptArea
            objectName: "scriptArea"
            visible: popup.isFile
            Layout.fillWidth: true
            Layout.preferredHeight: 200
            label: qsTr("Script:")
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
                onClicked: {
                    popup.cancel()
                    popup.close()
                }
            }
            ZarvoButton {
                id: bookmarkletOk
                objectName: "okButton"
                text: qsTr("OK")
                onClicked: popup.accept()
            }
        }
    }
}
