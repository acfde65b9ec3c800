#pragma once
// What a screen reader gets of a Qt Quick text input that hides what is typed
// (password echo): a named password field whose text is only the bullets it
// shows. Qt Quick's own description of such a field hands the typed secret to
// every client of the accessibility bus as its value, and drops its name; Qt
// Quick answers first for its items, so the field's description is put in
// place when the field is made, before anything asks for it.
#include <QAccessibleObject>
#include <QAccessibleTextInterface>
#include <QPointer>

class QQuickItem;

class PasswordFieldAccessible : public QAccessibleObject, public QAccessibleTextInterface
{
public:
    explicit PasswordFieldAccessible(QQuickItem* field);

    // Describes `field` (a text input that hides what is typed) this way from
    // now on; false when it is no such input.
    static bool describe(QObject* field);
    // The name the field's QML gives it: its property "accessibleLabel".
    static const char* const labelProperty;

    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QWindow* window() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    QQuickItem* field() const;
    // The field's text as it shows it: one mask character a typed one.
    QString masked() const;

    QPointer<QQuickItem> m_field;
};
