// A screen window under a real X server with real stand-in browsers: every
// layout puts each pane's window into its cell (checked on a grab of the
// window), minimising keeps them, and a killed pane is restarted alone.
#include "testenv.h"

#include <QWindow>

#include "browserinstance.h"
#include "controller.h"
#include "databasewrapper.h"
#include "design.h"
#include "designcolor.h"
#include "filesystemutil.h"
#include "resource.h"
#include "screen.h"
#include "screenview.h"
#include "standinhttpserver.h"
#include "systemvars.h"
#include "telemetry.h"
#include "workspacebase.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include <QtGui/qguiapplication_platform.h>

#include <csignal>
#include <memory>
#include <xcb/xcb.h>

namespace {
// One colour per cell, painted by the pane's page.
const QList<QColor> kColours{QColor(255, 0, 0), QColor(0, 200, 0), QColor(0, 0, 255), QColor(255, 200, 0)};

// Where each cell of a layout lies in the pane area, as fractions (x0, y0, x1, y1).
QList<QRectF> cellAreas(const QString& layout)
{
    const QRectF whole(0, 0, 1, 1), left(0, 0, .5, 1), right(.5, 0, .5, 1), top(0, 0, 1, .5), bottom(0, .5, 1, .5);
    const QRectF tl(0, 0, .5, .5), tr(.5, 0, .5, .5), bl(0, .5, .5, .5), br(.5, .5, .5, .5);
    if (layout == "single")
        return {whole};
    if (layout == "four")
        return {tl, bl, tr, br};
    if (layout == "threetop")
        return {top, bl, br};
    if (layout == "threebottom")
        return {bottom, tl, tr};
    if (layout == "threeleft")
        return {left, tr, br};
    if (layout == "threeright")
        return {right, tl, bl};
    if (layout == "twov")
        return {left, right};
    return {top, bottom}; // twoh
}

bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

QList<QJsonObject> startEvents(const QString& path)
{
    QList<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("event").toString() == "start")
            out << o;
    }
    return out;
}
} // namespace

class TestScreenView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void embedsEveryLayout_data();
    void embedsEveryLayout();
    void minimisingKeepsTheWindows();
    void windowTakenBackIsEmbeddedAgain_data();
    void windowTakenBackIsEmbeddedAgain();
    void killedPaneRestartsAlone();
    void handlesFollowTheTheme();

private:
    // Opens a screen of that layout with cell i showing colour i.
    Screen* openScreen(const QString& layout);
    // Waits until the screen's window is exposed, every pane's window is
    // embedded and each cell shows its colour; the test has failed otherwise.
    void waitUntilShown(ScreenView* view, const QString& layout);
    // The window's pixels, and the colour at the centre of each cell's area.
    QImage grab(ScreenView* view) const;
    QList<QColor> cellColours(ScreenView* view, const QString& layout) const;
    bool showsItsCells(ScreenView* view, const QString& layout, QString* why) const;

    std::unique_ptr<TestEnv> m_env;
    StandInHttpServer m_telemetryServer;
    std::unique_ptr<Telemetry> m_telemetry;
    std::unique_ptr<Controller> m_controller;
    WorkspaceBase* m_workspace = nullptr;
    QList<Resource*> m_resources;
    QString m_log;
};

void TestScreenView::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("embedding needs an X server (xcb platform)");
    m_env = std::make_unique<TestEnv>();
    FileSystemUtil::UserDataDir = m_env->documents();
    FileSystemUtil::AppDataDir = m_env->home();
    SystemVars::GetInstance()->domain = QStringLiteral("embed.test");
    QVERIFY(QDir().mkpath(FileSystemUtil::UserDataDir + "/embed.test"));
    QDir::setCurrent(QStringLiteral(ZARVO_BIN_DIR));
    m_log = m_env->root() + "/browsers.log";
    qputenv("ZARVO_STANDIN_LOG", m_log.toUtf8());
    // Restart telemetry goes to a loopback endpoint of the test.
    QVERIFY(m_telemetryServer.listen());
    m_telemetryServer.setFallback([](const StandInRequest&) { return StandInResponse::json("{}"); });
    SystemVars::GetInstance()->telemetryUrl = m_telemetryServer.baseUrl() + "/telemetry";
    m_telemetry = std::make_unique<Telemetry>("m", "b", "l", "1", "hw", "session");
    m_controller = std::make_unique<Controller>(m_telemetry.get(), nullptr);
    DatabaseWrapper* db = m_controller->database();
    QVERIFY(db && db->isValid());

    // The stand-in shows the pane resource's address, read from the database.
    m_workspace = new WorkspaceBase(m_controller.get());
    m_workspace->setName(QStringLiteral("Colours"));
    QVERIFY(db->updateWorkspace(m_workspace));
    for (int i = 0; i < kColours.size(); ++i) {
        auto* r = new Resource(m_workspace);
        r->setName(QStringLiteral("colour %1").arg(i));
        r->setValue(QStringLiteral("data:text/html,<html><body style='margin:0;background:%1'></body></html>")
                        .arg(QStringLiteral("rgb(%1,%2,%3)")
                                 .arg(kColours.at(i).red())
                                 .arg(kColours.at(i).green())
                                 .arg(kColours.at(i).blue())));
        m_workspace->addResource(r);
        QVERIFY(db->updateResource(r));
        m_resources << r;
    }
    QVERIFY(db->updateResourceSequence(m_workspace->resources()));
    m_controller->setWorkspaces({QVariant::fromValue(m_workspace)});
}

void TestScreenView::cleanupTestCase()
{
    if (m_controller)
        m_controller->setWorkspaces(QVariantList());
}

Screen* TestScreenView::openScreen(const QString& layout)
{
    auto* screen = new Screen(m_controller.get());
    screen->setName(layout);
    for (int i = 0; i < Screen::cellCount(layout); ++i)
        screen->setCellResource(layout, i, m_resources.at(i));
    screen->setCurrentLayout(layout);
    if (!m_controller->openScreen(QVariant::fromValue(screen)))
        return screen;
    ScreenView* view = screen->window();
    // Towards the bottom right, away from where other windows usually open.
    const QRect desk = QGuiApplication::primaryScreen()->geometry();
    view->move(qMax(0, desk.width() - 1250), qMax(0, desk.height() - 850));
    view->resize(1200, 800);
    return screen;
}

void TestScreenView::waitUntilShown(ScreenView* view, const QString& layout)
{
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTRY_COMPARE_WITH_TIMEOUT(view->browsers().size(), Screen::cellCount(layout), 60000);
    QString why;
    QTRY_VERIFY2_WITH_TIMEOUT(showsItsCells(view, layout, &why), qPrintable(why), 60000);
}

QImage TestScreenView::grab(ScreenView* view) const
{
    // Other tests may show windows on the same X server at the same time: keep
    // this one on top (there is no window manager to stack them).
    view->raise();
    QCoreApplication::processEvents();
    // From the root window: that picture holds the embedded windows too.
    const QPoint origin = view->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, origin.x(), origin.y(), view->width(), view->height())
        .toImage();
}

QList<QColor> TestScreenView::cellColours(ScreenView* view, const QString& layout) const
{
    const QImage image = grab(view);
    if (!qEnvironmentVariableIsEmpty("ZARVO_SCREENSHOT_DIR"))
        image.save(qEnvironmentVariable("ZARVO_SCREENSHOT_DIR") + "/last-" + layout + ".png");
    // The pane area lies between the 60 px title bar and the 20 px footer.
    const QRect area(0, 60, view->width(), view->height() - 60 - 20);
    QList<QColor> out;
    for (const QRectF& cell : cellAreas(layout)) {
        const QPointF c = cell.center();
        out << image.pixelColor(area.x() + int(c.x() * area.width()), area.y() + int(c.y() * area.height()));
    }
    return out;
}

bool TestScreenView::showsItsCells(ScreenView* view, const QString& layout, QString* why) const
{
    const QList<QColor> colours = cellColours(view, layout);
    for (int i = 0; i < colours.size(); ++i) {
        if (!near(colours.at(i), kColours.at(i))) {
            *why = QStringLiteral("cell %1 shows %2, not %3").arg(i).arg(colours.at(i).name(), kColours.at(i).name());
            return false;
        }
    }
    return true;
}

void TestScreenView::embedsEveryLayout_data()
{
    QTest::addColumn<QString>("layout");
    for (const QString& layout : Screen::layoutNames())
        QTest::newRow(qPrintable(layout)) << layout;
}

void TestScreenView::embedsEveryLayout()
{
    QFETCH(QString, layout);
    std::unique_ptr<Screen> screen(openScreen(layout));
    ScreenView* view = screen->window();
    waitUntilShown(view, layout);
    if (QTest::currentTestFailed())
        return;
    if (!qEnvironmentVariableIsEmpty("ZARVO_SCREENSHOT_DIR"))
        grab(view).save(qEnvironmentVariable("ZARVO_SCREENSHOT_DIR") + "/screen-" + layout + ".png");
    m_controller->closeScreen(QVariant::fromValue(screen.get()));
}

// Minimising gives every browser window a fresh container; the windows stay
// embedded in their cells afterwards.
void TestScreenView::minimisingKeepsTheWindows()
{
    const QString layout = QStringLiteral("threeright");
    std::unique_ptr<Screen> screen(openScreen(layout));
    ScreenView* view = screen->window();
    waitUntilShown(view, layout);
    if (QTest::currentTestFailed())
        return;
    QString why;

    QList<QWidget*> before;
    for (const ScreenView::browserInfo& b : view->browsers())
        before << b.container;
    m_controller->hideScreen(QVariant::fromValue(screen.get()));
    QCOMPARE(view->windowState(), Qt::WindowMinimized);
    QCOMPARE(view->browsers().size(), 3);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(view->browsers().at(i).container != before.at(i));
        QVERIFY(view->browsers().at(i).window != 0);
    }
    // Opening it again takes it out of the minimised state.
    QVERIFY(m_controller->openScreen(QVariant::fromValue(screen.get())));
    QVERIFY(!(view->windowState() & Qt::WindowMinimized));
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QTRY_VERIFY2_WITH_TIMEOUT(showsItsCells(view, layout, &why), qPrintable(why), 30000);
    m_controller->closeScreen(QVariant::fromValue(screen.get()));
}

// A window manager that had not finished taking a browser's new window in
// when the screen window embedded it takes it back out: unmapped at its own
// size, or back on the root window. The pane shows its page again.
void TestScreenView::windowTakenBackIsEmbeddedAgain_data()
{
    QTest::addColumn<bool>("unmap");
    QTest::addColumn<bool>("toRoot");
    QTest::newRow("unmapped in its place") << true << false;
    QTest::newRow("put back on the root window") << true << true;
    QTest::newRow("given back its own size") << false << false;
}

void TestScreenView::windowTakenBackIsEmbeddedAgain()
{
    QFETCH(bool, unmap);
    QFETCH(bool, toRoot);
    const QString layout = QStringLiteral("four");
    std::unique_ptr<Screen> screen(openScreen(layout));
    ScreenView* view = screen->window();
    waitUntilShown(view, layout);
    if (QTest::currentTestFailed())
        return;
    QString why;

    // What the window manager does, on the last pane's window.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    QVERIFY(x11);
    xcb_connection_t* c = x11->connection();
    const xcb_window_t window = xcb_window_t(view->browsers().last().window);
    if (unmap)
        xcb_unmap_window(c, window);
    if (toRoot) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        xcb_reparent_window(c, window, root, 0, 0);
    }
    const uint32_t size[] = {800, 600};
    xcb_configure_window(c, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
    xcb_flush(c);
    // Back in its pane: mapped there, at the pane's size, showing its page.
    auto inItsPane = [&]() {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
        const QSize pane = view->browsers().last().container->size() * view->devicePixelRatio();
        const bool ok = a && t && g && a->map_state == XCB_MAP_STATE_VIEWABLE && t->parent != t->root
                        && QSize(g->width, g->height) == pane;
        free(a);
        free(t);
        free(g);
        return ok;
    };
    QTRY_VERIFY_WITH_TIMEOUT(inItsPane(), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(showsItsCells(view, layout, &why), qPrintable(why), 10000);
    m_controller->closeScreen(QVariant::fromValue(screen.get()));
}

// The memory poll notices a killed pane and restarts only that one, marked
// as restored; the other panes keep their browsers and containers.
void TestScreenView::killedPaneRestartsAlone()
{
    const QString layout = QStringLiteral("four");
    std::unique_ptr<Screen> screen(openScreen(layout));
    ScreenView* view = screen->window();
    waitUntilShown(view, layout);
    if (QTest::currentTestFailed())
        return;
    QString why;

    QList<qint64> pids;
    QList<QWidget*> widgets;
    for (int pane = 1; pane <= 4; ++pane) {
        pids << screen->browserInstance(pane)->processId();
        widgets << view->paneWidget(pane);
    }
    QVERIFY(!pids.contains(0));
    const int startsBefore = startEvents(m_log).size();
    m_telemetryServer.clearRequests();
    // Live panes are measured and left alone.
    QVERIFY(screen->getMemoryUsage() > 0);
    QCOMPARE(startEvents(m_log).size(), startsBefore);

    ::kill(pid_t(pids.at(2)), SIGKILL);
    // Pane 3 lost: the poll rebuilds it; the controller's timer does this
    // every second.
    auto poll = [&]() {
        screen->getMemoryUsage();
        return view->paneWidget(3) != widgets.at(2);
    };
    QTRY_VERIFY_WITH_TIMEOUT(poll(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        screen->browserInstance(3)->processId() != 0 && screen->browserInstance(3)->processId() != pids.at(2), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(view->browsers().size(), 4, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!view->isPaneWaiting(3), 60000);
    QTRY_VERIFY2_WITH_TIMEOUT(showsItsCells(view, layout, &why), qPrintable(why), 60000);
    for (int pane : {1, 2, 4}) {
        QCOMPARE(screen->browserInstance(pane)->processId(), pids.at(pane - 1));
        QCOMPARE(view->paneWidget(pane), widgets.at(pane - 1));
    }
    // Exactly one more start, of pane 3, as a restored one.
    const QList<QJsonObject> starts = startEvents(m_log);
    QCOMPARE(starts.size(), startsBefore + 1);
    const QJsonObject env = starts.last().value("env").toObject();
    QCOMPARE(env.value("MOVAN_WINDOW_NAME").toString(), QStringLiteral("%1-3").arg(screen->crc()));
    QCOMPARE(env.value("MOVAN_ISRESTORED").toString(), QStringLiteral("1"));
    QCOMPARE(env.value("MOVAN_RESOURCE_ID").toString(), m_resources.at(2)->id());
    // One crash report for the pane's resource.
    QCOMPARE(m_telemetryServer.requests().size(), 1);
    const StandInRequest report = m_telemetryServer.requests().first();
    QCOMPARE(report.header("X-Action_type"), QByteArray("TabCrash"));
    QCOMPARE(QJsonDocument::fromJson(report.body).object().value("X-Crash_Details").toString(),
             QStringLiteral("resource"));
    m_controller->closeScreen(QVariant::fromValue(screen.get()));
}

// The handle between the panes is drawn in the theme's colour for lines
// between panes, and an open window takes a theme switch at once.
void TestScreenView::handlesFollowTheTheme()
{
    const QString layout = QStringLiteral("twov");
    std::unique_ptr<Screen> screen(openScreen(layout));
    ScreenView* view = screen->window();
    waitUntilShown(view, layout);
    if (QTest::currentTestFailed())
        return;
    const QList<QSplitter*> splitters = view->findChildren<QSplitter*>();
    QCOMPARE(splitters.size(), 1);
    // Handle 0 of a splitter is never shown; handle 1 lies between its panes.
    QSplitterHandle* handle = splitters.first()->handle(1);
    QVERIFY(handle && handle->isVisible() && handle->width() > 0);
    const QPoint middle = handle->mapTo(view, handle->rect().center());
    for (int theme : {0, 2, 1}) {
        m_controller->switchTheme(theme);
        const QColor divider(m_controller->designObject()->screenColors()->divider());
        QVERIFY(divider.isValid());
        QTRY_COMPARE_WITH_TIMEOUT(grab(view).pixelColor(middle), divider, 5000);
    }
    m_controller->closeScreen(QVariant::fromValue(screen.get()));
}

QTEST_MAIN(TestScreenView)

#include "tst_screenview.moc"
