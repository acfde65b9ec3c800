import QtQuick
import QtQuick.Controls

// Right-click menu of the kit's text inputs: copy and paste only.
Menu {
    id: menu
    property var textControl: null

    MenuItem {
        objectName: "copyItem"
        text: qsTr("Copy")
        // A password field hands out its real text as selectedText, though
        // its own copy() refuses: offer no copy unless the echo is normal.
        enabled: !!menu.textControl && menu.textControl.selectedText !== ""
                 && (menu.textControl.echoMode === undefined
                     || menu.textControl.echoMode === TextInput.Normal)
        onTriggered: menu.textControl.copy()
    }
    MenuItem {
        objectName: "pasteItem"
        text: qsTr("Paste")
        enabled: !!menu.textControl && menu.textControl.canPaste
        onTriggered: menu.textControl.paste()
    }
}
