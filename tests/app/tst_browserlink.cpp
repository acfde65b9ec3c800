// The local-socket link to a real stand-in browser: start, environment,
// messages both ways, stream reading, peer check, loss and shut-down.
#include "standinbrowserlog.h"
#include "testenv.h"

#include "browserinstance.h"
#include "browserinstancebase.h"
#include "filesystemutil.h"
#include "processutil.h"
#include "systemvars.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QMutex>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <csignal>
#include <memory>

namespace {

using StandInBrowserLog::events;
using StandInBrowserLog::messages;
using StandInBrowserLog::processAlive;

// Opens the stream splitter to a table of inputs.
struct Splitter : BrowserInstance
{
    using BrowserProcess::SplitState;
    using BrowserProcess::splitUnits;
    using BrowserProcess::Unit;
};

// One letter per unit: + - or J<id> for an object with "id".
QString describe(const QList<Splitter::Unit>& units)
{
    // Turns a unit list into text such as "+ J1 -", so one string comparison checks kind, order
    // and number together. An object without an id shows as J0.
    QStringList out;
    for (const Splitter::Unit& u : units) {
        if (u.kind == Splitter::Unit::Plus)
            out << "+";
        else if (u.kind == Splitter::Unit::Minus)
            out << "-";
        else
            out << "J" + QString::number(u.object.value("id").toInt());
    }
    return out.join(' ');
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data fills
// the table for the slot of the same name. The tests share the folder tree in m_env, the domain in
// SystemVars and the process environment, so a test that sets a variable for its child has to
// clear it again. The usual path is makeLink, startLink, waitConnected, checks, stopLink.
class TestBrowserLink : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    // Counts the links made so far and numbers their log and script files, so a test does not read
    // what an earlier child wrote.
    int m_case = 0;

    // One owner with its instance, its log and its script.
    struct Link
    {
        // Deleting the owner deletes the instance as well, so the raw pointer below must not be
        // used after owner.reset(). If a check fails and leaves the test early, this pointer still
        // cleans up.
        std::unique_ptr<BrowserInstanceBase> owner;
        BrowserInstance* instance = nullptr;
        QString log;
    };

    // Log and script paths go into the process-wide environment, where the next makeLink
    // overwrites them. Start a link's child before making another link; destroyEndsEveryChild does
    // so with its two.
    Link makeLink(const QString& name, const QJsonArray& script = {})
    {
        Link link;
        link.owner = std::make_unique<BrowserInstanceBase>();
        link.instance = new BrowserInstance(nullptr, link.owner.get());
        link.instance->setInstanceName(name);
        link.log = m_env->root() + QStringLiteral("/browser-%1.log").arg(++m_case);
        qputenv("ZARVO_STANDIN_LOG", link.log.toUtf8());
        if (script.isEmpty()) {
            // Without this, a link with no script would still find the script of an earlier test.
            qunsetenv("ZARVO_STANDIN_SCRIPT");
        } else {
            const QString path = m_env->root() + QStringLiteral("/script-%1.json").arg(m_case);
            // The file closes at the end of this block, so the script is written out before
            // startLink launches the child.
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(QJsonDocument(script).toJson());
            qputenv("ZARVO_STANDIN_SCRIPT", path.toUtf8());
        }
        return link;
    }

    // Starts the server first, so that there is something to connect to when the child comes up.
    // The position 10, 20 and the size 300 by 200 are the values that startsWithItsEnvironment
    // reads back from the child. Returning does not mean that the child has connected; use
    // waitConnected for that.
    void startLink(Link& link, int isRestored = 0, bool footExpanded = false)
    {
        link.instance->StartServer(SystemVars::GetInstance()->domain);
        ProcessUtil::LaunchSpec spec = ProcessUtil::prepareLaunch(nullptr, nullptr, link.instance, isRestored, true, 10,
                                                                  20, 300, 200, footExpanded);
        spec.workspaceId = QStringLiteral("{ws-under-test}");
        ProcessUtil::launch(spec, QPointer<BrowserInstance>(link.instance));
    }

    // Waits with qWait because it keeps the event loop running; a plain sleep would hold up the
    // signals that complete the connection. The state is read once more at the end, so a
    // connection made during the last wait still counts.
    static bool waitConnected(BrowserInstance* instance, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!instance->isConnected() && t.elapsed() < ms)
            QTest::qWait(20);
        return instance->isConnected();
    }

    // Asks the child to end and waits up to 10 seconds for its process to vanish before the owner
    // is deleted. The pid is read before destroy, as the loop needs it afterwards; a pid of 0
    // means there is nothing to wait for. A child that outlives the wait does not fail the test
    // here.
    static void stopLink(Link& link)
    {
        if (link.instance) {
            const qint64 pid = link.instance->processId();
            link.instance->destroy();
            QElapsedTimer t;
            t.start();
            while (pid > 0 && processAlive(pid) && t.elapsed() < 10000)
                QTest::qWait(20);
        }
        link.owner.reset();
    }

private slots:
    // Runs once before the tests and points the data folders into the TestEnv tree. If the browser
    // program is missing, the check fails here and Qt Test skips the tests, instead of letting
    // them time out one by one.
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        qputenv("ZARVO_STANDIN_NOWEB", "1");
        FileSystemUtil::UserDataDir = m_env->documents();
        FileSystemUtil::AppDataDir = m_env->home();
        SystemVars::GetInstance()->domain = QStringLiteral("link.test");
        QVERIFY2(QFile::exists(BrowserProcess::browserProgram()), qPrintable(BrowserProcess::browserProgram()));
    }

    // The child gets exactly its argument and MOVAN_ variables and starts in
    // the program's folder, not in the current one.
    void startsWithItsEnvironment()
    {
        QDir::setCurrent(m_env->root());
        Link link = makeLink(QStringLiteral("ws: Alpha"));
        startLink(link, 1, true);
        QVERIFY(waitConnected(link.instance));
        // The log is written by another process and may lag behind the connection, so its first
        // event is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(!events(link.log).isEmpty(), 15000);
        const QJsonObject start = events(link.log).first();
        QCOMPARE(start.value("args").toArray(), QJsonArray{"ws: Alpha"});

        const QJsonObject env = start.value("env").toObject();
        const QStringList expected{"MOVAN_APPDATA",     "MOVAN_USAER_AGENT",  "MOVAN_X",          "MOVAN_Y",
                                   "MOVAN_WIDTH",       "MOVAN_HEIGHT",       "MOVAN_ISRESTORED", "MOVAN_FOOTEXPANDED",
                                   "MOVAN_DOMAIN_NAME", "MOVAN_WORKSPACE_ID", "MOVAN_DEBUG_PORT", "MOVAN_WINDOW_NAME"};
        // The whole key lists are compared, so an additional variable fails the test just as a
        // missing one does. Sorting both sides lets the list above stay in any order.
        QStringList keys = env.keys();
        keys.sort();
        QStringList want = expected;
        want.sort();
        QCOMPARE(keys, want);
        QCOMPARE(env.value("MOVAN_X").toString(), "10");
        QCOMPARE(env.value("MOVAN_Y").toString(), "20");
        QCOMPARE(env.value("MOVAN_WIDTH").toString(), "300");
        QCOMPARE(env.value("MOVAN_HEIGHT").toString(), "200");
        QCOMPARE(env.value("MOVAN_ISRESTORED").toString(), "1");
        QCOMPARE(env.value("MOVAN_FOOTEXPANDED").toString(), "1");
        QCOMPARE(env.value("MOVAN_DOMAIN_NAME").toString(), "link.test");
        QCOMPARE(env.value("MOVAN_WINDOW_NAME").toString(), "ws: Alpha");
        QCOMPARE(env.value("MOVAN_WORKSPACE_ID").toString(), "{ws-under-test}");
        // The key comparison has shown that the variable exists, so this means present but empty.
        // On its own the line would also pass for a missing key.
        QCOMPARE(env.value("MOVAN_USAER_AGENT").toString(), QString());
        // Text that is not a number converts to 0 and fails here too.
        QVERIFY(env.value("MOVAN_DEBUG_PORT").toString().toInt() > 6969);
        QCOMPARE(env.value("MOVAN_APPDATA").toString(), link.instance->cacheDir());
        QVERIFY(QFileInfo(link.instance->cacheDir()).isDir());
        QCOMPARE(start.value("cwd").toString(), QDir::currentPath());

        quint64 bytes = 0;
        QVERIFY(link.instance->MemUsage(bytes));
        QVERIFY(bytes > 0);
        stopLink(link);
    }

    // Messages to the child are indented JSON, one per write; updates map to
    // their action texts and nothing is sent before the child connected.
    void updatesReachTheChild()
    {
        Link link = makeLink(QStringLiteral("ws: Updates"));
        link.instance->update(BrowserProcess::UpdateData); // not connected: dropped
        startLink(link);
        QVERIFY(waitConnected(link.instance));
        link.instance->update(BrowserProcess::UpdateData);
        link.instance->update(BrowserProcess::UpdateTheme);
        link.instance->update(BrowserProcess::UpdateBookmarklets);
        link.instance->update(BrowserProcess::UpdateRegex);
        // A value cast straight to the enum; the list below expects the same text for it as for
        // UpdateTheme.
        link.instance->update(BrowserProcess::UpdateAction(7));
        // Five and not six: the update sent before startLink must leave no trace.
        QTRY_COMPARE_WITH_TIMEOUT(messages(link.log).size(), 5, 15000);
        QStringList actions;
        for (const QJsonObject& m : messages(link.log))
            actions << m.value("action").toString();
        QCOMPARE(actions, (QStringList{"update", "updateTheme", "UpdateBookmarklets", "UpdateRegex", "updateTheme"}));

        QFile raw(link.log + ".raw");
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // Checks the exact bytes, including the four-space indent and the line end after the
        // closing brace, which the parsed log would not show.
        QVERIFY(raw.readAll().startsWith("{\n    \"action\": \"update\"\n}\n"));

        // "close" makes the stand-in end on its own.
        const qint64 pid = link.instance->processId();
        // The pid was saved first, because it is needed to watch the process after the instance
        // has let go of it.
        link.instance->destroy();
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(pid), 15000);
        QCOMPARE(messages(link.log).last().value("action").toString(), "close");
        link.owner.reset();
    }

    // Sent while the child is still starting: kept, the latest of each kind,
    // and delivered once it connects.
    void updatesBeforeConnectionAreKept()
    {
        Link link = makeLink(QStringLiteral("ws: Early"));
        startLink(link);
        // No event loop has run in this function since the start, so the three updates below are
        // made while the link is still down.
        QVERIFY(!link.instance->isConnected());
        link.instance->update(BrowserProcess::UpdateTheme);
        link.instance->update(BrowserProcess::UpdateData);
        link.instance->update(BrowserProcess::UpdateTheme);
        QVERIFY(waitConnected(link.instance));
        // Three updates shrink to two messages, as the second UpdateTheme takes the place of the
        // first. "update" is expected first although a theme update was made before it.
        QTRY_COMPARE_WITH_TIMEOUT(messages(link.log).size(), 2, 15000);
        // The wait above ends as soon as two messages are there; this pause gives a wrong third
        // one time to show up in the list.
        QTest::qWait(200);
        QStringList actions;
        for (const QJsonObject& m : messages(link.log))
            actions << m.value("action").toString();
        QCOMPARE(actions, (QStringList{"update", "updateTheme"}));
        stopLink(link);
    }

    // Notification bytes and JSON from one child in any split or burst:
    // nothing is lost, bad bytes are skipped and the link keeps working.
    void burstIsProcessedWhole()
    {
        // A plus raises the owner's count and a minus lowers it, so 10000 - 2000 leaves the 8000
        // expected below. The 1000 objects sit between the two runs, so the reader has to switch
        // between single bytes and JSON in the middle of the flood.
        QJsonArray script;
        script.append(QJsonObject{{"repeat", 10000}, {"send", "+"}});
        script.append(QJsonObject{{"repeat", 1000}, {"json", QJsonObject{{"action", "inject"}, {"id", 77}}}});
        script.append(QJsonObject{{"repeat", 2000}, {"send", "-"}});
        Link link = makeLink(QStringLiteral("ws: Burst"), script);
        qputenv("ZARVO_STANDIN_NOINJECT", "1");
        // Set up before the start, so no signal can be missed.
        QSignalSpy injected(link.instance, &BrowserProcess::readyToInject);
        startLink(link);
        QVERIFY(waitConnected(link.instance));
        QTRY_COMPARE_WITH_TIMEOUT(injected.count(), 1000, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(link.owner->notificationCount(), 8000, 30000);
        QCOMPARE(injected.first().first().toInt(), 77);
        // Cleared so that children of later tests do not start with it.
        qunsetenv("ZARVO_STANDIN_NOINJECT");
        stopLink(link);
    }

    // Feeds broken text between good messages and expects the good ones, ids 5, 6 and 7, in order.
    // The counting bytes are one plus after id 5, then plus, minus and plus around id 7: 1 + 1 - 1
    // + 1 gives the count of 2.
    void malformedInputKeepsTheLink()
    {
        QJsonArray script;
        script.append(QJsonObject{{"send", "not json at all\n"}});
        script.append(QJsonObject{{"send", "{\"action\": oops}\n"}});
        // The object is cut inside the word "inject" and the rest follows after 200 ms, so the
        // halves are likely to arrive in separate reads.
        script.append(QJsonObject{{"send", "{\"action\": \"inj"}});
        script.append(QJsonObject{{"wait", 200}});
        script.append(QJsonObject{{"send", "ect\", \"id\": 5}\n+"}});
        // The outer object never closes. The reader has to give it up and still find the complete
        // object with id 6 that begins on a line of its own inside it.
        script.append(
            QJsonObject{{"send", "{\n    \"broken\": [\n{\n    \"action\": \"inject\",\n    \"id\": 6\n}\n"}});
        script.append(QJsonObject{{"send", "+{\"action\":\"inject\",\"id\":7}-+"}});
        Link link = makeLink(QStringLiteral("ws: Malformed"), script);
        qputenv("ZARVO_STANDIN_NOINJECT", "1");
        QSignalSpy injected(link.instance, &BrowserProcess::readyToInject);
        startLink(link);
        QVERIFY(waitConnected(link.instance));
        QTRY_COMPARE_WITH_TIMEOUT(injected.count(), 3, 10000);
        QCOMPARE(injected.at(0).first().toInt(), 5);
        QCOMPARE(injected.at(1).first().toInt(), 6);
        QCOMPARE(injected.at(2).first().toInt(), 7);
        QTRY_COMPARE_WITH_TIMEOUT(link.owner->notificationCount(), 2, 15000);
        // The link still carries messages to the child.
        link.instance->update(BrowserProcess::UpdateRegex);
        QTRY_VERIFY_WITH_TIMEOUT(!messages(link.log).isEmpty(), 15000);
        qunsetenv("ZARVO_STANDIN_NOINJECT");
        stopLink(link);
    }

    // Reads arrive in pieces: units come out whole, in order, once.
    void streamSplitsIntoUnits_data()
    {
        // A row gives the pieces as they are read, the units in the notation of describe, and the
        // number of bytes dropped over the whole row.
        QTest::addColumn<QByteArrayList>("reads");
        QTest::addColumn<QString>("units");
        QTest::addColumn<int>("skipped");
        const QByteArray a = "{\n    \"action\": \"inject\",\n    \"id\": 1\n}\n";
        QTest::newRow("counts") << QByteArrayList{"++-"} << "+ + -" << 0;
        QTest::newRow("count then json") << QByteArrayList{"+" + a} << "+ J1" << 0;
        QTest::newRow("two in one read") << QByteArrayList{a + a} << "J1 J1" << 0;
        QTest::newRow("json then count") << QByteArrayList{a + "-"} << "J1 -" << 0;
        // The cuts fall inside the indent and right after "action", so the last piece begins with
        // the colon.
        QTest::newRow("split anywhere") << QByteArrayList{a.left(5), a.mid(5, 9), a.mid(14)} << "J1" << 0;
        // The first piece ends in a backslash, so the quote that opens the second is escaped and
        // the braces after it are still text. The next quote ends the string, and the brace in the
        // third piece closes the object.
        QTest::newRow("split in a string and its escape")
            << QByteArrayList{"+{\"id\": 4, \"s\": \"a\\", "\"}{\"", "}-"} << "+ J4 -" << 0;
        QTest::newRow("braces in strings")
            << QByteArrayList{"{\"action\": \"x}{\", \"id\": 2, \"s\": \"a\\\"}\"}"} << "J2" << 0;
        QTest::newRow("nested") << QByteArrayList{"{\"id\": 3, \"o\": {\"a\": [1, {\"b\": 2}]}}"} << "J3" << 0;
        QTest::newRow("garbage skipped") << QByteArrayList{"xyz" + a} << "J1" << 3;
        // Skipped counts the dropped bytes that are not blanks.
        QTest::newRow("invalid object skipped") << QByteArrayList{"{\"id\": }\n" + a} << "J1" << 7;
        QTest::newRow("unclosed object resyncs") << QByteArrayList{"{\n    \"id\": [\n", a} << "J1" << 7;
        QTest::newRow("array is no message") << QByteArrayList{"[1]" + a} << "J1" << 3;
        // The 5 are the characters of {bad{ and the good object follows directly, so there is no
        // line end to restart at.
        QTest::newRow("broken object without line end") << QByteArrayList{"{bad{" + a} << "J1" << 5;
        QTest::newRow("broken object before compact ones") << QByteArrayList{"{bad{{\"id\": 2}\n", a} << "J2 J1" << 5;
        // The second piece stops right after the first quote of the good object, so it is still
        // incomplete when the broken start has been read.
        QTest::newRow("broken object in pieces") << QByteArrayList{"{bad{", a.left(7), a.mid(7)} << "J1" << 5;
    }
    void streamSplitsIntoUnits()
    {
        QFETCH(QByteArrayList, reads);
        QFETCH(QString, units);
        QFETCH(int, skipped);
        // Each piece rescanning the buffer, and each resuming where the last ended.
        for (const bool resume : {false, true}) {
            QByteArray buffer;
            QList<Splitter::Unit> got;
            int skippedBytes = 0;
            // Made anew for each pass along with the buffer, as the state describes how far that
            // buffer was scanned. Within a pass it has to be the same object for all reads.
            Splitter::SplitState state;
            for (const QByteArray& r : reads) {
                buffer.append(r);
                got += Splitter::splitUnits(buffer, &skippedBytes, resume ? &state : nullptr);
            }
            QCOMPARE(describe(got), units);
            QCOMPARE(skippedBytes, skipped);
            // An empty buffer shows that the line end after the last object was taken as well and
            // does not wait for the next read.
            QVERIFY(buffer.isEmpty());
        }
    }

    // Only the started child may talk on the link.
    void foreignPeerIsRefused()
    {
        Link link = makeLink(QStringLiteral("ws: Peer"));
        startLink(link);
        QVERIFY(waitConnected(link.instance));
        // Kept so that the check below can tell that the intruder did not take the child's place.
        QLocalSocket* child = link.instance->socket();

        QLocalSocket intruder;
        intruder.connectToServer(link.instance->serverName());
        // Connecting itself succeeds; the refusal shows as the disconnect that is waited for
        // below.
        QVERIFY(intruder.waitForConnected(2000));
        intruder.write("+++++");
        intruder.flush();
        QTRY_COMPARE_WITH_TIMEOUT(intruder.state(), QLocalSocket::UnconnectedState, 15000);
        QCOMPARE(link.instance->socket(), child);
        // Had the five plus signs been read, the count would be 5.
        QCOMPARE(link.owner->notificationCount(), 0);
        stopLink(link);
    }

    // Server names: "/" and ".." stay inside the socket folder, long names fit.
    void serverNameStaysInItsFolder_data()
    {
        QTest::addColumn<QString>("instanceName");
        QTest::newRow("slash") << QStringLiteral("ws: a/b");
        QTest::newRow("dotdot") << QStringLiteral("ws: ../../escape");
        // With its prefix this name has 304 characters, far more than a Unix socket address can
        // hold (108 bytes on Linux).
        QTest::newRow("long") << QStringLiteral("ws: ") + QString(300, QLatin1Char('x'));
    }
    void serverNameStaysInItsFolder()
    {
        QFETCH(QString, instanceName);
        Link link = makeLink(instanceName);
        link.instance->StartServer(SystemVars::GetInstance()->domain);
        QVERIFY(link.instance->isListening());
        const QString name = link.instance->serverName();
        QVERIFY(!name.contains('/'));
        // QLocalServer puts a plain name into the temp folder, so that is where the file must be.
        // Canonical paths are compared because the temp folder may be reached through a symbolic
        // link.
        const QFileInfo socketFile(QDir::tempPath() + "/" + name);
        QVERIFY(socketFile.exists());
        QCOMPARE(socketFile.absoluteDir().canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
        // And the child finds it.
        ProcessUtil::LaunchSpec spec =
            ProcessUtil::prepareLaunch(nullptr, nullptr, link.instance, 0, true, 0, 0, 100, 100, false);
        ProcessUtil::launch(spec, QPointer<BrowserInstance>(link.instance));
        // Shows that the child gets to the same name, also when the instance name could not be
        // used as it is.
        QVERIFY(waitConnected(link.instance));
        stopLink(link);
    }

    // A socket file left by an earlier run does not stop the server.
    void staleSocketIsReplaced()
    {
        Link link = makeLink(QStringLiteral("ws: Stale"));
        const QString path =
            QDir::tempPath() + "/"
            + BrowserProcess::safeServerName(SystemVars::GetInstance()->domain, QStringLiteral("ws: Stale"));
        // An ordinary empty file at the very path the server will use. Binding a Unix socket to an
        // existing path fails, so listening succeeds only if the file is removed first.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        link.instance->StartServer(SystemVars::GetInstance()->domain);
        QVERIFY(link.instance->isListening());
        stopLink(link);
    }

    // A killed child reads as lost, also after Qt has reaped it (pid 0).
    void killedChildReadsAsLost()
    {
        Link link = makeLink(QStringLiteral("ws: Killed"));
        startLink(link);
        QVERIFY(waitConnected(link.instance));
        // Created before the kill, so the exit cannot slip by unseen.
        QSignalSpy exited(link.instance, &BrowserProcess::exited);
        const qint64 pid = link.instance->processId();
        QVERIFY(pid > 0);
        ::kill(pid_t(pid), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(exited.count() >= 1, 15000);
        QCOMPARE(link.instance->process()->processId(), 0);
        // Preset to 1 so that the 0 expected below proves that MemUsage wrote to it.
        quint64 bytes = 1;
        QVERIFY(!link.instance->MemUsage(bytes));
        QCOMPARE(bytes, quint64(0));
        link.instance->destroy();
        // After a wanted shut-down the same call returns true: false stands for a lost child, not
        // for one that was ended on purpose.
        QVERIFY(link.instance->MemUsage(bytes));
        link.owner.reset();
    }

    // A child that has not connected yet is still ended by destroy, and one
    // that ignores "close" is ended after the grace period.
    void destroyEndsEveryChild()
    {
        Link quiet = makeLink(QStringLiteral("ws: Unconnected"));
        // The server listens under a domain other than the one in SystemVars, to keep the child
        // from connecting; the check before destroy confirms that it has not.
        quiet.instance->StartServer(QStringLiteral("elsewhere."));
        ProcessUtil::LaunchSpec spec =
            ProcessUtil::prepareLaunch(nullptr, nullptr, quiet.instance, 0, true, 0, 0, 100, 100, false);
        ProcessUtil::launch(spec, QPointer<BrowserInstance>(quiet.instance));
        // The process may come up some time after launch returns, and there is no connection here
        // to wait for instead.
        QTRY_VERIFY_WITH_TIMEOUT(quiet.instance->processId() > 0, 15000);
        const qint64 quietPid = quiet.instance->processId();
        QVERIFY(!quiet.instance->isConnected());
        quiet.instance->destroy();
        QTRY_VERIFY_WITH_TIMEOUT(!processAlive(quietPid), 15000);
        quiet.owner.reset();

        qputenv("ZARVO_STANDIN_IGNORE_CLOSE", "1");
        Link stubborn = makeLink(QStringLiteral("ws: Stubborn"));
        startLink(stubborn);
        QVERIFY(waitConnected(stubborn.instance));
        // The running child has its environment already, so clearing the variable affects just the
        // children started later.
        qunsetenv("ZARVO_STANDIN_IGNORE_CLOSE");
        const qint64 pid = stubborn.instance->processId();
        bool ended = false;
        stubborn.instance->whenEnded(this, [&ended]() { ended = true; });
        QVERIFY(ended); // nothing retired yet
        // Reset, because the callback has already run once, at once, with nothing to wait for.
        ended = false;
        stubborn.instance->destroy();
        stubborn.instance->whenEnded(this, [&ended]() { ended = true; });
        // Half a second into the grace period the child must still be alive, which shows that
        // destroy asks first and does not kill straight away.
        QTest::qWait(500);
        QVERIFY(processAlive(pid));
        QVERIFY(!ended);
        // Allows 5 seconds beyond the grace period. The process check after it makes sure that the
        // callback does not come before the child is really gone.
        QTRY_VERIFY_WITH_TIMEOUT(ended, BrowserProcess::closeGraceMs() + 5000);
        QVERIFY(!processAlive(pid));
        stubborn.owner.reset();
    }

    // A start prepared before the link went down is dropped.
    void staleStartIsDropped()
    {
        Link link = makeLink(QStringLiteral("ws: Late"));
        link.instance->StartServer(SystemVars::GetInstance()->domain);
        ProcessUtil::LaunchSpec spec =
            ProcessUtil::prepareLaunch(nullptr, nullptr, link.instance, 0, true, 0, 0, 100, 100, false);
        link.instance->destroy();
        // The server listens again when the old spec is launched, so a check for a listening
        // server would not be enough to drop it; the spec has to be recognised as belonging to the
        // earlier start.
        link.instance->StartServer(SystemVars::GetInstance()->domain);
        ProcessUtil::launch(spec, QPointer<BrowserInstance>(link.instance));
        QTest::qWait(300);
        QCOMPARE(link.instance->startCount(), 0);
        // The log name is new for this link, so the file would exist only if a child had run.
        QVERIFY(!QFile::exists(link.log));

        // Deleting the owner while a start is queued touches nothing freed.
        ProcessUtil::LaunchSpec queued =
            ProcessUtil::prepareLaunch(nullptr, nullptr, link.instance, 0, true, 0, 0, 100, 100, false);
        QPointer<BrowserInstance> guarded(link.instance);
        // The task has its own copies of the spec and the guarded pointer. Its 100 ms sleep leaves
        // time for the lines below to delete the owner, so that launch meets a pointer that has
        // gone null.
        QThreadPool::globalInstance()->start([queued, guarded]() {
            QThread::msleep(100);
            ProcessUtil::launch(queued, guarded);
        });
        link.instance->destroy();
        link.owner.reset();
        // Longer than the task's sleep, so the late launch happens while the test is still
        // watching.
        QTest::qWait(400);
        QVERIFY(guarded.isNull());
    }

    // Ports: different for starts at the same moment, busy ones skipped.
    void debugPortsAreUnique()
    {
        QTcpServer blocker;
        // Occupies the port right after the current one, the next candidate if ports are handed
        // out by counting up.
        const int next = ProcessUtil::_port + 1;
        // Listening can fail when something else holds the port; the last check is then left out
        // and the test covers uniqueness alone.
        const bool blocked = blocker.listen(QHostAddress::LocalHost, quint16(next));
        QList<int> ports;
        QMutex lock;
        for (int i = 0; i < 8; ++i) {
            QThreadPool::globalInstance()->start([&]() {
                // Called outside the lock on purpose of the test: the mutex guards the list, and
                // taking it earlier would put the calls in a row and hide a clash between them.
                const int p = ProcessUtil::nextDebugPort();
                QMutexLocker l(&lock);
                ports.append(p);
            });
        }
        // The tasks refer to local variables, so they have to finish before the list is read and
        // before this function returns.
        QThreadPool::globalInstance()->waitForDone(10000);
        QCOMPARE(ports.size(), 8);
        // A set drops duplicates, so a size of 8 means eight different ports.
        QCOMPARE(QSet<int>(ports.begin(), ports.end()).size(), 8);
        if (blocked)
            QVERIFY(!ports.contains(next));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it to
// define its meta-object.
QTEST_MAIN(TestBrowserLink)
#include "tst_browserlink.moc"
