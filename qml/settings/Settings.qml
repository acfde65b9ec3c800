import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.platform as Platform

// The program's settings: theme and default address, the proxies, and the
// export and import of workspaces, screens and proxies. Every change takes
// effect at once; there is no cancel. It opens with the keyboard focus on
// the current tab; Return anywhere but on a button acts as OK.
Popup {
    id: popup
    objectName: "popup"

    property var caller: null
    property var design: caller && typeof caller.getDesign === "function" ? caller.getDesign() : null
    property alias currentIndex: bar.currentIndex

    signal ok()

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    function getDesign() {
        return design
    }

    function showMessage(title, exclamation, text) {
        confirmation.confirmationTitle = title
        confirmation.isExclamation = exclamation
        confirmation.confirmationText = text
        confirmation.open()
    }

    function startExport() {
        if (!controller.exportImport.hasChecked()) {
            showMessage(qsTr("ATTENTION"), true, qsTr("Please select at least one object for export."))
            return
        }
        if (controller.exportImport.hasCheckedScreensOrWorkspaces()) {
            showMessage(qsTr("CONFIRMATION"), false,
                        qsTr("When exporting screens or workspaces corresponding workspaces and proxies will be exported too. Do You want to continue?"))
            return
        }
        openExportDialog()
    }

    // In the user's documents, or where the last export of this run went.
    function openExportDialog() {
        fileDialogExport.folder = controller.exportImport.saveFolder()
        fileDialogExport.open()
    }

    function exportTo(file) {
        if (!controller.exportImport.doExport(file))
            showMessage(qsTr("ATTENTION"), true,
                        qsTr("The export failed: ") + controller.exportImport.lastError())
        else
            showMessage(qsTr("EXPORT FINISHED"), true, controller.exportImport.lastNotice())
    }

    function importFrom(file) {
        var total = controller.exportImport.doImport(file)
        var error = controller.exportImport.lastError()
        if (error !== "")
            showMessage(qsTr("ATTENTION"), true, qsTr("Nothing was imported: ") + error)
        else {
            // Imported start-up scripts are switched off, the notice says how
            // many; an import that added nothing says why.
            var notice = controller.exportImport.lastNotice()
            showMessage(qsTr("IMPORT FINISHED"), true, qsTr("Imported ") + total + qsTr(" objects.")
                        + (notice !== "" ? " " + notice : ""))
        }
    }

    width: 520
    height: 480
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    // Room for the five buttons of the export tab in one row.
    padding: 8
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: bar.currentItem.forceActiveFocus()

    background: Rectangle {
        objectName: "background"
        color: popup.designColor("popupBackground")
        radius: 5
        border.width: 1
    }

    ZarvoFileDialog {
        id: fileDialogExport
        objectName: "fileDialogExport"
        title: qsTr("Save File")
        fileMode: Platform.FileDialog.SaveFile
        nameFilters: ["export files (*.bex)"]
        onAccepted: popup.exportTo(fileDialogExport.file)
    }

    ZarvoFileDialog {
        id: fileDialogImport
        objectName: "fileDialogImport"
        title: qsTr("Open File")
        fileMode: Platform.FileDialog.OpenFile
        nameFilters: ["export files (*.bex)"]
        onAccepted: popup.importFrom(fileDialogImport.file)
    }

    Confirmation {
        id: confirmation
        objectName: "confirmation"
        caller: popup.caller
        onOk: {
            if (!isExclamation)
                popup.openExportDialog()
        }
    }

    contentItem: ColumnLayout {
        Keys.onReturnPressed: settingsOk.clicked()
        Keys.onEnterPressed: settingsOk.clicked()

        TabBar {
            id: bar
            objectName: "bar"
            spacing: 1
            background: Rectangle {
                color: "transparent"
                radius: 5
            }

            ZarvoTabButton {
                objectName: "mainTab"
                text: qsTr("Main")
                onClicked: bar.currentIndex = 0
            }
            ZarvoTabButton {
                objectName: "proxyTab"
                text: qsTr("Proxy")
                onClicked: bar.currentIndex = 1
            }
            ZarvoTabButton {
                objectName: "importExportTab"
                text: qsTr("Impot/Export")
                onClicked: bar.currentIndex = 2
            }
        }

        StackLayout {
            objectName: "pages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: bar.currentIndex

            ColumnLayout {
                objectName: "mainPage"

                ZarvoText {
                    Layout.fillWidth: true
                    font.pointSize: 12
                    color: popup.designColor("popupText")
                    text: qsTr("SETTINGS")
                }
                RowLayout {
                    ZarvoText {
                        color: popup.designColor("popupText")
                        text: qsTr("Theme ")
                    }
                    ZarvoRadioButton {
                        objectName: "darkRadio"
                        text: qsTr("Dark")
                        checked: controller.design.theme === 0
                        onClicked: controller.switchTheme(0)
                    }
                    ZarvoRadioButton {
                        objectName: "lightRadio"
                        text: qsTr("Light")
                        checked: controller.design.theme === 1
                        onClicked: controller.switchTheme(1)
                    }
                    ZarvoRadioButton {
                        objectName: "blueRadio"
                        text: qsTr("Blue")
                        checked: controller.design.theme === 2
                        onClicked: controller.switchTheme(2)
                    }
                }
                ZarvoText {
                    Layout.fillWidth: true
                    color: popup.designColor("popupText")
                    text: qsTr("URL to open by default in a new tab:")
                }
                ZarvoTextField {
                    id: defaultUrl
                    objectName: "defaultUrl"
                    Layout.fillWidth: true
                    hint: qsTr("default URL")
                    dissalowSpaces: true
                    selectByMouse: true
                    text: controller.defaultUrl
                    onTextChanged: controller.defaultUrl = text
                }
                Item {
                    Layout.fillHeight: true
                }
            }

            ProxyManager {
                objectName: "proxyManager"
            }

            ImportExport {
                objectName: "importExport"
            }
        }

        RowLayout {
            objectName: "buttons"
            Layout.fillWidth: true
            spacing: 1

            ZarvoButton {
                id: settingsOk
                objectName: "okButton"
                text: qsTr("OK")
                onClicked: {
                    popup.ok()
                    popup.close()
                }
            }
            RowLayout {
                objectName: "exportButtons"
                spacing: 1
                visible: bar.currentIndex === 2

                ZarvoButton {
                    objectName: "selectAllButton"
                    text: qsTr("Select All")
                    onClicked: controller.exportImport.checkAll(true)
                }
                ZarvoButton {
                    objectName: "selectNoneButton"
                    text: qsTr("Select None")
                    onClicked: controller.exportImport.checkAll(false)
                }
                ZarvoButton {
                    objectName: "exportButton"
                    text: qsTr("Export")
                    onClicked: popup.startExport()
                }
                ZarvoButton {
                    objectName: "importButton"
                    text: qsTr("Import")
                    onClicked: fileDialogImport.open()
                }
            }
        }
    }
}
