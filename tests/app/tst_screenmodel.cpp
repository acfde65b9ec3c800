// The screen model: cells of the eight layouts, the layout switch, Validate,
// pane instances and figures, and the screen window's own rules that need no
// real X server (placeholders, stray window reports, footer, close button).
#include "testenv.h"

#include <QWindow>

#include "browserinstance.h"
#include "controller.h"
#include "databasewrapper.h"
#include "filesystemutil.h"
#include "hash.h"
#include "resource.h"
#include "screen.h"
#include "screenview.h"
#include "systemvars.h"
#include "util.h"
#include "workspacebase.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include <memory>

// Each test fills the cells of a Screen, picks a layout and checks the result on the object, in
// its window, in the database or in the log that the test browsers write. One controller, one
// database and one log serve the whole run, so counts are taken relative to a starting value or
// filtered by a screen's own instance name, while the workspaces are rebuilt around every test.
// Cells count from 0 and panes from 1, so cell 0 is shown in pane 1. A test that opens a screen
// ends by closing, sleeping or deleting it, because the Screen usually lives on the test's own
// stack.
class TestScreenModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init and cleanup around every test and also around every row of a data table,
    // so a row starts with fresh workspaces even when the row before it failed halfway.
    void init();
    void cleanup();

    // The slots run in the order they are declared. A slot ending in _data only fills the table
    // for the slot of the same name and is not a test by itself.
    void newScreen();
    void cellsFollowTheLayout();
    void setCellEmpties();
    void layoutWriteAlwaysSignals();
    void validate_data();
    void validate();
    void resourceDeletedClearsEveryCell();
    void setCellResourceKeepsStartData();
    void paneInstances_data();
    void paneInstances();
    void storageUsage();
    void markWorkspacesForExport();

    // From here on windows are reached through Controller::openScreen, and the tests that count
    // browser starts have to wait on real processes.
    void windowTitleAndMinimumSize();
    void placeholderStaysWithoutForeignWindows();
    void strayReportsDoNotShiftPanes();
    void footerSwap();
    void closeButtonKeepsSavedState();
    void restoreReplacesOnlyThatPane_data();
    void restoreReplacesOnlyThatPane();
    void restartsOfAPaneAreBounded_data();
    void restartsOfAPaneAreBounded();
    void controllerOperations();
    void reachableFromQml();
    void closedBeforeStartStartsNothing();

private:
    // Entry 0 of a workspace's list is its placeholder group, so the index is moved up by one:
    // res(1, 2) reads entry 3 and gives the resource named "W1 r2". A value that holds no Resource
    // gives null.
    Resource* res(int workspace, int index) const
    {
        return m_workspaces.at(workspace)->resources().at(1 + index).value<Resource*>();
    }

    // The environment of every browser start of that instance name, in order.
    QList<QJsonObject> startsOf(const QString& instanceName) const
    {
        QList<QJsonObject> out;
        // The log is opened afresh on every call because browsers add to it while a test polls. A
        // file that is not there yet simply means no starts so far.
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // The empty piece after the last line break, or a line caught half written, parses to
            // an empty object. It then has no event and is skipped, and a later poll reads the
            // finished line.
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            const QJsonObject env = o.value("env").toObject();
            if (o.value("event").toString() == "start" && env.value("MOVAN_WINDOW_NAME").toString() == instanceName)
                out << env;
        }
        return out;
    }
    // A failed query gives -1, which no row count can equal, so a broken database is not taken for
    // an empty table.
    int screenRows() const
    {
        QSqlQuery q(m_controller->database()->connection());
        return q.exec(QStringLiteral("SELECT COUNT(*) FROM screen")) && q.next() ? q.value(0).toInt() : -1;
    }

    // Declared before the controller and so destroyed after it: the controller goes while the test
    // environment still exists.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<Controller> m_controller;
    // Owned by the test between init and cleanup; the controller is handed the same pointers.
    QList<WorkspaceBase*> m_workspaces;
    // The path is shared by the whole run and the file is not emptied between tests, so startsOf
    // has to filter by instance name.
    QString m_log;
};

void TestScreenModel::initTestCase()
{
    // The environment comes first because the folders and the log path below are taken from it.
    // The folders and the domain are set before the controller is built, so it cannot start out
    // with other values.
    m_env = std::make_unique<TestEnv>();
    qputenv("ZARVO_STANDIN_NOWEB", "1");
    FileSystemUtil::UserDataDir = m_env->documents();
    FileSystemUtil::AppDataDir = m_env->home();
    SystemVars::GetInstance()->domain = QStringLiteral("screens.test");
    QVERIFY(QDir().mkpath(FileSystemUtil::UserDataDir + "/screens.test"));
    // The program's folder, with its busy image.
    QDir::setCurrent(QStringLiteral(ZARVO_BIN_DIR));
    m_log = m_env->root() + "/browsers.log";
    // Processes inherit the environment they are started with, so the variable has to be in place
    // before the first screen is opened.
    qputenv("ZARVO_STANDIN_LOG", m_log.toUtf8());
    m_controller = std::make_unique<Controller>(nullptr, nullptr);
    QVERIFY(m_controller->database() && m_controller->database()->isValid());
}

void TestScreenModel::init()
{
    QVariantList list;
    for (int w = 0; w < 2; ++w) {
        // Made without a parent, so cleanup has to delete it.
        auto* ws = new WorkspaceBase;
        ws->setName(QStringLiteral("W%1").arg(w));
        for (int i = 0; i < 4; ++i) {
            auto* r = new Resource(ws);
            // The name carries both numbers, so a mismatch in a comparison shows which workspace
            // and which cell the wrong resource came from.
            r->setName(QStringLiteral("W%1 r%2").arg(w).arg(i));
            ws->addResource(r);
        }
        m_workspaces << ws;
        list << QVariant::fromValue(ws);
    }
    m_controller->setWorkspaces(list);
}

void TestScreenModel::cleanup()
{
    // The controller lets go of the workspaces before they are deleted; the other way round it
    // would hold pointers to dead objects.
    m_controller->setWorkspaces(QVariantList());
    qDeleteAll(m_workspaces);
    m_workspaces.clear();
}

void TestScreenModel::newScreen()
{
    Screen screen(m_controller.get());
    QCOMPARE(screen.currentLayout(), QStringLiteral("single"));
    // A new screen is empty in all its layouts, not only in the one it shows.
    for (const QString& layout : Screen::layoutNames()) {
        for (int i = 0; i < Screen::cellCount(layout); ++i)
            QVERIFY(!screen.cellResource(layout, i));
    }
    QCOMPARE(Screen::layoutNames().size(), 8);
    int cells = 0;
    for (const QString& layout : Screen::layoutNames())
        cells += Screen::cellCount(layout);
    // One cell for "single", two each for "twov" and "twoh", three each for the four "three"
    // layouts and four for "four": 1 + 4 + 12 + 4 = 21.
    QCOMPARE(cells, 21);
    QVERIFY(!screen.resource0() && !screen.resource1() && !screen.resource2() && !screen.resource3());
    QVERIFY(screen.isSaved());
    QCOMPARE(screen.logoType(), 0);
    QVERIFY(!screen.screenListExpanded());
    QVERIFY(!screen.isRunning());
    QVERIFY(!screen.window());
    QVERIFY(screen.browserInstances().isEmpty());
    // The plain identity text, without a prefix.
    QCOMPARE(screen.crc(), Hash::crc(screen.id()));
}

// Each layout keeps its own cells: switching away and back brings them back,
// and the references above a smaller layout's cell count keep their values.
void TestScreenModel::cellsFollowTheLayout()
{
    Screen screen(m_controller.get());
    // The layout is chosen first because setCell writes to the current layout's cell; "single"
    // therefore stays empty below.
    screen.setCurrentLayout(QStringLiteral("four"));
    screen.setCell(0, res(1, 2)->id());
    QCOMPARE(screen.cellResource(QStringLiteral("four"), 0), res(1, 2));
    QCOMPARE(screen.resource0(), res(1, 2));
    QVERIFY(!screen.cellResource(QStringLiteral("single"), 0));

    // The cells of "single" are empty, so the switch replaces resource0 with null, and going back
    // to "four" loads the stored cell again.
    screen.setCurrentLayout(QStringLiteral("single"));
    QVERIFY(!screen.resource0());
    screen.setCurrentLayout(QStringLiteral("four"));
    QCOMPARE(screen.resource0(), res(1, 2));

    for (int i = 0; i < 4; ++i)
        screen.setCell(i, res(0, i)->id());
    // "twoh" has two cells and both are empty, so only resource0 and resource1 are overwritten.
    // resource2 and resource3 still hold what "four" put there.
    screen.setCurrentLayout(QStringLiteral("twoh"));
    QVERIFY(!screen.resource0());
    QVERIFY(!screen.resource1());
    QCOMPARE(screen.resource2(), res(0, 2));
    QCOMPARE(screen.resource3(), res(0, 3));
    // Writing the other layout did not touch "four".
    screen.setCell(1, res(1, 0)->id());
    QCOMPARE(screen.cellResource(QStringLiteral("twoh"), 1), res(1, 0));
    QCOMPARE(screen.cellResource(QStringLiteral("four"), 1), res(0, 1));
}

void TestScreenModel::setCellEmpties()
{
    Screen screen(m_controller.get());
    screen.setCurrentLayout(QStringLiteral("twov"));
    screen.setCell(1, res(0, 0)->id());
    QCOMPARE(screen.resource1(), res(0, 0));
    // An empty id is the way to empty a cell, and both the live reference and the stored cell have
    // to follow.
    screen.setCell(1, QString());
    QVERIFY(!screen.resource1());
    QVERIFY(!screen.cellResource(QStringLiteral("twov"), 1));

    // The cell is filled first so that the next call has something to remove: an id that matches
    // no resource empties the cell instead of leaving the old resource in it.
    screen.setCell(0, res(0, 1)->id());
    screen.setCell(0, QStringLiteral("{no-such-resource}"));
    QVERIFY(!screen.resource0());
    QVERIFY(!screen.cellResource(QStringLiteral("twov"), 0));

    // The placeholder group's empty id never resolves.
    screen.setCell(0, m_workspaces.first()->resources().first().value<Resource*>()->id());
    QVERIFY(!screen.resource0());

    // An index outside the layout changes no cell.
    screen.setCell(5, res(0, 1)->id());
    QVERIFY(!screen.cellResource(QStringLiteral("twov"), 0));
    QVERIFY(!screen.cellResource(QStringLiteral("twov"), 1));
}

// A layout write signals even when the value is the same, while a resource write signals only on a
// change. Handlers of the layout signal can therefore run without any cell having changed.
void TestScreenModel::layoutWriteAlwaysSignals()
{
    Screen screen(m_controller.get());
    QSignalSpy layout(&screen, &Screen::currentLayoutChanged);
    QSignalSpy r0(&screen, &Screen::resource0Changed);
    screen.setCurrentLayout(QStringLiteral("single"));
    screen.setCurrentLayout(QStringLiteral("single"));
    QCOMPARE(layout.count(), 2);
    // resource0 was null before and after both writes, so reloading the cells of "single" is no
    // change for it.
    QCOMPARE(r0.count(), 0);

    screen.setCurrentLayout(QStringLiteral("four"));
    screen.setCell(2, res(0, 0)->id());
    screen.setCurrentLayout(QStringLiteral("mosaic"));
    QCOMPARE(screen.currentLayout(), QStringLiteral("mosaic"));
    // Two writes of "single", then "four" and "mosaic", make four signals. The unknown name is
    // stored and signalled like the others.
    QCOMPARE(layout.count(), 4);
    // No cells are copied for a name that is no layout.
    QCOMPARE(screen.resource2(), res(0, 0));

    QSignalSpy r2(&screen, &Screen::resource2Changed);
    // Writing the value it already has must stay silent, in contrast to the layout writes above.
    screen.setResource2(res(0, 0));
    QCOMPARE(r2.count(), 0);
}

// The column "filled" lists the cell numbers that get a resource. {0, 1, 3} for "four" leaves cell
// 2 empty, and one empty cell is enough to make the screen invalid.
void TestScreenModel::validate_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QList<int>>("filled");
    QTest::addColumn<bool>("valid");

    QTest::newRow("single empty") << "single" << QList<int>{} << false;
    QTest::newRow("single full") << "single" << QList<int>{0} << true;
    QTest::newRow("four one empty") << "four" << QList<int>{0, 1, 3} << false;
    QTest::newRow("four full") << "four" << QList<int>{0, 1, 2, 3} << true;
    QTest::newRow("twoh second empty") << "twoh" << QList<int>{0} << false;
    QTest::newRow("twov full") << "twov" << QList<int>{0, 1} << true;
    QTest::newRow("threeleft last empty") << "threeleft" << QList<int>{0, 1} << false;
    QTest::newRow("threetop full") << "threetop" << QList<int>{0, 1, 2} << true;
    QTest::newRow("threebottom first empty") << "threebottom" << QList<int>{1, 2} << false;
    QTest::newRow("threeright full") << "threeright" << QList<int>{0, 1, 2} << true;
    // Validate accepts a name that is no layout, even though nothing was filled for it.
    QTest::newRow("no such layout") << "mosaic" << QList<int>{} << true;
}

void TestScreenModel::validate()
{
    QFETCH(QString, layout);
    QFETCH(QList<int>, filled);
    QFETCH(bool, valid);

    Screen screen(m_controller.get());
    // Other layouts' cells never count.
    for (const QString& other : Screen::layoutNames()) {
        for (int i = 0; i < Screen::cellCount(other); ++i)
            screen.setCellResource(other, i, res(1, 0));
    }
    // Cells missing from "filled" are set to null explicitly, since the loop above has just given
    // them a resource.
    for (int i = 0; i < Screen::cellCount(layout); ++i)
        screen.setCellResource(layout, i, filled.contains(i) ? res(0, i) : nullptr);
    // Switching last loads the finished cells into resource0 to resource3.
    screen.setCurrentLayout(layout);
    QCOMPARE(screen.Validate(), valid);
    if (!valid) {
        // Refused: nothing opens, no saved state is made.
        QVERIFY(!m_controller->openScreen(QVariant::fromValue(&screen)));
        QVERIFY(!screen.window());
        QVERIFY(!screen.isRunning());
        QVERIFY(!screen.hasSavedState());
    }
}

// Cells set directly (storage, import) keep resource0..3 in step for the
// current layout, so panes start with their resource; other layouts leave them.
void TestScreenModel::setCellResourceKeepsStartData()
{
    Screen screen(m_controller.get());
    screen.setCurrentLayout(QStringLiteral("twoh"));
    QSignalSpy r1(&screen, &Screen::resource1Changed);
    screen.setCellResource(QStringLiteral("twoh"), 0, res(0, 1));
    screen.setCellResource(QStringLiteral("twoh"), 1, res(0, 2));
    QCOMPARE(screen.resource0(), res(0, 1));
    QCOMPARE(screen.resource1(), res(0, 2));
    // Only the write to cell 1 touched resource1; the write to cell 0 before it must not signal
    // here.
    QCOMPARE(r1.count(), 1);
    // The current layout is "twoh", so this write is stored for "four" and leaves resource0 alone.
    screen.setCellResource(QStringLiteral("four"), 0, res(1, 0));
    QCOMPARE(screen.resource0(), res(0, 1));
    // Null travels the same way as a resource: it empties resource0, but only the cell of the
    // named layout.
    screen.setCellResource(QStringLiteral("twoh"), 0, nullptr);
    QVERIFY(!screen.resource0());
    QCOMPARE(screen.cellResource(QStringLiteral("four"), 0), res(1, 0));
}

// The resource sits twice in the current layout and once in another one, next to a different
// resource that has to survive.
void TestScreenModel::resourceDeletedClearsEveryCell()
{
    Screen screen(m_controller.get());
    Resource* gone = res(0, 1);
    screen.setCellResource(QStringLiteral("four"), 0, gone);
    screen.setCellResource(QStringLiteral("four"), 2, gone);
    screen.setCellResource(QStringLiteral("four"), 1, res(0, 2));
    screen.setCellResource(QStringLiteral("single"), 0, gone);
    screen.setCurrentLayout(QStringLiteral("four"));
    QSignalSpy r0(&screen, &Screen::resource0Changed);
    QSignalSpy r1(&screen, &Screen::resource1Changed);

    // The resource is only announced as deleted and still exists here, so the screen has to find
    // its cells by comparing pointers, across all layouts and not just the visible one.
    screen.resourceDeleted(gone);
    // The resource was also in cell 0 of "single", yet resource0 changes and signals once.
    // resource1 held another resource and stays silent.
    QCOMPARE(r0.count(), 1);
    QCOMPARE(r1.count(), 0);
    QVERIFY(!screen.resource0());
    QVERIFY(!screen.resource2());
    QCOMPARE(screen.resource1(), res(0, 2));
    QVERIFY(!screen.cellResource(QStringLiteral("four"), 0));
    QVERIFY(!screen.cellResource(QStringLiteral("four"), 2));
    QVERIFY(!screen.cellResource(QStringLiteral("single"), 0));
}

void TestScreenModel::paneInstances_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("panes");
    QTest::newRow("single") << "single" << 1;
    QTest::newRow("twov") << "twov" << 2;
    QTest::newRow("twoh") << "twoh" << 2;
    QTest::newRow("threeright") << "threeright" << 3;
    QTest::newRow("four") << "four" << 4;
    // An unknown layout name still gets three panes, so initBrowserInstances has a fallback of its
    // own apart from the cell checks.
    QTest::newRow("no such layout") << "mosaic" << 3;
}

// One instance per pane, named by the screen's identity text and the pane
// number, each with its server listening.
void TestScreenModel::paneInstances()
{
    QFETCH(QString, layout);
    QFETCH(int, panes);
    Screen screen(m_controller.get());
    screen.setCurrentLayout(layout);
    // Instances do not follow from choosing a layout; this call makes them for the layout that is
    // current at that moment.
    screen.initBrowserInstances();
    const QList<BrowserInstance*> instances = screen.browserInstances();
    QCOMPARE(instances.size(), panes);
    for (int i = 0; i < panes; ++i) {
        // Pane numbers start at 1 while the list starts at 0: list entry 0 is named with the
        // suffix "-1" and is the one browserInstance(1) returns.
        QCOMPARE(instances.at(i)->instanceName(), QStringLiteral("%1-%2").arg(screen.crc()).arg(i + 1));
        QCOMPARE(instances.at(i)->parent(), &screen);
        QVERIFY(instances.at(i)->isListening());
        QCOMPARE(screen.browserInstance(i + 1), instances.at(i));
    }
    // Numbers on either side of the range give null, so callers can ask for a pane without
    // checking the count first.
    QVERIFY(!screen.browserInstance(panes + 1));
    QVERIFY(!screen.browserInstance(0));
    // Without started processes every pane reads 0 and none is restarted.
    QCOMPARE(screen.getMemoryUsage(), 0);
    QCOMPARE(screen.memoryUsage(), QStringLiteral("0MB"));
    // Destroy also empties the list, so no pointer to an old instance can be reached through the
    // screen.
    screen.Destroy(Enum::None);
    QVERIFY(screen.browserInstances().isEmpty());
}

void TestScreenModel::storageUsage()
{
    Screen screen(m_controller.get());
    // Before initBrowserInstances there is no pane to measure, and the text is still a number with
    // its unit.
    screen.getStorageUsage();
    QCOMPARE(screen.storageUsage(), QStringLiteral("0MB"));

    screen.setCurrentLayout(QStringLiteral("threetop"));
    screen.initBrowserInstances();
    // The sizes show where the rounding happens: 1.5 + 2.5 gives 4 when the bytes are added first,
    // while cutting each pane down to whole megabytes would give 1 + 2 = 3.
    const QList<qint64> sizes{3 << 19, 5 << 19}; // 1.5 MiB and 2.5 MiB
    for (int i = 0; i < sizes.size(); ++i) {
        const QString dir = m_env->root() + QStringLiteral("/pane%1").arg(i);
        // The data lies one folder down, so it is counted only when the measuring goes through
        // subfolders.
        QVERIFY(QDir().mkpath(dir + "/sub"));
        QFile f(dir + "/sub/data");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(sizes.at(i), 'x'));
        // Closing writes out the buffered bytes; a size read before that could be too small.
        f.close();
        screen.browserInstances().at(i)->setCacheDir(dir);
    }
    screen.getStorageUsage();
    QCOMPARE(screen.storageUsage(), QStringLiteral("4MB"));
    screen.Destroy(Enum::None);
}

void TestScreenModel::markWorkspacesForExport()
{
    Screen screen(m_controller.get());
    // The cell belongs to "threeleft" while the screen still shows "single", so the marking has to
    // go through the cells of other layouts too. Only the workspace that owns the resource, the
    // second one, gets checked.
    screen.setCellResource(QStringLiteral("threeleft"), 2, res(1, 3));
    screen.markWorkspacesForExport();
    QVERIFY(!m_workspaces.at(0)->checked());
    QVERIFY(m_workspaces.at(1)->checked());
}

// ---- The window, under a platform without foreign windows.

void TestScreenModel::windowTitleAndMinimumSize()
{
    Screen screen(m_controller.get());
    screen.setName(QStringLiteral("Night shift"));
    screen.setCellResource(QStringLiteral("single"), 0, res(0, 0));
    screen.setCurrentLayout(QStringLiteral("single"));
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    ScreenView* view = screen.window();
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), QStringLiteral("sc: Night shift"));
    QCOMPARE(view->minimumSize(), QSize(1000, 700));
    // Qt limits a resize to the minimum size, so asking for 200 by 100 ends at no less than 1000
    // by 700.
    view->resize(200, 100);
    QVERIFY(view->width() >= 1000 && view->height() >= 700);
    QVERIFY(screen.isRunning());
    QVERIFY(screen.hasSavedState());
    QCOMPARE(screen.rating(), 1);
    // A second open brings the same window forward.
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    QCOMPARE(screen.window(), view);
    // The rating counts windows opened, not calls: bringing the existing window forward leaves it
    // at 1 and makes no second browser instance.
    QCOMPARE(screen.rating(), 1);
    QCOMPARE(screen.browserInstances().size(), 1);
    m_controller->closeScreen(QVariant::fromValue(&screen));
    QVERIFY(!screen.window());
    QVERIFY(!screen.isRunning());
}

// The stand-in browser reports its window, which cannot be embedded here:
// the pane keeps its placeholder and a line says why.
void TestScreenModel::placeholderStaysWithoutForeignWindows()
{
    Screen screen(m_controller.get());
    screen.setCellResource(QStringLiteral("twov"), 0, res(0, 0));
    screen.setCellResource(QStringLiteral("twov"), 1, res(0, 1));
    screen.setCurrentLayout(QStringLiteral("twov"));
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    ScreenView* view = screen.window();
    QWidget* left = view->paneWidget(1);
    QWidget* right = view->paneWidget(2);
    QVERIFY(left && right);
    // ignoreMessage also demands the message: the test fails if no matching warning is printed.
    // The first pattern is for the window system's complaint, the second for the view's own line.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("fromWinId|foreign"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ScreenView::BrowserAcquired window .* cannot be embedded"));
    // The signal carries the splitter, the position in it counted from 0, and the window number.
    // Position 0 here is pane 1.
    emit view->browserAcquired(left->parentWidget(), 0, 0x1234);
    // The very same widget has to remain: it was not taken out of the splitter and put back, and
    // the pane still counts as waiting.
    QCOMPARE(view->paneWidget(1), left);
    QVERIFY(view->isPaneWaiting(1));
    QVERIFY(view->browsers().isEmpty());
    m_controller->closeScreen(QVariant::fromValue(&screen));
}

// A report of window 0 empties only its own pane, and a report for a pane
// that no longer waits is dropped: the other pane stays where it is.
void TestScreenModel::strayReportsDoNotShiftPanes()
{
    Screen screen(m_controller.get());
    for (int i = 0; i < 3; ++i)
        screen.setCellResource(QStringLiteral("threebottom"), i, res(0, i));
    screen.setCurrentLayout(QStringLiteral("threebottom"));
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    ScreenView* view = screen.window();
    // In "threebottom" panes 2 and 3 share an inner splitter, at positions 0 and 1. A report is
    // matched by splitter and position, so (inner, 0) means pane 2.
    auto* inner = qobject_cast<QSplitter*>(view->paneWidget(2)->parentWidget());
    QVERIFY(inner);
    QCOMPARE(inner->count(), 2);
    QWidget* third = view->paneWidget(3);
    QCOMPARE(inner->widget(1), third);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("pane 2 reported no window"));
    emit view->browserAcquired(inner, 0, 0);
    // The splitter must keep two children. If pane 2 were simply removed, pane 3 would slide to
    // position 0 and later reports would reach the wrong pane.
    QCOMPARE(inner->count(), 2);
    QCOMPARE(inner->widget(1), third);
    QVERIFY(!view->isPaneWaiting(2));
    QVERIFY(view->isPaneWaiting(3));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("pane 2 is not waiting"));
    // The same report again: pane 2 stopped waiting after the first one, so this must not replace
    // anything.
    emit view->browserAcquired(inner, 0, 0);
    QCOMPARE(inner->widget(1), third);
    QCOMPARE(view->paneWidget(3), third);

    // A position this window has no pane at.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no pane of this window"));
    emit view->browserAcquired(inner, 7, 99);
    QCOMPARE(inner->count(), 2);
    m_controller->closeScreen(QVariant::fromValue(&screen));
}

void TestScreenModel::footerSwap()
{
    Screen screen(m_controller.get());
    screen.setCellResource(QStringLiteral("single"), 0, res(0, 0));
    // Without a window nothing changes.
    screen.showFooter();
    QVERIFY(!screen.screenListExpanded());
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    ScreenView* view = screen.window();
    QWidget* collapsed = view->footerWidget();
    QCOMPARE(collapsed->height() > 0 ? collapsed->maximumHeight() : 20, 20);
    screen.showFooter();
    QVERIFY(screen.screenListExpanded());
    QWidget* expanded = view->footerWidget();
    // The footer is swapped for another widget, not resized, so a pointer taken before showFooter
    // no longer names the current footer.
    QVERIFY(expanded != collapsed);
    // Equal minimum and maximum heights fix the footer at 130, so the layout can neither stretch
    // nor squeeze it.
    QCOMPARE(expanded->minimumHeight(), 130);
    QCOMPARE(expanded->maximumHeight(), 130);
    screen.hideFooter();
    QVERIFY(!screen.screenListExpanded());
    QCOMPARE(view->footerWidget()->maximumHeight(), 20);

    // Opened from another window: its place and size, the expanded footer,
    // and the other screen's flag untouched.
    Screen other(m_controller.get());
    other.setCellResource(QStringLiteral("single"), 0, res(0, 1));
    view->move(40, 30);
    // A size above the minimum of 1000 by 700, so that a match in the new window shows it was
    // taken over and is not the default.
    view->resize(1200, 800);
    QVERIFY(m_controller->openScreenFromScreen(QVariant::fromValue(&other), QVariant::fromValue(&screen)));
    QVERIFY(other.window());
    QCOMPARE(other.window()->size(), view->size());
    QCOMPARE(other.window()->footerWidget()->maximumHeight(), 130);
    // The new window starts with the tall footer although this flag stays false, so the flag alone
    // does not tell which footer a window shows.
    QVERIFY(!other.screenListExpanded());
    QVERIFY(screen.window());
    m_controller->closeScreen(QVariant::fromValue(&other));
    m_controller->closeScreen(QVariant::fromValue(&screen));
}

// The close button stops the screen but keeps its saved state.
void TestScreenModel::closeButtonKeepsSavedState()
{
    Screen screen(m_controller.get());
    screen.setCellResource(QStringLiteral("single"), 0, res(0, 0));
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    // A guarded pointer, because the view deletes itself some time after the close and the test
    // has to see that happen.
    QPointer<ScreenView> view = screen.window();
    const QString marker = FileSystemUtil::GetCacheDirectory(screen.crc(), false) + "/" + screen.crc();
    QVERIFY(QFile::exists(marker));
    QVERIFY(view->close());
    // The screen forgets its window at once, while the view object is deleted later from the event
    // loop; hence the waiting check further down.
    QVERIFY(!screen.window());
    QVERIFY(!screen.isRunning());
    QVERIFY(screen.hasSavedState());
    QVERIFY(screen.browserInstances().isEmpty());
    QTRY_VERIFY(view.isNull());
    QVERIFY(QFile::exists(marker));

    // Shown again: a new window; closing for good removes the marker once
    // the browsers have ended.
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    QVERIFY(screen.window());
    // Opening after a close makes a new window and counts again, unlike a repeated open of a
    // window that is still up.
    QCOMPARE(screen.rating(), 2);
    m_controller->closeScreen(QVariant::fromValue(&screen));
    // The flag drops at once but the file goes later, so the two are checked separately and the
    // file is given up to 15 seconds.
    QVERIFY(!screen.hasSavedState());
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(marker), 15000);
}

void TestScreenModel::restoreReplacesOnlyThatPane_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("pane");
    QTest::addColumn<QString>("restored");
    QTest::newRow("twov right") << "twov" << 2 << "1";
    QTest::newRow("threetop first") << "threetop" << 1 << "1";
    QTest::newRow("four last") << "four" << 4 << "1";
    // The single layout rebuilds its pane as at the first start.
    QTest::newRow("single") << "single" << 1 << "0";
}

void TestScreenModel::restoreReplacesOnlyThatPane()
{
    QFETCH(QString, layout);
    QFETCH(int, pane);
    QFETCH(QString, restored);
    Screen screen(m_controller.get());
    const int panes = Screen::cellCount(layout);
    for (int i = 0; i < panes; ++i)
        screen.setCellResource(layout, i, res(0, i));
    screen.setCurrentLayout(layout);
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    ScreenView* view = screen.window();
    // The name is built as the screen builds it, for example the identity text followed by "-2"
    // for pane 2, and picks this pane's starts out of the shared log.
    const QString name = QStringLiteral("%1-%2").arg(screen.crc()).arg(pane);
    // The first start has to be logged before the restore, or a single entry could not be told
    // from a restore that started nothing.
    QTRY_COMPARE_WITH_TIMEOUT(startsOf(name).size(), 1, 20000);
    QCOMPARE(startsOf(name).first().value("MOVAN_ISRESTORED").toString(), QStringLiteral("0"));
    // Guarded pointers turn null when their widget is deleted, so a new widget that happens to get
    // the old address is not mistaken for the old one.
    QList<QPointer<QWidget>> before;
    for (int p = 1; p <= panes; ++p)
        before << view->paneWidget(p);

    view->restoreBrowser(pane);
    QTRY_COMPARE_WITH_TIMEOUT(startsOf(name).size(), 2, 20000);
    const QJsonObject env = startsOf(name).last();
    QCOMPARE(env.value("MOVAN_ISRESTORED").toString(), restored);
    // The restarted pane has to load its own resource: pane 2 belongs to cell 1, hence pane - 1.
    QCOMPARE(env.value("MOVAN_RESOURCE_ID").toString(), res(0, pane - 1)->id());
    QVERIFY(view->paneWidget(pane) != before.at(pane - 1));
    QVERIFY(view->isPaneWaiting(pane));
    for (int p = 1; p <= panes; ++p) {
        // The neighbours keep their widgets and their single start, which shows that the rest of
        // the window was not rebuilt along with the pane.
        if (p != pane) {
            QCOMPARE(view->paneWidget(p), before.at(p - 1).data());
            QCOMPARE(startsOf(QStringLiteral("%1-%2").arg(screen.crc()).arg(p)).size(), 1);
        }
    }
    m_controller->closeScreen(QVariant::fromValue(&screen));
}

// Both kinds of layout are covered because "single" rebuilds its pane in another way than the
// split layouts, and the limit has to hold for both.
void TestScreenModel::restartsOfAPaneAreBounded_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("pane");
    QTest::newRow("four") << "four" << 2;
    QTest::newRow("single") << "single" << 1;
}

// Three quick restarts of one pane, then it is left with its placeholder.
void TestScreenModel::restartsOfAPaneAreBounded()
{
    QFETCH(QString, layout);
    QFETCH(int, pane);
    Screen screen(m_controller.get());
    for (int i = 0; i < Screen::cellCount(layout); ++i)
        screen.setCellResource(layout, i, res(0, i));
    screen.setCurrentLayout(layout);
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    ScreenView* view = screen.window();
    const QString name = QStringLiteral("%1-%2").arg(screen.crc()).arg(pane);
    QTRY_COMPARE_WITH_TIMEOUT(startsOf(name).size(), 1, 20000);
    // The loop variable is the number of starts expected so far: the first start is 1, so the
    // three allowed restarts bring it to 2, 3 and 4. Waiting each time makes sure one restart has
    // happened before the next is asked for.
    for (int restart = 2; restart <= 4; ++restart) {
        view->restoreBrowser(pane);
        QTRY_COMPARE_WITH_TIMEOUT(startsOf(name).size(), restart, 20000);
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ScreenView::restoreBrowser the browser of pane"));
    view->restoreBrowser(pane);
    view->restoreBrowser(pane); // the poll keeps seeing it lost: nothing more
    // A refused start can only be shown by its absence, so a start that was wrongly queued gets
    // time to reach the log.
    QTest::qWait(1500);
    QCOMPARE(startsOf(name).size(), 4);
    QVERIFY(view->isPaneWaiting(pane));
    m_controller->closeScreen(QVariant::fromValue(&screen));
}

// The controller's screen operations keep the list, the rows and the
// remembered screen in step.
void TestScreenModel::controllerOperations()
{
    // Other tests may have left rows or screens behind, so everything below is compared with these
    // two starting values.
    const int rows = screenRows();
    const int listed = m_controller->screens().size();
    QSignalSpy changed(m_controller.get(), &Controller::screensChanged);
    m_controller->addScreen(QStringLiteral("Added"), QString(), 2);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_controller->screens().size(), listed + 1);
    // A new screen is added at the end of the list, so its index equals the old length, which
    // getScreenToEdit returns below.
    Screen* added = m_controller->screens().last().value<Screen*>();
    QVERIFY(added);
    QCOMPARE(added->name(), QStringLiteral("Added"));
    QCOMPARE(added->logoType(), 2);
    QCOMPARE(added->currentLayout(), QStringLiteral("single"));
    QVERIFY(!added->parent());
    QCOMPARE(screenRows(), rows + 1);

    // An empty cell: not opened, remembered once for the editor.
    QVERIFY(!m_controller->openScreen(QVariant::fromValue(added)));
    QVERIFY(!added->window());
    QCOMPARE(m_controller->getScreenToEdit(), listed);
    // Reading the remembered index also resets it, so a second call gives -1 and the editor does
    // not open twice for one refusal.
    QCOMPARE(m_controller->getScreenToEdit(), -1);

    // Sleeping keeps the saved state, closing removes it.
    added->setCell(0, res(0, 0)->id());
    QVERIFY(m_controller->openScreen(QVariant::fromValue(added)));
    const QString marker = FileSystemUtil::GetCacheDirectory(added->crc(), false) + "/" + added->crc();
    m_controller->sleepScreen(QVariant::fromValue(added));
    QVERIFY(!added->isRunning());
    QVERIFY(added->hasSavedState());
    QVERIFY(QFile::exists(marker));
    QVERIFY(m_controller->openScreen(QVariant::fromValue(added)));
    // Hiding only minimizes: the window object stays, unlike after sleepScreen.
    m_controller->hideScreen(QVariant::fromValue(added));
    QCOMPARE(added->window()->windowState(), Qt::WindowMinimized);

    // Opening re-sorts the list; let those signals pass first.
    QTest::qWait(300);
    changed.clear();
    // The delete is delayed, so the raw pointer must not be used after deleteScreen; the guard
    // shows when the object is gone.
    QPointer<Screen> guard(added);
    // The screen is still open here, so deleting also has to end its browsers before the marker
    // file can disappear.
    m_controller->deleteScreen(QVariant::fromValue(added));
    // The lists hear of it at once; the object goes once they have let go.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_controller->screens().size(), listed);
    QCOMPARE(screenRows(), rows);
    QTRY_VERIFY(guard.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(marker), 15000);
}

// The pages reach screens and their storage only through the meta-object
// system: the calls they make must arrive.
void TestScreenModel::reachableFromQml()
{
    Screen screen(m_controller.get());
    // Made after the screen and so destroyed before it: the engine does not outlive the objects
    // its context names.
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("controller"), m_controller.get());
    engine.rootContext()->setContextProperty(QStringLiteral("screen"), &screen);
    engine.rootContext()->setContextProperty(QStringLiteral("cellId"), res(1, 1)->id());
    // The cell's resource must be stored: the row refers to it.
    QVERIFY(m_controller->database()->updateWorkspace(m_workspaces.at(1)));
    QVERIFY(m_controller->database()->updateResource(res(1, 1)));
    const int rows = screenRows();
    // The parts run in order and the final array carries two results back. openScreen is last and
    // must be refused, since only cell 1 of "twoh" is filled.
    QQmlExpression edit(engine.rootContext(), nullptr,
                        QStringLiteral("screen.currentLayout = 'twoh'; screen.setCell(1, cellId); "
                                       "controller.database.updateScreen(screen); "
                                       "[screen.resource1.name, controller.openScreen(screen)]"));
    const QVariantList result = edit.evaluate().toList();
    // Checked before the values: a failed expression gives an empty list, and this prints the
    // script's own error instead of a bare mismatch.
    QVERIFY2(!edit.hasError(), qPrintable(edit.error().toString()));
    QCOMPARE(result.value(0).toString(), res(1, 1)->name());
    QCOMPARE(result.value(1).toBool(), false);
    QCOMPARE(screenRows(), rows + 1);
    QSqlQuery q(m_controller->database()->connection());
    q.prepare(QStringLiteral("SELECT resource_twoh_1_id, type FROM screen WHERE uid = :uid"));
    q.bindValue(QStringLiteral(":uid"), screen.id());
    QVERIFY(q.exec() && q.next());
    // The row holds the resource's id in the column for that layout and cell, and the layout's
    // name in "type".
    QCOMPARE(q.value(0).toString(), res(1, 1)->id());
    QCOMPARE(q.value(1).toString(), QStringLiteral("twoh"));
    // The screen's row goes before the workspace, because it refers to one of that workspace's
    // resources.
    m_controller->database()->deleteScreen(screen.id());
    m_controller->database()->deleteWorkspace(m_workspaces.at(1)->id());
}

// A screen closed while its pane starts are still pending starts no browser.
void TestScreenModel::closedBeforeStartStartsNothing()
{
    Screen screen(m_controller.get());
    for (int i = 0; i < 2; ++i)
        screen.setCellResource(QStringLiteral("twoh"), i, res(0, i));
    screen.setCurrentLayout(QStringLiteral("twoh"));
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    // No event loop runs between the open and the sleep, so the first window's pane starts are
    // still waiting when it goes away.
    m_controller->sleepScreen(QVariant::fromValue(&screen));
    // Shown again at once: only the new window's panes start, once each.
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    const QString first = QStringLiteral("%1-1").arg(screen.crc());
    QTRY_COMPARE_WITH_TIMEOUT(startsOf(first).size(), 1, 20000);
    QTest::qWait(500);
    // A start left over from the first window would make this 2. The wait above gives such a late
    // start time to show up.
    QCOMPARE(startsOf(first).size(), 1);
    QCOMPARE(startsOf(QStringLiteral("%1-2").arg(screen.crc())).size(), 1);
    m_controller->sleepScreen(QVariant::fromValue(&screen));
    QTest::qWait(500);
    // Putting the screen to sleep must not bring about a start either, so the count stays at 1.
    QCOMPARE(startsOf(first).size(), 1);
}

QTEST_MAIN(TestScreenModel)
#include "tst_screenmodel.moc"
