#pragma once
// A user's hands and eyes on one X display: pointer moves in steps, button
// presses and releases and keys through XTest, pictures of the screen through
// XGetImage, and the top-level windows with their titles as a window list
// shows them. Nothing here talks to the program under test.
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

struct _XDisplay;

class XDriver
{
public:
    struct Window
    {
        unsigned long id = 0;
        QString title;
        QRect geometry; // the client area, in root coordinates
    };

    XDriver() = default;
    XDriver(const XDriver&) = delete;
    XDriver& operator=(const XDriver&) = delete;
    ~XDriver();

    bool open(const QString& display);
    void close();
    bool isOpen() const { return m_display != nullptr; }
    QSize screenSize() const;

    // Pointer: moves in steps of at most `step` pixels with a short pause
    // between them, so drag thresholds and hover tracking see a real path.
    void moveTo(QPoint to, int step = 12, int pauseMs = 8);
    QPoint pointer() const { return m_pointer; }
    void press(int button = 1);
    void release(int button = 1);
    void click(QPoint at, int button = 1);
    void doubleClick(QPoint at);
    // `over` runs while the pointer rests on `to`, before the release.
    void drag(QPoint from, QPoint to, int holdMs = 300, const std::function<void()>& over = {});
    void wheel(QPoint at, int clicks); // negative: up

    // Keys: X key names ("Return", "Tab", "Escape", "BackSpace", "a") with
    // optional modifiers ("ctrl", "shift", "alt"), and plain text typed one
    // character after another.
    void key(const QString& name, const QStringList& modifiers = {});
    void type(const QString& text, int pauseMs = 15);

    QImage grab(const QRect& area = QRect()) const;
    QList<Window> windows() const; // viewable top-level windows with a title
    // Every window of the display as a tree (id, title, geometry, mapped or
    // not), for a failure's report.
    QString describeTree() const;
    // What a window manager sends when its close button is used.
    bool requestClose(const QString& titlePart);

private:
    void sync() const;
    void keyEvent(unsigned long keysym, bool down);

    _XDisplay* m_display = nullptr;
    QPoint m_pointer{0, 0};
};
