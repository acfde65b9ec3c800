import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The one question and notice popup. Only Escape dismisses it unanswered;
// ok() and cancel() come before the close, so work started from them begins
// while the popup is still open. It opens with the keyboard focus on OK, so
// Return answers OK (and a notice goes); Tab reaches CANCEL.
Popup {
    id: root
    property var caller: null
    property var design: caller && typeof caller.getDesign === "function" ? caller.getDesign() : null
    property string confirmationTitle: qsTr("CONFIRMATION")
    property string confirmationText: ""
    property string okTitle: qsTr("OK")
    property string cancelTitle: qsTr("CANCEL")
    property bool isExclamation: false

    signal ok()
    signal cancel()

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    width: 450
    // Grows with a longer text (a question that names what it touches),
    // keeping the air the standard size leaves around a short one.
    height: Math.min(parent ? parent.height : 700,
                     Math.max(130, titleText.implicitHeight + messageText.implicitHeight + buttonRow.implicitHeight
                                   + 2 * column.spacing + topPadding + bottomPadding + 20))
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: okButton.forceActiveFocus()

    background: Rectangle {
        objectName: "background"
        color: root.designColor("popupBackground")
        radius: 5
        border.width: 1
    }

    contentItem: ColumnLayout {
        id: column
        // Return where no button has the focus (the buttons take their own).
        Keys.onReturnPressed: okButton.clicked()
        Keys.onEnterPressed: okButton.clicked()

        ZarvoText {
            id: titleText
            objectName: "title"
            Layout.fillWidth: true
            text: root.confirmationTitle
            font.pointSize: 12
            color: root.designColor("popupText")
            horizontalAlignment: Text.AlignHCenter
        }
        ZarvoText {
            id: messageText
            objectName: "message"
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: root.confirmationText
            font.pointSize: 8
            color: root.designColor("popupText")
            // All of a question is read: it wraps, also a long path without
            // spaces to break at, and the popup grows.
            elide: Text.ElideNone
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            id: buttonRow
            Layout.alignment: Qt.AlignHCenter
            spacing: 20

            ZarvoButton {
                id: cancelButton
                objectName: "cancelButton"
                visible: !root.isExclamation
                text: root.cancelTitle
                onClicked: {
                    root.cancel()
                    root.close()
                }
            }
            ZarvoButton {
                id: okButton
                objectName: "okButton"
                text: root.okTitle
                onClicked: {
                    root.ok()
                    root.close()
                }
            }
        }
    }
}
