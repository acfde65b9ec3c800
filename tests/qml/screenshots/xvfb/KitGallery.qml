import QtQuick
import QtQuick.Layouts
import "qrc:/"

// Every control of the kit on one page, on the general colour set, as the
// main window's pages and dialogs show them.
Rectangle {
    id: gallery
    color: design ? design.popupBackground : ""

    GridLayout {
        anchors.fill: parent
        anchors.margins: 10
        columns: 4
        rowSpacing: 8
        columnSpacing: 16

        ZarvoText { text: "ZarvoText <b>plain</b>"; color: design ? design.popupText : "" }
        TitleText { text: "TitleText"; color: design ? design.popupText : "" }
        WrappingText { text: "WrappingText caption that is long enough to shrink"; Layout.preferredWidth: 200; Layout.preferredHeight: 30; color: design ? design.popupText : "" }
        ZarvoImage { source: "qrc:/img/home"; sourceSize.height: 24 }

        ZarvoTextField { hint: "Name"; Layout.preferredWidth: 200 }
        ZarvoTextField { text: "Some text"; Layout.preferredWidth: 200 }
        ZarvoTextField { text: "disabled"; enabled: false; Layout.preferredWidth: 200 }
        ZarvoTextField { id: missing; hint: "Screen Name"; Layout.preferredWidth: 200; Component.onCompleted: showError() }

        ZarvoTextArea { text: "A text area\nwith two lines"; Layout.preferredWidth: 200; Layout.preferredHeight: 75 }
        ZarvoComboBox { model: ["HTTP", "SOCKS"]; Layout.preferredWidth: 200 }
        ZarvoComboBox { model: ["disabled"]; enabled: false; Layout.preferredWidth: 200 }
        ZarvoComboBoxEditable { model: ["https://example.org/"]; Layout.preferredWidth: 200 }

        ZarvoCheckBox { text: "Checked"; checked: true }
        ZarvoCheckBox { text: "Unchecked" }
        ZarvoCheckBox { text: "Disabled"; enabled: false }
        RowLayout {
            ZarvoRadioButton { text: "On"; checked: true }
            ZarvoRadioButton { text: "Off" }
            ZarvoRadioButton { text: "Disabled"; enabled: false }
        }

        RowLayout {
            ZarvoTabButton { text: "GENERAL"; checked: true }
            ZarvoTabButton { text: "PROXY" }
        }
        ZarvoButton { text: "OK" }
        ZarvoButton { text: "DISABLED"; enabled: false }
        RowLayout {
            ButtonImage { image: "qrc:/img/bin"; sourceSizeheight: 24 }
            ButtonImage { image: "qrc:/img/plus"; sourceSizeheight: 24; isInversed: true }
            ButtonImage { image: "qrc:/img/view-circle"; sourceSizeheight: 24; isActive: true }
            ButtonImage { image: "qrc:/img/arrow-button-down"; sourceSizeheight: 16; isArrow: true }
        }

        ButtonTextImageH { text: "Home"; image: "qrc:/img/home"; Layout.preferredWidth: 190; Layout.preferredHeight: 30 }
        ButtonTextImageH { text: "Settings"; image: "qrc:/img/settings"; isActive: true; Layout.preferredWidth: 190; Layout.preferredHeight: 30 }
        ButtonText { text: "ButtonText"; Layout.preferredWidth: 100; Layout.preferredHeight: 20 }
        ButtonTextImage { text: "Tile"; image: "qrc:/img/screen"; backgroundColor: design ? design.tileBackground : ""; borderColor: design ? design.tileBorder : "" }

        Spinner { Layout.preferredWidth: 125; Layout.preferredHeight: 125; text: "Loading..." }
    }
}
