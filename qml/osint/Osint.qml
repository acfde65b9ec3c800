import QtQuick

// Stand-in page until this area's page is built; it keeps the main window's
// stack whole.
Rectangle {
    id: main
    objectName: "main"
    property var design: controller.design ? controller.design.general : null
    function getDesign() { return design }
    color: design ? design.background : ""

    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        font.pointSize: 14
        color: main.design ? main.design.backgroundText : ""
        text: "OSINT EDITOR"
    }
}
