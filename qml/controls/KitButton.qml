import QtQuick

// What the kit's own clickable controls share: Tab reaches them, Space,
// Return and keypad Enter act as a click, the keyboard focus shows as a ring,
// and a screen reader finds a button by its name, with a press action.
Rectangle {
    id: button
    // What a screen reader calls the button and what it adds to the name.
    property string accessibleName: ""
    property string accessibleDescription: ""
    // The ring lies inside the button where its parent would clip it.
    property bool focusRingInset: false

    signal clicked(var anObject)

    // A click by the pointer, a key or a screen reader; a button that does
    // more on a click than emit `clicked` gives its own.
    function activate() {
        if (button.enabled)
            button.clicked(button)
    }

    activeFocusOnTab: true
    Keys.onPressed: (event) => {
        if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
            return
        event.accepted = true
        if (!event.isAutoRepeat)
            button.activate()
    }
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.description: accessibleDescription
    Accessible.onPressAction: button.activate()

    FocusRing {
        shown: button.activeFocus
        inset: button.focusRingInset
        cornerRadius: button.radius
    }
}
