import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtWebEngine

// Loads a resource's address and runs its start-up script in the page after
// every successful load. The page loads in a profile of its own that keeps
// nothing, with the resource's user agent, and never outside the
// workspace's proxy.
Popup {
    id: root
    objectName: "jsTest"
    property string testUrl: ""
    property string jscript: ""
    property var caller: null
    property var design: caller && typeof caller.getDesign === "function" ? caller.getDesign() : null
    property var workspace: null
    property string userAgent: ""
    property var headers: []
    property string result: ""

    // A workspace with proxy use on would show the site the investigator's
    // own address from this view, which has no route through that proxy.
    readonly property bool refused: workspace !== null && workspace.proxyEnabled

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    width: parent ? parent.width / 1.8 : 600
    height: parent ? parent.height / 1.8 : 400
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    onOpened: closeButton.forceActiveFocus()

    background: Rectangle {
        color: root.designColor("popupBackground")
        radius: 5
        border.width: 1
    }

    WebEngineProfile {
        id: testProfile
        offTheRecord: true
        Component.onCompleted: {
            if (root.userAgent !== "")
                httpUserAgent = root.userAgent
        }
    }

    contentItem: ColumnLayout {
        spacing: 20

        Rectangle {
            objectName: "frame"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 5
            border.width: 2
            border.color: root.designColor("popupButtonBorder")
            color: "transparent"

            WebEngineView {
                id: view
                objectName: "view"
                anchors.fill: parent
                anchors.margins: 1
                visible: !root.refused
                profile: testProfile
                url: root.refused ? "about:blank" : root.testUrl
                onLoadingChanged: (request) => {
                    if (root.refused || request.status !== WebEngineView.LoadSucceededStatus)
                        return
                    runJavaScript(root.jscript, function(value) {
                        var text = value === undefined ? "" : (typeof value === "string" ? value : JSON.stringify(value))
                        // The result may hold page data: the log gets its shape only.
                        console.debug("JSTest::run result of type", typeof value, "length",
                                      text === undefined ? 0 : text.length)
                        root.result = text === undefined ? "" : text
                    })
                }
            }
            ZarvoText {
                objectName: "refusedText"
                visible: root.refused
                anchors.centerIn: parent
                width: parent.width - 20
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                color: root.designColor("popupText")
                text: qsTr("This workspace uses a proxy: the test page is not loaded outside it.")
            }
        }
        ZarvoText {
            id: resultText
            objectName: "resultText"
            Layout.fillWidth: true
            Layout.leftMargin: 5
            Layout.rightMargin: 5
            maximumLineCount: 3
            wrapMode: Text.WrapAnywhere
            color: root.designColor("popupText")
            text: root.result
        }
        ZarvoButton {
            id: closeButton
            objectName: "closeButton"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("CLOSE")
            onClicked: root.close()
        }
    }
}
