import QtQuick
import QtQuick.Layouts
import QtWebEngine

// An overlay showing a web page (a PDF document) with a close button. Closing
// only hides it, so the page stays loaded for the next showing. Shown, it
// gives the keyboard focus to its close button.
Item {
    id: root
    property var caller: null
    property var design: caller && typeof caller.getDesign === "function" ? caller.getDesign() : null
    property alias url: webView.url

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    visible: false
    onVisibleChanged: if (visible) closeButton.forceActiveFocus()
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: root.designColor("background")
        radius: 5
        border.width: 1

        ColumnLayout {
            anchors.fill: parent

            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 5
                border.width: 2

                WebEngineView {
                    id: webView
                    objectName: "webView"
                    anchors.fill: parent
                    anchors.margins: 1
                    settings.pdfViewerEnabled: true
                    settings.pluginsEnabled: true
                    profile: WebEngineProfile {
                        readonly property string folder: typeof controller !== "undefined" && controller
                                                         ? controller.cache : ""
                        offTheRecord: false
                        httpCacheType: WebEngineProfile.DiskHttpCache
                        cachePath: folder
                        downloadPath: folder
                        persistentStoragePath: folder
                        persistentCookiesPolicy: WebEngineProfile.ForcePersistentCookies
                        httpCacheMaximumSize: 0
                    }
                }
            }

            RowLayout {
                Layout.preferredHeight: 50
                Layout.alignment: Qt.AlignHCenter

                ZarvoButton {
                    id: closeButton
                    objectName: "closeButton"
                    text: qsTr("CLOSE")
                    onClicked: root.visible = false
                }
            }
        }
    }
}
