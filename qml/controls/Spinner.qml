import QtQuick
import QtQuick.Layouts

// The busy box: the same light grey in every theme.
Rectangle {
    id: root
    property string text: qsTr("Loading...")

    color: "#f0eded"
    radius: 10
    border.width: 1

    ColumnLayout {
        anchors.fill: parent

        AnimatedImage {
            objectName: "animation"
            Layout.preferredWidth: 75
            Layout.preferredHeight: 75
            Layout.topMargin: 5
            Layout.alignment: Qt.AlignHCenter
            source: typeof loader !== "undefined" && loader ? loader : ""
        }
        ZarvoText {
            objectName: "caption"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.bottomMargin: 10
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pointSize: 8
            text: root.text
        }
    }
}
