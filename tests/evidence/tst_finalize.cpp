// Finalising a real acquisition built with the store: the folder reduced to
// its records, the archive recorded and copied, report, summary and time
// stamp written; and the evidence left intact when the archive is not sound.
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include "acquisition.h"
#include "acquisitiondatabase.h"
#include "event.h"
#include "evidence.h"
#include "evidencefile.h"
#include "quazipwrapper.h"
#include "sessioninfo.h"
#include "standinhttpserver.h"
#include "storage.h"
#include "systemvars.h"
#include "evidencetestfiles.h"
#include "testenv.h"

using namespace evidencetest;

namespace {
// This id differs from the evidence id that init() gives the session, so the tests can tell the
// evidence on disk from the session's current one.
const QString E1 = QStringLiteral("E-20240102-030405001UTC");

// Lists everything below root as sorted relative paths, with ":size" after files and nothing after
// folders. Two equal lists mean that no visible entry was added, removed or resized; a change of
// content at the same length would not show. Sorting is needed because QDirIterator promises no
// order.
QStringList tree(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        out << QDir(root).relativeFilePath(p)
                   + (QFileInfo(p).isFile() ? ":" + QString::number(QFileInfo(p).size()) : "");
    }
    out.sort();
    return out;
}

} // namespace

// Each test works on its own folder, session, storage and acquisition, built in init(). The server
// lives for the whole run, and only its list of requests is emptied between tests.
class TestFinalize : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void finalisesTheAcquisition();
    void existingExportCopyIsKept();
    void unsoundArchiveErasesNothing_data();
    void unsoundArchiveErasesNothing();

private:
    void buildAcquisition();

    TestEnv m_env;
    StandInHttpServer m_server;
    // Resetting this pointer deletes the previous test's folder with everything in it.
    QScopedPointer<QTemporaryDir> m_dir;
    QSharedPointer<SessionInfo> m_session;
    QSharedPointer<Storage> m_storage;
    // Owned by the fixture: created in buildAcquisition() and deleted in cleanup(), which is
    // before the next init() removes the folder that holds its database.
    Acquisition* m_acquisition = nullptr;
    QString acqDir() const { return m_storage->AcquisitionDirectory(); }
    QString caseDir() const { return m_storage->CaseDirecotry(); }
};

void TestFinalize::initTestCase()
{
    QVERIFY(m_server.listen());
    // The reply echoes the X-Hash header as SubmittedHash, so a stored time stamp can be matched
    // to the file it was asked for. The raw string ends with an open quote that the last literal
    // closes: hash ab gives "SubmittedHash":"ab"}}.
    m_server.route("/ts", [](const StandInRequest& r) {
        return StandInResponse::json(R"({"tx":{"BlockchainName":"Ethereum","TransactionID":"0x1","SubmittedHash":")"
                                     + r.header("X-Hash") + "\"}}");
    });
    SystemVars::GetInstance()->timestampUrl = m_server.baseUrl() + "/ts";
}

void TestFinalize::init()
{
    // The tests compare the exact number of requests, so those of the test before must not be
    // counted.
    m_server.clearRequests();
    m_dir.reset(new QTemporaryDir);
    m_session.reset(new SessionInfo("2.1.0.6", "2023.07.02"));
    m_session->setUserEmail("inv@example.com");
    m_session->setCaseId("C-20240102-030405678UTC");
    m_session->setAcquisitionId("A-20240102-030405678UTC");
    m_session->setEvidenceId("E-20991231-235959999UTC");
    m_storage.reset(new Storage(m_session.data(), m_dir->path(), true));
    buildAcquisition();
}

void TestFinalize::cleanup()
{
    delete m_acquisition;
    // Should the next init() stop before it builds an acquisition, cleanup() then deletes a null
    // pointer, which does nothing.
    m_acquisition = nullptr;
}

void TestFinalize::buildAcquisition()
{
    m_acquisition = new Acquisition;
    m_acquisition->setUid(m_session->acquisitionId());
    // The database has to be open before the chain of custody and the evidence are recorded in it
    // below.
    m_acquisition->openDb(m_storage->AcquisitionDbFile());

    // One evidence: its file, its zip (file and summary) and its summary.
    const QString evidences = m_storage->EvidenceRootDirectory();
    const QString shot = evidences + "/" + E1 + "/" + E1 + "-Screenshot.png";
    writeFile(shot, QByteArray(3000, 'p'));
    // The zip is packed from a copy outside the acquisition folder, so its entries are relative to
    // staging: the E1 folder with the screenshot, and the summary beside it.
    const QString staging = m_dir->filePath("staging");
    writeFile(staging + "/" + E1 + "/" + E1 + "-Screenshot.png", QByteArray(3000, 'p'));
    writeFile(staging + "/" + E1 + "-summary.json", R"({"File information":{}})");
    QVERIFY(QuaZipWrapper::compressDir(evidences + "/" + E1 + ".zip", staging, true));
    // This text is 23 bytes long, which is where the ":23" in the expected tree of
    // finalisesTheAcquisition() comes from.
    writeFile(evidences + "/" + E1 + "-summary.json", R"({"File information":{}})");

    auto file = QSharedPointer<EvidenceFile>::create(shot, evidences, Enums::EvidenceType::Screenshot, E1);
    Event event(Enums::EventType::User, "screenshot", file, Enums::EvidenceType::Screenshot);
    m_acquisition->database()->AddChainOfCustody(&event);
    m_acquisition->database()->AddEvidence(&event, m_session);
    auto* evidence = new Evidence(m_acquisition);
    evidence->setUid(E1);
    m_acquisition->addEvidence(evidence);

    // The fixed seed gives the same 5000 bytes (1250 words of four) on every run. Random bytes
    // hardly compress, so the entry stays long enough in the archive for the damage made 200 bytes
    // after its name; a run of one letter would shrink to a few bytes.
    QByteArray video(5000, Qt::Uninitialized);
    QRandomGenerator(42).fillRange(reinterpret_cast<quint32*>(video.data()), video.size() / 4);
    writeFile(m_storage->VideoPath(), video);
    writeFile(m_storage->ArtifactsBrowserSSLLog(), "CLIENT_RANDOM 00 11\n");
    writeFile(acqDir() + "/Artifacts-Network/Local-TShark/capture.pcap", QByteArray(700, 'c'));
}

void TestFinalize::finalisesTheAcquisition()
{
    QVERIFY(Acquisition::CreateArchive(m_storage.data()));
    const QString archive = caseDir() + "/A-20240102-030405678UTC-archive.zip";
    const QString exportDir = m_dir->filePath("export");
    QDir().mkpath(exportDir);
    // The spies start after CreateArchive(), so they count only what Finalize() emits.
    QSignalSpy archiveSet(m_acquisition, &Acquisition::archiveChanged);
    QSignalSpy summarySet(m_acquisition, &Acquisition::summaryChanged);

    QVERIFY(m_acquisition->Finalize(m_session.data(), m_storage.data(), nullptr, exportDir));

    QCOMPARE(m_session->evidenceId(), QString("E-20991231-235959999UTC"));
    // What remains is the database, the evidence folder, now empty, and the evidence summary. The
    // screenshot, the evidence zip, the video, the key log and the capture are gone. The size of
    // the database is read after Finalize(), so its growth or shrinkage is not tested here.
    QCOMPARE(tree(acqDir()), QStringList({"A-20240102-030405678UTC-DB.sqlite:"
                                              + QString::number(QFileInfo(m_storage->AcquisitionDbFile()).size()),
                                          "Evidences", "Evidences/" + E1, "Evidences/" + E1 + "-summary.json:23"}));
    QCOMPARE(readAll(exportDir + "/A-20240102-030405678UTC-archive.zip"), readAll(archive));
    QCOMPARE(archiveSet.count(), 1);
    QCOMPARE(summarySet.count(), 1);

    FileInfo* record = m_acquisition->archive();
    QCOMPARE(record->fileName(), QString("A-20240102-030405678UTC-archive.zip"));
    QCOMPARE(record->size(), QFileInfo(archive).size());
    QCOMPARE(record->hashInfo()->sha2_256(), digestOf("sha256sum", archive));
    QCOMPARE(record->hashInfo()->md5(), digestOf("md5sum", archive));

    const QString pdf = caseDir() + "/A-20240102-030405678UTC-report.pdf";
    QVERIFY(readAll(pdf).startsWith("%PDF-"));
    QProcess text;
    text.start("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    QString page1 = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY(page1.contains("A-20240102-030405678UTC-archive.zip"));
    // The hash may be broken over several lines on the page, so line breaks are taken out before
    // the search. remove() changes page1 itself, hence this check comes after the one for the file
    // name.
    QVERIFY(page1.remove('\n').contains(record->hashInfo()->sha2_256()));

    const QString summary = caseDir() + "/A-20240102-030405678UTC-summary.json";
    const QJsonObject doc = QJsonDocument::fromJson(readAll(summary)).object();
    // The summary holds the hashes of the archive and of the report, and the time stamp below is
    // asked for the summary's own hash. Both files must therefore be complete before the summary
    // is written, and the summary before the request is sent.
    QCOMPARE(doc["File information"].toObject()["SHA2_256 HASH"].toString(), record->hashInfo()->sha2_256());
    QCOMPARE(doc["Report information"].toObject()["File Name"].toString(),
             QString("A-20240102-030405678UTC-report.pdf"));
    QCOMPARE(doc["Report information"].toObject()["SHA2_256 HASH"].toString(), digestOf("sha256sum", pdf));
    QCOMPARE(m_acquisition->summary()->hashInfo()->sha2_256(), digestOf("sha256sum", summary));

    QCOMPARE(m_server.requests().size(), 1);
    const StandInRequest& r = m_server.requests().first();
    QCOMPARE(r.header("X-Hash"), digestOf("sha256sum", summary).toLatin1());
    QCOMPARE(r.header("X-Filename"), QByteArray("A-20240102-030405678UTC-summary.json"));
    QCOMPARE(r.header("X-RequestID"), QByteArray("A-20240102-030405678UTC"));
    QVERIFY(readAll(caseDir() + "/A-20240102-030405678UTC-summary-json-timestamp.json").contains(r.header("X-Hash")));
    // The stamp is requested for the summary, but the transaction is attached to the archive's
    // record.
    QVERIFY(record->blockChain()->isTransactionDone());
    QCOMPARE(record->blockChain()->transactions().size(), 1);

    // The case can be read back from what is left.
    const FileInfo rebuilt(caseDir() + "/A-20240102-030405678UTC", nullptr);
    QCOMPARE(rebuilt.hashInfo()->sha2_256(), record->hashInfo()->sha2_256());
    QCOMPARE(rebuilt.blockChain()->transactions().size(), 1);
}

// A file already present under the archive's name in the export folder is neither overwritten nor
// a reason to fail: Finalize() returns true and goes on to the time stamp.
void TestFinalize::existingExportCopyIsKept()
{
    QVERIFY(Acquisition::CreateArchive(m_storage.data()));
    const QString exportDir = m_dir->filePath("export");
    writeFile(exportDir + "/A-20240102-030405678UTC-archive.zip", "someone else's file");
    QVERIFY(m_acquisition->Finalize(m_session.data(), m_storage.data(), nullptr, exportDir));
    QCOMPARE(readAll(exportDir + "/A-20240102-030405678UTC-archive.zip"), QByteArray("someone else's file"));
    QVERIFY(QFileInfo::exists(caseDir() + "/A-20240102-030405678UTC-summary-json-timestamp.json"));
}

void TestFinalize::unsoundArchiveErasesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("no archive") << "missing";
    QTest::newRow("file added after packing") << "late";
    QTest::newRow("archive damaged") << "damaged";
    QTest::newRow("archive truncated") << "truncated";
}

void TestFinalize::unsoundArchiveErasesNothing()
{
    QFETCH(QString, fault);
    const QString archive = caseDir() + "/A-20240102-030405678UTC-archive.zip";
    if (fault != "missing")
        QVERIFY(Acquisition::CreateArchive(m_storage.data()));
    // The archive itself is intact here, but the folder now has a file that it does not contain.
    if (fault == "late")
        writeFile(acqDir() + "/Artifacts-Session/late.log", "written after the archive");
    if (fault == "damaged" || fault == "truncated") {
        QByteArray bytes = readAll(archive);
        // A zip keeps its central directory at the end, so half a file has lost it.
        if (fault == "truncated") {
            bytes.truncate(bytes.size() / 2);
        } else {
            // Inside the stored bytes of the video entry, past its local header.
            const int at = int(bytes.indexOf("A-20240102-030405678UTC-Video.mp4")) + 200;
            // A missing name makes indexOf() return -1 and at 199, which fails here instead of
            // damaging some other place.
            QVERIFY(at > 200);
            // XOR with a nonzero value changes each of the 64 bytes whatever it held, and the
            // length stays the same, so the archive's directory still points to the right offsets.
            for (int i = at; i < at + 64; ++i)
                bytes[i] = char(bytes[i] ^ 0x5a);
        }
        writeFile(archive, bytes);
    }
    // Taken after the fault is in place, so late.log belongs to what must survive.
    const QStringList before = tree(acqDir());
    // Has to be announced before the call. The test also fails if the message does not appear.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Acquisition::Finalize stopped"));
    QVERIFY(!m_acquisition->Finalize(m_session.data(), m_storage.data(), nullptr, QString()));
    QCOMPARE(tree(acqDir()), before);
    // The refusal comes before anything is produced: no report is written and no time stamp is
    // asked for.
    QVERIFY(!QFileInfo::exists(caseDir() + "/A-20240102-030405678UTC-report.pdf"));
    QCOMPARE(m_server.requests().size(), 0);
}

QTEST_MAIN(TestFinalize)
#include "tst_finalize.moc"
