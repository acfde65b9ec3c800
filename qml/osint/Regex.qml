import QtQuick

// The REGEX tab: the user's own expressions above the built-in ones.
Item {
    id: regexPage

    RegexList {
        id: userList
        objectName: "userList"
        anchors.top: parent.top
        width: parent.width
        height: parent.height / 2
        title: qsTr("User Regexes")
        model: controller.regexesUser
        canEdit: true
    }
    RegexList {
        id: buildInList
        objectName: "buildInList"
        anchors.top: userList.bottom
        width: parent.width
        height: parent.height - userList.height
        title: qsTr("BuildIn Regexes")
        model: controller.regexesBuildIn
        canEdit: false
    }
}
