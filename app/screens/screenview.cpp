/*
 * Builds the window of one open screen and keeps its browsers' native windows inside the panes.
 * The constructor picks the arrangement from the screen's layout; each pane gets a placeholder and
 * a delayed start through submitPane, and BrowserAcquired later swaps the placeholder for a
 * container around the reported window. m_panes records what a pane shows and expects, while
 * browserList holds just the embedded windows, so a change to a pane usually touches both. Start
 * requests name a pane by number, window reports by host and position. restoreBrowser repeats
 * placeholder and start for one pane, and a timer embeds again what was taken out.
 */
#include "screenview.h"
#include "logscreens.h"

#include <QWindow>

#include "modelhost.h"
#include "design.h"
#include "designcolor.h"
#include "enums.h"
#include "screen.h"
#include "telemetry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLayoutItem>
#include <QQmlContext>
#include <QQuickWidget>
#include <QSplitter>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>
#include <QtGui/qguiapplication_platform.h>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {
const char* const kLoaderUrl = "qrc:/Loader.qml";

// A pane's browser window, embedded; null when the platform cannot.
QWidget* widgetFromWindowId(qlonglong wid)
{
    // fromWinId gives null where the platform plugin has no support for foreign windows, so
    // callers must test the result and keep what the pane shows. The container takes ownership of
    // the QWindow, so deleting the container frees both.
    QWindow* window = QWindow::fromWinId(WId(wid));
    if (!window)
        return nullptr;
    window->requestActivate();
    return QWidget::createWindowContainer(window);
}

// A title, footer or placeholder page: it sees the pages' "controller" and,
// when given, its "screen".
QWidget* widgetFromQml(const QString& url, QObject* controller, Screen* screen, QWidget* parent)
{
    auto* widget = new QQuickWidget(parent);
    QQmlContext* ctx = widget->rootContext();
    // The context properties go in before setSource, because the page's bindings are evaluated
    // while it loads and would find the names undefined.
    ctx->setContextProperty(QStringLiteral("controller"), QVariant::fromValue(controller));
    if (screen)
        ctx->setContextProperty(QStringLiteral("screen"), QVariant::fromValue(screen));
    widget->setSource(QUrl(url));
    // The page's root follows the widget's size, so the fixed heights that callers set on a title
    // or footer also size the page.
    widget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    return widget;
}
} // namespace

ScreenView::ScreenView(ModelHost* host, Screen* screen, QWidget* parent)
    : QMainWindow(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ScreenView"));
    resize(800, 600);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    setCentralWidget(central);
    setWindowTitle(QCoreApplication::translate("ScreenView", "Screen View"));
    setWindowTitle(QStringLiteral("sc: %1").arg(screen ? screen->name() : QString()));

    // Set before the calls below: applyTheme and pagesController read modelHost, and submitPane
    // reads the member screen. Within this body the plain name screen means the parameter, hence
    // the this.
    this->screen = screen;
    modelHost = host;
    closed = false;

    if (screen) {
        // Opening a screen counts towards its rating. The new value is in place before the host is
        // told, so whoever reacts to screenRated reads the raised number.
        screen->setRating(screen->rating() + 1);
        if (host)
            host->screenRated(screen);
    }

    applyTheme();
    // A theme switch replaces the design object; the handles follow at once,
    // as the window's pages do.
    if (QObject* pages = pagesController())
        connect(pages, SIGNAL(designChanged()), this, SLOT(applyTheme()));

    setMinimumHeight(700);
    setMinimumWidth(1000);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // This becomes the real central widget; QMainWindow disposes of the one set earlier when it is
    // replaced. The zero margins and spacing here and in box let the panes reach the window's
    // edges.
    auto* newCentral = new QWidget;
    newCentral->setLayout(grid);
    auto* inner = new QWidget;
    grid->addWidget(inner, 0, 0);
    box = new QVBoxLayout(inner);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    setCentralWidget(newCentral);

    QWidget* title = widgetFromQml(QStringLiteral("qrc:/ScreenView.qml"), pagesController(), screen, this);
    title->setMinimumHeight(titleBarHeight);
    title->setMaximumHeight(titleBarHeight);
    footer = widgetFromQml(QStringLiteral("qrc:/ScreenViewFooter.qml"), pagesController(), screen, this);
    footer->setMinimumHeight(footerHeight);
    footer->setMaximumHeight(footerHeight);
    // The title has to be first in box: CreateSingle and leavePlaceholder insert the pane at index
    // 1, directly beneath it.
    box->addWidget(title, 0, Qt::AlignTop);

    connect(this, SIGNAL(browserAcquired(QObject*, int, qlonglong)), this,
            SLOT(BrowserAcquired(QObject*, int, qlonglong)));
    // A window manager that had not finished taking a browser's new window in
    // when it was embedded takes it back out (unmapped, or onto the root):
    // looked for every second, and embedded again.
    auto* watch = new QTimer(this);
    // The timer is a child of the window and ends with it, so keepWindowsEmbedded needs no check
    // for a destroyed view.
    connect(watch, &QTimer::timeout, this, &ScreenView::keepWindowsEmbedded);
    watch->start(embedWatchMs);

    if (screen) {
        screen->initBrowserInstances();
        const QString layout = screen->currentLayout();
        // Matched in this order, case-sensitively.
        if (layout == QLatin1String("single")) {
            layoutTypeValue = ScreenLayout::single;
            CreateSingle(box, -1);
        } else if (layout == QLatin1String("four")) {
            layoutTypeValue = ScreenLayout::four;
            CreateFour(box, -1);
        } else if (layout == QLatin1String("twoh")) {
            // The orientation is the direction in which the splitter lines its widgets up:
            // Qt::Vertical puts pane 1 above pane 2 for "twoh", and Qt::Horizontal puts them side
            // by side for "twov".
            layoutTypeValue = ScreenLayout::twoh;
            CreateTwo(box, Qt::Vertical, -1);
        } else if (layout == QLatin1String("twov")) {
            layoutTypeValue = ScreenLayout::twov;
            CreateTwo(box, Qt::Horizontal, -1);
        } else if (layout == QLatin1String("threetop")) {
            // layoutTypeValue must be set before the call. "threetop" and "threebottom" pass the
            // same orientations, and CreateThree tells them apart by this value alone; the same
            // holds for "threeleft" and "threeright".
            layoutTypeValue = ScreenLayout::threetop;
            CreateThree(box, Qt::Vertical, Qt::Horizontal, -1);
        } else if (layout == QLatin1String("threebottom")) {
            layoutTypeValue = ScreenLayout::threebottom;
            CreateThree(box, Qt::Vertical, Qt::Horizontal, -1);
        } else if (layout == QLatin1String("threeleft")) {
            layoutTypeValue = ScreenLayout::threeleft;
            CreateThree(box, Qt::Horizontal, Qt::Vertical, -1);
        } else if (layout == QLatin1String("threeright")) {
            layoutTypeValue = ScreenLayout::threeright;
            CreateThree(box, Qt::Horizontal, Qt::Vertical, -1);
        } else {
            // layoutTypeValue keeps its default, single, in this case, so it cannot show that
            // there are no panes; m_hasPaneArea, still false, does.
            qCWarning(lcScreens) << "ScreenView::ScreenView layout" << layout << "is unknown; no panes";
        }
    }

    // Added after the panes so that it comes last in box; swapFooter later replaces it in the same
    // place.
    box->addWidget(footer, 0, Qt::AlignBottom);
}

ScreenView::~ScreenView()
{
    closed = true;
}

void ScreenView::applyTheme()
{
    QString handle;
    if (modelHost && modelHost->designObject() && modelHost->designObject()->screenColors())
        handle = modelHost->designObject()->screenColors()->divider();
    setStyleSheet(QStringLiteral("QSplitter::handle{background: %1;}").arg(handle));
}

QObject* ScreenView::pagesController() const
{
    return modelHost ? modelHost->controllerObject() : nullptr;
}

QWidget* ScreenView::createPlaceholder()
{
    return widgetFromQml(QString::fromLatin1(kLoaderUrl), pagesController(), nullptr, this);
}

// True from submitPane until the queued call on the GUI thread clears the flag. It says nothing
// about whether the browser has reported its window; isPaneWaiting answers that.
bool ScreenView::isRestoring(int pane) const
{
    return pane >= 1 && pane <= 4 && m_panes[pane - 1].starting;
}

QWidget* ScreenView::paneWidget(int pane) const
{
    return (pane >= 1 && pane <= 4) ? m_panes[pane - 1].widget.data() : nullptr;
}

bool ScreenView::isPaneWaiting(int pane) const
{
    return pane >= 1 && pane <= 4 && m_panes[pane - 1].waiting;
}

// Both values are needed: in the three-pane layouts panes 1 and 2 are each at position 0, but of
// different splitters. Panes the layout lacks have a null host and are passed over, so a null
// argument finds nothing. 0 means no match, as panes count from 1.
int ScreenView::paneOf(QObject* host, int position) const
{
    for (int i = 0; i < 4; ++i) {
        if (m_panes[i].host && m_panes[i].host == host && m_panes[i].position == position)
            return i + 1;
    }
    return 0;
}

// Pane must be from 1 to 4, as it is not checked here. A pane showing a placeholder or an empty
// widget has no entry and gives -1. In the single layout the match is on a null splitter and
// position 0.
int ScreenView::indexOfEntry(int pane) const
{
    const Pane& p = m_panes[pane - 1];
    for (int i = 0; i < browserList.size(); ++i) {
        if (browserList.at(i).splitter == p.splitter && browserList.at(i).position == p.position)
            return i;
    }
    return -1;
}

// A new placeholder at a splitter position (appended while the area is built).
void ScreenView::placePane(int pane, QSplitter* splitter, int position)
{
    Pane& p = m_panes[pane - 1];
    p.host = splitter;
    p.splitter = splitter;
    p.position = position;
    QWidget* placeholder = createPlaceholder();
    // While a splitter is being filled, position 0 has to be placed before position 1, since the
    // position kept in the pane is later used as the splitter index.
    splitter->insertWidget(position, placeholder);
    p.widget = placeholder;
    p.waiting = true;
}

// Puts a fresh placeholder in place of whatever the pane shows now.
void ScreenView::recreatePane(int pane)
{
    Pane& p = m_panes[pane - 1];
    if (!p.splitter)
        return;
    QWidget* placeholder = createPlaceholder();
    // replaceWidget keeps the place and geometry in the splitter, so the neighbours do not move.
    // It hands the old widget back without a parent, and from then on this method has to see to
    // its deletion.
    QWidget* old = p.splitter->replaceWidget(p.position, placeholder);
    p.widget = placeholder;
    p.waiting = true;
    if (old) {
        const int entries = browserList.size();
        // removeBrowserWidget deletes the widget only when it finds it in browserList. An
        // unchanged size therefore means that it was no browser container and still has to be
        // deleted here; a changed size means that it is already scheduled.
        removeBrowserWidget(old);
        if (browserList.size() == entries)
            old->deleteLater(); // a placeholder or an empty pane
    }
}

void ScreenView::leavePlaceholder(int pane)
{
    if (layoutTypeValue != ScreenLayout::single) {
        recreatePane(pane);
        return;
    }
    Pane& p = m_panes[0];
    // What the single pane shows is found in three steps: the embedded container if there is one,
    // else the placeholder, else the pane's own pointer. The last covers the empty widget left by
    // a report without a window, when singlePlaceholder is null and the list is empty.
    QWidget* current = browserList.isEmpty() ? singlePlaceholder : browserList.first().container;
    if (!current)
        current = p.widget.data();
    // The placeholder is already showing, so replacing it would only reload the page.
    if (current == singlePlaceholder && current)
        return;
    if (current) {
        box->removeWidget(current);
        current->deleteLater();
    }
    browserList.clear();
    singlePlaceholder = createPlaceholder();
    box->insertWidget(1, singlePlaceholder, 1);
    p.widget = singlePlaceholder;
    p.waiting = true;
}

// Starts the pane's browser after a short delay without blocking the GUI thread. The QPointers are
// taken now and tested when the delay is over, as screen, window, host and resource can each be
// deleted in between. A nonzero restored marks a restart and is passed on to startBrowserInstance.
void ScreenView::submitPane(int pane, int restored)
{
    Pane& p = m_panes[pane - 1];
    p.starting = true;
    // restoreBrowser measures from here, so the delay below counts as part of the browser's
    // running time.
    p.sinceStart.start();
    QPointer<Screen> guardScreen(screen);
    QPointer<ScreenView> guardView(this);
    QPointer<QObject> guardHost(p.host);
    QPointer<Resource> guardResource(screen ? screen->resourceAt(pane - 1) : nullptr);
    const int position = p.position;
    // The crash report goes out from this thread and does not wait: the
    // telemetry client and its network manager live here.
    Telemetry* telemetry = modelHost ? modelHost->telemetry() : nullptr;
    if (restored != 0 && telemetry)
        telemetry->send(Enums::TabCrash, QString(), QStringLiteral("resource"), QString(), true);
    // The waiting runs on the pool; the start itself comes back to the GUI
    // thread, where the screen, the window and the pane can be checked: a
    // start whose window was closed meanwhile is dropped.
    QThreadPool::globalInstance()->start([=]() {
        QThread::msleep(100);
        QMetaObject::invokeMethod(
            qApp,
            [=]() {
                // The last test covers a screen that has been given another window, or none,
                // during the delay: the old view may still exist, but the start no longer belongs
                // to it.
                if (!guardScreen || !guardView || guardScreen->window() != guardView.data())
                    return;
                // Cleared before the host is tested, so that a pane whose host is gone does not
                // report itself as restoring for good.
                guardView->m_panes[pane - 1].starting = false;
                if (!guardHost)
                    return;
                // Host and position must be the pane's own, because paneOf uses such a pair to
                // find the pane when the window is reported. The resource may have become null by
                // now and is passed on as it is.
                guardScreen->startBrowserInstance(pane, guardHost.data(), position, guardResource.data(), restored);
            },
            Qt::QueuedConnection);
    });
}

void ScreenView::CreateSingle(QVBoxLayout* box, int index)
{
    Q_UNUSED(index)
    Pane& p = m_panes[0];
    singlePlaceholder = createPlaceholder();
    box->insertWidget(1, singlePlaceholder, 1);
    // In the single layout the box stands in for the splitter as the host that paneOf compares.
    // The null splitter is what tells the other methods to replace widgets through box.
    p.host = box;
    p.splitter = nullptr;
    p.position = 0;
    p.widget = singlePlaceholder;
    p.waiting = true;
    m_hasPaneArea = true;
    submitPane(1, 0);
}

// An index of -1 builds the whole area and starts both panes. Any other value replaces and
// restarts one pane, 1 for the first and everything else for the second; box and orientation are
// then unused.
void ScreenView::CreateTwo(QVBoxLayout* box, const Qt::Orientation& orientation, int index)
{
    if (index == -1) {
        outerSplitter = new QSplitter(orientation);
        outerSplitter->setChildrenCollapsible(false);
        placePane(1, outerSplitter, 0);
        placePane(2, outerSplitter, 1);
        box->addWidget(outerSplitter, 1);
        m_hasPaneArea = true;
        // Starts are submitted once both panes are placed and the splitter is in box, so each
        // start copies a final host and position.
        submitPane(1, 0);
        submitPane(2, 0);
        return;
    }
    const int pane = index == 1 ? 1 : 2;
    recreatePane(pane);
    submitPane(pane, 1);
}

// An index of -1 builds the area, and 1 to 3 restarts that pane. For "threetop" pane 1 spans the
// top with panes 2 and 3 side by side beneath; for "threeleft" it fills the left with pane 2 above
// pane 3 on the right.
void ScreenView::CreateThree(QVBoxLayout* box, const Qt::Orientation& outer, const Qt::Orientation& inner, int index)
{
    if (index == -1) {
        outerSplitter = new QSplitter(outer);
        firstInnerSplitter = new QSplitter(inner);
        secondInnerSplitter = new QSplitter(inner);
        for (QSplitter* s : {outerSplitter, firstInnerSplitter, secondInnerSplitter})
            s->setChildrenCollapsible(false);
        // Cell 0 sits alone in the second inner splitter; it comes first for
        // top and left, last for bottom and right.
        if (layoutTypeValue == ScreenLayout::threetop || layoutTypeValue == ScreenLayout::threeleft) {
            outerSplitter->addWidget(secondInnerSplitter);
            outerSplitter->addWidget(firstInnerSplitter);
        } else {
            outerSplitter->addWidget(firstInnerSplitter);
            outerSplitter->addWidget(secondInnerSplitter);
        }
        // The pane numbers stay the same in all four layouts, whichever side the lone cell is on,
        // so pane n always starts the resource of cell n - 1.
        placePane(1, secondInnerSplitter, 0);
        placePane(2, firstInnerSplitter, 0);
        placePane(3, firstInnerSplitter, 1);
        box->addWidget(outerSplitter, 1);
        m_hasPaneArea = true;
        for (int pane = 1; pane <= 3; ++pane)
            submitPane(pane, 0);
        return;
    }
    if (index < 1 || index > 3)
        return;
    recreatePane(index);
    submitPane(index, 1);
}

void ScreenView::CreateFour(QVBoxLayout* box, int index)
{
    if (index == -1) {
        outerSplitter = new QSplitter(Qt::Horizontal);
        firstInnerSplitter = new QSplitter(Qt::Vertical);
        secondInnerSplitter = new QSplitter(Qt::Vertical);
        for (QSplitter* s : {outerSplitter, firstInnerSplitter, secondInnerSplitter})
            s->setChildrenCollapsible(false);
        // The panes are numbered down the columns, not along the rows: 1 and 2 are stacked in the
        // first column, 3 and 4 in the second.
        outerSplitter->addWidget(firstInnerSplitter);
        outerSplitter->addWidget(secondInnerSplitter);
        placePane(1, firstInnerSplitter, 0);
        placePane(2, firstInnerSplitter, 1);
        placePane(3, secondInnerSplitter, 0);
        placePane(4, secondInnerSplitter, 1);
        box->addWidget(outerSplitter, 1);
        m_hasPaneArea = true;
        for (int pane = 1; pane <= 4; ++pane)
            submitPane(pane, 0);
        return;
    }
    const int pane = (index >= 1 && index <= 3) ? index : 4;
    recreatePane(pane);
    submitPane(pane, 1);
}

void ScreenView::restoreBrowser(const int& pane)
{
    // m_hasPaneArea is needed besides the range check: a window with an unknown layout has
    // layoutTypeValue single and would otherwise be given a pane here.
    if (!screen || !m_hasPaneArea || pane < 1 || pane > 4)
        return;
    // Bounded as a workspace's browser is: a pane whose browser ends again and
    // again soon after its start is left with its placeholder (each restart
    // would send a crash report).
    {
        Pane& p = m_panes[layoutTypeValue == ScreenLayout::single ? 0 : pane - 1];
        if (p.givenUp)
            return;
        // With a limit of 3, ends at 10, 20, 5 and 8 seconds after the respective starts give
        // counts of 1, 2, 3 and 4, and the fourth leaves the pane closed. A browser that lasted 60
        // seconds or more sets the count back to 1, not 0, as the present restart is counted too.
        if (p.sinceStart.isValid() && p.sinceStart.elapsed() < QuickRestartWindowMs)
            ++p.quickRestarts;
        else
            p.quickRestarts = 1;
        if (p.quickRestarts > MaxQuickRestarts) {
            qCWarning(lcScreens).noquote()
                << "ScreenView::restoreBrowser the browser of pane" << pane << "of" << screen->name() << "ended"
                << MaxQuickRestarts << "times in a row soon after its start; it is left closed";
            // Nothing in this class clears the flag, so further requests for this pane end at the
            // test above for as long as the window lives.
            p.givenUp = true;
            leavePlaceholder(pane);
            return;
        }
    }
    const QString layout = screen->currentLayout();
    if (layoutTypeValue == ScreenLayout::single) {
        Pane& p = m_panes[0];
        QWidget* current = browserList.isEmpty() ? singlePlaceholder : browserList.first().container;
        if (!current)
            current = p.widget.data();
        if (current) {
            box->removeWidget(current);
            current->deleteLater();
        }
        // The single layout has at most one entry, so clearing the list drops just the container
        // deleted above. The pointers are reset as well, before CreateSingle fills them with the
        // new placeholder.
        browserList.clear();
        singlePlaceholder = nullptr;
        p.widget.clear();
        CreateSingle(box, -1);
        return;
    }
    Q_UNUSED(layout)
    switch (layoutTypeValue) {
    case ScreenLayout::twoh:
        CreateTwo(box, Qt::Vertical, pane);
        break;
    case ScreenLayout::twov:
        CreateTwo(box, Qt::Horizontal, pane);
        break;
    case ScreenLayout::threetop:
    case ScreenLayout::threebottom:
        CreateThree(box, Qt::Vertical, Qt::Horizontal, pane);
        break;
    case ScreenLayout::threeleft:
    case ScreenLayout::threeright:
        CreateThree(box, Qt::Horizontal, Qt::Vertical, pane);
        break;
    case ScreenLayout::four:
        CreateFour(box, pane);
        break;
    default:
        break;
    }
}

// Drops the entry and schedules the widget's deletion; a widget that is not in the list is left
// untouched, which recreatePane relies on. The pane's own record is not changed here.
void ScreenView::removeBrowserWidget(QWidget* widget)
{
    for (int i = 0; i < browserList.size(); ++i) {
        if (browserList.at(i).container == widget) {
            browserList.removeAt(i);
            widget->deleteLater();
            return;
        }
    }
}

// Takes a browser's report for the pane that asked for it. It ends in one of three ways: the
// window is embedded, an empty widget takes the place when there is no window, or the report is
// dropped and the pane stays as it is.
void ScreenView::BrowserAcquired(QObject* widget, int controlId, qlonglong window)
{
    qCDebug(lcScreens) << "browserAcquired";
    const int pane = paneOf(widget, controlId);
    if (pane == 0) {
        qCWarning(lcScreens) << "ScreenView::BrowserAcquired no pane of this window at position" << controlId
                             << "; report dropped";
        return;
    }
    Pane& p = m_panes[pane - 1];
    if (!p.waiting) {
        // Placeholders stay in place, so a stray report cannot move another pane.
        qCWarning(lcScreens) << "ScreenView::BrowserAcquired pane" << pane << "is not waiting for a window; report of"
                             << window << "dropped";
        return;
    }
    if (window == 0) {
        qCWarning(lcScreens) << "ScreenView::BrowserAcquired pane" << pane
                             << "reported no window; the pane stays empty";
        // An empty widget keeps the position, so the other panes keep theirs.
        auto* empty = new QWidget;
        if (p.splitter) {
            QWidget* old = p.splitter->replaceWidget(p.position, empty);
            if (old)
                old->deleteLater();
        } else {
            // Unlike the splitter, a layout returns the layout item of the replaced widget and not
            // the widget, so the item and the widget have to be deleted separately.
            QLayoutItem* item = box->replaceWidget(p.widget.data(), empty, Qt::FindChildrenRecursively);
            delete item;
            if (p.widget)
                p.widget->deleteLater();
            singlePlaceholder = nullptr;
        }
        p.widget = empty;
        p.waiting = false;
        return;
    }
    QWidget* container = widgetFromWindowId(window);
    if (!container) {
        qCWarning(lcScreens) << "ScreenView::BrowserAcquired window" << window << "of pane" << pane
                             << "cannot be embedded on the platform" << QGuiApplication::platformName()
                             << "(no foreign windows or no such window); the pane keeps its placeholder";
        // waiting stays true here, so a later report for the same pane can still be embedded.
        return;
    }
    if (p.splitter) {
        QWidget* old = p.splitter->replaceWidget(p.position, container);
        if (old)
            old->deleteLater();
    } else {
        QLayoutItem* item = box->replaceWidget(p.widget.data(), container, Qt::FindChildrenRecursively);
        delete item;
        if (p.widget)
            p.widget->deleteLater();
        singlePlaceholder = nullptr;
    }
    p.widget = container;
    p.waiting = false;
    // An entry for this splitter and position is overwritten rather than joined by a second one,
    // so a pane never has two containers in browserList.
    const int entry = indexOfEntry(pane);
    const browserInfo info{container, p.splitter, p.position, window};
    if (entry >= 0)
        browserList[entry] = info;
    else
        browserList.append(info);
}

void ScreenView::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || windowState() != Qt::WindowMinimized)
        return;
    // Re-embed every browser window: it is kept through minimising only by
    // a fresh container.
    for (int i = 0; i < browserList.size(); ++i)
        embedAgain(i);
}

// Wraps the same native window in a new container and puts it where the old one was. The new one
// is made first, so a failure leaves the pane as it was. The list keeps its length and order,
// which lets callers loop over it by index.
void ScreenView::embedAgain(int entry)
{
    browserInfo& info = browserList[entry];
    QWidget* fresh = widgetFromWindowId(info.window);
    if (!fresh) {
        qCWarning(lcScreens) << "ScreenView::embedAgain window" << info.window << "cannot be embedded again";
        return;
    }
    QWidget* old = info.container;
    if (info.splitter) {
        info.splitter->replaceWidget(info.position, fresh);
    } else {
        QLayoutItem* item = box->replaceWidget(old, fresh, Qt::FindChildrenRecursively);
        delete item;
    }
    // Done before the old container is deleted: deletion clears the QPointer, after which no pane
    // would match and paneWidget would return null.
    for (Pane& p : m_panes) {
        if (p.widget == old)
            p.widget = fresh;
    }
    info.container = fresh;
    delete old;
}

void ScreenView::keepWindowsEmbedded()
{
    // While the view is hidden or minimised its embedded windows need not be mapped, and the test
    // below would take that for a window manager's doing.
    if (!isVisible() || (windowState() & Qt::WindowMinimized))
        return;
    // Null on platforms other than X11, where this check does nothing.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return;
    xcb_connection_t* connection = x11->connection();
    for (int i = 0; i < browserList.size(); ++i) {
        const xcb_window_t window = xcb_window_t(browserList.at(i).window);
        // The three questions go out together: one round trip a pane.
        const xcb_get_window_attributes_cookie_t askAttributes = xcb_get_window_attributes(connection, window);
        const xcb_query_tree_cookie_t askTree = xcb_query_tree(connection, window);
        const xcb_get_geometry_cookie_t askGeometry = xcb_get_geometry(connection, window);
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, askAttributes, nullptr);
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, askTree, nullptr);
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, askGeometry, nullptr);
        // Gone windows are the memory poll's to notice; here only a window
        // that a window manager took back out of its pane: unmapped, on the
        // root window, or given back the size it had of its own.
        const QSize pane = browserList.at(i).container->size() * devicePixelRatio();
        // A missing reply means the question failed, as for a window that is gone, and counts as
        // not taken back. X11 sizes are in device pixels: a 500 by 400 container at a ratio of 2
        // expects 1000 by 800. A window of 1000 by 801 passes, since a difference of one pixel may
        // come from rounding, while one of 640 by 480 is embedded again.
        const bool takenBack =
            attributes && tree && geometry
            && (attributes->map_state == XCB_MAP_STATE_UNMAPPED || tree->parent == tree->root
                || qAbs(int(geometry->width) - pane.width()) > 1 || qAbs(int(geometry->height) - pane.height()) > 1);
        // xcb replies are allocated with malloc and belong to the caller; free also accepts the
        // null of a failed one.
        free(attributes);
        free(tree);
        free(geometry);
        if (takenBack) {
            qCInfo(lcScreens) << "ScreenView::keepWindowsEmbedded window" << browserList.at(i).window
                              << "was taken out of its pane; embedding it again";
            embedAgain(i);
        }
    }
}

// Replaces the footer's page by a new widget in the same place, since each page is a widget of its
// own. Equal minimum and maximum heights keep the layout from stretching it, so the panes take up
// the difference, 110 pixels between the two footers.
void ScreenView::swapFooter(const QString& url, int height)
{
    QWidget* fresh = widgetFromQml(url, pagesController(), screen, this);
    QWidget* old = footer;
    if (old) {
        QLayoutItem* item = box->replaceWidget(old, fresh, Qt::FindChildrenRecursively);
        delete item;
        old->deleteLater();
    } else {
        box->addWidget(fresh, 0, Qt::AlignBottom);
    }
    footer = fresh;
    footer->setMinimumHeight(height);
    footer->setMaximumHeight(height);
}

void ScreenView::showFooter()
{
    swapFooter(QStringLiteral("qrc:/ScreenViewFooterExpanded.qml"), expandedFooterHeight);
}

void ScreenView::hideFooter()
{
    swapFooter(QStringLiteral("qrc:/ScreenViewFooter.qml"), footerHeight);
}

// QWidget::hide is not virtual, so this runs only when called on a ScreenView; through a QWidget
// pointer the window is really hidden.
void ScreenView::hide()
{
    setWindowState(Qt::WindowMinimized);
}

void ScreenView::closeEvent(QCloseEvent* event)
{
    // A close request first goes to the screen. m_released is read again afterwards because
    // Destroy may call release before it returns, and then this same event can be accepted.
    // Otherwise the event is ignored and the window stays until the screen lets go of it and it is
    // closed again.
    if (!m_released && screen)
        screen->Destroy(Enum::None);
    if (m_released || !screen)
        event->accept();
    else
        event->ignore();
}
