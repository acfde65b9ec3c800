import QtQuick

// A combo box whose content is a text field, for typed-in addresses.
ZarvoComboBox {
    id: control
    font.pointSize: 8

    contentItem: ZarvoTextField {
        objectName: "content"
        leftPadding: 5
        rightPadding: control.indicator.width + control.spacing
        hint: qsTr("URL")
        text: control.displayText
    }
}
