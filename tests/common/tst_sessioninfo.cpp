#include "sessioninfo.h"
#include "systemvars.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

namespace {
QStringList g_log;
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_log.append(message);
}

// A log catcher for one scope.
struct LogCatcher
{
    LogCatcher()
    {
        g_log.clear();
        m_previous = qInstallMessageHandler(collect);
    }
    ~LogCatcher() { qInstallMessageHandler(m_previous); }
    bool contains(const QString& text) const
    {
        for (const QString& line : g_log)
            if (line.contains(text))
                return true;
        return false;
    }
    QtMessageHandler m_previous;
};

void freshVars()
{
    delete SystemVars::systemVars;
    SystemVars::systemVars = nullptr;
    SystemVars::GetInstance();
}

const char* const SessionVars[] = {"MOVAN_ISREVIEW",
                                   "MOVAN_CASEID",
                                   "MOVAN_ACQID",
                                   "MOVAN_USERNAME",
                                   "MOVAN_USERSURNAME",
                                   "MOVAN_USEREMAIL",
                                   "MOVAN_TOKEN",
                                   "MOVAN_TELEMETRY_SESSIONID",
                                   "KASM_ID"};
} // namespace

class TestSessionInfo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void newSession();
    void setterSignals();
    void idForm_data();
    void idForm();
    void review_data();
    void review();
    void fromEnvironment();
    void fromEnvironmentRefusesBadIds_data();
    void fromEnvironmentRefusesBadIds();
    void hostedSession();
    void hostedSessionBadInput_data();
    void hostedSessionBadInput();

private:
    TestEnv m_env;
};

void TestSessionInfo::init()
{
    for (const char* name : SessionVars)
        qunsetenv(name);
    QFile::remove(QDir::tempPath() + "/nl");
    freshVars();
}

void TestSessionInfo::newSession()
{
    SessionInfo s("2.1.0.6", "2023.07.02");
    QCOMPARE(s.caseId(), QStringLiteral("C-20221029-152129692UTC"));
    QCOMPARE(s.acquisitionId(), QStringLiteral("A-20221029-152129692UTC"));
    QVERIFY(s.userName().isEmpty() && s.userSurname().isEmpty() && s.userEmail().isEmpty());
    QVERIFY(s.token().isEmpty());
    QCOMPARE(s.userEmailForFile(), QStringLiteral("0"));
    QCOMPARE(s.version(), QStringLiteral("2.1.0.6"));
    QCOMPARE(s.releaseDate(), QStringLiteral("2023.07.02"));
    QCOMPARE(s.property("isWin").toBool(), false);
    QCOMPARE(s.property("isKasm").toBool(), false);
    QVERIFY(QRegularExpression("^\\d{8}-\\d{9}$").match(s.sessionStart()).hasMatch());
    QVERIFY(!s.isAcquisitionReview());
    s.setUserEmail("investigator@example.org");
    QCOMPARE(s.userEmailForFile(), QStringLiteral("e845d99f"));
}

void TestSessionInfo::setterSignals()
{
    SessionInfo s("v", "d");
    QSignalSpy caseSpy(&s, &SessionInfo::caseIdChanged);
    s.setCaseId(s.caseId());
    QCOMPARE(caseSpy.count(), 0);
    s.setCaseId("C-20230702-101500123UTC");
    QCOMPARE(caseSpy.count(), 1);
    s.setCaseId("C-20230702-101500123UTC");
    QCOMPARE(caseSpy.count(), 1);

    QSignalSpy endSpy(&s, &SessionInfo::sessionEndChanged);
    QSignalSpy evidenceSpy(&s, &SessionInfo::evidenceIdChanged);
    s.setSessionEnd("20230702-101500123");
    s.setEvidenceId("E-20230702-101500123UTC");
    s.setEvidenceId("E-20230702-101500123UTC");
    QCOMPARE(endSpy.count(), 1);
    QCOMPARE(evidenceSpy.count(), 1);
    QCOMPARE(s.property("evidenceId").toString(), QStringLiteral("E-20230702-101500123UTC"));
}

void TestSessionInfo::idForm_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("valid");
    QTest::newRow("case") << "C-20230702-101500123UTC"
                          << "C-" << true;
    QTest::newRow("wrong prefix") << "A-20230702-101500123UTC"
                                  << "C-" << false;
    QTest::newRow("no UTC") << "E-20230702-101500123"
                            << "E-" << false;
    QTest::newRow("path climb") << "A-../../etc/passwdUTC"
                                << "A-" << false;
    QTest::newRow("slash inside") << "A-20230702/101500123UTC"
                                  << "A-" << false;
    QTest::newRow("impossible date") << "A-20231340-101500123UTC"
                                     << "A-" << false;
    QTest::newRow("extra digits") << "A-20230702-1015001234UTC"
                                  << "A-" << false;
    QTest::newRow("empty") << ""
                           << "A-" << false;
}

void TestSessionInfo::idForm()
{
    QFETCH(QString, id);
    QFETCH(QString, prefix);
    QFETCH(bool, valid);
    QCOMPARE(SessionInfo::isValidId(id, prefix), valid);
}

void TestSessionInfo::review_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("review");
    QTest::newRow("1") << true << QByteArray("1") << true;
    QTest::newRow("true") << true << QByteArray("true") << false;
    QTest::newRow("01") << true << QByteArray("01") << false;
    QTest::newRow("empty") << true << QByteArray("") << false;
    QTest::newRow("absent") << false << QByteArray() << false;
}

void TestSessionInfo::review()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(bool, review);
    if (set)
        qputenv("MOVAN_ISREVIEW", value);
    SessionInfo s("v", "d");
    s.readFromSession();
    QCOMPARE(s.isAcquisitionReview(), review);
}

void TestSessionInfo::fromEnvironment()
{
    qputenv("MOVAN_CASEID", "C-20230702-101500123UTC");
    qputenv("MOVAN_ACQID", "A-20230702-101600123UTC");
    qputenv("MOVAN_USERNAME", "Ada");
    qputenv("MOVAN_USERSURNAME", "");
    qputenv("MOVAN_TOKEN", "tok-secret-4711");
    qputenv("MOVAN_TELEMETRY_SESSIONID", "{tele}");
    qputenv("http_proxy", "http://agent:pa55-word@proxy.example:3128");
    SessionInfo s("v", "d");
    s.setUserSurname("before");
    s.setUserEmail("kept@example.org");
    LogCatcher log;
    s.readFromSession();
    QCOMPARE(s.caseId(), QStringLiteral("C-20230702-101500123UTC"));
    QCOMPARE(s.acquisitionId(), QStringLiteral("A-20230702-101600123UTC"));
    QCOMPARE(s.userName(), QStringLiteral("Ada"));
    QCOMPARE(s.userSurname(), QString());                        // present and empty
    QCOMPARE(s.userEmail(), QStringLiteral("kept@example.org")); // absent
    QCOMPARE(s.token(), QStringLiteral("tok-secret-4711"));
    QCOMPARE(s.telemetrySessionId(), QStringLiteral("{tele}"));
    QVERIFY(log.contains("Readed MOVAN_USERNAME"));
    QVERIFY(!log.contains("tok-secret-4711"));
    // The environment is logged by names, never by values.
    QVERIFY(log.contains("http_proxy"));
    QVERIFY(!log.contains("pa55-word"));
    QVERIFY(!log.contains("{tele}"));
    qunsetenv("http_proxy");
}

void TestSessionInfo::fromEnvironmentRefusesBadIds_data()
{
    QTest::addColumn<QByteArray>("caseId");
    QTest::addColumn<QByteArray>("acqId");
    QTest::newRow("path climb") << QByteArray("../../../root") << QByteArray("A-../xUTC");
    QTest::newRow("swapped prefixes") << QByteArray("A-20230702-101500123UTC") << QByteArray("C-20230702-101500123UTC");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
}

void TestSessionInfo::fromEnvironmentRefusesBadIds()
{
    QFETCH(QByteArray, caseId);
    QFETCH(QByteArray, acqId);
    qputenv("MOVAN_CASEID", caseId);
    qputenv("MOVAN_ACQID", acqId);
    SessionInfo s("v", "d");
    QSignalSpy spy(&s, &SessionInfo::caseIdChanged);
    s.readFromSession();
    QCOMPARE(s.caseId(), SessionInfo::defaultCaseId);
    QCOMPARE(s.acquisitionId(), SessionInfo::defaultAcquisitionId);
    QCOMPARE(spy.count(), 0);
}

void TestSessionInfo::hostedSession()
{
    QFile nl(QDir::tempPath() + "/nl");
    QVERIFY(nl.open(QIODevice::WriteOnly));
    nl.write(R"({"acquisitionId": "A-20230702-101500123UTC", "acquisitionName": "Site",
                 "investigator": "Grace", "token": "kasm-secret-99"})");
    nl.close();
    QVERIFY(nl.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    qputenv("KASM_ID", "development");
    freshVars();
    LogCatcher log;
    SessionInfo s("v", "d");
    QVERIFY(s.isKasm());
    QVERIFY(s.isKasmDev());
    QCOMPARE(s.acquisitionId(), QStringLiteral("A-20230702-101500123UTC"));
    QCOMPARE(s.acquisitionName(), QStringLiteral("Site"));
    QCOMPARE(s.acquisitionComment(), QString()); // missing key
    QCOMPARE(s.userName(), QStringLiteral("Grace"));
    QCOMPARE(s.caseId(), QStringLiteral("Norvalin Cloud"));
    QCOMPARE(s.userEmail(), QStringLiteral("Norvalin_Cloud_Edition"));
    QCOMPARE(s.token(), QStringLiteral("kasm-secret-99"));
    QVERIFY(log.contains("readFromKasm"));
    QVERIFY(log.contains("Grace"));
    QVERIFY(!log.contains("kasm-secret-99"));
}

void TestSessionInfo::hostedSessionBadInput_data()
{
    const QByteArray good = R"({"acquisitionId": "A-20230702-101500123UTC", "investigator": "Mallory",
                                "token": "planted"})";
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << QByteArray() << "private";
    QTest::newRow("not JSON") << QByteArray("acquisitionId=A-20230702-101500123UTC") << "private";
    QTest::newRow("id escapes its folder")
        << QByteArray(R"({"acquisitionId": "../../.ssh", "investigator": 5})") << "private";
    QTest::newRow("readable by others") << good << "0644";
    QTest::newRow("writable by the group") << good << "0620";
    QTest::newRow("a link to a private file") << good << "link";
    QTest::newRow("another user's") << good << "foreign";
}

void TestSessionInfo::hostedSessionBadInput()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, kind);
    const QString path = QDir::tempPath() + "/nl";
    if (!file.isEmpty()) {
        const QString written = kind == "link" ? QDir::tempPath() + "/elsewhere" : path;
        QFile nl(written);
        QVERIFY(nl.open(QIODevice::WriteOnly));
        nl.write(file);
        nl.close();
        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner;
        if (kind == "0644")
            mode |= QFile::ReadGroup | QFile::ReadOther;
        else if (kind == "0620")
            mode |= QFile::WriteGroup;
        QVERIFY(nl.setPermissions(mode));
        if (kind == "link")
            QVERIFY(QFile::link(written, path));
        if (kind == "foreign") {
            if (::geteuid() != 0)
                QSKIP("making a file of another user needs root");
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
    }
    qputenv("KASM_ID", "prod");
    freshVars();
    LogCatcher log;
    SessionInfo s("v", "d");
    QVERIFY(s.isKasm());
    QVERIFY(!s.isKasmDev());
    QCOMPARE(s.acquisitionId(), QString());
    QCOMPARE(s.userName(), QString());
    QCOMPARE(s.token(), QString());
    QCOMPARE(s.caseId(), QStringLiteral("Norvalin Cloud"));
    QCOMPARE(s.userEmail(), QStringLiteral("Norvalin_Cloud_Edition"));
    if (kind != "private")
        QVERIFY(log.contains("SessionInfo::getKasmConfig refused")
                || log.contains("SessionInfo::getKasmConfig cannot open"));
    QFile::remove(QDir::tempPath() + "/elsewhere");
}

QTEST_GUILESS_MAIN(TestSessionInfo)
#include "tst_sessioninfo.moc"
