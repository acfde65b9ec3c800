.pragma library
.import QtQuick as Quick

// Keyboard ways through the lists and grids of tiles and rows. Only the
// current item of a view is a Tab stop (with the buttons on it), so Tab
// passes a view in one step; the arrows, Home and End move inside it.

// Space, Return and keypad Enter act on a focused tile or row as a click.
function activates(event) {
    return event.modifiers === Qt.NoModifier
           && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
}

// Return and keypad Enter on a focused push button act as a click, as Space
// already does; other keys go on to its parent.
function buttonKey(button, event) {
    if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
        return
    event.accepted = true
    if (!event.isAutoRepeat && button.enabled)
        button.clicked()
}

// The id of the object item `index` of the view shows, or "".
function idAt(view, index) {
    var list = view.model
    var object = list && list.length !== undefined ? list[index] : null
    return object && object.id !== undefined ? object.id : ""
}

// Item `index` of the view takes the keyboard focus, is scrolled into sight
// and becomes current (in this order: a current item is a Tab stop, and an
// item with the focus cannot stop being one); false when there is no such
// item. The view remembers its object for when its model is replaced.
function focusAt(view, index) {
    if (index < 0 || index >= view.count)
        return false
    view.positionViewAtIndex(index, Quick.ListView.Contain)
    var item = view.itemAtIndex(index)
    if (!item)
        return false
    item.forceActiveFocus(Qt.TabFocusReason)
    view.currentIndex = index
    view.keyFocusId = idAt(view, index)
    return true
}

// The index a key leads to from item `index`, or null for any other key:
// the arrows along a list (and, in a grid of `columns`, across its rows),
// Home and End to either end. It may lie beyond either end.
function target(view, event, index, vertical, columns) {
    if (event.modifiers !== Qt.NoModifier)
        return null
    var grid = columns > 0
    switch (event.key) {
    case Qt.Key_Left:
        return grid || !vertical ? index - 1 : null
    case Qt.Key_Right:
        return grid || !vertical ? index + 1 : null
    case Qt.Key_Up:
        return grid ? index - columns : vertical ? index - 1 : null
    case Qt.Key_Down:
        return grid ? index + columns : vertical ? index + 1 : null
    case Qt.Key_Home:
        return 0
    case Qt.Key_End:
        return view.count - 1
    }
    return null
}

// A key on item `index` of a list (`vertical` or not), or of a grid view
// (`vertical` and rows as long as its width allows): true when it was a way
// through the view. A way past either end goes to the last item there.
function move(view, event, index, vertical) {
    var columns = view.cellWidth !== undefined ? Math.max(1, Math.floor(view.width / view.cellWidth)) : 0
    var next = target(view, event, index, vertical, columns)
    if (next === null)
        return false
    // Up from the first row of a grid stays; down from the last row goes to its end.
    if (columns > 0 && next < 0)
        next = index
    focusAt(view, Math.max(0, Math.min(next, view.count - 1)))
    return true
}

// A key on item `index` of the view: a click key runs `act` once (not again
// while the key repeats), a way through the view moves the focus. True when
// it was either, so the press is taken. The view remembers the item acted
// on, as its model may be replaced by what the act does.
function itemKey(view, event, index, vertical, act) {
    if (activates(event)) {
        if (!event.isAutoRepeat) {
            view.keyFocusId = idAt(view, index)
            act()
        }
        return true
    }
    return move(view, event, index, vertical)
}

// A tile or row of the view took the focus: it scrolls into sight.
function focused(view, index) {
    view.positionViewAtIndex(index, Quick.ListView.Contain)
}

// The view's model is about to be replaced: once it is, the focus goes back
// to the item of the same object. The focus may be in the view while its
// window is in the background (a workspace window opened over it): it is
// the view's own `focus` then, and comes back with the window.
function followModel(view) {
    if (!(view.activeFocus || view.focus) || view.keyFocusId === "")
        return
    var id = view.keyFocusId
    Qt.callLater(function() { regain(view, id) })
}

// When a view's model is replaced (the controller hands out new lists), the
// item that had the focus goes and the focus falls back to the view: it
// returns to the item showing the same object (`id`), or the current one.
function regain(view, id) {
    var list = view.model || []
    for (var i = 0; i < list.length; ++i)
        if (list[i] && list[i].id === id)
            return focusAt(view, i)
    return focusAt(view, Math.max(0, Math.min(view.currentIndex, view.count - 1)))
}
