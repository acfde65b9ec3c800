#pragma once
// What a screen reader learns of a Qt Quick scene: the accessibility tree of
// its window as QAccessible hands it to the platform bridge, and which of the
// items a user can click, type into or reach with Tab have no control there
// that says what they are.
#include <QStringList>
#include <QVariantMap>

class QObject;

namespace AccessibilityWalk {

// Every interactive item under `root` (a window or an item; the tree is
// walked from the window it shows in) whose control is missing from the
// accessibility tree, has no role a reader acts on, or has no name; and every
// node of the tree with such a role and no name. Each problem names the item
// by the object names of its ancestors. Accessibility is switched on first,
// as the arrival of a reader does, so the Qt Quick Controls declare theirs.
QStringList problems(QObject* root);

// The accessible side of one item: {role (the role's key name), name,
// description, actions (names), focusable, checked, passwordEdit, value,
// inTree (reachable from its window's root)}; empty when the item has none.
QVariantMap describe(QObject* item);

// Runs the item's press action as a reader does; false when it has none.
bool press(QObject* item);

} // namespace AccessibilityWalk
