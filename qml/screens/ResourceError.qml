import QtQuick

// Shown when a screen cannot open because a cell of its current layout holds
// no resource. Where allowed it takes the user to the screen editor, which
// then selects that screen.
Confirmation {
    id: confirmation
    objectName: "confirmation"
    property bool doEdit: false

    confirmationTitle: qsTr("ATTENTION")
    isExclamation: false
    confirmationText: qsTr("Not all resources assigned to this screen!\nPlease Drag & Drop resource to the selected screen or select another screen type.")
    okTitle: doEdit ? qsTr("Edit Resource") : qsTr("OK")

    // The main window's page stack: 4 is the screen editor.
    onOk: {
        if (doEdit && typeof main !== "undefined" && main)
            main.currentIndex = 4
    }
}
