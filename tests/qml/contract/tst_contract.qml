import QtQuick
import QtTest

// What the pages call on the real controller and the objects it hands out,
// checked from QML: every pointer type resolves, and the slots that take an
// object from QML accept it.
TestCase {
    name: "Contract"

    function findByName(list, name) {
        for (var i = 0; i < list.length; ++i)
            if (list[i].name === name)
                return list[i]
        return null
    }

    function test_pointerTypesResolve() {
        compare(harness.unresolvedPointerTypes().join(", "), "")
    }

    function test_contextProperties() {
        verify(controller)
        verify(session)
        verify(loader.indexOf("file:///") === 0 && loader.indexOf("file:////") < 0, loader)
        compare(session.isWin, false)
        verify(controller.design.general, "the colour sets reach QML")
        verify(controller.design.general.background !== undefined)
    }

    function test_objectSlotsTakeObjects() {
        controller.addWorkspace("Contract ws", false, null, "", 0, false, false, false, false,
                                51.1739726374, -1.82237671048, false, "")
        var workspace = findByName(controller.workspaces, "Contract ws")
        verify(workspace, "the new workspace is listed")
        compare(workspace.resources.length, 1, "only the placeholder group")

        var resource = controller.createResource(workspace, false)
        verify(resource)
        compare(resource.workspace, workspace)
        resource.name = "Contract page"
        resource.value = "http://127.0.0.1:9/"
        controller.addResource(workspace, resource, workspace.resources[0])
        tryVerify(function() { return findByName(workspace.resources, "Contract page") !== null })

        resource.addHeader()
        tryCompare(resource.headers, "length", 1)
        resource.headers[0].name = "X-Test"
        controller.database.updateResource(resource)
        compare(controller.database.loadResource(resource), workspace.id)
        compare(resource.headers.length, 1)
        resource.removeHeader(resource.headers[0], controller.database, true)
        tryCompare(resource.headers, "length", 0)

        compare(workspace.getObjectIndex(workspace.resources, resource), 1)
        controller.removeResource(resource, true, true)
        tryVerify(function() { return findByName(workspace.resources, "Contract page") === null })

        controller.exportImport.checkAll(false)
        compare(controller.exportImport.hasChecked(), false)
        controller.deleteWorkspace(workspace)
        tryVerify(function() { return findByName(controller.workspaces, "Contract ws") === null })
    }

    function test_screenSlots() {
        controller.addScreen("Contract screen", "", 0)
        var screen = findByName(controller.screens, "Contract screen")
        verify(screen)
        compare(screen.currentLayout, "single")
        screen.currentLayout = "four"
        screen.setCell(0, "")
        compare(screen.resource0, null)
        controller.database.updateScreen(screen)
        compare(controller.openScreen(screen), false, "empty cells refuse the opening")
        compare(controller.getScreenToEdit(), controller.screens.indexOf(screen))
        controller.deleteScreen(screen)
        tryVerify(function() { return findByName(controller.screens, "Contract screen") === null })
    }
}
