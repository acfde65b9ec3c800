import QtQuick

// The SCRIPT tab: the user's scripts above the built-in ones.
Item {
    id: scriptPage

    ScriptList {
        id: userScripts
        objectName: "userScripts"
        anchors.top: parent.top
        width: parent.width
        height: parent.height / 2
        title: qsTr("User Scripts")
        model: controller.bookmarkletsUser
        canEdit: true
    }
    ScriptList {
        id: buildInScripts
        objectName: "buildInScripts"
        anchors.top: userScripts.bottom
        width: parent.width
        height: parent.height - userScripts.height
        title: qsTr("BuildIn Scripts")
        model: controller.bookmarkletsBuildIn
        canEdit: false
    }
}
