import QtQuick
import QtQuick.Controls

Menu {
    id: menu
    signal userProfileClicked()
    signal settingsClicked()
    signal supportClicked()
    signal exitClicked()

    MenuItem { text: qsTr("USER PROFILE"); onTriggered: menu.userProfileClicked() }
    MenuItem { text: qsTr("APP SETTINGS"); onTriggered: menu.settingsClicked() }
    MenuItem { text: qsTr("SUPPORT"); onTriggered: menu.supportClicked() }
    MenuItem { text: qsTr("EXIT"); onTriggered: menu.exitClicked() }
}
