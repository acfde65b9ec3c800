// Opens the dialogs for a new workspace and a new screen. Both run in the
// context of their caller: `main` is the main window there, or the page whose
// root bears that id, so the dialog is centred on it and takes its colours.

// A popup for one use: made from `url` on `parent` with `properties` in one
// step, opened at once and destroyed once it has closed. The destroy is bound
// to the popup itself: a popup torn down with its window reports closed as
// well, and a function of ours would then call into the half-destroyed popup.
// Null (and a warning) when it cannot be made.
function openPopup(url, parent, properties) {
    var component = Qt.createComponent(url)
    if (component.status !== Component.Ready) {
        console.warn("Util::openPopup", url, component.errorString())
        return null
    }
    var popup = component.createObject(parent, properties || {})
    if (!popup) {
        console.warn("Util::openPopup cannot create", url)
        return null
    }
    popup.closed.connect(popup.destroy)
    popup.open()
    return popup
}

function openNew(url) {
    openPopup(url, main, { "caller": main, "isNew": true })
}

function addWorkspace() {
    openNew("qrc:/EditWorkspace.qml")
}

function addScreen() {
    openNew("qrc:/EditScreen.qml")
}
