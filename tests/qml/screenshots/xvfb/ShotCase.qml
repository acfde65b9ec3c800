import QtQuick
import QtQuick.Window
import QtTest

// Renders each row of `shots` in the three themes. Under
// scripts/screenshots.sh the pictures are saved for review; in the test run
// each is still drawn, and must not come out as one flat colour. Each area
// has its own tst_shots_<area>.qml with its rows.
TestCase {
    id: testCase
    width: 1200
    height: 800
    when: windowShown
    visible: true

    // The colour set the pieces find as `design`, as on a main-window page.
    property var design: controller.design ? controller.design.general : null
    function getDesign() { return design }

    // The screen the bars of a screen window show.
    property var screen: null

    readonly property var themes: [{ id: 0, name: "dark" }, { id: 1, name: "light" }, { id: 2, name: "blue" }]

    // name: picture name; url: the file; w, h: the stage; props: set on creation;
    // window: the file's root is a window (its content is grabbed);
    // open: a popup: keeps its size, gets this case as `caller`, is opened;
    // wait: extra ms (animations, web);
    // before: a function run first (state the piece shows);
    // mayBeEmpty: a plain picture is right;
    // backdrop: the colour role of what the piece lies on in the program
    // (a strip on its panel, a list in its dialog).
    property var shots: []

    Rectangle {
        id: stage
        color: "transparent"
    }

    function byName(list, name) {
        for (var i = 0; i < list.length; ++i)
            if (list[i].name === name)
                return list[i]
        return null
    }
    function reviewScreen() { return byName(controller.screens, "Review screen") }

    // One screen for the bars of every area's pictures; an area with its own
    // initTestCase calls this first.
    function useReviewScreen() {
        if (!reviewScreen())
            controller.addScreen("Review screen", "", 0)
        screen = reviewScreen()
        verify(screen)
    }

    function initTestCase() {
        useReviewScreen()
    }

    function cleanupTestCase() {
        harness.useTheme(1)
    }

    // Few distinct colours in a sample grid means nothing was drawn.
    function distinctColours(image) {
        var seen = {}
        var n = 0
        for (var x = 1; x < image.width; x += 3)
            for (var y = 1; y < image.height; y += 3) {
                var key = "" + image.pixel(x, y)
                if (!seen[key]) {
                    seen[key] = true
                    ++n
                }
            }
        return n
    }

    function test_shots_data() {
        var rows = []
        for (var t = 0; t < themes.length; ++t)
            for (var s = 0; s < shots.length; ++s)
                rows.push({ tag: shots[s].name + "-" + themes[t].name, shot: shots[s], theme: themes[t] })
        return rows
    }

    function test_shots(data) {
        harness.useTheme(data.theme.id)
        var shot = data.shot
        var component = Qt.createComponent(shot.url)
        compare(component.status, Component.Ready, component.errorString())
        stage.width = shot.w || 800
        stage.height = shot.h || 600
        stage.color = shot.backdrop && design ? design[shot.backdrop] : "transparent"
        var props = shot.props || {}
        if (shot.before)
            shot.before()
        if (shot.open) {
            // A popup keeps its own size and takes its colours from its caller.
            if (props.caller === undefined)
                props.caller = testCase
        } else if (!shot.window) {
            props.width = stage.width
            props.height = stage.height
        }
        var object = component.createObject(shot.window ? testCase : stage, props)
        verify(object, shot.name)
        if (shot.open)
            object.open()
        var target = shot.window ? object.contentItem : stage
        if (shot.window) {
            object.visible = true
            tryVerify(function() { return object.visible && object.width > 0 }, 5000)
        }
        waitForRendering(target, 5000)
        wait(shot.wait || 300)
        var image = grabImage(target)
        var path = harness.screenshotPath(shot.name + "-" + data.theme.name)
        if (path !== "")
            image.save(path)
        if (!shot.mayBeEmpty)
            verify(distinctColours(image) >= 2, shot.name + " is drawn")
        if (shot.window)
            object.close()
        object.destroy()
        wait(50)
    }
}
