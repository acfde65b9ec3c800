import QtQuick

// The workspace pages, tiles and dialogs: a few workspaces in every run
// state with resources and groups, made before the rows are drawn.
ShotCase {
    id: shotsRoot
    name: "ShotsWorkspaces"

    // The dialogs take the colours of the page that opens them.
    QtObject {
        id: editorPage
        function getDesign() { return controller.design.workspaceEditor }
    }

    property var reviewed: null
    property var reviewedResource: null

    function entry(ws, name, isGroup, group, url, headers) {
        var r = controller.createResource(ws, isGroup)
        controller.saveResource(r, { name: name, value: url || "", userAgent: "" }, headers || [])
        controller.addResource(ws, r, group || 0)
        return r
    }

    function initTestCase() {
        useReviewScreen()
        harness.setEnvironment("ZARVO_STANDIN_NOWEB", "1")

        var names = ["Harbour survey", "Forum personas", "Shipping registry", "Closed case with a long name"]
        for (var n = 0; n < names.length; ++n)
            controller.addWorkspace(names[n], false, null, "", 0, true, true, false, false, 1, 1, false, "")
        var harbour = byName(controller.workspaces, "Harbour survey")
        var forum = byName(controller.workspaces, "Forum personas")
        var registry = byName(controller.workspaces, "Shipping registry")
        var ports = entry(harbour, "Ports", true)
        entry(harbour, "Port authority", false, ports, "https://ports.example/")
        entry(harbour, "Vessel tracker", false, ports, "https://vessels.example/")
        var people = entry(harbour, "People", true)
        entry(harbour, "Harbour master", false, people, "https://people.example/")
        entry(harbour, "Maps", false, 0, "https://maps.example/")
        entry(forum, "Board one", false, 0, "https://board.example/")
        var accounts = entry(forum, "Accounts", true)
        entry(forum, "Profile page", false, accounts, "https://profile.example/")
        reviewedResource = entry(registry, "Registry search", false, 0, "https://registry.example/search",
                                 [{ id: "", name: "Accept-Language", value: "en-GB" },
                                  { id: "", name: "X-Case", value: "2291" }])
        reviewed = registry

        controller.openWorkspace(harbour)
        controller.openWorkspace(forum)
        tryVerify(function() { return harbour.isRunning && forum.isRunning }, 20000)
        wait(1500)
        controller.sleepWorkspace(forum)
        tryVerify(function() { return !forum.isRunning }, 5000)

        shots = [
            { name: "all-workspaces", url: "qrc:/AllWorkspaces.qml", w: 1000, h: 700 },
            { name: "workspace-strip", url: "qrc:/WorkspaceList.qml", w: 800, h: 110, backdrop: "foreground",
              props: { tileWidth: 150, tileHeight: 100 } },
            { name: "workspace-editor", url: "qrc:/WorkspaceEditor.qml", w: 1100, h: 700 },
            { name: "edit-workspace-new", url: "qrc:/EditWorkspace.qml", w: 600, h: 550, open: true,
              props: { caller: editorPage, isNew: true } },
            { name: "edit-workspace", url: "qrc:/EditWorkspace.qml", w: 600, h: 550, open: true,
              props: { caller: editorPage, workspace: registry } },
            { name: "edit-resource", url: "qrc:/EditResource.qml", w: 600, h: 650, open: true,
              props: { caller: editorPage, workspace: registry, resource: reviewedResource } },
            { name: "edit-resource-group", url: "qrc:/EditResourceGroup.qml", w: 300, h: 150, open: true,
              props: { caller: editorPage, workspace: harbour, resource: ports } },
        ]
    }

    function cleanupTestCase() {
        var list = controller.workspaces
        for (var i = 0; i < list.length; ++i)
            if (list[i].isRunning || list[i].hasSavedState)
                controller.closeWorkspace(list[i])
        harness.useTheme(1)
    }
}
