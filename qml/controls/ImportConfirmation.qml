import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The fixed question about duplicate names on import: ok(-1) cancels, ok(2)
// skips the duplicates. It opens with the focus on OK; Space or Return
// answers with the focused button.
Popup {
    id: root
    property var caller: null
    property var design: caller && typeof caller.getDesign === "function" ? caller.getDesign() : null

    signal ok(var importAction)

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    width: 450
    height: 150
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: skipButton.forceActiveFocus()

    // The same frame as the confirmation popup, so its texts stay readable in
    // every theme.
    background: Rectangle {
        objectName: "background"
        color: root.designColor("popupBackground")
        radius: 5
        border.width: 1
    }

    component ChoiceButton: Button {
        id: choice
        property int importAction: 0

        function answer() {
            root.ok(choice.importAction)
            root.close()
        }

        font.pointSize: 8
        Keys.onReturnPressed: answer()
        Keys.onEnterPressed: answer()
        onClicked: answer()
        Accessible.name: text
        Accessible.onPressAction: answer()
        background: Rectangle {
            implicitWidth: 100
            implicitHeight: 30
            radius: 5
            border.width: choiceArea.containsMouse ? 2 : 1
            border.color: root.designColor("popupButtonBorder")
            color: root.designColor("popupButtonBackground")
        }
        contentItem: Text {
            text: choice.text
            font: choice.font
            color: root.designColor("popupText")
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        MouseArea {
            id: choiceArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: choice.answer()
            onDoubleClicked: {}
        }
        FocusRing {
            shown: choice.visualFocus
            cornerRadius: 5
        }
    }

    contentItem: ColumnLayout {
        ZarvoText {
            Layout.fillWidth: true
            text: qsTr("CONFIRMATION")
            font.pointSize: 12
            color: root.designColor("popupText")
            horizontalAlignment: Text.AlignHCenter
        }
        ZarvoText {
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: qsTr("Duplicate names detected. Duplicate names will be skipped when importing.")
            color: root.designColor("popupText")
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 20

            ChoiceButton {
                objectName: "cancelButton"
                text: qsTr("CANCEL")
                importAction: -1
            }
            ChoiceButton {
                id: skipButton
                objectName: "okButton"
                text: qsTr("OK")
                importAction: 2
            }
        }
    }
}
