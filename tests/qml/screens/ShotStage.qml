import QtQuick
import "qrc:/" as Z

// A stage for the screen pages' screenshots: a page or component shown with a
// screen of the controller (found by name) already chosen.
Item {
    id: stage
    property string kind: "editor"
    property string screenName: ""

    function screenByName() {
        for (var i = 0; i < controller.screens.length; ++i)
            if (controller.screens[i].name === screenName)
                return controller.screens[i]
        return null
    }
    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    Loader {
        id: editorLoader
        anchors.fill: parent
        active: stage.kind === "editor"
        sourceComponent: Z.ScreenEditor {}
        onLoaded: {
            var strip = stage.findNamed(item, "screens")
            if (strip)
                strip.currentScreen = stage.screenByName()
        }
    }

    // The logos of every screen of the controller, as the tiles draw them.
    Rectangle {
        anchors.fill: parent
        visible: stage.kind === "logos"
        color: typeof design !== "undefined" && design ? design.background : "white"
        Grid {
            anchors.centerIn: parent
            columns: 4
            spacing: 20
            Repeater {
                model: stage.kind === "logos" ? controller.screens : []
                Column {
                    spacing: 4
                    Z.ScreenLogo {
                        width: 100
                        height: 100
                        screen: modelData
                        mosaicSize: 100
                        opacity: modelData.logoType === 0 ? 0 : 1
                    }
                    Z.ZarvoText {
                        width: 100
                        text: modelData.name + " (" + modelData.currentLayout + ")"
                        color: typeof design !== "undefined" && design ? design.backgroundText : "black"
                    }
                }
            }
        }
    }
}
