import QtQuick
import QtQuick.Layouts
import "qrc:/jsutil.js" as Util

// Screen editor page: pick a screen in the strip, pick its layout, drag
// resources from the workspace tiles into the preview's cells, open or
// delete it. Every change is stored at once. From the keyboard a resource
// row takes Ctrl+1 to Ctrl+4 to fill that cell (putInCell).
Rectangle {
    id: main
    objectName: "main"
    property var design: controller.design ? controller.design.screenEditor : null
    function getDesign() { return design }
    function designColor(role) {
        return design ? design[role] || "" : ""
    }

    readonly property var selectedScreen: screens.currentScreen ? screens.currentScreen : null
    readonly property string selectedLayout: selectedScreen ? selectedScreen.currentLayout : ""

    radius: 10
    color: designColor("foreground")

    // A screen whose opening failed elsewhere is the one to edit whenever the
    // page comes up, also after the user picked another tile.
    function selectScreenToEdit() {
        var index = controller.getScreenToEdit()
        if (index >= 0 && index < controller.screens.length)
            screens.currentScreen = controller.screens[index]
    }
    onVisibleChanged: if (visible) selectScreenToEdit()

    function ask(text, onOk) {
        var question = Util.openPopup("qrc:/Confirmation.qml", main, { "caller": main, "confirmationText": text })
        if (question)
            question.ok.connect(onOk)
        return question
    }

    // The new-screen dialog, standing on this page with the page as its caller.
    function addScreen() { Util.addScreen() }

    function setLayout(name) {
        var screen = selectedScreen
        if (!screen)
            return
        controller.setScreenLayout(screen, name)
    }

    function deleteSelected() {
        var screen = selectedScreen
        if (!screen)
            return
        ask(qsTr("Do You want to delete selected screen with cookies and all data?"), function() {
            controller.deleteScreen(screen)
            screens.currentScreen = undefined
        })
    }

    function openSelected() {
        var screen = selectedScreen
        if (!screen)
            return
        if (screen.isRunning || screen.hasSavedState) {
            ask(qsTr("Screen is already shown/or in saved state, do You want to reload?"), function() {
                // Closing throws away the saved state: only do it when the
                // screen can open again.
                if (!screen.Validate()) {
                    noResourceError.visible = true
                    return
                }
                controller.closeScreen(screen)
                if (!controller.openScreen(screen))
                    noResourceError.visible = true
            })
            return
        }
        if (!controller.openScreen(screen))
            noResourceError.visible = true
    }

    // The keyboard's drop: resource `id` into cell `cell` (counted from 0) of
    // the selected screen's layout, stored at once; false when the layout has
    // no such cell.
    function putInCell(cell, id) {
        var screen = selectedScreen
        var layout = null
        for (var i = 0; i < layoutButtons.length; ++i)
            if (layoutButtons[i].layout === selectedLayout)
                layout = layoutButtons[i]
        if (!screen || !layout || cell < 0 || cell >= layout.cells)
            return false
        screen.setCell(cell, id)
        controller.database.updateScreen(screen)
        return true
    }

    readonly property var layoutButtons: [
        { id: "buttonLayoutSingle", icon: "qrc:/img/layout-one", tip: qsTr("Single screen mode for selected screen"), bold: qsTr("[Single Screen]"), layout: "single", cells: 1 },
        { id: "buttonLayoutFour", icon: "qrc:/img/layout-four", tip: qsTr("Four screens mode for selected screen"), bold: qsTr("[Four Screens]"), layout: "four", cells: 4 },
        { id: "buttonLayoutTwoH", icon: "qrc:/img/layout-twoh", tip: qsTr("Two Horizontal  screens mode for selected screen"), bold: qsTr("[Two Horizontal]"), layout: "twoh", cells: 2 },
        { id: "buttonLayoutTwoV", icon: "qrc:/img/layout-twov", tip: qsTr("Two Vertical screens mode for selected screen"), bold: qsTr("[Two Vertical]"), layout: "twov", cells: 2 },
        { id: "buttonLayoutThreeTop", icon: "qrc:/img/layout-three-top", tip: qsTr("Three screens mode for selected screen"), bold: qsTr("[1 Top 2 Bottom]"), layout: "threetop", cells: 3 },
        { id: "buttonLayoutThreeBottom", icon: "qrc:/img/layout-three-bottom", tip: qsTr("Three screens mode for selected screen"), bold: qsTr("[2 Top 1 Bottom]"), layout: "threebottom", cells: 3 },
        { id: "buttonLayoutThreeRight", icon: "qrc:/img/layout-three-right", tip: qsTr("Three screens mode for selected screen"), bold: qsTr("[2 Left 1 Right]"), layout: "threeright", cells: 3 },
        { id: "buttonLayoutThreeLeft", icon: "qrc:/img/layout-three-left", tip: qsTr("Three screens mode for selected screen"), bold: qsTr("[1 Left 2 Right]"), layout: "threeleft", cells: 3 }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 50
            Layout.maximumHeight: 50
            ZarvoText {
                objectName: "title"
                text: qsTr("SCREEN EDITOR")
                font.pointSize: 14
                color: main.designColor("foregroundText")
                Layout.leftMargin: 5
                Layout.alignment: Qt.AlignVCenter
            }
            ButtonImage {
                id: addScreenButton
                objectName: "addScreenButton"
                isInversed: true
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                Layout.alignment: Qt.AlignVCenter
                sourceSizeheight: 24
                image: "qrc:/img/add-square"
                toolTipTextBold: qsTr("[Add New Screen]")
                toolTipText: qsTr("Create new screen")
                onClicked: main.addScreen()
            }
            Item { Layout.fillWidth: true }
        }

        Rectangle {
            objectName: "stripPanel"
            Layout.fillWidth: true
            Layout.preferredHeight: 150
            Layout.maximumHeight: 150
            Layout.leftMargin: 5
            Layout.rightMargin: 5
            Layout.bottomMargin: 5
            color: main.designColor("background")
            radius: main.radius
            Item {
                anchors.fill: parent
                ScreenList {
                    id: screens
                    objectName: "screens"
                    canSelect: true
                    currentScreen: controller.screens[controller.getScreenToEdit()]
                }
            }
        }

        // Placed by anchors, not by a row layout: the page is created hidden
        // in the stack, and a row layout there kept a stale width for the
        // left column (none at all at the opening size) until the next resize.
        Item {
            id: columnContent
            objectName: "columnContent"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 5
            Layout.rightMargin: 5
            Layout.bottomMargin: 5
            enabled: !!main.selectedScreen

            ColumnLayout {
                id: leftColumn
                objectName: "leftColumn"
                // Half the page, always.
                width: main.width / 2
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                spacing: 5

                Rectangle {
                    objectName: "layoutPanel"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 75
                    Layout.maximumHeight: 75
                    color: main.designColor("background")
                    radius: main.radius
                    // A button that does not fit is neither drawn nor clickable.
                    clip: true
                    Row {
                        objectName: "layoutButtons"
                        anchors.left: parent.left
                        anchors.leftMargin: 5
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !!main.selectedScreen
                        Repeater {
                            model: main.layoutButtons
                            ButtonImage {
                                objectName: modelData.id
                                width: 50
                                height: 50
                                image: modelData.icon
                                toolTipText: modelData.tip
                                toolTipTextBold: modelData.bold
                                isActive: main.selectedLayout === modelData.layout
                                onClicked: main.setLayout(modelData.layout)
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "resourcePanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: main.designColor("background")
                    radius: main.radius
                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 5
                        ZarvoText {
                            objectName: "instruction"
                            text: qsTr("Select and drag the Resources to each quadrant of the screen:")
                            font.pointSize: 8
                            font.bold: true
                            color: main.designColor("backgroundText")
                            Layout.fillWidth: true
                        }
                        // The workspace tiles, in their screen-editor form: the
                        // resource rows are the drag source for the cells.
                        // Keeps its room while hidden, so the text stays on top.
                        Item {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Loader {
                                id: workspaceTiles
                                objectName: "workspaceTiles"
                                anchors.fill: parent
                                visible: !!main.selectedScreen
                                Component.onCompleted: setSource("qrc:/WorkspaceResourceList.qml", { "isScreenEditor": true })
                            }
                        }
                    }
                }
            }

            Rectangle {
                id: previewPanel
                objectName: "previewPanel"
                anchors.left: leftColumn.right
                anchors.leftMargin: 5
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                color: main.designColor("background")
                radius: main.radius

                Rectangle {
                    id: textRect
                    objectName: "textRect"
                    // Before the cells in the Tab order, as it reads; drawn above them.
                    z: 1
                    anchors.top: parent.top
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width * 0.75
                    height: 50
                    color: main.designColor("foreground")
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 5
                        anchors.rightMargin: 5
                        ButtonImage {
                            id: clearButton
                            objectName: "clearButton"
                            isInversed: true
                            visible: !!main.selectedScreen
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            sourceSizeheight: 24
                            image: "qrc:/img/bin"
                            toolTipTextBold: qsTr("[Delete Screen]")
                            toolTipText: qsTr("Deletes the selected screen with all data")
                            onClicked: main.deleteSelected()
                        }
                        ZarvoText {
                            objectName: "screenName"
                            Layout.fillWidth: true
                            font.pointSize: 12
                            color: main.designColor("foregroundText")
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideMiddle
                            text: main.selectedScreen ? main.selectedScreen.name : qsTr("SELECT SCREEN FIRST")
                        }
                        ButtonImage {
                            id: openButton
                            objectName: "openButton"
                            isInversed: true
                            visible: !!main.selectedScreen
                            Layout.preferredWidth: 24
                            Layout.preferredHeight: 24
                            sourceSizeheight: 24
                            image: "qrc:/img/view-circle"
                            toolTipTextBold: qsTr("[Open Screen]")
                            toolTipText: qsTr("Opens selected screen")
                            onClicked: main.openSelected()
                        }
                    }
                }

                Item {
                    id: previews
                    objectName: "previews"
                    anchors.fill: parent
                    Single { visible: main.selectedLayout === "single" }
                    Four { visible: main.selectedLayout === "four" }
                    TwoH { visible: main.selectedLayout === "twoh" }
                    TwoV { visible: main.selectedLayout === "twov" }
                    ThreeTop { visible: main.selectedLayout === "threetop" }
                    ThreeLeft { visible: main.selectedLayout === "threeleft" }
                    ThreeRight { visible: main.selectedLayout === "threeright" }
                    ThreeBottom { visible: main.selectedLayout === "threebottom" }
                }
            }
        }
    }

    ResourceError {
        id: noResourceError
        objectName: "noResourceError"
        caller: main
    }
}
