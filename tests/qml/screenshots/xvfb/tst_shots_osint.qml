import QtQuick
import QtQuick.Controls

// The OSINT editor on both tabs, and its two dialogs.
ShotCase {
    id: shots
    name: "ShotsOsint"
    shots: [
        { name: "edit-regex", url: "qrc:/EditRegex.qml", w: 550, h: 350, open: true,
          props: { name: "Email copy", value: "[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}", checked: false } },
        { name: "create-bookmarklet", url: "qrc:/CreateBookmarklet.qml", w: 350, h: 400, open: true,
          props: { title: "Add New Script", isFile: true } },
        { name: "create-bookmarklet-group", url: "qrc:/CreateBookmarklet.qml", w: 350, h: 175, open: true,
          props: { title: "Add New Script Group", isFile: false } },
    ]

    Item {
        id: pageStage
        width: 1200
        height: 800
    }

    function prepareFixture() {
        var names = controller.regexesUser.map(function(r) { return r.name })
        if (names.indexOf("Phone number") < 0)
            controller.addRegex("Phone number", "\\+?[0-9][0-9 ()-]{6,}[0-9]", true, null)
        if (names.indexOf("Onion address") < 0)
            controller.addRegex("Onion address", "\\b[a-z2-7]{56}\\.onion\\b", false, null)
        var root = harness.userFolder + "/User Scripts"
        harness.writeFile(root + "/Collect/Find handles.js", "// Lists every @handle on the page.\nalert(document.body.innerText.match(/@\\w+/g));\n")
        harness.writeFile(root + "/Highlight links.js", "document.querySelectorAll('a').forEach(a => a.style.outline = '2px solid red');\n")
        harness.writeFile(root + "/Page words.py", "print(len(page.split()))\n")
    }

    function shownNode(list, fileName) {
        var tree = findChild(list, "tree")
        for (var r = 0; r < tree.rows; ++r) {
            var n = tree.itemAtCell(Qt.point(0, r))
            if (n && n.shown && n.fileName === fileName)
                return n
        }
        return null
    }

    function test_osintPage_data() {
        var rows = []
        for (var t = 0; t < themes.length; ++t)
            for (var tab = 0; tab < 2; ++tab)
                rows.push({ tag: (tab ? "osint-script-" : "osint-regex-") + themes[t].name, theme: themes[t], tab: tab })
        return rows
    }

    function test_osintPage(data) {
        prepareFixture()
        harness.useTheme(data.theme.id)
        var page = createTemporaryObject(Qt.createComponent("qrc:/Osint.qml"), pageStage,
                                         { width: pageStage.width, height: pageStage.height })
        verify(page)
        if (data.tab === 1) {
            mouseClick(findChild(page, "scriptTab"))
            var list = findChild(page, "userScripts")
            var n = null
            tryVerify(function() { n = shownNode(list, "Highlight links.js"); return n !== null }, 5000)
            mouseClick(findChild(n, "label"))
            var builtIn = findChild(page, "buildInScripts")
            var folder = null
            tryVerify(function() { folder = shownNode(builtIn, "Search"); return folder !== null }, 5000)
            mouseClick(findChild(folder, "label"))
            var file = null
            tryVerify(function() { file = shownNode(builtIn, "Find emails.js"); return file !== null }, 5000)
            mouseClick(findChild(file, "label"))
        }
        waitForRendering(page, 5000)
        wait(300)
        var image = grabImage(pageStage)
        var path = harness.screenshotPath(data.tag)
        if (path !== "")
            image.save(path)
        verify(distinctColours(image) >= 2, data.tag + " is drawn")
    }
}
