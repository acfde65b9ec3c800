import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util
import "qrc:/keynav.js" as KeyNav

// Creates a screen or changes the name and logo of one. Nothing is written
// before OK has passed its checks. The name has the keyboard focus at
// first; Return acts as OK.
Popup {
    id: popup
    objectName: "popup"
    property bool isNew: false
    property var screen: undefined
    // The stored image as a data URI until a file is picked, then its URL.
    property string imagePath: isNew || !screen ? "" : screen.imageBase64
    property var caller: null
    property var design: caller && typeof caller.getDesign === "function" ? caller.getDesign() : null
    function getDesign() { return design }

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    function selectedLogoType() {
        if (logoTypeOn.checked)
            return 1
        if (logoTypeMosaic.checked)
            return 2
        return 0
    }

    function accept() {
        var name = textName.text
        if (name === "") {
            textName.showError()
            return
        }
        var duplicate = false
        if (isNew || !screen)
            duplicate = controller.hasDuplicate(name, controller.screens)
        else if (name.toLowerCase() !== screen.name.toLowerCase())
            duplicate = controller.hasDuplicate(name, controller.screens)
        if (duplicate) {
            var host = caller ? caller : popup.parent
            Util.openPopup("qrc:/Confirmation.qml", host, {
                "caller": host,
                "isExclamation": true,
                "confirmationTitle": qsTr("ATTENTION"),
                "confirmationText": qsTr("This name already exists. Please enter a non-existing name.")
            })
            return
        }
        popup.close()
        var type = selectedLogoType()
        if (isNew || !screen) {
            controller.addScreen(name, imagePath, type)
        } else {
            controller.editScreen(screen, name, imagePath, type)
        }
    }

    width: 300
    height: 250
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    visible: false
    onOpened: textName.textField.forceActiveFocus()

    background: Rectangle {
        objectName: "background"
        color: popup.designColor("popupBackground")
        radius: 5
        border.width: 1
    }

    contentItem: ColumnLayout {
        // Return where no field or button takes it itself.
        Keys.onReturnPressed: okButton.clicked()
        Keys.onEnterPressed: okButton.clicked()

        ZarvoText {
            objectName: "heading"
            text: popup.isNew ? qsTr("ADD NEW SCREEN") : qsTr("MODIFY SCREEN")
            font.pointSize: 12
            color: popup.designColor("popupText")
        }
        ZarvoText {
            objectName: "nameLabel"
            text: qsTr("Name")
            color: popup.designColor("popupText")
        }
        ZarvoTextField {
            id: textName
            objectName: "textName"
            Layout.fillWidth: true
            maximumLength: 25
            hint: qsTr("Screen Name")
            text: !popup.isNew && popup.screen ? popup.screen.name : ""
            Keys.onReturnPressed: okButton.clicked()
            Keys.onEnterPressed: okButton.clicked()
        }
        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                ZarvoRadioButton {
                    objectName: "logoTypeNone"
                    text: qsTr("No Image")
                    checked: popup.isNew || !popup.screen || popup.screen.logoType === 0
                    onCheckedChanged: if (checked) screenLogo.logoType = 0
                    Component.onCompleted: if (checked) screenLogo.logoType = 0
                }
                ZarvoRadioButton {
                    id: logoTypeMosaic
                    objectName: "logoTypeMosaic"
                    text: qsTr("Display Mosaic")
                    checked: !popup.isNew && !!popup.screen && popup.screen.logoType === 2
                    onCheckedChanged: if (checked) screenLogo.logoType = 2
                    Component.onCompleted: if (checked) screenLogo.logoType = 2
                }
                ZarvoRadioButton {
                    id: logoTypeOn
                    objectName: "logoTypeOn"
                    text: qsTr("Custom Image")
                    checked: !popup.isNew && !!popup.screen && popup.screen.logoType === 1
                    onCheckedChanged: if (checked) screenLogo.logoType = 1
                    Component.onCompleted: if (checked) screenLogo.logoType = 1
                }
            }
            Item {
                id: logoArea
                objectName: "logoArea"
                // With a custom image the area is the button that picks it.
                readonly property bool picks: screenLogo.logoType === 1
                activeFocusOnTab: picks
                Keys.onPressed: (event) => {
                    if (picks && KeyNav.activates(event)) {
                        event.accepted = true
                        fileDialogOpenImage.open()
                    }
                }
                Accessible.role: Accessible.Button
                Accessible.name: logoTypeOn.text
                Accessible.description: fileDialogOpenImage.title
                Accessible.onPressAction: if (picks) fileDialogOpenImage.open()
                Layout.preferredWidth: 100
                Layout.preferredHeight: 100
                Layout.leftMargin: 15
                Layout.alignment: Qt.AlignHCenter | Qt.AlignVCenter

                ButtonImage {
                    id: logoButton
                    objectName: "logoButton"
                    anchors.fill: parent
                    image: "qrc:/img/file-add"
                    sourceSizeheight: 100
                    visible: screenLogo.logoType === 1 && popup.imagePath === ""
                    // The area around takes the keys and speaks for it.
                    activeFocusOnTab: false
                    accessibleName: logoTypeOn.text
                }
                ScreenLogo {
                    id: screenLogo
                    objectName: "screenLogo"
                    anchors.fill: parent
                    fromScreen: false
                    screen: popup.screen ? popup.screen : null
                    mosaicSize: 100
                    imageSource: popup.imagePath !== "" ? popup.imagePath : "qrc:/img/file-add"
                    visible: !logoButton.visible && logoType !== 0
                }
                FocusRing {
                    shown: logoArea.activeFocus
                }
                MouseArea {
                    objectName: "logoMouseArea"
                    anchors.fill: parent
                    z: 10
                    onClicked: {
                        if (screenLogo.logoType === 1)
                            fileDialogOpenImage.open()
                    }
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 20
            ZarvoButton {
                objectName: "cancelButton"
                text: qsTr("CANCEL")
                onClicked: popup.close()
            }
            ZarvoButton {
                id: okButton
                objectName: "okButton"
                text: qsTr("OK")
                onClicked: popup.accept()
            }
        }
    }

    ZarvoFileDialog {
        id: fileDialogOpenImage
        objectName: "fileDialogOpenImage"
        isImage: true
        title: qsTr("Open File")
        nameFilters: [qsTr("Image files (*.jpg *.png)"), qsTr("All files (*)")]
        onAccepted: popup.imagePath = file
    }
}
