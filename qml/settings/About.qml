import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util

// Product, version and machine figures; update check, data and log folders,
// and the third-party notices. It opens with the keyboard focus on OK.
Popup {
    id: popup
    objectName: "popup"

    property var caller: null
    property var design: caller && typeof caller.getDesign === "function" ? caller.getDesign() : null

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    // The question or notice after an update check; made on the main window
    // so that it shows above this dialog.
    function checkUpdates() {
        var newVersion = controller.checkUpdate()
        var canUpdate = newVersion !== ""
        var confirmation = Util.openPopup("qrc:/Confirmation.qml", main, {
            "caller": main,
            "objectName": "updateConfirmation",
            "confirmationTitle": qsTr("UPDATER"),
            "isExclamation": !canUpdate,
            "confirmationText": canUpdate ? qsTr("Do You want to update to new version '") + newVersion + "'?"
                                          : qsTr("Update not found.")
        })
        if (confirmation)
            confirmation.ok.connect(function () {
                if (canUpdate)
                    controller.update()
            })
        return confirmation
    }

    width: 460
    height: 270
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: okButton.forceActiveFocus()

    background: Rectangle {
        objectName: "background"
        color: popup.designColor("popupBackground")
        radius: 5
        border.width: 1
    }

    contentItem: Item {
        ColumnLayout {
            anchors.fill: parent

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ColumnLayout {
                    Layout.fillHeight: true
                    Layout.maximumWidth: 320
                    spacing: 6

                    RowLayout {
                        ZarvoText {
                            objectName: "title"
                            font.pointSize: 12
                            color: popup.designColor("popupText")
                            textFormat: Text.PlainText
                            text: controller.title
                        }
                        ZarvoText {
                            objectName: "version"
                            Layout.alignment: Qt.AlignBottom
                            font.pointSize: 8
                            color: popup.designColor("popupText")
                            textFormat: Text.PlainText
                            text: qsTr("Version") + " " + controller.version
                        }
                    }

                    GridLayout {
                        columns: 2
                        columnSpacing: 10
                        rowSpacing: 4

                        Repeater {
                            model: [
                                { name: "operatingSystem", label: qsTr("Operating System:") },
                                { name: "ipAddress", label: qsTr("IP Address:") },
                                { name: "resolution", label: qsTr("Screen Resolution:") },
                                { name: "actualTime", label: qsTr("Actual Time:") }
                            ]
                            delegate: ZarvoText {
                                required property var modelData
                                required property int index
                                Layout.row: index
                                Layout.column: 0
                                Layout.alignment: Qt.AlignTop
                                color: popup.designColor("popupText")
                                wrapMode: Text.WordWrap
                                text: modelData.label
                            }
                        }
                        ZarvoText {
                            objectName: "operatingSystem"
                            Layout.row: 0
                            Layout.column: 1
                            Layout.fillWidth: true
                            color: popup.designColor("popupText")
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: controller.operatingSystem
                        }
                        ZarvoText {
                            objectName: "ipAddress"
                            Layout.row: 1
                            Layout.column: 1
                            Layout.fillWidth: true
                            color: popup.designColor("popupText")
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: controller.noproxy.publicIP
                        }
                        ZarvoText {
                            objectName: "resolution"
                            Layout.row: 2
                            Layout.column: 1
                            Layout.fillWidth: true
                            color: popup.designColor("popupText")
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: controller.resolution
                        }
                        ZarvoText {
                            objectName: "actualTime"
                            Layout.row: 3
                            Layout.column: 1
                            Layout.fillWidth: true
                            color: popup.designColor("popupText")
                            wrapMode: Text.WordWrap
                            textFormat: Text.PlainText
                            text: controller.timeNow
                        }
                    }

                    Item {
                        Layout.fillHeight: true
                    }
                }

                Item {
                    Layout.fillWidth: true
                }

                ColumnLayout {
                    Layout.fillHeight: true

                    Item {
                        Layout.preferredHeight: 15
                    }
                    ZarvoButton {
                        id: checkUpdatesButton
                        objectName: "checkUpdatesButton"
                        height: 20
                        Layout.preferredHeight: 20
                        text: qsTr("Check Updates")
                        onClicked: popup.checkUpdates()
                    }
                    ZarvoButton {
                        id: dataFolderButton
                        objectName: "dataFolderButton"
                        height: 20
                        Layout.preferredHeight: 20
                        text: qsTr("Data folder")
                        onClicked: controller.openDataFolder()
                    }
                    ZarvoButton {
                        id: logsFolderButton
                        objectName: "logsFolderButton"
                        height: 20
                        Layout.preferredHeight: 20
                        text: qsTr("Logs folder")
                        onClicked: controller.openLogsFolder()
                    }
                    Item {
                        Layout.fillHeight: true
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true

                ZarvoButton {
                    id: okButton
                    objectName: "okButton"
                    height: 20
                    Layout.preferredHeight: 20
                    text: qsTr("OK")
                    onClicked: popup.close()
                }
                Item {
                    Layout.fillWidth: true
                }
                ZarvoButton {
                    id: partiesButton
                    objectName: "partiesButton"
                    height: 20
                    Layout.preferredHeight: 20
                    text: qsTr("3rd Party")
                    onClicked: webEula.visible = true
                }
            }
        }

        ConfirmationWeb {
            id: webEula
            objectName: "webEula"
            z: 10
            caller: popup.caller
            width: popup.caller ? popup.caller.width - 50 : 0
            height: popup.caller ? popup.caller.height - 50 : 0
            url: controller.parties()
        }
    }
}
