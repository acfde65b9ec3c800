/*
 * Sends faked pointer, button and key input to an X display and reads back its pixels and window
 * tree. Input and grab() need an open() that returned true, while the size and window queries give
 * an empty result on a closed display. Input calls end in a sync() and mostly a pause that runs
 * Qt's event loop, so slots can run in the middle of a click or drag. The last position sent is
 * kept in m_pointer, and the next move starts there without asking the server.
 */
#include "xdriver.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cmath>

namespace {
// Windows come and go while we walk the tree: a window gone between two
// requests is no error of the test.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

void pause(int ms)
{
    // Keep the test's own event loop turning (its loopback servers answer).
    QTest::qWait(ms);
}
} // namespace

XDriver::~XDriver()
{
    close();
}

bool XDriver::open(const QString& display)
{
    // Reopening drops the earlier connection first, or it would leak.
    close();
    m_display = XOpenDisplay(display.toLocal8Bit().constData());
    if (!m_display)
        return false;
    // Xlib's default handler ends the process on a protocol error. The handler is set for the
    // whole process, not just this display.
    XSetErrorHandler(&ignoreXError);
    int event = 0, error = 0, major = 0, minor = 0;
    // Without XTest no input can be faked, so the connection is given up and isOpen() stays false.
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        close();
        return false;
    }
    ::Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // Start from where the pointer really is, or the first moveTo() would jump.
    XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rx, &ry, &wx, &wy, &mask);
    m_pointer = QPoint(rx, ry);
    return true;
}

void XDriver::close()
{
    if (m_display)
        XCloseDisplay(m_display);
    m_display = nullptr;
}

QSize XDriver::screenSize() const
{
    if (!m_display)
        return {};
    return QSize(DisplayWidth(m_display, DefaultScreen(m_display)), DisplayHeight(m_display, DefaultScreen(m_display)));
}

void XDriver::sync() const
{
    // Waits until the server has handled all requests sent so far; False keeps events already
    // queued.
    XSync(m_display, False);
}

void XDriver::moveTo(QPoint to, int step, int pauseMs)
{
    const QPoint from = m_pointer;
    const double distance = std::hypot(double(to.x() - from.x()), double(to.y() - from.y()));
    // From (0,0) to (30,40) with step 12 the distance is 50, and 50/12 rounds up to 5 steps of 10
    // pixels. The outer qMax sends one motion event even when the pointer is already there; the
    // inner one keeps a step of 0 from dividing by zero.
    const int steps = qMax(1, int(std::ceil(distance / qMax(1, step))));
    for (int i = 1; i <= steps; ++i) {
        // Each point is computed from the start, not the previous point, so rounding errors don't
        // add up and the last step lands exactly on `to`.
        const int x = from.x() + int(std::lround((to.x() - from.x()) * double(i) / steps));
        const int y = from.y() + int(std::lround((to.y() - from.y()) * double(i) / steps));
        XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
        sync();
        pause(pauseMs);
    }
    m_pointer = to;
}

void XDriver::press(int button)
{
    // The last argument is a delay in milliseconds; CurrentTime is 0, so the event goes out at
    // once.
    XTestFakeButtonEvent(m_display, unsigned(button), True, CurrentTime);
    sync();
    pause(30);
}

void XDriver::release(int button)
{
    XTestFakeButtonEvent(m_display, unsigned(button), False, CurrentTime);
    sync();
    pause(30);
}

void XDriver::click(QPoint at, int button)
{
    moveTo(at);
    pause(60);
    press(button);
    pause(40);
    release(button);
    pause(150);
}

void XDriver::doubleClick(QPoint at)
{
    moveTo(at);
    pause(60);
    // press() and release() wait 30 ms each, so the second press follows about 60 ms after the
    // first, well within usual double-click intervals.
    press();
    release();
    press();
    release();
    pause(150);
}

void XDriver::drag(QPoint from, QPoint to, int holdMs, const std::function<void()>& over)
{
    moveTo(from);
    pause(150);
    press();
    pause(150);
    // A few small steps first, past any drag threshold, then the way there.
    moveTo(from + QPoint(4, 4), 2, 30);
    moveTo(from + QPoint(14, 10), 2, 30);
    moveTo(to, 8, 15);
    pause(holdMs);
    // One more pixel gives the target a fresh motion event after the hold. `over` and the release
    // therefore happen at to + (1,0), where m_pointer stays as well.
    moveTo(to + QPoint(1, 0), 1, 40);
    pause(holdMs);
    // Calling an empty std::function would throw.
    if (over)
        over();
    release();
    pause(300);
}

void XDriver::wheel(QPoint at, int clicks)
{
    moveTo(at);
    // X reports wheel notches as buttons: 4 is up, 5 is down. With clicks = -3, button 4 is
    // pressed and released three times; 0 only moves the pointer.
    const int button = clicks < 0 ? 4 : 5;
    for (int i = 0; i < std::abs(clicks); ++i) {
        press(button);
        release(button);
    }
}

void XDriver::keyEvent(unsigned long keysym, bool down)
{
    // What is sent is a physical key, not a symbol: the modifiers held at that moment decide which
    // character comes out. A keysym that no key carries is dropped.
    const KeyCode code = XKeysymToKeycode(m_display, KeySym(keysym));
    if (code == 0)
        return;
    XTestFakeKeyEvent(m_display, code, down ? True : False, CurrentTime);
    sync();
}

void XDriver::key(const QString& name, const QStringList& modifiers)
{
    // Modifier names other than these three are passed over silently.
    QList<unsigned long> mods;
    for (const QString& m : modifiers) {
        if (m == QLatin1String("ctrl"))
            mods << XK_Control_L;
        else if (m == QLatin1String("shift"))
            mods << XK_Shift_L;
        else if (m == QLatin1String("alt"))
            mods << XK_Alt_L;
    }
    const KeySym sym = XStringToKeysym(name.toLatin1().constData());
    for (unsigned long m : mods)
        keyEvent(m, true);
    keyEvent(sym, true);
    pause(20);
    keyEvent(sym, false);
    // Released in reverse order, as a hand would: ctrl, shift down, then shift, ctrl up.
    for (int i = int(mods.size()) - 1; i >= 0; --i)
        keyEvent(mods.at(i), false);
    pause(40);
}

void XDriver::type(const QString& text, int pauseMs)
{
    for (const QChar c : text) {
        // Letters and digits are their own keysym names. Space and newline are not, and newline's
        // code 0x0a is not the Return keysym, so both are mapped by hand.
        KeySym sym = NoSymbol;
        if (c == QLatin1Char(' '))
            sym = XK_space;
        else if (c == QLatin1Char('\n'))
            sym = XK_Return;
        else
            sym = XStringToKeysym(QString(c).toLatin1().constData());
        if (sym == NoSymbol) {
            // Punctuation goes by its code: Latin-1 keysyms equal the code point.
            sym = KeySym(c.unicode());
        }
        // A character the keyboard layout has no key for is left out, and typing goes on with the
        // next one.
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        if (code == 0)
            continue;
        // A character on the shifted level of its key needs Shift held.
        const bool shifted =
            XkbKeycodeToKeysym(m_display, code, 0, 0) != sym && XkbKeycodeToKeysym(m_display, code, 0, 1) == sym;
        // On a US layout '!' shares a key with '1': level 0 gives '1', level 1 gives '!', so Shift
        // is held. For 'a' level 0 already matches.
        if (shifted)
            keyEvent(XK_Shift_L, true);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        if (shifted)
            keyEvent(XK_Shift_L, false);
        sync();
        pause(pauseMs);
    }
}

QImage XDriver::grab(const QRect& area) const
{
    const QSize size = screenSize();
    // XGetImage fails for an area reaching off the screen, so it is clipped. On a screen 1000
    // wide, an area at x = 950 with width 100 yields a picture 50 wide; callers can't count on
    // getting the size they asked for.
    const QRect r = (area.isNull() ? QRect(QPoint(0, 0), size) : area).intersected(QRect(QPoint(0, 0), size));
    if (r.isEmpty())
        return {};
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), r.x(), r.y(), unsigned(r.width()),
                              unsigned(r.height()), AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage out(r.size(), QImage::Format_RGB32);
    for (int y = 0; y < r.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < r.width(); ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Expects eight bits per channel with red highest: 0x336699 becomes red 0x33, green
            // 0x66, blue 0x99.
            line[x] = qRgb(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff));
        }
    }
    // Frees the pixel data too; `out` holds its own copy.
    XDestroyImage(image);
    return out;
}

namespace {
QString titleOf(Display* d, ::Window w)
{
    static Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    static Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QString title;
    // The length counts 32-bit units, so at most 4096 bytes of title are read. A property of
    // another type gives no bytes, which leads to the fallback below.
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success
        && data) {
        title = QString::fromUtf8(reinterpret_cast<const char*>(data), int(count));
        XFree(data);
    }
    // Older clients set only WM_NAME, which XFetchName reads.
    if (title.isEmpty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            title = QString::fromLocal8Bit(name);
            XFree(name);
        }
    }
    return title;
}

// Where a window's top-left corner lies on the root window.
QPoint rootPosition(Display* d, ::Window w, ::Window root)
{
    int x = 0, y = 0;
    ::Window child = 0;
    // Translates the window's own origin, which lies inside its border.
    XTranslateCoordinates(d, w, root, 0, 0, &x, &y, &child);
    return QPoint(x, y);
}

// Calls visit(window, root, attributes, depth) for every window under `w`,
// parents before their children, down to `maxDepth` below `w`'s children.
// With `viewableOnly`, a window that is not viewable is passed over together
// with all it holds.
template<typename Visit>
void walkTree(Display* d, ::Window w, int depth, int maxDepth, bool viewableOnly, const Visit& visit)
{
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    // Fails when the window has gone in the meantime; its branch is then left out.
    if (!XQueryTree(d, w, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        // `continue` also skips the recursion below, which is how a hidden window's whole subtree
        // is passed over.
        if (!XGetWindowAttributes(d, children[i], &a) || (viewableOnly && a.map_state != IsViewable))
            continue;
        visit(children[i], root, a, depth);
        // Depth 0 is the children of the starting window, so a maxDepth of 4 visits five levels.
        if (depth < maxDepth)
            walkTree(d, children[i], depth + 1, maxDepth, viewableOnly, visit);
    }
    if (children)
        XFree(children);
}

// The viewable windows with a title, down to four levels below the root's
// children; what is inside a window not viewable is not looked at.
void collect(Display* d, QList<XDriver::Window>& out)
{
    // XQueryTree lists siblings from bottom to top of the stack, and the result keeps that order.
    walkTree(d, DefaultRootWindow(d), 0, 4, true, [&](::Window w, ::Window root, const XWindowAttributes& a, int) {
        const QString title = titleOf(d, w);
        if (!title.isEmpty())
            out.append({w, title, QRect(rootPosition(d, w, root), QSize(a.width, a.height))});
    });
}

// Every window, mapped or not, one line each, indented by its depth.
void describe(Display* d, QString& out)
{
    walkTree(d, DefaultRootWindow(d), 0, 8, false,
             [&](::Window w, ::Window root, const XWindowAttributes& a, int depth) {
                 const QPoint at = rootPosition(d, w, root);
                 // "unviewable" is a window that is mapped itself but has an unmapped ancestor.
                 const char* state = a.map_state == IsViewable     ? "viewable"
                                     : a.map_state == IsUnviewable ? "unviewable"
                                                                   : "unmapped";
                 out += QString(depth * 2, QLatin1Char(' '))
                        + QStringLiteral("0x%1 \"%2\" %3x%4+%5+%6 %7\n")
                              .arg(w, 0, 16)
                              .arg(titleOf(d, w))
                              .arg(a.width)
                              .arg(a.height)
                              .arg(at.x())
                              .arg(at.y())
                              .arg(QLatin1String(state));
             });
}
} // namespace

QString XDriver::describeTree() const
{
    QString out;
    if (m_display)
        describe(m_display, out);
    return out;
}

QList<XDriver::Window> XDriver::windows() const
{
    QList<Window> out;
    if (m_display)
        collect(m_display, out);
    return out;
}

bool XDriver::requestClose(const QString& titlePart)
{
    // Only the first match is asked to close; an empty titlePart matches the first titled window.
    for (const Window& w : windows()) {
        if (!w.title.contains(titlePart))
            continue;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w.id;
        e.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        // With NoEventMask the event goes to the client that created the window. True means the
        // request was sent, not that the window closed: the program may still ask the user or
        // refuse.
        XSendEvent(m_display, w.id, False, NoEventMask, &e);
        sync();
        return true;
    }
    return false;
}
