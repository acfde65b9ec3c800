// Runs the real program, in a private copy of its folder pointed at the
// stand-in services, and checks what start-up leaves behind and refuses.
#include "programcopy.h"
#include "servicesprocess.h"
#include "testenv.h"
#include "util.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSharedMemory>
#include <QTest>
#include <QThread>
#include <memory>

namespace {
QString sha256(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return QString::fromLatin1(h.result().toHex());
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> m_env;
    QString m_app; // the program's private folder
    QString m_domain;
    ServicesProcess m_services;
    ProgramCopy m_program;

    QString logDir() const { return m_env->home() + "/" + m_domain + "/log"; }
    QStringList logFiles() const { return QDir(logDir()).entryList({"*-main-log.txt"}, QDir::Files, QDir::Name); }
    QString readLog(const QString& name) const
    {
        QFile f(logDir() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    // The program writes its arguments a second time once past the lock.
    bool waitUntilLocked(QProcess* p, const QStringList& before, QString* logName,
                         const QString& name = QStringLiteral("zarvo"))
    {
        QElapsedTimer t;
        t.start();
        const QString program = "\"" + m_app + "/" + name + "\"";
        while (t.elapsed() < 90000 && p->state() == QProcess::Running) {
            for (const QString& name : logFiles()) {
                if (before.contains(name))
                    continue;
                if (readLog(name).count(program) >= 2) {
                    *logName = name;
                    return true;
                }
            }
            QTest::qWait(200);
        }
        qWarning().noquote() << "not locked:" << p->state() << p->exitCode() << p->errorString() << logFiles()
                             << p->readAll().right(3000);
        return false;
    }

    // The headers of every telemetry Start the services saw, in order.
    QList<QMap<QString, QString>> telemetryStarts() const
    {
        QList<QMap<QString, QString>> out;
        for (const QJsonObject& e : m_services.logEntries("telemetry")) {
            QMap<QString, QString> values;
            for (const auto& h : ServicesProcess::headers(e))
                values[h.first] = h.second;
            if (values.value("X-Action_type") == "Start")
                out << values;
        }
        return out;
    }

    static bool machineIsBigEnough() { return QThread::idealThreadCount() >= 4 && Util::totalRAM() >= 8000; }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        const QString bin = QStringLiteral(ZARVO_BIN_DIR);
        if (!QFile::exists(bin + "/zarvo"))
            QSKIP("the program is not built");
        m_app = m_env->root() + "/app";
        QVERIFY(m_program.create(m_app, {"zarvo", "gadrell", "launcher", "browser", "maintenancetool"}));
        QVERIFY2(m_services.start(), qPrintable(m_services.error()));
        QVERIFY(m_program.pointAt(m_services));
        m_domain = m_program.domain();
    }

    void cleanup()
    {
        m_program.killAll();
        QVERIFY(m_services.control("selftest=\ndomaininfo="));
    }

    void noInternet_data()
    {
        QTest::addColumn<QString>("selftest");
        QTest::newRow("self-test answers 404") << "404";
        QTest::newRow("self-test never answers") << "hang";
    }
    // Without a connection the program stops before it loads anything.
    void noInternet()
    {
        QFETCH(QString, selftest);
        QVERIFY(m_services.set("selftest", selftest));
        const int domainRequests = m_services.logEntries("domain").size();
        QProcess* p = m_program.start();
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 1);
        QCOMPARE(m_services.logEntries("domain").size(), domainRequests);
    }

    // Without domain information the failure box answers itself and the
    // program ends with status 1 before it sends anything or writes the cache.
    void domainInfoFailure()
    {
        QVERIFY(m_services.set("domaininfo", "404"));
        const QString cache = m_env->documents() + "/" + m_domain + "/domains_info.json";
        QFile::remove(cache);
        const int telemetryRequests = m_services.logEntries("telemetry").size();
        const QStringList before = logFiles();
        QProcess* p = m_program.start();
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 1);
        QString log;
        for (const QString& name : logFiles())
            if (!before.contains(name))
                log += readLog(name);
        QVERIFY2(
            log.contains(
                QStringLiteral("Domain %1 not found, please check internet connection! (error: ContentNotFoundError)")
                    .arg(m_domain)),
            qPrintable(log.right(2000)));
        QVERIFY(!QFile::exists(cache));
        QCOMPARE(m_services.logEntries("telemetry").size(), telemetryRequests);
    }

    // A normal start: main log, cached domain information, telemetry Start;
    // then a second instance is refused, and after the first one is killed the
    // segment it left behind does not refuse the next start.
    void startUpAndSingleInstance()
    {
        if (!machineIsBigEnough())
            QSKIP("this machine is below the program's minimum of 4 threads and 8000 MiB");
        const QStringList before = logFiles();
        QProcess* first = m_program.start({"QT_SCALE_FACTOR=1"});
        QString logName;
        QVERIFY(waitUntilLocked(first, before, &logName));

        // The main log: A/log/<raw UTC stamp>-main-log.txt, every line in its format.
        QVERIFY2(QRegularExpression("^\\d{8}-\\d{9}-main-log\\.txt$").match(logName).hasMatch(), qPrintable(logName));
        // One record per message; a message may span lines.
        const QString text = readLog(logName);
        const QRegularExpression start("^(Debug|Info|Warning|Critical|Fatal): \\d{8}-\\d{9} ",
                                       QRegularExpression::MultilineOption);
        const QRegularExpression record("^(Debug|Info|Warning|Critical|Fatal): \\d{8}-\\d{9} .*\\(.*:\\d+, .*\\)\n$",
                                        QRegularExpression::DotMatchesEverythingOption);
        QList<qsizetype> recordStarts;
        for (auto it = start.globalMatch(text); it.hasNext();)
            recordStarts << it.next().capturedStart();
        QVERIFY(!recordStarts.isEmpty());
        QCOMPARE(recordStarts.first(), qsizetype(0));
        int checked = 0;
        for (int i = 0; i < recordStarts.size(); ++i) {
            const qsizetype end = i + 1 < recordStarts.size() ? recordStarts[i + 1] : text.size();
            const QString one = text.mid(recordStarts[i], end - recordStarts[i]);
            QVERIFY2(record.match(one).hasMatch(), qPrintable(one));
            ++checked;
        }
        QVERIFY(checked > 0);
        QVERIFY(readLog(logName).contains("Debug: "));

        // U/domains_info.json: what the services served, indented.
        QFile cache(m_env->documents() + "/" + m_domain + "/domains_info.json");
        QVERIFY2(cache.open(QIODevice::ReadOnly), qPrintable(cache.fileName()));
        const QByteArray cached = cache.readAll();
        QVERIFY(cached.contains("\n    \""));
        const QJsonObject info = QJsonDocument::fromJson(cached).object();
        QCOMPARE(info.value("telemetry").toString(), m_services.url("/telemetry"));
        QCOMPARE(info.value("ip").toArray().size(), 3);

        // Telemetry Start: its headers in order, the checksums of the real files.
        QList<QJsonObject> starts;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                starts.clear();
                for (const QJsonObject& e : m_services.logEntries("telemetry"))
                    for (const auto& h : ServicesProcess::headers(e))
                        if (h.first == "X-Action_type" && h.second == "Start")
                            starts << e;
                return !starts.isEmpty();
            }(),
            20000);
        QCOMPARE(starts.size(), 1);
        QStringList names;
        QMap<QString, QString> values;
        for (const auto& h : ServicesProcess::headers(starts[0]))
            if (h.first.startsWith("X-")) {
                names << h.first;
                values[h.first] = h.second;
            }
        QCOMPARE(names, QStringList({"X-apiauthkey", "X-domain", "X-uhwid", "X-SessionID", "X-version",
                                     "X-Hash_Launcher", "X-Hash_Browser", "X-Hash_Main", "X-Action_type"}));
        QCOMPARE(values["X-version"], QStringLiteral("2.1.0.6"));
        QCOMPARE(values["X-Hash_Main"], sha256(m_app + "/zarvo"));
        QCOMPARE(values["X-Hash_Launcher"], sha256(m_app + "/launcher"));
        QCOMPARE(values["X-Hash_Browser"], sha256(m_app + "/browser"));
        QVERIFY(!values["X-Hash_Main"].isEmpty());
        QVERIFY(!readLog(logName).contains(values["X-apiauthkey"]));

        // A second instance is refused with -42.
        const QStringList beforeSecond = logFiles();
        QProcess* second = m_program.start();
        QVERIFY(second->waitForFinished(90000));
        QCOMPARE(second->exitCode(), 214); // -42 as the shell sees it
        QString secondLog;
        for (const QString& name : logFiles())
            if (!beforeSecond.contains(name))
                secondLog += readLog(name);
        QVERIFY2(secondLog.contains("exiting only one instance allowed"), qPrintable(secondLog.right(2000)));
        // Its Close event reached the service before the process ended.
        bool closeSent = false;
        for (const QJsonObject& e : m_services.logEntries("telemetry"))
            if (e.value("body").toString().contains("exiting only one instance allowed"))
                closeSent = true;
        QVERIFY(closeSent);

        // Killed without detaching: the next start still gets the lock.
        first->kill();
        QVERIFY(first->waitForFinished(10000));
        const QStringList beforeThird = logFiles();
        QProcess* third = m_program.start();
        QString thirdLog;
        QVERIFY2(waitUntilLocked(third, beforeThird, &thirdLog), "a crashed instance's lock refused the next start");

        // A restart skips the lock: it runs beside the instance that holds it.
        const QStringList beforeRestart = logFiles();
        QProcess* restarted = m_program.start({"RESTART=1"});
        QString restartLog;
        QVERIFY2(waitUntilLocked(restarted, beforeRestart, &restartLog), "a restart was refused");
        QVERIFY(!readLog(restartLog).contains("exiting only one instance allowed"));
    }

    // The Gadrell program is the other variant: its telemetry names it and
    // its own file, and it shares the one-instance lock with zarvo, since
    // both keep the domain's settings and browser links.
    void gadrellVariant()
    {
        if (!machineIsBigEnough())
            QSKIP("this machine is below the program's minimum of 4 threads and 8000 MiB");
        QVERIFY(QFile::exists(m_app + "/gadrell"));
        const int startsBefore = telemetryStarts().size();
        const QStringList before = logFiles();
        QProcess* gadrell = m_program.start({}, "gadrell");
        QString logName;
        QVERIFY(waitUntilLocked(gadrell, before, &logName, "gadrell"));
        QList<QMap<QString, QString>> starts;
        QTRY_VERIFY_WITH_TIMEOUT((starts = telemetryStarts()).size() > startsBefore, 20000);
        QCOMPARE(starts.last()["X-domain"], QStringLiteral("GDCOM"));
        QCOMPARE(starts.last()["X-Hash_Main"], sha256(m_app + "/gadrell"));
        QVERIFY(starts.last()["X-Hash_Main"] != sha256(m_app + "/zarvo"));

        QProcess* zarvo = m_program.start();
        QVERIFY(zarvo->waitForFinished(90000));
        QCOMPARE(zarvo->exitCode(), 214);
    }

    void unusableDatabaseIsToldAtStart()
    {
        if (!machineIsBigEnough())
            QSKIP("this machine is below the program's minimum of 4 threads and 8000 MiB");
        // A folder where the settings database should be: nothing could be saved.
        const QString db = m_env->documents() + "/" + m_domain + "/db.sqlite";
        QFile::remove(db);
        QVERIFY(QDir().mkpath(db));
        const QStringList before = logFiles();
        QProcess* p = m_program.start();
        QString logName;
        const bool locked = waitUntilLocked(p, before, &logName);
        m_program.killAll();
        QDir(db).removeRecursively();
        QVERIFY(locked);
        const QString text = readLog(logName);
        const qsizetype told = text.indexOf("cannot be used");
        QVERIFY2(told >= 0, qPrintable(text.right(3000)));
        QVERIFY(text.mid(told - 400, 800).contains(QDir::toNativeSeparators(db)));
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
