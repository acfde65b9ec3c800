/*
 * Checks a Qt Quick scene from two sides and reports where they disagree. One pass goes down the
 * accessibility tree from the window, gathers the objects it can reach and notes action controls
 * without a name; the other goes down the visible, enabled items and checks the control that
 * speaks for each one taking input. The second pass reads the set the first has filled, so that
 * order is fixed, and both append to one list of problem texts. Accessibility is switched on
 * before any interface is asked for. Describing one item runs the tree pass again.
 */
#include "accessibilitywalk.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

namespace {

// Roles of the controls a reader lets its user act on.
bool isActionRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Cell:
    case QAccessible::Link:
    case QAccessible::MenuItem:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::WebDocument:
        return true;
    default:
        return false;
    }
}

QString roleName(QAccessible::Role role)
{
    // valueToKey returns null for a number that has no enumerator, so such a role shows as its
    // plain number instead of an empty text.
    const char* key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(int(role));
}

QQuickWindow* windowOf(QObject* root)
{
    if (auto* window = qobject_cast<QQuickWindow*>(root))
        return window;
    // An item that has not been put in a window gives null here, which problems() turns into its
    // "no Qt Quick window to walk" entry.
    if (auto* item = qobject_cast<QQuickItem*>(root))
        return item->window();
    return nullptr;
}

QQuickItem* itemOf(QObject* root)
{
    if (auto* window = qobject_cast<QQuickWindow*>(root))
        return window->contentItem();
    return qobject_cast<QQuickItem*>(root);
}

// The item by the object names of its ancestors, for a problem's text.
QString pathOf(const QQuickItem* item)
{
    // Ancestors without an object name are left out and the class name closes the path: a mouse
    // area without a name, inside "list" inside "page", reads "page/list/QQuickMouseArea". The
    // item must not be null, since its class is read after the loop.
    QStringList parts;
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (!i->objectName().isEmpty())
            parts.prepend(i->objectName());
    parts.append(QString::fromLatin1(item->metaObject()->className()));
    return parts.join(QLatin1Char('/'));
}

// Why the item takes the user's input, or empty when it takes none.
QString interaction(const QQuickItem* item)
{
    if (item->inherits("QQuickMouseArea")) {
        const auto buttons = Qt::MouseButtons(item->property("acceptedButtons").toInt());
        // A right-button area is a text field's context menu: the field is the control.
        if (buttons & Qt::LeftButton)
            return QStringLiteral("a mouse area");
    }
    // Pointer handlers are plain QObject children, not child items, so they are looked up here and
    // visit() would not meet them by itself. The first enabled one decides the text.
    for (const QObject* child : item->children())
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool())
            return QStringLiteral("a tap handler (%1)").arg(QString::fromLatin1(child->metaObject()->className()));
    if ((item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) && !item->property("readOnly").toBool())
        return QStringLiteral("a text input");
    if (item->inherits("QQuickWebEngineView"))
        return QStringLiteral("a web view");
    if (item->activeFocusOnTab())
        return QStringLiteral("a Tab stop");
    return QString();
}

// A web view and what lies in it are the page's: the web engine describes the
// page to the reader itself, named by the page's title.
bool inWebView(const QQuickItem* item)
{
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (i->inherits("QQuickWebEngineView"))
            return true;
    return false;
}

// A view's own pointer handling on its content item (a tree view's tap to
// the current row) is the view's: the view speaks for it.
bool isViewContent(const QQuickItem* item, QAccessibleInterface* owner)
{
    // The owner must not be null; visit() tests that first. Being view content excuses only the
    // role, so the view still needs a name and a place in the tree.
    const auto* view = qobject_cast<QQuickItem*>(owner->object());
    const QAccessible::Role role = owner->role();
    return view && (role == QAccessible::Tree || role == QAccessible::List || role == QAccessible::Table)
           && view->property("contentItem").value<QQuickItem*>() == item;
}

// The control that speaks for the item: the item or its nearest ancestor
// that the accessibility tree knows.
QAccessibleInterface* ownerOf(QQuickItem* item)
{
    for (QQuickItem* i = item; i; i = i->parentItem())
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(i))
            return iface;
    return nullptr;
}

void collect(QAccessibleInterface* iface, QSet<QObject*>& reachable, QStringList& problems, int depth)
{
    // The depth limit bounds the recursion. A null interface, as for a window without one, leaves
    // the set empty.
    if (!iface || depth > 200)
        return;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* child = iface->child(i);
        if (!child || !child->isValid())
            continue;
        // A node that is no item is a web page's own content, which the web
        // engine describes to the reader itself.
        QObject* object = child->object();
        if (!qobject_cast<QQuickItem*>(object))
            continue;
        // The set is both the result and the record of visited nodes, so an object met twice, or
        // through a cycle, is neither reported nor descended into again.
        if (reachable.contains(object))
            continue;
        // Inserted before the name check, so a nameless or invisible node still counts as
        // reachable.
        reachable.insert(object);
        if (isActionRole(child->role()) && !child->state().invisible
            && child->text(QAccessible::Name).trimmed().isEmpty()) {
            const auto* item = qobject_cast<QQuickItem*>(child->object());
            problems << QStringLiteral("%1: a %2 without a name")
                            .arg(item ? pathOf(item) : QStringLiteral("?"), roleName(child->role()));
        }
        collect(child, reachable, problems, depth + 1);
    }
}

void visit(QQuickItem* item, const QSet<QObject*>& reachable, QStringList& problems)
{
    // Visibility and enabled state pass down from parent to child in Qt Quick, so the whole
    // subtree can be left out along with the item.
    if (!item->isVisible() || !item->isEnabled())
        return;
    // Only the view itself has to be in the tree. Returning here keeps the items inside it from
    // being measured by the rules below.
    if (inWebView(item)) {
        if (item->inherits("QQuickWebEngineView") && !reachable.contains(item))
            problems << QStringLiteral("%1: a web view not in the accessibility tree").arg(pathOf(item));
        return;
    }
    const QString how = interaction(item);
    if (!how.isEmpty()) {
        QAccessibleInterface* owner = ownerOf(item);
        const auto* ownerItem = owner ? qobject_cast<QQuickItem*>(owner->object()) : nullptr;
        // The branches run from the gravest gap to the mildest and an item reports just the first
        // that applies: no control, then a wrong role, then no name, then not reachable. A control
        // with neither a fitting role nor a name is listed for its role alone.
        if (!owner || !ownerItem) {
            problems << QStringLiteral("%1: %2 with no accessible control").arg(pathOf(item), how);
        } else if (!isActionRole(owner->role()) && !isViewContent(item, owner)) {
            problems << QStringLiteral("%1: %2 whose control %3 has the role %4")
                            .arg(pathOf(item), how, pathOf(ownerItem), roleName(owner->role()));
        } else if (owner->text(QAccessible::Name).trimmed().isEmpty()) {
            problems << QStringLiteral("%1: %2 whose control %3 (%4) has no name")
                            .arg(pathOf(item), how, pathOf(ownerItem), roleName(owner->role()));
        } else if (!reachable.contains(owner->object())) {
            problems << QStringLiteral("%1: %2 whose control %3 is not in the accessibility tree")
                            .arg(pathOf(item), how, pathOf(ownerItem));
        }
    }
    for (QQuickItem* child : item->childItems())
        visit(child, reachable, problems);
}

QSet<QObject*> reachableFrom(QQuickWindow* window, QStringList& problems)
{
    QSet<QObject*> reachable;
    collect(QAccessible::queryAccessibleInterface(window), reachable, problems, 0);
    return reachable;
}

} // namespace

namespace AccessibilityWalk {

QStringList problems(QObject* root)
{
    // The tree pass covers the whole window even when root is a single item, so nameless controls
    // outside root are listed too; the item pass stays below root.
    QQuickWindow* window = windowOf(root);
    QQuickItem* top = itemOf(root);
    if (!window || !top)
        return {QStringLiteral("no Qt Quick window to walk")};
    QAccessible::setActive(true);
    QStringList out;
    const QSet<QObject*> reachable = reachableFrom(window, out);
    visit(top, reachable, out);
    // Repeated texts are folded into one, so two items with the same path and the same problem
    // count as a single entry.
    out.removeDuplicates();
    return out;
}

QVariantMap describe(QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    QAccessible::setActive(true);
    QAccessibleInterface* iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (!iface)
        return {};
    QStringList unused;
    // The problems found on the way are dropped, as only the set is needed. An item without a
    // window gets an empty set and so reads as not in the tree.
    const QSet<QObject*> reachable = item->window() ? reachableFrom(item->window(), unused) : QSet<QObject*>();
    QVariantMap out;
    out.insert(QStringLiteral("role"), roleName(iface->role()));
    out.insert(QStringLiteral("name"), iface->text(QAccessible::Name));
    out.insert(QStringLiteral("description"), iface->text(QAccessible::Description));
    out.insert(QStringLiteral("value"), iface->text(QAccessible::Value));
    // The state flags are bit fields of an integer; the cast stores a real boolean in the map.
    out.insert(QStringLiteral("focusable"), bool(iface->state().focusable));
    out.insert(QStringLiteral("checked"), bool(iface->state().checked));
    out.insert(QStringLiteral("passwordEdit"), bool(iface->state().passwordEdit));
    out.insert(QStringLiteral("actions"),
               iface->actionInterface() ? iface->actionInterface()->actionNames() : QStringList());
    out.insert(QStringLiteral("inTree"), reachable.contains(item));
    return out;
}

bool press(QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    QAccessible::setActive(true);
    QAccessibleInterface* iface = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    QAccessibleActionInterface* actions = iface ? iface->actionInterface() : nullptr;
    // Only an offered press action is run. True means that the action was requested, not that it
    // had an effect.
    if (!actions || !actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        return false;
    actions->doAction(QAccessibleActionInterface::pressAction());
    return true;
}

} // namespace AccessibilityWalk
