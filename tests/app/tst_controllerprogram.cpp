// The real program against the services stand-in: it runs its content
// downloads in order up to the main window, and a refused second instance
// leaves the running one's files alone.
#include "programcopy.h"
#include "servicesprocess.h"
#include "testenv.h"
#include "testfiles.h"
#include "util.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QSharedMemory>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/stat.h>

namespace {
// Returns the permission bits, with setuid, setgid and sticky included by the 07777 mask, or -1
// when stat fails. A missing file therefore fails a comparison with 0700 or 0600 instead of
// passing by accident.
int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Hashes the path and then the content of each file found below the folder, so a file that is
// added, removed, renamed or rewritten changes the result. Empty folders, file modes and hidden
// files do not enter it, and a file that cannot be opened counts by its path alone.
QByteArray digestOfTree(const QString& folder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The iterator promises no order, and the hash depends on it: without the sort two digests of
    // the same tree could differ.
    files.sort();
    for (const QString& f : files) {
        QFile file(f);
        hash.addData(f.toUtf8());
        if (file.open(QIODevice::ReadOnly))
            hash.addData(file.readAll());
    }
    return hash.result();
}
} // namespace

// One copy of the program, one services process and one documents folder serve all the tests,
// which run in the order they are declared. What a test leaves behind, such as backups, logs and
// request entries, is still there for the next, so the later tests count what was there before and
// compare the difference.
class TestControllerProgram : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    // Its log grows over the whole run: logEntries returns the requests of earlier program starts
    // too.
    ServicesProcess m_services;
    QString m_app;
    QString m_domain;
    ProgramCopy m_program;

    // An empty name gives the domain's folder itself with a slash at the end.
    QString user(const QString& name) const { return m_env->documents() + "/" + m_domain + "/" + name; }

    // Polls the main logs for the line that reports the registered window, for at most 120
    // seconds. A program that exits ends the wait at once, and its state, exit code and the last
    // 2000 bytes of its output are printed to explain the failure.
    bool waitForMainWindow(QProcess* p)
    {
        const QString logDir = m_env->home() + "/" + m_domain + "/log";
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 120000 && p->state() != QProcess::NotRunning) {
            for (const QString& name : QDir(logDir).entryList({"*-main-log.txt"}, QDir::Files)) {
                QFile log(logDir + "/" + name);
                if (log.open(QIODevice::ReadOnly)
                    && log.readAll().contains("Controller::setWindow main window registered"))
                    return true;
            }
            // qWait runs the event loop, which QProcess needs to notice that the program has
            // ended; a plain sleep would leave state() at Running.
            QTest::qWait(100);
        }
        qWarning().noquote() << "no main window:" << p->state() << p->exitCode() << p->readAll().right(2000);
        return false;
    }

private slots:
    void initTestCase()
    {
        // A skip here, in initTestCase, skips all the tests of the class, not just this function.
        if (QThread::idealThreadCount() < 4 || Util::totalRAM() < 8000)
            QSKIP("this machine is below the program's minimum of 4 threads and 8000 MiB");
        const QString bin = QStringLiteral(ZARVO_BIN_DIR);
        if (!QFile::exists(bin + "/zarvo"))
            QSKIP("the program is not built");
        m_env = std::make_unique<TestEnv>();
        m_app = m_env->root() + "/app";
        QVERIFY(m_program.create(m_app, {"zarvo", "maintenancetool"}));
        QVERIFY2(m_services.start(), qPrintable(m_services.error()));
        // The services must be running before the copy is pointed at them. The domain is read
        // last, and every user, home and log path below is built from it.
        QVERIFY(m_program.pointAt(m_services));
        m_domain = m_program.domain();
    }

    void cleanupTestCase() { m_program.killAll(); }

    void startsAndRefusesSecondInstance()
    {
        // The user's own configuration, with a key the program does not know.
        QDir().mkpath(user(QString()));
        QFile userConfig(user("config.json"));
        QVERIFY(userConfig.open(QIODevice::WriteOnly));
        // The two keys have opposite fates: after the merge with the downloaded configuration
        // "mykey" must still be there and "useragent" must be gone.
        userConfig.write(R"({"mykey": "kept", "useragent": "Old UA"})");
        userConfig.close();

        QProcess* first = m_program.start();
        QVERIFY(waitForMainWindow(first));
        QStringList paths;
        for (const QJsonObject& e : m_services.logEntries("content"))
            paths << e.value("path").toString();
        // The whole request log is compared, so order, repeats and extra downloads all count. This
        // works only while no other test has started the program before this one.
        QCOMPARE(paths, (QStringList{"/content/desktop_domains_settings.json", "/content/scripts/LatestScripts.zip",
                                     "/content/desktop_config_osint.json", "/content/config.json",
                                     "/content/scripts/regex.json"}));
        QVERIFY(userConfig.open(QIODevice::ReadOnly));
        const QJsonObject merged = QJsonDocument::fromJson(userConfig.readAll()).object();
        userConfig.close();
        QCOMPARE(merged.value("mykey").toString(), QString("kept"));
        QVERIFY(!merged.contains("useragent"));
        QVERIFY(merged.contains("search.engines"));

        // A second start is refused before it writes anything of the user's.
        QTest::qWait(500);
        // The first program is still running here, so anything it wrote between the two digests
        // would fail the comparison as well; the pause above gives it time to finish its start.
        const QByteArray before = digestOfTree(m_env->documents() + "/" + m_domain);
        const int contentRequests = m_services.logEntries("content").size();
        QProcess* second = m_program.start();
        QVERIFY(second->waitForFinished(60000));
        // An exit status keeps only the low eight bits: -42 + 256 = 214.
        QCOMPARE(second->exitCode(), 214); // -42 as the shell sees it
        QCOMPARE(m_services.logEntries("content").size(), contentRequests);
        QCOMPARE(digestOfTree(m_env->documents() + "/" + m_domain), before);
        QCOMPARE(first->state(), QProcess::Running);

        // The user's folders and files are the user's alone.
        QCOMPARE(modeOf(m_env->documents() + "/" + m_domain), 0700);
        QCOMPARE(modeOf(m_env->home() + "/" + m_domain), 0700);
        QCOMPARE(modeOf(user("config.json")), 0600);
        QCOMPARE(modeOf(user("db.sqlite")), 0600);
        QCOMPARE(modeOf(user("domains_info.json")), 0600);
    }

    void terminationSignals_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    // A logout or a kill ends the program as a confirmed close: the backup is
    // written, Close is sent, the lock is given back, and the status is 0.
    void terminationSignals()
    {
        QFETCH(int, signal);
        // The first test leaves its program running, and a new start beside it would be refused as
        // a second instance.
        m_program.killAll();
        const QString backups = user("Backup");
        const QStringList before = QDir(backups).entryList(QDir::Files);
        // Counts the telemetry requests that carry the header X-Action_type with the value Close.
        // Each comparison is true or false and adds 1 or 0, and the total covers earlier starts,
        // hence closesBefore.
        auto closes = [this] {
            int n = 0;
            for (const QJsonObject& e : m_services.logEntries("telemetry"))
                for (const auto& h : ServicesProcess::headers(e))
                    n += h.first == "X-Action_type" && h.second == "Close";
            return n;
        };
        const int closesBefore = closes();
        QProcess* p = m_program.start();
        QVERIFY(waitForMainWindow(p));
        QTest::qWait(1100); // a backup of its own second
        QVERIFY(::kill(pid_t(p->processId()), signal) == 0);
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 0);
        QCOMPARE(QDir(backups).entryList(QDir::Files).size(), before.size() + 1);
        // The request may show up in the services' log a little after the program has exited, so
        // the count is retried for up to 10 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(closes(), closesBefore + 1, 10000);
        // Attaching succeeds only if a segment with this key still exists, so a failed attach
        // shows that the program gave its lock back.
        QSharedMemory lock(QStringLiteral("zarvo"));
        QVERIFY2(!lock.attach(QSharedMemory::ReadOnly), "the lock segment was left behind");
    }

    // A typo in the user's configuration, then a start and a normal close:
    // the file is kept beside itself as it was, told once, and no cloud merge
    // and no backup writes over what the user had.
    void typoInUserConfigurationSurvives()
    {
        m_program.killAll();
        // The comma before the closing brace makes the whole text invalid JSON, though each
        // setting in it looks right.
        const QByteArray typo = R"({"python":"/opt/py","update.from.cloud":false,"theme":"theme-dark.json",})";
        testfiles::writeFile(user("config.json"), typo);
        const QString logDir = m_env->home() + "/" + m_domain + "/log";
        const QStringList logsBefore = QDir(logDir).entryList({"*-main-log.txt"}, QDir::Files);
        const int contentBefore = m_services.logEntries("content").size();
        const QStringList backupsBefore = QDir(user("Backup")).entryList(QDir::Files);

        QProcess* p = m_program.start();
        QVERIFY(waitForMainWindow(p));
        QTest::qWait(1100); // a backup of its own second
        QVERIFY(::kill(pid_t(p->processId()), SIGTERM) == 0);
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);

        const QStringList kept = QDir(user(QString())).entryList({"config.json.unreadable-*"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile copy(user(kept.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), typo);
        QVERIFY(!QFileInfo::exists(user("config.json"))); // nothing was set in that run

        QStringList paths;
        // mid() drops the requests of the earlier starts, which did fetch /content/config.json and
        // would fail the check below.
        for (const QJsonObject& e : m_services.logEntries("content").mid(contentBefore))
            paths << e.value("path").toString();
        QVERIFY2(!paths.contains("/content/config.json"), qPrintable(paths.join(", ")));

        QStringList logs = QDir(logDir).entryList({"*-main-log.txt"}, QDir::Files);
        // Taking away the logs that were there before leaves exactly the one this start wrote.
        for (const QString& old : logsBefore)
            logs.removeAll(old);
        QCOMPARE(logs.size(), 1);
        QFile log(logDir + "/" + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QCOMPARE(text.count("UserConfig::read cannot use " + user("config.json").toUtf8() + ": "), 1);
        QCOMPARE(QDir(user("Backup")).entryList(QDir::Files).size(), backupsBefore.size() + 1);
        // The log and the backup name the user's things: the owner's alone.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        // The mask keeps the group's and others' read and write bits, which must all be clear:
        // 0600 leaves nothing and passes, 0640 leaves ReadGroup and fails.
        QCOMPARE(log.permissions() & others, QFile::Permissions());
        for (const QFileInfo& backup : QDir(user("Backup")).entryInfoList(QDir::Files))
            QCOMPARE(backup.permissions() & others, QFile::Permissions());
    }
};

// The moc include after this is needed because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(TestControllerProgram)
#include "tst_controllerprogram.moc"
