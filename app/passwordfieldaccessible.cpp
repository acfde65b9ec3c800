/*
 * Answers accessibility queries about a Qt Quick text input whose echo mode hides its content.
 * describe() checks the item and registers an object for it; after that the answers are read from
 * the item's properties at each query, with nothing cached. The value, the character count and the
 * substrings all come from masked(), so their lengths and offsets agree. The item is held by a
 * QPointer, and queries that need it test for null and give an empty or invalid answer once it is
 * gone.
 */
#include "passwordfieldaccessible.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {
// TextInput.EchoMode: Normal, NoEcho, Password, PasswordEchoOnEdit.
constexpr int kNoEcho = 1;

bool hidesText(const QObject* object)
{
    // Matched by class name, as Qt Quick keeps this type's header private; inherits() accepts
    // subclasses too.
    if (!object->inherits("QQuickTextInput"))
        return false;
    // Normal is 0, so each other mode counts as hiding. This is asked only at registration: a
    // field later switched to Normal is still masked.
    return object->property("echoMode").toInt() != 0;
}

} // namespace

const char* const PasswordFieldAccessible::labelProperty = "accessibleLabel";

PasswordFieldAccessible::PasswordFieldAccessible(QQuickItem* field)
    : QAccessibleObject(field)
    , m_field(field)
{
}

bool PasswordFieldAccessible::describe(QObject* field)
{
    auto* item = qobject_cast<QQuickItem*>(field);
    if (!item || !hidesText(item))
        return false;
    // The registry keeps it for the field and drops it with the field.
    QAccessible::registerAccessibleInterface(new PasswordFieldAccessible(item));
    return true;
}

QQuickItem* PasswordFieldAccessible::field() const
{
    return m_field.data();
}

QString PasswordFieldAccessible::masked() const
{
    const QQuickItem* f = field();
    // NoEcho shows nothing on screen, so even the length is withheld here.
    if (!f || f->property("echoMode").toInt() == kNoEcho)
        return QString();
    // Cut to one character so that mask and text have equal length: "abc" with "•" gives "•••".
    QString mask = f->property("passwordCharacter").toString().left(1);
    if (mask.isEmpty())
        mask = QStringLiteral("*");
    return mask.repeated(f->property("text").toString().size());
}

QAccessibleInterface* PasswordFieldAccessible::parent() const
{
    const QQuickItem* f = field();
    if (!f)
        return nullptr;
    // The nearest item the accessibility tree knows, else the window, as
    // Qt Quick's own items answer.
    for (QQuickItem* up = f->parentItem(); up; up = up->parentItem()) {
        // The content item is the root of the window's scene; stopping there makes the window
        // itself the parent.
        if (f->window() && up == f->window()->contentItem())
            break;
        if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(up))
            return iface;
    }
    return f->window() ? QAccessible::queryAccessibleInterface(f->window()) : nullptr;
}

QAccessibleInterface* PasswordFieldAccessible::child(int) const
{
    return nullptr;
}

int PasswordFieldAccessible::childCount() const
{
    return 0;
}

int PasswordFieldAccessible::indexOfChild(const QAccessibleInterface*) const
{
    return -1;
}

QWindow* PasswordFieldAccessible::window() const
{
    return field() ? field()->window() : nullptr;
}

QAccessible::Role PasswordFieldAccessible::role() const
{
    return QAccessible::EditableText;
}

QAccessible::State PasswordFieldAccessible::state() const
{
    QAccessible::State s;
    const QQuickItem* f = field();
    if (!f) {
        // Tells the client that the field behind this object no longer exists.
        s.invalid = true;
        return s;
    }
    s.passwordEdit = true;
    s.editable = !f->property("readOnly").toBool();
    s.readOnly = !s.editable;
    s.focusable = true;
    s.focused = f->hasActiveFocus();
    s.disabled = !f->isEnabled();
    s.invisible = !f->isVisible();
    return s;
}

QString PasswordFieldAccessible::text(QAccessible::Text t) const
{
    const QQuickItem* f = field();
    if (!f)
        return QString();
    switch (t) {
    case QAccessible::Name:
        return f->property(labelProperty).toString();
    case QAccessible::Description:
        return f->property("placeholderText").toString();
    case QAccessible::Value:
        return masked();
    default:
        return QString();
    }
}

QRect PasswordFieldAccessible::rect() const
{
    const QQuickItem* f = field();
    if (!f || !f->window())
        return QRect();
    // Mapping the whole rectangle applies the item's transforms: a 100x20 field at scale 2 reports
    // 200x40.
    const QRectF scene = f->mapRectToScene(QRectF(0, 0, f->width(), f->height()));
    return QRect(f->window()->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize());
}

void* PasswordFieldAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The cast is needed because the result is a void pointer: the text interface is the second
    // base, and a plain "this" would carry the wrong address.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return nullptr;
}

// A selection would be a part of the secret: none is told.
void PasswordFieldAccessible::selection(int, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int PasswordFieldAccessible::selectionCount() const
{
    return 0;
}

// Requests to select are dropped, in keeping with a selectionCount() of 0.
void PasswordFieldAccessible::addSelection(int, int) {}

void PasswordFieldAccessible::removeSelection(int) {}

void PasswordFieldAccessible::setSelection(int, int, int) {}

int PasswordFieldAccessible::cursorPosition() const
{
    return field() ? field()->property("cursorPosition").toInt() : 0;
}

void PasswordFieldAccessible::setCursorPosition(int position)
{
    if (QQuickItem* f = field())
        f->setProperty("cursorPosition", position);
}

QString PasswordFieldAccessible::text(int startOffset, int endOffset) const
{
    const QString shown = masked();
    // Only negative or reversed ranges are refused; mid() cuts an end beyond the text, so 1 to 10
    // on "•••" gives "••".
    if (startOffset < 0 || endOffset < startOffset)
        return QString();
    return shown.mid(startOffset, endOffset - startOffset);
}

int PasswordFieldAccessible::characterCount() const
{
    return masked().size();
}

QRect PasswordFieldAccessible::characterRect(int) const
{
    return QRect();
}

int PasswordFieldAccessible::offsetAtPoint(const QPoint&) const
{
    return -1;
}

void PasswordFieldAccessible::scrollToSubstring(int, int) {}

QString PasswordFieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    // No attributes are reported, and the run is empty: it starts and ends at the given offset.
    return QString();
}
