// A screen opened again right after a close or a sleep: its new pane
// browsers wait until the old ones have ended (a browser that ignores the
// close is killed after the grace period), so two never share the screen's
// folders; and the cell check the editor runs before a reload.
#include "testenv.h"

#include "browserinstance.h"
#include "controller.h"
#include "databasewrapper.h"
#include "filesystemutil.h"
#include "processutil.h"
#include "resource.h"
#include "screen.h"
#include "standinhttpserver.h"
#include "systemvars.h"
#include "telemetry.h"
#include "workspacebase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {
// Checks the hand-over between the old and new browsers of one screen by comparing process ids
// from the browsers' log with the processes still alive. The reopen test starts two panes, closes
// or sleeps the screen, opens it again in the same breath, and then polls until the old pair has
// ended before it accepts two more starts. The log is removed at the start of each row, so entries
// 0 and 1 are the old panes and 2 and 3 the new ones. Controller, telemetry, workspace and
// resources are made once and shared by all tests.
QList<qint64> startedPids(const QString& path)
{
    QList<qint64> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.value("event").toString() == "start")
            out << qint64(o.value("pid").toDouble());
    }
    return out;
}

// Signal 0 delivers nothing and only asks whether the process exists. The test for a positive id
// matters because kill treats 0 and negative numbers as process groups. A process that has ended
// but was not yet collected by its parent still counts as alive.
bool alive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}
} // namespace

class TestScreenReopen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reopenWaitsForTheOldPanes_data();
    void reopenWaitsForTheOldPanes();
    void validateIsInvokable_data();
    void validateIsInvokable();

private:
    // Members are destroyed from the bottom up: the controller goes before the telemetry object it
    // points to, then the server and last the environment.
    std::unique_ptr<TestEnv> m_env;
    StandInHttpServer m_telemetryServer;
    std::unique_ptr<Telemetry> m_telemetry;
    std::unique_ptr<Controller> m_controller;
    WorkspaceBase* m_workspace = nullptr;
    QList<Resource*> m_resources;
    QString m_log;
};

void TestScreenReopen::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
    FileSystemUtil::UserDataDir = m_env->documents();
    FileSystemUtil::AppDataDir = m_env->home();
    SystemVars::GetInstance()->domain = QStringLiteral("reopen.test");
    QVERIFY(QDir().mkpath(FileSystemUtil::UserDataDir + "/reopen.test"));
    QDir::setCurrent(QStringLiteral(ZARVO_BIN_DIR));
    m_log = m_env->root() + "/browsers.log";
    qputenv("ZARVO_STANDIN_LOG", m_log.toUtf8());
    qputenv("ZARVO_STANDIN_NOWEB", "1");
    qputenv("ZARVO_STANDIN_NOINJECT", "1");
    QVERIFY(m_telemetryServer.listen());
    // Every request gets an empty JSON object, so telemetry stays on this machine and has an
    // answer.
    m_telemetryServer.setFallback([](const StandInRequest&) { return StandInResponse::json("{}"); });
    SystemVars::GetInstance()->telemetryUrl = m_telemetryServer.baseUrl() + "/telemetry";
    m_telemetry = std::make_unique<Telemetry>("m", "b", "l", "1", "hw", "session");
    m_controller = std::make_unique<Controller>(m_telemetry.get(), nullptr);
    DatabaseWrapper* db = m_controller->database();
    QVERIFY(db && db->isValid());
    m_workspace = new WorkspaceBase(m_controller.get());
    m_workspace->setName(QStringLiteral("Panes"));
    // The workspace is stored before its resources, which belong to it.
    QVERIFY(db->updateWorkspace(m_workspace));
    for (int i = 0; i < 3; ++i) {
        auto* r = new Resource(m_workspace);
        r->setName(QStringLiteral("page %1").arg(i));
        r->setValue(QStringLiteral("about:blank"));
        m_workspace->addResource(r);
        QVERIFY(db->updateResource(r));
        m_resources << r;
    }
    m_controller->setWorkspaces({QVariant::fromValue(m_workspace)});
}

void TestScreenReopen::cleanupTestCase()
{
    // A failed check leaves the test early, possibly with the variable still set, so it is cleared
    // here as well.
    qunsetenv("ZARVO_STANDIN_IGNORE_CLOSE");
    if (m_controller)
        m_controller->setWorkspaces(QVariantList());
}

void TestScreenReopen::reopenWaitsForTheOldPanes_data()
{
    QTest::addColumn<bool>("sleep");
    QTest::addColumn<bool>("ignoresClose");
    QTest::newRow("close and clear, browser closes") << false << false;
    QTest::newRow("close and clear, browser ignores the close") << false << true;
    QTest::newRow("sleep, browser ignores the close") << true << true;
}

void TestScreenReopen::reopenWaitsForTheOldPanes()
{
    QFETCH(bool, sleep);
    QFETCH(bool, ignoresClose);
    // The counts 2 and 4 below hold only if the log starts out empty for each row.
    QFile::remove(m_log);
    // A browser takes its environment at its start, so this is decided before the screen is
    // opened.
    if (ignoresClose)
        qputenv("ZARVO_STANDIN_IGNORE_CLOSE", "1");
    else
        qunsetenv("ZARVO_STANDIN_IGNORE_CLOSE");

    Screen screen(m_controller.get());
    screen.setName(QStringLiteral("reopened"));
    screen.setCellResource(QStringLiteral("twov"), 0, m_resources.at(0));
    screen.setCellResource(QStringLiteral("twov"), 1, m_resources.at(1));
    screen.setCurrentLayout(QStringLiteral("twov"));
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    QTRY_COMPARE_WITH_TIMEOUT(startedPids(m_log).size(), 2, 30000);
    const QList<qint64> old = startedPids(m_log);
    // Connected: the close message reaches them.
    QTRY_VERIFY_WITH_TIMEOUT(screen.browserInstance(1)->isConnected() && screen.browserInstance(2)->isConnected(),
                             30000);

    QElapsedTimer clock;
    clock.start();
    if (sleep)
        m_controller->sleepScreen(QVariant::fromValue(&screen));
    else
        m_controller->closeScreen(QVariant::fromValue(&screen));
    // Opened without returning to the event loop, so the old browsers are still running; the
    // screen already counts as running while its new panes wait.
    QVERIFY(m_controller->openScreen(QVariant::fromValue(&screen)));
    QVERIFY(screen.isRunning());

    // While an old pane browser runs, no new one starts.
    while (alive(old.at(0)) || alive(old.at(1))) {
        // Still 2 means that no new pane has started beside an old one. Waiting through qWait
        // keeps events running, which the ending of the old processes needs.
        QCOMPARE(startedPids(m_log).size(), 2);
        QVERIFY2(clock.elapsed() < BrowserProcess::closeGraceMs() + 10000, "the old browsers were not ended");
        QTest::qWait(20);
    }
    // A browser that ignores the close can end only by the kill, so nearly the whole grace period
    // must have passed; 500 ms are allowed for timing.
    if (ignoresClose)
        QVERIFY2(clock.elapsed() >= BrowserProcess::closeGraceMs() - 500, "ended by the kill after the grace period");
    QTRY_COMPARE_WITH_TIMEOUT(startedPids(m_log).size(), 4, 30000);
    // The reopened screen keeps its marker (a close cleared the old state first).
    QVERIFY(screen.hasSavedState());
    QVERIFY(ProcessUtil::ManageState(Enum::Check, screen.crc(), false));

    qunsetenv("ZARVO_STANDIN_IGNORE_CLOSE");
    const QList<qint64> now = startedPids(m_log);
    m_controller->closeScreen(QVariant::fromValue(&screen));
    // The new pair may have been started with the ignore setting, and clearing the variable does
    // not reach running processes, so the wait again covers the grace period.
    QTRY_VERIFY_WITH_TIMEOUT(!alive(now.at(2)) && !alive(now.at(3)), BrowserProcess::closeGraceMs() + 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!ProcessUtil::ManageState(Enum::Check, screen.crc(), false), 10000);
}

// The first "filled" cells get a resource: 2 in "threeleft" leaves cell 2 empty and the screen
// invalid.
void TestScreenReopen::validateIsInvokable_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("filled");
    QTest::addColumn<bool>("valid");
    QTest::newRow("threeleft, two of three") << "threeleft" << 2 << false;
    QTest::newRow("threeleft, all three") << "threeleft" << 3 << true;
    QTest::newRow("single, empty") << "single" << 0 << false;
    QTest::newRow("no layout name") << "nolayout" << 0 << true;
}

void TestScreenReopen::validateIsInvokable()
{
    QFETCH(QString, layout);
    QFETCH(int, filled);
    QFETCH(bool, valid);
    Screen screen(m_controller.get());
    for (int i = 0; i < filled; ++i)
        screen.setCellResource(layout, i, m_resources.at(i));
    screen.setCurrentLayout(layout);
    // Starts as the wrong answer, so a call that returns nothing cannot pass. Calling by name
    // fails if the meta-object system does not know Validate, which a direct C++ call would not
    // reveal.
    bool result = !valid;
    QVERIFY(QMetaObject::invokeMethod(&screen, "Validate", Q_RETURN_ARG(bool, result)));
    QCOMPARE(result, valid);
}

QTEST_MAIN(TestScreenReopen)
#include "tst_screenreopen.moc"
