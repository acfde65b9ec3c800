// Metadata collection: the circumstances of an acquisition gathered into
// its map and its AcquisitionMeta row, with the real tshark and stand-ins
// for a missing, a silent and a slow one.
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include "acquisition.h"
#include "acquisitiondatabase.h"
#include "proxy.h"
#include "sessioninfo.h"
#include "storage.h"
#include "systemvars.h"
#include "evidencetestfiles.h"
#include "testenv.h"

using namespace evidencetest;

namespace {
// Gets the expected version without the code under test: the output up to the first blank line. If
// tshark can't be started the result is an empty string, which fails the comparison in
// fullCollection().
QString realTsharkVersion()
{
    QProcess p;
    p.start("tshark", {"-v"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split("\n\n", Qt::SkipEmptyParts).value(0);
}
} // namespace

// Each test sets up the acquisition, calls CollectMeta() and then compares two results: the
// metadata map held in memory and the table row read by storedRow(). A slot ending in _data fills
// a table, and QtTest runs the slot of the same name once for each of its rows, with init() and
// cleanup() around every run.
class TestCollectMeta : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void fullCollection();
    void disabledParts();
    void address_data();
    void address();
    void tsharkVersion_data();
    void tsharkVersion();

private:
    QVariantMap storedRow();

    TestEnv m_env;
    QScopedPointer<QTemporaryDir> m_dir;
    QSharedPointer<SessionInfo> m_session;
    QSharedPointer<Storage> m_storage;
    QScopedPointer<Acquisition> m_acquisition;
};

// The storage paths come from the session's ids, so these are set before AcquisitionDbFile() is
// asked for. The start and end times lie 360000 ms apart, so a swap of the two would show.
void TestCollectMeta::init()
{
    m_dir.reset(new QTemporaryDir);
    m_session.reset(new SessionInfo("2.1.0.6", "2023.07.02"));
    m_session->setUserEmail("inv@example.com");
    m_session->setUserName("Jane");
    m_session->setUserSurname("Roe");
    m_session->setCaseId("C-20240102-030405678UTC");
    m_session->setAcquisitionId("A-20240102-030405678UTC");
    m_storage.reset(new Storage(m_session.data(), m_dir->path(), true));
    m_acquisition.reset(new Acquisition);
    m_acquisition->setUid(m_session->acquisitionId());
    m_acquisition->setStartedAt(QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
    m_acquisition->setEndedAt(QDateTime::fromMSecsSinceEpoch(1700000360000, Qt::UTC));
    m_acquisition->setName("name");
    m_acquisition->setComment("comment");
    m_acquisition->setUserAgent("Mozilla/5.0");
    m_acquisition->setIP("DE : 203.0.113.9");
    m_acquisition->openDb(m_storage->AcquisitionDbFile());
    SystemVars::GetInstance()->appTitle = "Zarvo";
    // The timeout is static and outlives a test. Setting it here undoes the 1500 ms that
    // tsharkVersion() leaves behind.
    AcquisitionDatabase::tsharkTimeoutMs = 30000;
}

// Lets go of the acquisition, and with it its database, before the next init() replaces the
// storage and the temporary directory.
void TestCollectMeta::cleanup()
{
    m_acquisition.reset();
}

// Maps column names to values and adds a key "rows" with the row count. If there were several rows
// the last would win, so tests check that "rows" is 1 before they trust the values. An empty table
// gives the count 0 and no column keys.
QVariantMap TestCollectMeta::storedRow()
{
    QVariantMap out;
    QSqlQuery q(m_acquisition->database()->connection());
    q.exec("SELECT * FROM AcquisitionMeta");
    int rows = 0;
    while (q.next()) {
        ++rows;
        for (int i = 0; i < q.record().count(); ++i)
            out[q.record().fieldName(i)] = q.value(i);
    }
    out["rows"] = rows;
    return out;
}

void TestCollectMeta::fullCollection()
{
    // The video has 4321 bytes and the capture 999, so a size written to the wrong field can't
    // pass unnoticed.
    writeFile(m_storage->VideoPath(), QByteArray(4321, 'v'));
    writeFile(m_storage->VideoLog(), "log");
    writeFile(m_storage->ArtifactsBrowserSSLLog(), "CLIENT_RANDOM 00 11\n");
    const QString pcap = m_storage->AcquisitionDirectory() + "/Artifacts-Network/Local-TShark/capture.pcap";
    writeFile(pcap, QByteArray(999, 'c'));
    // Recorded before the collection, which must then fill the row this leaves and not add a
    // second one. It must also carry the duration into the map.
    m_acquisition->database()->AddVideoDuration(m_session, 83000);
    Proxy proxy("198.51.100.4", "8080");
    proxy.setEnabled(true);
    // Put straight into the acquisition's own map. CollectMeta() has to keep such entries and
    // write them to the row.
    m_acquisition->metadata()["DNSServer1"] = "192.0.2.53";

    m_acquisition->database()->CollectMeta(m_session, m_storage, m_acquisition.data(), pcap, "/usr/bin/tshark", &proxy);

    const QMap<QString, QString>& map = m_acquisition->metadata();
    // Folders are recorded from the case id down, with a leading slash, so the place of the store
    // on this machine does not enter the metadata.
    const QString below = "/C-20240102-030405678UTC/A-20240102-030405678UTC";
    QCOMPARE(map["AppVersion"], QString("2.1.0.6"));
    QCOMPARE(map["AppName"], QString("Zarvo"));
    QCOMPARE(map["Operator"], QString("Jane Roe"));
    QCOMPARE(map["CreationTime"], QString("1700000000000"));
    QCOMPARE(map["ClosureTime"], QString("1700000360000"));
    QCOMPARE(map["VideoFolder"], below);
    QCOMPARE(map["VideoFileName"], QString("A-20240102-030405678UTC-Video.mp4"));
    QCOMPARE(map["VideoFileSize"], QString("4321"));
    // The expected digests come from sha256sum, so a mistake in the program's own hashing can't
    // confirm itself.
    QCOMPARE(map["VideoSHA2_256"], digestOf("sha256sum", m_storage->VideoPath()));
    QCOMPARE(map["VideoLog"], QString("A-20240102-030405678UTC-Video.log"));
    QCOMPARE(map["VideoDuration"], QString("83000"));
    QCOMPARE(map["ProxyIP"], QString("198.51.100.4"));
    QCOMPARE(map["PCAPFilename"], QString("capture.pcap"));
    QCOMPARE(map["PCAPFilesize"], QString("999"));
    QCOMPARE(map["PCAPSha2_256"], digestOf("sha256sum", pcap));
    QCOMPARE(map["TsharkVersion"], realTsharkVersion());
    QVERIFY(map["TsharkVersion"].startsWith("TShark"));
    QCOMPARE(map["TsharkExeSha2_256"], digestOf("sha256sum", "/usr/bin/tshark"));
    QCOMPARE(map["SSLKeysFile"], QString("Browser-SSLTLS-Keys.log"));
    QCOMPARE(map["SSLKeysFileFolder"], below + "/Artifacts-Network");
    QCOMPARE(map["SSLKeysFileSha2_256"], digestOf("sha256sum", m_storage->ArtifactsBrowserSSLLog()));

    const QVariantMap row = storedRow();
    QCOMPARE(row["rows"].toInt(), 1);
    QCOMPARE(row["VideoDuration"].toInt(), 83000);
    QCOMPARE(row["TsharkVersion"].toString(), realTsharkVersion());
    QCOMPARE(row["DNSServer1"].toString(), QString("192.0.2.53"));
    QCOMPARE(row["UserAgent"].toString(), QString("Mozilla/5.0"));
    QCOMPARE(row["PublicIP"].toString(), QString("203.0.113.9"));
    QCOMPARE(row["Country"].toString(), QString("DE"));
    QCOMPARE(row["CreationTime"].toLongLong(), 1700000000000);

    // A second collection overwrites the same row.
    m_acquisition->setName("renamed");
    m_acquisition->database()->CollectMeta(m_session, m_storage, m_acquisition.data(), pcap, "/usr/bin/tshark", &proxy);
    QCOMPARE(storedRow()["rows"].toInt(), 1);
    QCOMPARE(storedRow()["Name"].toString(), QString("renamed"));
}

void TestCollectMeta::disabledParts()
{
    // The operator is the name, a blank and the surname. With an empty surname the blank stays,
    // hence "Jane " below.
    m_session->setUserSurname("");
    m_acquisition->setDoVideoRecording(false);
    m_acquisition->setDoNetworkTraffic(false);
    Proxy proxy("198.51.100.4", "8080");
    proxy.setEnabled(false);
    // No duration was recorded first: the row is made all the same.
    m_acquisition->database()->CollectMeta(m_session, m_storage, m_acquisition.data(), "", "", &proxy);
    const QMap<QString, QString>& map = m_acquisition->metadata();
    QCOMPARE(map["VideoFolder"], QString("Video Recording was disabled"));
    QCOMPARE(map["PCAPFilename"], QString("Network traffic was disabled"));
    QCOMPARE(map["ProxyIP"], QString("Disabled"));
    QCOMPARE(map["Operator"], QString("Jane "));
    const QVariantMap row = storedRow();
    QCOMPARE(row["rows"].toInt(), 1);
    // The notice about a disabled part goes into one column of its group, VideoFolder or
    // PCAPFilename. The columns checked here stay NULL, which keeps "not collected" apart from an
    // empty value.
    QVERIFY(row["VideoFileName"].isNull());
    QVERIFY(row["TsharkVersion"].isNull());
    QVERIFY(row["SSLKeysFile"].isNull());
    QCOMPARE(row["PCAPFilename"].toString(), QString("Network traffic was disabled"));

    // No proxy object at all is recorded in the same way as a proxy that is switched off.
    m_acquisition->database()->CollectMeta(m_session, m_storage, m_acquisition.data(), "", "", nullptr);
    QCOMPARE(m_acquisition->metadata()["ProxyIP"], QString("Disabled"));
}

// The address text comes in two orders, country first or country last, and an IPv6 address has
// colons of its own. The rows fix which colon separates the two parts in each form.
void TestCollectMeta::address_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("publicIp");
    QTest::newRow("country and IPv4") << "DE : 203.0.113.9"
                                      << "DE"
                                      << "203.0.113.9";
    // Country first: only the first colon separates, and the rest belong to the address.
    QTest::newRow("country and IPv6") << "NL:2001:db8::1"
                                      << "NL"
                                      << "2001:db8::1";
    // As an acquisition read back from its database holds it.
    QTest::newRow("read back IPv6") << "2001:db8::1:US"
                                    << "US"
                                    << "2001:db8::1";
    QTest::newRow("read back IPv4") << "203.0.113.9:DE"
                                    << "DE"
                                    << "203.0.113.9";
    QTest::newRow("read back without address") << ":DE"
                                               << "DE"
                                               << "";
    QTest::newRow("country without address") << "DE:"
                                             << "DE"
                                             << "";
    QTest::newRow("address without country") << ":203.0.113.9"
                                             << ""
                                             << "203.0.113.9";
    // Without a colon the whole text is taken as the country and the address stays empty, even if
    // the text looks like an address.
    QTest::newRow("no colon") << "203.0.113.9"
                              << "203.0.113.9"
                              << "";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

// Video and traffic are switched off, so neither files nor tshark are needed and only the address
// text varies between runs.
void TestCollectMeta::address()
{
    QFETCH(QString, ip);
    QFETCH(QString, country);
    QFETCH(QString, publicIp);
    m_acquisition->setIP(ip);
    m_acquisition->setDoVideoRecording(false);
    m_acquisition->setDoNetworkTraffic(false);
    m_acquisition->database()->CollectMeta(m_session, m_storage, m_acquisition.data(), "", "", nullptr);
    QCOMPARE(m_acquisition->metadata()["Country"], country);
    QCOMPARE(m_acquisition->metadata()["PublicIP"], publicIp);
}

// Each script stands in for tshark. The version is the first non-empty paragraph of what it
// prints, or "Unknown" if there is none. An empty script means that no program file is written at
// all.
void TestCollectMeta::tsharkVersion_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("version");
    QTest::newRow("missing program") << ""
                                     << "Unknown";
    QTest::newRow("prints nothing") << "#!/bin/sh\nexit 0\n"
                                    << "Unknown";
    QTest::newRow("paragraphs") << "#!/bin/sh\nprintf 'TShark 9.9\\nline two\\n\\nCopyright\\n'\n"
                                << "TShark 9.9\nline two";
    // Blank lines at the start must not count as an empty first paragraph.
    QTest::newRow("leading blank lines") << "#!/bin/sh\nprintf '\\n\\nTShark 1.0\\n\\nrest'\n"
                                         << "TShark 1.0";
    // Prints one line and then outlasts the timeout. What was printed up to then is kept, with its
    // line end, because no blank line follows to cut it off. The exec replaces the shell, so no
    // separate sleep process is left when the program is ended.
    QTest::newRow("still running") << "#!/bin/sh\nprintf 'TShark slow\\n'\nexec sleep 30\n"
                                   << "TShark slow\n";
}

void TestCollectMeta::tsharkVersion()
{
    QFETCH(QString, script);
    QFETCH(QString, version);
    const QString program = m_dir->filePath("fake-tshark");
    if (!script.isEmpty())
        writeFile(program, script.toUtf8(), true);
    // Long enough for the short scripts to finish, and far below the 30 seconds of the slow one.
    AcquisitionDatabase::tsharkTimeoutMs = 1500;
    // Network traffic is left on here, since with it switched off no version would be collected.
    // The empty capture path doesn't prevent the version query.
    m_acquisition->setDoVideoRecording(false);
    QElapsedTimer timer;
    timer.start();
    m_acquisition->database()->CollectMeta(m_session, m_storage, m_acquisition.data(), "", program, nullptr);
    // Shows that the timeout took effect: waiting for the slow script would take 30 seconds. The
    // gap between 1.5 and 10 seconds leaves room for a busy machine.
    QVERIFY(timer.elapsed() < 10000);
    QCOMPARE(m_acquisition->metadata()["TsharkVersion"], version);
    // The digest is taken from the program file and doesn't depend on its output, so the silent
    // and the slow script have one too. Only the missing program gives an empty digest.
    QCOMPARE(m_acquisition->metadata()["TsharkExeSha2_256"],
             script.isEmpty() ? QString() : digestOf("sha256sum", program));
}

QTEST_GUILESS_MAIN(TestCollectMeta)
#include "tst_collectmeta.moc"
