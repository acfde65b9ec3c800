// Workspaces with real stand-in browsers through the controller: open,
// activate, sleep, close, loss and restart, browser messages, and the stored
// rows of the workspace, resource and group operations.
#include "standinbrowserlog.h"
#include "testenv.h"
#include "loopbackcontent.h"
#include "standinhttpserver.h"

#include "browserinstance.h"
#include "controller.h"
#include "databasewrapper.h"
#include "filesystemutil.h"
#include "processutil.h"
#include "proxy.h"
#include "resource.h"
#include "systemvars.h"
#include "telemetry.h"
#include "util.h"
#include "workspace.h"
#include "workspaceview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <memory>

namespace {

using StandInBrowserLog::events;
using StandInBrowserLog::messages;
using StandInBrowserLog::processAlive;

// Yields null when the variant holds no QObject pointer or one of another class, so callers that
// can meet such entries test the result before using it.
Workspace* asWorkspace(const QVariant& v)
{
    return qobject_cast<Workspace*>(v.value<QObject*>());
}

// Same conversion for resources: a variant holding a workspace or nothing gives null rather than a
// wrongly typed pointer.
Resource* asResource(const QVariant& v)
{
    return qobject_cast<Resource*>(v.value<QObject*>());
}

} // namespace

// The test slots share one controller, one settings database and one environment, and QTest runs
// them in the order they are declared. Workspaces added by one test stay in the controller for the
// next, so tests look rows up by id and take new workspaces from the end of the list.
class TestWorkspaceRuntime : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    // Receives the telemetry requests that tabCrashes() filters. It is declared before the
    // telemetry object and therefore destroyed after it.
    StandInHttpServer m_http;
    // The controller gets a raw pointer to this object, so it has to outlive the controller. That
    // holds because cleanupTestCase() deletes the controller before the members are destroyed.
    std::unique_ptr<Telemetry> m_telemetry;
    // Owned by hand: created in initTestCase() and deleted in cleanupTestCase().
    Controller* m_controller = nullptr;
    QWindow m_mainWindow;
    // Number of the latest log. nextLog() raises it and setScript() reuses it, so a script written
    // after nextLog() carries the same number as the log of the browser it drives.
    int m_logs = 0;

    // Every browser started from now on logs to a new file.
    QString nextLog()
    {
        // The increment comes first, so the names run ws-1.log, ws-2.log and so on. No file is
        // created here, which lets a test take a missing file as proof that no browser was started
        // since this call.
        const QString path = m_env->root() + QStringLiteral("/ws-%1.log").arg(++m_logs);
        // A child process gets its environment when it starts, so a browser already running keeps
        // writing to its earlier log.
        qputenv("ZARVO_STANDIN_LOG", path.toUtf8());
        return path;
    }

    // Sets the script for browsers started from now on; one already running is not affected. An
    // empty array removes the setting, which tests do as soon as the scripted browser is connected
    // so that later browsers do not repeat its steps.
    void setScript(const QJsonArray& script)
    {
        if (script.isEmpty()) {
            qunsetenv("ZARVO_STANDIN_SCRIPT");
            return;
        }
        // The counter is not raised here, so a second non-empty script without a nextLog() in
        // between would overwrite the first file.
        const QString path = m_env->root() + QStringLiteral("/script-%1.json").arg(m_logs);
        // The file is flushed and closed when f goes out of scope at the end of this method, hence
        // before the caller can start a browser that reads it.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(script).toJson());
        qputenv("ZARVO_STANDIN_SCRIPT", path.toUtf8());
    }

    // Adds a workspace with neutral settings and returns the controller's own object. This relies
    // on the controller appending new workspaces, so that the last entry is the one just made.
    Workspace* addWorkspace(const QString& name)
    {
        m_controller->addWorkspace(name, false, QVariant(), QString(), 0, false, false, false, false, 0.0, 0.0, false,
                                   QString());
        return asWorkspace(m_controller->workspaces().last());
    }

    // Waits by running the event loop, which the connection needs in order to be made, and gives
    // up after ms milliseconds. The workspace must already have a browser instance, as the pointer
    // is used unchecked.
    static bool waitConnected(Workspace* ws, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!ws->browserInstance()->isConnected() && t.elapsed() < ms)
            QTest::qWait(20);
        // Asks again instead of returning the loop's outcome, so a connection made during the last
        // wait still counts.
        return ws->browserInstance()->isConnected();
    }

    // Path of the file named after the workspace's crc inside its cache directory. The tests use
    // its presence as the sign on disk that the state of a workspace was kept.
    static QString marker(Workspace* ws)
    {
        return FileSystemUtil::GetCacheDirectory(ws->crc(), true) + "/" + ws->crc();
    }

    // Read back through a connection of our own.
    QVariant dbValue(const QString& sql, const QVariantMap& binds)
    {
        // Stays invalid when the database does not open, the query fails or no row matches. Tests
        // for deleted rows therefore check isValid(), since converting an invalid value would give
        // 0 or an empty string.
        QVariant out;
        {
            // The inner block ends the life of the query and the database handle before
            // removeDatabase() below. Qt requires that, as a connection still referenced cannot be
            // removed properly, and the name "check" is used again by the next call.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
            db.setDatabaseName(FileSystemUtil::getUserFileName(FileSystemUtil::DatabaseFileName));
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(sql);
                // The keys are bound as they come, so callers include the colon, as in ":uid".
                for (auto it = binds.begin(); it != binds.end(); ++it)
                    q.bindValue(it.key(), it.value());
                if (q.exec() && q.next())
                    out = q.value(0);
            }
        }
        QSqlDatabase::removeDatabase("check");
        return out;
    }

    // Selects the crash reports by path and action header from what the server has received since
    // the last clearRequests(). Tests that count crashes clear the list first, so that earlier
    // tests do not add to the number.
    QList<StandInRequest> tabCrashes() const
    {
        QList<StandInRequest> out;
        for (const StandInRequest& r : m_http.requests()) {
            if (r.path == "/telemetry" && r.header("X-Action_type") == "TabCrash")
                out.append(r);
        }
        return out;
    }

    // Puts a workspace to sleep and waits until its browser process is really gone, so that the
    // next step does not meet a process still shutting down. A timeout fails the test but returns
    // from this helper alone; the calling test runs on.
    void stop(Workspace* ws)
    {
        // Taken before the sleep, so that the wait below follows the process that was running at
        // this point.
        const qint64 pid = ws->browserInstance()->processId();
        m_controller->sleepWorkspace(QVariant::fromValue(ws));
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
    }

private slots:
    // Runs once before the tests. The data directories are redirected into the test environment
    // before telemetry and controller are created, so that both start out with the test's own
    // paths. If a check fails here, QTest does not run the test functions.
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        qputenv("ZARVO_STANDIN_NOWEB", "1");
        FileSystemUtil::UserDataDir = m_env->documents();
        FileSystemUtil::AppDataDir = m_env->home();
        QVERIFY(serveNoContent(m_http, QStringLiteral("runtime.test")));
        // Creates the user data directory, where the settings database that dbValue() opens is
        // located.
        QDir().mkpath(FileSystemUtil::getUserFileName(QString()));
        m_telemetry = std::make_unique<Telemetry>("m", "b", "l", "1", "hw", "session");
        m_controller = new Controller(m_telemetry.get(), nullptr);
        // openThenActivate() expects exactly these four numbers in the environment of the browser
        // it starts.
        m_mainWindow.setGeometry(40, 50, 640, 480);
        // The cast makes the variant hold a QObject pointer rather than a QWindow pointer, the
        // same form in which workspaces are unpacked above.
        m_controller->setWindow(QVariant::fromValue(static_cast<QObject*>(&m_mainWindow)));
        // Without the browser program the tests would fail one by one on timeouts; this stops the
        // run at the start instead.
        QVERIFY(QFile::exists(BrowserProcess::browserProgram()));
    }

    void cleanupTestCase()
    {
        // Workspaces from earlier tests are still listed here and may be running, so their views
        // are ended before the controller goes.
        for (const QVariant& v : m_controller->workspaces()) {
            if (Workspace* ws = asWorkspace(v))
                ws->Destroy(Enum::None);
        }
        // Lets the event loop handle what the calls above left pending while the controller still
        // exists.
        QTest::qWait(200);
        delete m_controller;
    }

    // Opening starts the browser at the main window's geometry with the
    // footer collapsed and raises the stored rating; opening a running one
    // only activates it, with "footExpanded" as a number.
    void openThenActivate()
    {
        // A new workspace has rating 0, so the first open makes it 1, both in the object and in
        // the stored row.
        Workspace* ws = addWorkspace("Open me");
        const QString log = nextLog();
        m_controller->openWorkspace(QVariant::fromValue(ws));
        // True directly after the call, before the browser has connected: running describes the
        // workspace, not the connection. The wait further down covers the latter.
        QVERIFY(ws->isRunning());
        QVERIFY(ws->hasSavedState());
        QVERIFY(QFile::exists(marker(ws)));
        QCOMPARE(ws->rating(), 1);
        QCOMPARE(dbValue("SELECT rating FROM workspace WHERE uid = :uid", {{":uid", ws->id()}}).toInt(), 1);
        QVERIFY(waitConnected(ws));

        // The start event carries the environment and arguments the browser actually received, so
        // the checks cover the whole way from the controller to the process.
        const QJsonObject env = events(log, "start").first().value("env").toObject();
        QCOMPARE(env.value("MOVAN_X").toString(), "40");
        QCOMPARE(env.value("MOVAN_Y").toString(), "50");
        QCOMPARE(env.value("MOVAN_WIDTH").toString(), "640");
        QCOMPARE(env.value("MOVAN_HEIGHT").toString(), "480");
        QCOMPARE(env.value("MOVAN_FOOTEXPANDED").toString(), "0");
        QCOMPARE(env.value("MOVAN_ISRESTORED").toString(), "0");
        QCOMPARE(env.value("MOVAN_WORKSPACE_ID").toString(), ws->id());
        QCOMPARE(events(log, "start").first().value("args").toArray(), QJsonArray{"ws: Open me"});

        m_controller->openWorkspace(QVariant::fromValue(ws));
        // A direct Show() on a running workspace also ends in an activate message. Its last
        // argument is 7, yet the message must carry 1.
        ws->Show(0, 0, 1, 1, 7);
        QTRY_COMPARE_WITH_TIMEOUT(events(log, "message").size(), 2, 15000);
        const QList<QJsonObject> msgs = events(log, "message");
        // The index doubles as the expected value: message 0 comes from openWorkspace() with the
        // footer collapsed, message 1 from the Show() call.
        for (int i = 0; i < 2; ++i) {
            const QJsonObject m = msgs.at(i).value("message").toObject();
            QCOMPARE(m.value("action").toString(), "activate");
            // A JSON true or false would fail here, as isDouble() accepts numbers alone.
            QVERIFY(m.value("footExpanded").isDouble());
            QCOMPARE(m.value("footExpanded").toInt(), i);
        }
        // Activation neither raises the rating again nor starts a second process.
        QCOMPARE(ws->rating(), 1);
        QCOMPARE(events(log, "start").size(), 1);
        stop(ws);
    }

    // Sleep keeps the saved state and a new open is no restore; close wipes
    // the marker once the browser has ended.
    void sleepKeepsCloseRemoves()
    {
        Workspace* ws = addWorkspace("Sleeper");
        nextLog();
        m_controller->openWorkspace(QVariant::fromValue(ws));
        QVERIFY(waitConnected(ws));
        // Kept in a variable because the directory is looked at again after the workspace has been
        // closed.
        const QString cache = ws->browserInstance()->cacheDir();
        // A nested directory, so that the clean-up after a close has to remove a tree and not just
        // a single file or an empty folder.
        QDir(cache).mkpath("cache/sub");
        stop(ws);
        QVERIFY(!ws->isRunning());
        QVERIFY(ws->hasSavedState());
        QVERIFY(QFile::exists(marker(ws)));
        QVERIFY(QFileInfo(cache + "/cache").isDir());

        const QString log = nextLog();
        m_controller->openWorkspace(QVariant::fromValue(ws));
        QVERIFY(waitConnected(ws));
        // Stays "0" although a saved state exists: the flag becomes "1" for a restart after a lost
        // browser, as lostBrowserIsRestarted() shows.
        QCOMPARE(events(log, "start").first().value("env").toObject().value("MOVAN_ISRESTORED").toString(), "0");

        const qint64 pid = ws->browserInstance()->processId();
        m_controller->closeWorkspace(QVariant::fromValue(ws));
        // The workspace's own state changes within the call, while the files have to wait for the
        // process. That is why these two checks are immediate and the next two poll.
        QVERIFY(!ws->isRunning());
        QVERIFY(!ws->hasSavedState());
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(marker(ws)), 15000);
        // Checked without a wait, so the cache directory has to be gone by the time the marker is.
        QVERIFY(!QFileInfo(cache + "/cache").exists());
        QCOMPARE(events(log, "message").last().value("message").toObject().value("action").toString(), "close");
    }

    // A workspace window closed by its user puts the workspace to sleep: the
    // browser ends on the program's "close", and nothing takes it for a
    // crash (no TabCrash, no new browser), however often memory is polled.
    void closedWindowSleepsTheWorkspace()
    {
        Workspace* ws = addWorkspace("Closed by hand");
        const QString log = nextLog();
        // The script waits for this file, which gives the test control over the moment the window
        // closes: after the connection is up and the process id is known.
        const QString cue = m_env->root() + "/close-window.cue";
        setScript({QJsonObject{{"await", cue}}, QJsonObject{{"closeWindow", true}}});
        m_controller->openWorkspace(QVariant::fromValue(ws));
        QVERIFY(waitConnected(ws));
        setScript({});
        const qint64 pid = ws->browserInstance()->processId();
        m_http.clearRequests();
        // A browser started in place of the closed one would write to this file, so its absence at
        // the end shows that there was no restart.
        const QString after = nextLog();

        // Opening for writing creates the empty file, and the temporary closes it at the end of
        // the statement. Its existence is the cue.
        QFile(cue).open(QIODevice::WriteOnly);
        QTRY_VERIFY_WITH_TIMEOUT(!ws->isRunning(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 15000);
        // Five polls spread over about 1.25 seconds, since the poll is what detects a lost browser
        // and could mistake this ending for one.
        for (int i = 0; i < 5; ++i) {
            m_controller->updateMemoryCounters();
            QTest::qWait(250);
        }
        QVERIFY(!ws->isRunning());
        QVERIFY(ws->hasSavedState());
        QVERIFY(QFile::exists(marker(ws)));
        QVERIFY(!QFile::exists(after));
        QVERIFY(tabCrashes().isEmpty());
        QCOMPARE(events(log, "window_closed").size(), 1);
        QCOMPARE(events(log, "message").last().value("message").toObject().value("action").toString(), "close");
    }

    // A workspace read from the settings database (as start-up and import
    // read them) answers to the controller as one added does: its shown
    // rating is stored.
    void loadedWorkspaceAnswersToTheController()
    {
        // Only the id is kept from the added workspace; the test goes on with a second object read
        // from the same row.
        const QString id = addWorkspace("Stored")->id();
        QVariantList loaded = m_controller->database()->loadWorkspaces(m_controller, m_controller->proxies());
        Workspace* copy = nullptr;
        for (const QVariant& v : loaded)
            if (asWorkspace(v) && asWorkspace(v)->id() == id)
                copy = asWorkspace(v);
        QVERIFY(copy);
        // The loaded object has to have the controller as parent, like one the controller created
        // itself.
        QCOMPARE(copy->parent(), m_controller);
        nextLog();
        m_controller->openWorkspace(QVariant::fromValue(copy));
        QVERIFY(waitConnected(copy));
        QCOMPARE(dbValue("SELECT rating FROM workspace WHERE uid = :uid", {{":uid", id}}).toInt(), 1);
        stop(copy);
        // The copy belongs to this list, so the call comes after its browser has ended and the
        // last use of the pointer.
        Util::freeVariantList(loaded);
    }

    // The clean-up of a close waits for the old browser to end; a show in the
    // meantime makes it moot, also when the workspace is slept again.
    void cleanUpOfAnOldCloseSparesANewState()
    {
        Workspace* ws = addWorkspace("Reopened");
        nextLog();
        // Set for the start of the first browser alone and removed once that one is connected, so
        // the browser opened later does obey a close.
        qputenv("ZARVO_STANDIN_IGNORE_CLOSE", "1");
        m_controller->openWorkspace(QVariant::fromValue(ws));
        QVERIFY(waitConnected(ws));
        qunsetenv("ZARVO_STANDIN_IGNORE_CLOSE");
        // The process id of the first browser is kept, because the reopened workspace gets another
        // process while this one is still alive.
        const qint64 hung = ws->browserInstance()->processId();
        m_controller->closeWorkspace(QVariant::fromValue(ws));
        QVERIFY(!ws->hasSavedState());
        // The workspace counts as closed although its process goes on; this is the interval the
        // test is about.
        QVERIFY(processAlive(hung));
        QVERIFY(QFile::exists(marker(ws))); // not while its browser may still write

        // Reopening before the old process has ended creates a new state in the same cache
        // directory, which the pending clean-up must leave alone.
        m_controller->openWorkspace(QVariant::fromValue(ws));
        QVERIFY(waitConnected(ws));
        stop(ws);
        QVERIFY(ws->hasSavedState());
        // A browser that ignores the close is ended after the grace period; five seconds are added
        // as a margin.
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(hung), BrowserProcess::closeGraceMs() + 5000);
        // Gives a clean-up triggered by the end of the old process time to run, so that the marker
        // check does not pass merely by being early.
        QTest::qWait(200);
        QVERIFY(QFile::exists(marker(ws)));
        QVERIFY(ws->hasSavedState());
    }

    // A killed browser is found by the memory poll and restarted once, with
    // MOVAN_ISRESTORED "1" after a TabCrash event; one that keeps dying soon
    // after each start is left closed.
    void lostBrowserIsRestarted()
    {
        Workspace* ws = addWorkspace("Crashy");
        nextLog();
        m_controller->openWorkspace(QVariant::fromValue(ws));
        QVERIFY(waitConnected(ws));
        // From here on the number of TabCrash requests equals the number of rounds.
        m_http.clearRequests();

        // Uses up exactly the permitted number of quick restarts, each round killing the
        // replacement from the round before. The kill after the loop is the one too many.
        for (int round = 1; round <= WorkspaceView::MaxQuickRestarts; ++round) {
            const qint64 pid = ws->browserInstance()->processId();
            // Has to precede the kill, because the replacement takes its log path from the
            // environment at its start.
            const QString log = nextLog();
            ::kill(pid_t(pid), SIGKILL);
            QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 15000);
            // The system may report the process gone before QProcess has handled it in the event
            // loop. The poll below must find the state NotRunning for the loss to count.
            QTRY_VERIFY_WITH_TIMEOUT(ws->browserInstance()->process()->state() == QProcess::NotRunning, 15000);
            // Several polls while the replacement is on its way: one restart.
            for (int i = 0; i < 5; ++i) {
                m_controller->updateMemoryCounters();
                QTest::qWait(30);
            }
            QVERIFY(waitConnected(ws));
            QTRY_COMPARE_WITH_TIMEOUT(events(log, "start").size(), 1, 15000);
            const QJsonObject env = events(log, "start").first().value("env").toObject();
            QCOMPARE(env.value("MOVAN_ISRESTORED").toString(), "1");
            QCOMPARE(env.value("MOVAN_FOOTEXPANDED").toString(), "0");
            // Waits and polls once more with the replacement connected, to show that the restart
            // is not repeated when nothing was lost.
            QTest::qWait(300);
            m_controller->updateMemoryCounters();
            QCOMPARE(events(log, "start").size(), 1);
            QCOMPARE(tabCrashes().size(), round);
            QVERIFY(tabCrashes().last().body.contains("workspace"));
        }
        QVERIFY(ws->isRunning());

        // With the restarts used up, one poll has to end in a stopped workspace instead of a new
        // browser.
        const qint64 pid = ws->browserInstance()->processId();
        const QString log = nextLog();
        ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(ws->browserInstance()->process()->state() == QProcess::NotRunning, 15000);
        m_controller->updateMemoryCounters();
        QTRY_VERIFY_WITH_TIMEOUT(!ws->isRunning(), 15000);
        QTest::qWait(400);
        // No file at the new log path means no browser was started after the last kill.
        QVERIFY(!QFile::exists(log));
        // Giving up leaves the saved state in place, as a sleep does and a close does not.
        QVERIFY(ws->hasSavedState());
    }

    // Messages from a browser: "open_workspace" opens a stopped workspace
    // with its footer expanded and is relayed unchanged to a running one;
    // changes to a workspace the browser does not serve are ignored; its own
    // "close_workspace" sleeps it.
    void browserMessages()
    {
        // Created before the sender, since its id is written into the sender's script.
        Workspace* other = addWorkspace("Target");
        Workspace* ws = addWorkspace("Sender");
        const QJsonObject open{
            {"action", "open_workspace"}, {"id", other->id()}, {"x", 5}, {"y", 6}, {"width", 700}, {"height", 500}};
        // The order matters. The two messages about the other workspace come first and must have
        // no effect; the sender's own start_evidence follows. The first open then meets a stopped
        // target, the second a running one, and the sender closes itself at the end.
        QJsonArray script;
        script.append(QJsonObject{{"json", QJsonObject{{"action", "start_evidence"}, {"id", other->id()}}}});
        script.append(QJsonObject{{"json", QJsonObject{{"action", "close_workspace"}, {"id", other->id()}}}});
        script.append(QJsonObject{{"json", QJsonObject{{"action", "start_evidence"}, {"id", ws->id()}}}});
        script.append(QJsonObject{{"json", open}});
        // Gives the target time to start, so that the second open is relayed to it instead of
        // starting it.
        script.append(QJsonObject{{"wait", 1500}});
        script.append(QJsonObject{{"json", open}});
        script.append(QJsonObject{{"wait", 500}});
        script.append(QJsonObject{{"json", QJsonObject{{"action", "close_workspace"}, {"id", ws->id()}}}});
        nextLog();
        setScript(script);
        m_controller->openWorkspace(QVariant::fromValue(ws));
        QVERIFY(waitConnected(ws));
        setScript({});
        // Script and log path have to be changed before the sender's message starts the target, as
        // the target takes over whatever is set at that moment.
        const QString targetLog = nextLog();
        QTRY_VERIFY_WITH_TIMEOUT(ws->isAcquiring(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(other->isRunning(), 15000);
        // By now the sender's third message has been handled, so the first one, naming the target,
        // was received before it and ignored.
        QVERIFY(!other->isAcquiring());
        QVERIFY(waitConnected(other));
        QTRY_COMPARE_WITH_TIMEOUT(events(targetLog, "start").size(), 1, 15000);
        const QJsonObject targetEnv = events(targetLog, "start").first().value("env").toObject();
        QCOMPARE(targetEnv.value("MOVAN_WORKSPACE_ID").toString(), other->id());
        QCOMPARE(targetEnv.value("MOVAN_FOOTEXPANDED").toString(), "1");
        // Position and size come from the message here, not from the main window as with
        // openWorkspace().
        QCOMPARE(targetEnv.value("MOVAN_X").toString(), "5");
        QCOMPARE(targetEnv.value("MOVAN_Y").toString(), "6");
        QCOMPARE(targetEnv.value("MOVAN_WIDTH").toString(), "700");
        QCOMPARE(targetEnv.value("MOVAN_HEIGHT").toString(), "500");

        // The second "open_workspace" reaches the running target as it was sent.
        QTRY_COMPARE_WITH_TIMEOUT(events(targetLog, "message").size(), 1, 15000);
        const QJsonObject relayed = events(targetLog, "message").first();
        QCOMPARE(relayed.value("message").toObject(), open);
        // Compares the text as well as the parsed object, so a relay that reorders or reformats
        // the message would show. Trimming keeps surrounding white space, such as a line end, out
        // of the comparison.
        QCOMPARE(relayed.value("raw").toString().toUtf8(), BrowserProcess::encode(open).trimmed());

        QTRY_VERIFY_WITH_TIMEOUT(!ws->isRunning(), 15000);
        QVERIFY(ws->hasSavedState());
        // Still running after the sender's close_workspace with the target's id, which was
        // therefore ignored.
        QVERIFY(other->isRunning());
        stop(other);
    }

    // A workspace whose proxy cannot be reached is not opened: the user is
    // told, and the interface is no longer busy. Proxy use without a proxy
    // is told the same and starts no browser either.
    void proxyProbeGatesTheOpen()
    {
        // Port 1 on the local machine, where no proxy is expected to listen. The object lives on
        // the stack while the workspace stays with the controller, so the workspace is detached
        // from it below.
        Proxy proxy(QStringLiteral("127.0.0.1"), QStringLiteral("1"));
        Workspace* ws = addWorkspace("Proxied");
        ws->setProxy(&proxy);
        ws->setProxyEnabled(true);
        QString boxText;
        // openWorkspace() does not return until the message box is answered. The timer therefore
        // has to run before the call; it fires inside the box's own event loop, notes the text and
        // presses Ok.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&]() {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                boxText = box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        answer.start(50);
        nextLog();
        m_controller->openWorkspace(QVariant::fromValue(ws));
        answer.stop();
        QCOMPARE(boxText, QStringLiteral("Proxy of this workspace is not reachable"));
        QVERIFY(!ws->isRunning());
        QVERIFY(!m_controller->isBusy());
        // Proxy use remains switched on, which sets up the second case: enabled, but no proxy
        // given.
        ws->setProxy(nullptr);

        // Emptied so that the text checked next can come from the second box alone.
        boxText.clear();
        answer.start(50);
        const QString log = nextLog();
        m_controller->openWorkspace(QVariant::fromValue(ws));
        answer.stop();
        QCOMPARE(boxText, QStringLiteral("Proxy of this workspace is not reachable"));
        QVERIFY(!ws->isRunning());
        // Leaves time for a delayed start to create the log, so that the missing file means
        // something.
        QTest::qWait(400);
        QVERIFY(!QFile::exists(log));

        // The same workspace opens normally once proxy use is off, so the two refusals left
        // nothing behind that blocks it.
        ws->setProxyEnabled(false);
        m_controller->openWorkspace(QVariant::fromValue(ws));
        QVERIFY(ws->isRunning());
        QVERIFY(waitConnected(ws));
        stop(ws);
    }

    // The dialogs' store: fields and header changes reach the rows in one
    // transaction, and nothing is left open afterwards.
    void saveResourceStoresEditsAtOnce()
    {
        Workspace* ws = addWorkspace("Saved edits");
        Resource* r = asResource(m_controller->createResource(QVariant::fromValue(ws), false));
        // An empty id asks for a new header, a known id changes that header, and a known id with
        // "removed" deletes it. The second save below uses all three forms.
        QVariantList headers{QVariantMap{{"id", ""}, {"name", "X-One"}, {"value", "1"}},
                             QVariantMap{{"id", ""}, {"name", "X-Two"}, {"value", "2"}}};
        QVERIFY(m_controller->saveResource(
            QVariant::fromValue(r), {{"name", "Site"}, {"value", "https://site/"}, {"userAgent", "UA"}}, headers));
        m_controller->addResource(QVariant::fromValue(ws), QVariant::fromValue(r), QVariant());
        // Checked on the controller's own connection; a transaction left open would make the next
        // save fail, as the end of this test shows.
        QVERIFY(!m_controller->database()->isInTransaction());
        QCOMPARE(dbValue("SELECT url FROM resource WHERE uid = :u", {{":u", r->id()}}).toString(),
                 QStringLiteral("https://site/"));
        QCOMPARE(dbValue("SELECT count(*) FROM header WHERE resource_id = :u", {{":u", r->id()}}).toInt(), 2);

        // One header renamed, one dropped, one added.
        const QString keptId = r->headers().at(0).value<ObjectBase*>()->id();
        const QString droppedId = r->headers().at(1).value<ObjectBase*>()->id();
        headers = {QVariantMap{{"id", keptId}, {"name", "X-Kept"}, {"value", "k"}},
                   QVariantMap{{"id", droppedId}, {"removed", true}},
                   QVariantMap{{"id", ""}, {"name", "X-New"}, {"value", "n"}}};
        QVERIFY(m_controller->saveResource(QVariant::fromValue(r), {{"name", "Site 2"}}, headers));
        QCOMPARE(r->name(), QStringLiteral("Site 2"));
        // Two headers, less one dropped, plus one added make two again. The count cannot tell this
        // from no change, so the renamed row is checked as well.
        QCOMPARE(r->headers().size(), 2);
        QCOMPARE(dbValue("SELECT count(*) FROM header WHERE resource_id = :u", {{":u", r->id()}}).toInt(), 2);
        QCOMPARE(dbValue("SELECT name FROM header WHERE uid = :u", {{":u", keptId}}).toString(),
                 QStringLiteral("X-Kept"));
        QCOMPARE(dbValue("SELECT name FROM resource WHERE uid = :u", {{":u", r->id()}}).toString(),
                 QStringLiteral("Site 2"));

        // A transaction that cannot begin stores nothing and says so.
        QVERIFY(m_controller->database()->beginTransaction());
        QVERIFY(!m_controller->saveResource(QVariant::fromValue(r), {{"name", "Lost"}}, {}));
        m_controller->database()->rollbackTransaction();
        // The object keeps its name too, so memory and row still agree after the refused save.
        QCOMPARE(r->name(), QStringLiteral("Site 2"));
        QCOMPARE(dbValue("SELECT name FROM resource WHERE uid = :u", {{":u", r->id()}}).toString(),
                 QStringLiteral("Site 2"));
    }

    // A workspace stopped or deleted while its start still waits leaves no
    // browser behind and touches nothing freed.
    void stopDuringStart()
    {
        // No event loop runs between the open and the sleep, so the start is still pending when
        // the workspace is stopped. The same goes for the deleted workspace below.
        Workspace* ws = addWorkspace("Quick stop");
        const QString log = nextLog();
        m_controller->openWorkspace(QVariant::fromValue(ws));
        m_controller->sleepWorkspace(QVariant::fromValue(ws));
        Workspace* gone = addWorkspace("Quick delete");
        m_controller->openWorkspace(QVariant::fromValue(gone));
        m_controller->deleteWorkspace(QVariant::fromValue(gone));
        // Runs the event loop long enough for a start still pending to fire. Both workspaces would
        // log to the same file, so one check covers them; the deleted one is not touched again.
        QTest::qWait(600);
        QVERIFY(!QFile::exists(log));
        QVERIFY(!ws->isRunning());
    }

    // Workspace, resource and group operations store what they change.
    void operationsStoreRows()
    {
        m_controller->addWorkspace("Stored", false, QVariant(), QString(), 2, true, false, true, true, 1.25, -3.5, true,
                                   "vault");
        Workspace* ws = asWorkspace(m_controller->workspaces().last());
        QCOMPARE(dbValue("SELECT name FROM workspace WHERE uid = :uid", {{":uid", ws->id()}}).toString(), "Stored");
        QCOMPARE(
            dbValue("SELECT is_local_password_manager FROM workspace WHERE uid = :uid", {{":uid", ws->id()}}).toInt(),
            0);
        QCOMPARE(dbValue("SELECT password_manager FROM workspace WHERE uid = :uid", {{":uid", ws->id()}}).toString(),
                 "vault");
        QCOMPARE(dbValue("SELECT override_lon FROM workspace WHERE uid = :uid", {{":uid", ws->id()}}).toDouble(), -3.5);

        // Creates a resource and stores its name, but does not place it. The position in the
        // workspace comes from the addGroup() or addResource() call that follows.
        auto make = [&](Workspace* w, const QString& name, bool group) {
            Resource* r = asResource(m_controller->createResource(QVariant::fromValue(w), group));
            r->setName(name);
            m_controller->database()->updateResource(r);
            return r;
        };
        Resource* g = make(ws, "G", true);
        m_controller->addGroup(QVariant::fromValue(ws), QVariant::fromValue(g));
        Resource* a = make(ws, "A", false);
        m_controller->addResource(QVariant::fromValue(ws), QVariant::fromValue(a), QVariant());
        Resource* b = make(ws, "B", false);
        m_controller->addResource(QVariant::fromValue(ws), QVariant::fromValue(b), QVariant::fromValue(g));
        Resource* c = make(ws, "C", false);
        // C joins the group after B yet ends up before it, because a new member is placed directly
        // behind its group.
        m_controller->addResource(QVariant::fromValue(ws), QVariant::fromValue(c), QVariant::fromValue(g));
        // [placeholder, A, G, C, B]
        auto seq = [&](Resource* r) {
            return dbValue("SELECT sequence FROM resource WHERE uid = :uid", {{":uid", r->id()}}).toInt();
        };
        QCOMPARE(seq(a), 0);
        QCOMPARE(seq(g), 1);
        QCOMPARE(seq(c), 2);
        QCOMPARE(seq(b), 3);
        // A stands outside a group and gives 0; B, a member of the first group, gives 1.
        QCOMPARE(m_controller->getResourceGroupId(QVariant::fromValue(ws), QVariant::fromValue(a)), 0);
        QCOMPARE(m_controller->getResourceGroupId(QVariant::fromValue(ws), QVariant::fromValue(b)), 1);

        // A under G: [placeholder, G, A, C, B]
        m_controller->changeResourceGroup(QVariant::fromValue(a), QVariant::fromValue(g));
        QCOMPARE(seq(g), 0);
        QCOMPARE(seq(a), 1);

        // Drag B onto a resource of another workspace: it stands before it there.
        m_controller->addWorkspace("Other", false, QVariant(), QString(), 0, false, false, false, false, 0, 0, false,
                                   QString());
        Workspace* other = asWorkspace(m_controller->workspaces().last());
        Resource* t = make(other, "T", false);
        m_controller->addResource(QVariant::fromValue(other), QVariant::fromValue(t), QVariant());
        QVERIFY(!m_controller->areResourcesOfSameWorkspace(QVariant::fromValue(b), QVariant::fromValue(t)));
        m_controller->regroupResource(QVariant::fromValue(b), QVariant::fromValue(t));
        // The move completes after the call has returned, hence the wait. The cast gives both
        // sides the same pointer type, which the comparison macro needs.
        QTRY_COMPARE_WITH_TIMEOUT(b->workspace(), static_cast<WorkspaceBase*>(other), 15000);
        QCOMPARE(dbValue("SELECT workspace_id FROM resource WHERE uid = :uid", {{":uid", b->id()}}).toString(),
                 other->id());
        // The other list is now [placeholder, B, T]: B took over position 0 and T moved to 1.
        QCOMPARE(seq(b), 0);
        QCOMPARE(seq(t), 1);

        // Drag group G (with A, C) onto the other workspace's tile: appended.
        m_controller->regroupResource(QVariant::fromValue(g), QVariant::fromValue(other));
        QTRY_COMPARE_WITH_TIMEOUT(g->workspace(), static_cast<WorkspaceBase*>(other), 15000);
        // The list has become [placeholder, B, T, G, A, C]. G at index 3 gives 2, and its members
        // follow in their former order with 3 and 4.
        QCOMPARE(seq(g), 2);
        QCOMPARE(seq(a), 3);
        QCOMPARE(seq(c), 4);
        // What remains in the first workspace is its placeholder.
        QCOMPARE(ws->resources().size(), 1);

        // A group dropped onto its own member changes nothing.
        m_controller->regroupResource(QVariant::fromValue(g), QVariant::fromValue(a));
        // A regroup takes effect later, so the unchanged order is checked after a pause and not
        // straight away.
        QTest::qWait(300);
        QCOMPARE(seq(g), 2);
        // The placeholder plus B, T, G, A and C.
        QCOMPARE(other->resources().size(), 6);

        // Copied first, as the resource must not be used once it has been removed.
        const QString cId = c->id();
        m_controller->removeResource(c, true, true);
        QVERIFY(!dbValue("SELECT uid FROM resource WHERE uid = :uid", {{":uid", cId}}).isValid());
        QCOMPARE(other->resources().size(), 5);

        const QString otherId = other->id();
        const QString tId = t->id();
        // Deleting a workspace takes the rows of its resources with it, which the lookup of T
        // confirms.
        m_controller->deleteWorkspace(QVariant::fromValue(other));
        QVERIFY(!dbValue("SELECT uid FROM workspace WHERE uid = :uid", {{":uid", otherId}}).isValid());
        QVERIFY(!dbValue("SELECT uid FROM resource WHERE uid = :uid", {{":uid", tId}}).isValid());
        for (const QVariant& v : m_controller->workspaces())
            QVERIFY(asWorkspace(v)->id() != otherId);
    }

    // What a termination signal runs: a confirmed close without the question.
    // The browsers are told to close and end, the backup is written. (Last:
    // it shuts this controller down.)
    void closeWithoutPromptShutsDown()
    {
        Workspace* ws = addWorkspace("Closed by a signal");
        const QString log = nextLog();
        m_controller->openWorkspace(QVariant::fromValue(ws));
        QVERIFY(waitConnected(ws));
        const qint64 pid = ws->browserInstance()->processId();
        QVERIFY(FileSystemUtil::writeToBinFile(FileSystemUtil::getUserFileName("config.json"), "{}"));
        const QString backups = FileSystemUtil::getUserFileName("Backup");
        // A count taken beforehand makes the check independent of backups that already exist. A
        // directory not yet created gives 0.
        const int before = QDir(backups).entryList(QDir::Files).size();

        m_controller->closeWithoutPrompt();
        QVERIFY(m_controller->isCloseConfirmed());
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 15000);
        // Read after the process has ended, so the log is complete and its last message is the
        // final one the browser received.
        QCOMPARE(messages(log).last().value("action").toString(), QString("close"));
        QCOMPARE(QDir(backups).entryList(QDir::Files).size(), before + 1);
    }
};

// Supplies main() with the application object that the event loop, the window and the message
// boxes need. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestWorkspaceRuntime)
#include "tst_workspaceruntime.moc"
