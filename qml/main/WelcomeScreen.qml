import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import QtWebEngine
import Qt5Compat.GraphicalEffects
import "qrc:/jsutil.js" as Util

// The main window: the logo and the side menu on the left, the page stack on
// the right. The controller keeps it (close prompt, geometry of the windows of
// opened workspaces) and calls addScreen() on it by name.
Window {
    id: main
    objectName: "main"

    property int border: 2
    property int radius: 10
    property int currentIndex: 0
    property int currentWebIndex: 0
    property var design: controller.design ? controller.design.general : null

    function getBaseTitle() {
        return controller.title + " - Ver. " + controller.version
    }

    function getDesign() {
        return design
    }

    function addScreen() {
        Util.addScreen()
    }

    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    // Settings and About: a fresh dialog on every click, gone once closed.
    function openDialog(url) {
        return Util.openPopup(url, main, { "caller": main })
    }

    // The strips' tiles on the home page; set where the strip offers the size.
    function sizeTiles(strip) {
        if (strip.tileWidth !== undefined)
            strip.tileWidth = 150
        if (strip.tileHeight !== undefined)
            strip.tileHeight = 100
    }

    function showWebPage(address, webIndex) {
        webView.url = address
        currentIndex = 0
        currentWebIndex = webIndex
    }

    // Opened at its minimum size.
    minimumWidth: 1170
    minimumHeight: 700
    width: minimumWidth
    height: minimumHeight
    // Without a window manager nothing else holds the minimum.
    onWidthChanged: if (width < minimumWidth) width = minimumWidth
    onHeightChanged: if (height < minimumHeight) height = minimumHeight
    visible: true
    visibility: Window.Windowed
    color: designColor("foreground")
    title: getBaseTitle()

    Component.onCompleted: {
        if (!session.isWin) {
            x = Screen.width / 2 - width / 2
            y = Screen.height / 2 - height / 2
        }
        controller.setWindow(main)
    }

    RowLayout {
        id: row
        objectName: "row"
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: sideMenu
            objectName: "sideMenu"
            Layout.preferredWidth: 200
            Layout.fillHeight: true
            color: main.designColor("foreground")

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                ZarvoImage {
                    id: logo
                    objectName: "logo"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 80
                    Layout.alignment: Qt.AlignHCenter
                    fillMode: Image.Pad
                    sourceSize.height: 60
                    source: controller.logoMini
                }

                Repeater {
                    id: entries
                    objectName: "entries"
                    model: [
                        { name: "homeEntry", icon: "qrc:/img/home", text: qsTr("Home") },
                        { name: "workspaceStatusEntry", icon: "qrc:/img/view-circle", text: qsTr("Workspace Status"), page: 1 },
                        { name: "workspaceEditorEntry", icon: "qrc:/img/tool-box", text: qsTr("Workspace Editor"), page: 2 },
                        { name: "screenStatusEntry", icon: "qrc:/img/view-circle", text: qsTr("Screen Status"), page: 3 },
                        { name: "screenEditorEntry", icon: "qrc:/img/tool-box", text: qsTr("Screen Editor"), page: 4 },
                        { name: "userProfileEntry", icon: "qrc:/img/profile", text: qsTr("User Profile"), web: 1 },
                        { name: "osintEntry", icon: "qrc:/img/osint", text: qsTr("Osint Editor"), page: 5 },
                        { name: "supportEntry", icon: "qrc:/img/support", text: qsTr("Support"), web: 3 }
                    ]
                    delegate: ButtonTextImageH {
                        required property var modelData
                        objectName: modelData.name
                        Layout.fillWidth: true
                        Layout.preferredHeight: 30
                        Layout.margins: 5
                        Layout.leftMargin: 25
                        visible: modelData.name !== "osintEntry" || controller.isGadrell
                        image: modelData.icon
                        text: modelData.text
                        isActive: modelData.page !== undefined
                                  ? main.currentIndex === modelData.page
                                  : main.currentIndex === 0 && main.currentWebIndex === (modelData.web || 0)
                        onClicked: {
                            if (modelData.page !== undefined)
                                main.currentIndex = modelData.page
                            else if (modelData.web === 1)
                                main.showWebPage(controller.welcomeUrl + "account?hideSidebar=true&hideTopbar=true", 1)
                            else if (modelData.web === 3)
                                main.showWebPage(controller.supportPage, 3)
                            else
                                main.showWebPage(controller.homepage, 0)
                        }
                    }
                }

                Item {
                    Layout.fillHeight: true
                }

                ButtonTextImageH {
                    id: settingsEntry
                    objectName: "settingsEntry"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    Layout.margins: 5
                    Layout.leftMargin: 25
                    image: "qrc:/img/settings"
                    text: qsTr("Settings")
                    onClicked: main.openDialog("qrc:/Settings.qml")
                }

                ButtonTextImageH {
                    id: aboutEntry
                    objectName: "aboutEntry"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    Layout.margins: 5
                    Layout.leftMargin: 25
                    Layout.bottomMargin: 25
                    image: "qrc:/img/about"
                    text: qsTr("About")
                    onClicked: main.openDialog("qrc:/About.qml")
                }
            }
        }

        StackLayout {
            id: stack
            objectName: "stack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 5
            currentIndex: main.currentIndex

            ColumnLayout {
                id: home
                objectName: "home"
                spacing: 0

                Item {
                    objectName: "webArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    WebEngineView {
                        id: webView
                        objectName: "webView"
                        anchors.fill: parent
                        url: controller.homepage
                        settings.pdfViewerEnabled: true
                        settings.pluginsEnabled: true
                        profile: WebEngineProfile {
                            storageName: "movan"
                            offTheRecord: false
                            httpCacheType: WebEngineProfile.DiskHttpCache
                            cachePath: controller.cache
                            downloadPath: controller.cache
                            persistentStoragePath: controller.cache
                            persistentCookiesPolicy: WebEngineProfile.ForcePersistentCookies
                            httpCacheMaximumSize: 0
                        }
                        layer.enabled: true
                        layer.effect: OpacityMask {
                            maskSource: Rectangle {
                                width: webView.width
                                height: webView.height
                                radius: 10
                            }
                        }
                    }
                }

                RowLayout {
                    id: mostUsed
                    objectName: "mostUsed"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 140
                    visible: main.currentWebIndex === 0
                    spacing: 0

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        spacing: 0

                        ZarvoText {
                            objectName: "mostUsedWorkspacesTitle"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 30
                            Layout.leftMargin: 40
                            font.pointSize: 10
                            verticalAlignment: Text.AlignVCenter
                            color: main.designColor("foregroundText")
                            text: qsTr("Most Used Workspaces")
                        }
                        Item {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 110
                            Layout.margins: 5
                            Layout.topMargin: 0

                            WorkspaceList {
                                id: workspaceList
                                objectName: "workspaceList"
                                anchors.fill: parent
                                Component.onCompleted: main.sizeTiles(this)
                            }
                        }
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        spacing: 0

                        ZarvoText {
                            objectName: "mostUsedScreensTitle"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 30
                            Layout.leftMargin: 40
                            font.pointSize: 10
                            verticalAlignment: Text.AlignVCenter
                            color: main.designColor("foregroundText")
                            text: qsTr("Most Used Screens")
                        }
                        Item {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 110
                            Layout.margins: 5
                            Layout.topMargin: 0

                            ScreenList {
                                id: screenList
                                objectName: "screenList"
                                anchors.fill: parent
                                Component.onCompleted: main.sizeTiles(this)
                            }
                        }
                    }
                }
            }

            AllWorkspaces {}
            WorkspaceEditor {}
            AllScreens {}
            ScreenEditor {}
            Osint {}
        }
    }

    // While the controller tests a workspace's proxy it spins a nested event
    // loop: this modal layer takes every click and key meanwhile, so nothing
    // can open or delete a workspace under the running open.
    Popup {
        id: busyOverlay
        objectName: "busyOverlay"
        x: Math.round((main.width - width) / 2)
        y: Math.round((main.height - height) / 2)
        width: 125
        height: 125
        padding: 0
        modal: true
        focus: true
        closePolicy: Popup.NoAutoClose
        visible: controller.isBusy
        z: 100
        background: Item {}

        contentItem: FocusScope {
            focus: true
            Keys.onPressed: (event) => { event.accepted = true }
            Keys.onShortcutOverride: (event) => { event.accepted = true }

            Spinner {
                id: spinner
                objectName: "spinner"
                anchors.fill: parent
                text: qsTr("Checking Proxy..")
            }
        }
    }
}
