// Opens the dialogs for a new workspace and a new screen. Both run in the
// context of their caller: `main` is the main window there, or the page whose
// root bears that id, so the dialog is centred on it and takes its colours.

function openNew(url) {
    var component = Qt.createComponent(url)
    if (component.status !== Component.Ready) {
        console.warn("Util::openNew", url, component.errorString())
        return
    }
    var dialog = component.createObject(main, { "caller": main, "isNew": true })
    if (!dialog) {
        console.warn("Util::openNew cannot create", url)
        return
    }
    // Bound to the popup itself: a popup torn down with its window
    // reports closed too, and must not be called into then.
    dialog.closed.connect(dialog.destroy)
    dialog.open()
}

function addWorkspace() {
    openNew("qrc:/EditWorkspace.qml")
}

function addScreen() {
    openNew("qrc:/EditScreen.qml")
}
