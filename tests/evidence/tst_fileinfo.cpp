// File records: the three digests against the system's own tools, the
// summary document and the record rebuilt from it.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include "blockchaininfo.h"
#include "fileinfo.h"
#include "hashinfo.h"
#include "sessioninfo.h"
#include "evidencetestfiles.h"
#include "testenv.h"

using namespace evidencetest;

namespace {
// Takes the digest from either output form. md5sum and sha256sum print it first, so the text up to
// the first blank is used; openssl prints "(file)= digest", so the text after the last "= " is
// used. A path containing "= " would be read wrongly. If the tool doesn't finish the result is
// empty, and the comparison fails.
QString tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QString();
    // "<digest>  <file>" or "...= <digest>"
    const QString out = QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    return out.contains("= ") ? out.section("= ", -1) : out.section(' ', 0, 0);
}

} // namespace

// FileInfo has two ways in, and the argument type picks one: a QFileInfo measures the file on
// disk, while a plain path rebuilds the record from the summary document beside it. The tests
// check the measuring against outside tools, then the document, then the way back.
class TestFileInfo : public QObject
{
    Q_OBJECT
private slots:
    void digestsMatchTools_data();
    void digestsMatchTools();
    void missingFile();
    void truncatedDigest_data();
    void truncatedDigest();
    void summaryLayout();
    void summaryWithWebAndReport();
    void rebuildFromSummary();
    void rebuildWithoutSummary();
    void setterSignals();

private:
    TestEnv m_env;
    // One object serves the whole run, so this directory is shared by all tests. Each uses file
    // names of its own, and a new test must do the same.
    QTemporaryDir m_dir;
};

// The sizes lie around the 8 MiB read block, where a loop could lose or repeat data: nothing, less
// than a block, exactly 8388608 bytes, and two blocks plus 12345 bytes. The casts are needed
// because QtTest checks each value against the column type.
void TestFileInfo::digestsMatchTools_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("empty") << qint64(0);
    QTest::newRow("one byte") << qint64(1);
    QTest::newRow("exactly one read block") << qint64(8 * 1024 * 1024);
    QTest::newRow("several blocks and a tail") << qint64(8 * 1024 * 1024 * 2 + 12345);
}

void TestFileInfo::digestsMatchTools()
{
    QFETCH(qint64, size);
    // The loop below sets every byte, so the buffer needs no filling first. Random content keeps
    // blocks different from each other, so reading them in the wrong order changes the digest.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    const QString path = m_dir.filePath(QStringLiteral("data-%1.bin").arg(size));
    writeFile(path, bytes);

    // Passing a QFileInfo chooses the constructor that reads and hashes the file. With the bare
    // path it would look for a summary document instead.
    const FileInfo record(QFileInfo(path), nullptr);
    QCOMPARE(record.size(), size);
    QCOMPARE(record.fileName(), QFileInfo(path).fileName());
    QCOMPARE(record.filePath(), path);
    QVERIFY(record.birthTimeUTC().isValid());
    QCOMPARE(record.birthTimeUTC().timeSpec(), Qt::UTC);
    QCOMPARE(record.hashInfo()->md5(), tool("md5sum", {path}));
    QCOMPARE(record.hashInfo()->sha2_256(), tool("sha256sum", {path}));
    QCOMPARE(record.hashInfo()->sha3_256(), tool("openssl", {"dgst", "-sha3-256", path}));
}

// A missing file still gives a usable record with its name, size 0 and a blockchain object. The
// digests are empty strings, which sets it apart from an existing empty file, whose digests are
// those of zero bytes.
void TestFileInfo::missingFile()
{
    const FileInfo record(QFileInfo(m_dir.filePath("missing.png")), nullptr);
    QCOMPARE(record.size(), qint64(0));
    QCOMPARE(record.fileName(), QString("missing.png"));
    QVERIFY(record.hashInfo()->md5().isEmpty());
    QVERIFY(record.hashInfo()->sha2_256().isEmpty());
    QVERIFY(!record.birthTimeUTC().isValid());
    QVERIFY(record.blockChain()->transactions().isEmpty());
}

// Up to eight characters are shown whole. From nine on, the first four and last four remain with
// dots between them, so "abcdefghi" loses only its "e".
void TestFileInfo::truncatedDigest_data()
{
    QTest::addColumn<QString>("digest");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("eight") << "abcdefgh"
                           << "abcdefgh";
    QTest::newRow("nine") << "abcdefghi"
                          << "abcd...fghi";
}

void TestFileInfo::truncatedDigest()
{
    QFETCH(QString, digest);
    QFETCH(QString, shown);
    HashInfo h;
    h.setSha2_256(digest);
    QCOMPARE(h.sha2_256Truncated(), shown);
}

// Compares the document byte for byte, so indentation, key order and the final line end are all
// fixed. Anything that hashes or parses saved summaries depends on this text staying the same.
void TestFileInfo::summaryLayout()
{
    const QString path = m_dir.filePath("shot.png");
    writeFile(path, "abc");
    FileInfo record(QFileInfo(path), nullptr);
    SessionInfo session("1", "2");
    QCOMPARE(record.saveSummaryJson(path, QString(), &session, false, QString(), QString()), path + "-summary.json");

    QFile f(path + "-summary.json");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The creation time differs on each run, so the expected text takes it from the record, once
    // as milliseconds and once in readable form. All values are JSON strings, even the size.
    const QString ms = QString::number(record.birthTimeUTC().toMSecsSinceEpoch());
    const QString shown = record.birthTimeUTC().toString("yyyy-MM-dd HH:mm:ss.zzz") + " UTC";
    const QByteArray expected =
        QStringLiteral(
            "{\n"
            "    \"Contains\": {\n"
            "    },\n"
            "    \"File information\": {\n"
            "        \"File Creation Date UTC\": \"%1\",\n"
            "        \"File Creation TimeStamp\": \"%2\",\n"
            "        \"File Name\": \"shot.png\",\n"
            "        \"File Size (in bytes)\": \"3\",\n"
            "        \"MD5 HASH\": \"900150983cd24fb0d6963f7d28e17f72\",\n"
            "        \"SHA2_256 HASH\": \"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\",\n"
            "        \"SHA3_256 HASH\": \"3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532\"\n"
            "    }\n"
            "}\n")
            .arg(shown, ms)
            .toUtf8();
    QCOMPARE(text, expected);
}

void TestFileInfo::summaryWithWebAndReport()
{
    const QString path = m_dir.filePath("page.html");
    writeFile(path, "<html/>");
    FileInfo record(QFileInfo(path), nullptr);
    SessionInfo session("1", "2");
    session.setEvidenceId("E-20240102-030405678UTC");
    session.setCaseId("C-20240102-030405678UTC");
    session.setAcquisitionId("A-20240102-030405678UTC");
    // The report file is never created. Its section must appear all the same, with the name, size
    // "0" and empty digests.
    record.saveSummaryJson(path, m_dir.filePath("no-report.pdf"), &session, true, "https://example.org/a",
                           "example.org");

    QFile f(path + "-summary.json");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
    // QJsonObject returns its keys sorted, so the list shows which sections exist, not their order
    // in the file. "Contains" is not among them here.
    QCOMPARE(doc.keys(),
             QStringList({"Case Information", "File information", "Report information", "Web Information"}));
    const QJsonObject caseInfo = doc["Case Information"].toObject();
    // The session has neither name nor surname, so only the blank that joins the two is left.
    QCOMPARE(caseInfo["Evidence made by"].toString(), QString(" "));
    QCOMPARE(caseInfo["Case ID"].toString(), session.caseId());
    QCOMPARE(caseInfo["Acquisition ID"].toString(), session.acquisitionId());
    QCOMPARE(caseInfo["Evidence ID"].toString(), session.evidenceId());
    QCOMPARE(doc["Web Information"].toObject()["Domain"].toString(), QString("example.org"));
    const QJsonObject report = doc["Report information"].toObject();
    QCOMPARE(report["File Name"].toString(), QString("no-report.pdf"));
    QCOMPARE(report["File Size (in bytes)"].toString(), QString("0"));
    QCOMPARE(report["MD5 HASH"].toString(), QString());
}

void TestFileInfo::rebuildFromSummary()
{
    const QString path = m_dir.filePath("archive.zip");
    writeFile(path, QByteArray(5000, 'z'));
    FileInfo measured(QFileInfo(path), nullptr);
    // Has to be written while the file still exists. The record built from the bare path finds the
    // summary by adding "-summary.json" to that path, and the timestamp document by its own
    // suffix.
    measured.saveSummaryJson(path, QString(), nullptr, false, QString(), QString());
    // "b" stands before "a" on purpose: the keys are sorted when read, so the first transaction
    // below is the "a" entry, Ethereum.
    writeFile(
        path + "-summary-json-timestamp.json",
        R"({"b":{"BlockchainName":"Bitcoin","TransactionID":"t2"},"a":{"BlockchainName":"Ethereum","TransactionID":"t1"}})");
    QFile::remove(path); // the rebuilt record never reads the file itself

    FileInfo first(path, nullptr);
    FileInfo second(path, nullptr);
    QCOMPARE(first.fileName(), QString("archive.zip"));
    QCOMPARE(first.size(), qint64(5000));
    QCOMPARE(first.birthTimeUTC(), measured.birthTimeUTC());
    QCOMPARE(first.birthTimeUTC().timeSpec(), Qt::UTC);
    QCOMPARE(first.hashInfo()->md5(), measured.hashInfo()->md5());
    QCOMPARE(first.hashInfo()->sha2_256(), measured.hashInfo()->sha2_256());
    QCOMPARE(first.hashInfo()->sha3_256(), measured.hashInfo()->sha3_256());
    // The record knows only the name given in the summary. filePath() stays empty, so it can't be
    // used to open the file.
    QVERIFY(first.filePath().isEmpty());
    QCOMPARE(first.blockChain()->transactions().size(), 2);
    QCOMPARE(first.blockChain()->transactions().first().value<BlockChainInfo*>()->name(), QString("Ethereum"));
    // Each record makes its own transaction objects. If two records shared them, the end of one
    // could leave the other with dangling pointers.
    QVERIFY(first.blockChain()->transactions().first() != second.blockChain()->transactions().first());
}

void TestFileInfo::rebuildWithoutSummary()
{
    // The pattern has to match the logged text letter for letter, capitals included. Unlike the
    // measuring constructor in missingFile(), which needs no such line, this one reports the
    // absence before it leaves an empty record.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^FileInfo::FileInfo COnstructor file not found "));
    FileInfo record(m_dir.filePath("nothing"), nullptr);
    QCOMPARE(record.size(), qint64(0));
    QVERIFY(record.hashInfo()->sha2_256().isEmpty());
}

void TestFileInfo::setterSignals()
{
    FileInfo record;
    QSignalSpy size(&record, &FileInfo::sizeChanged);
    record.setSize(0);
    QCOMPARE(size.count(), 1); // always signals
    QSignalSpy name(&record, &FileInfo::fileNameChanged);
    QSignalSpy path(&record, &FileInfo::filePathChanged);
    // One call sets two properties: the name is cut from the path, and both signals are sent.
    // Setting the same path again sends nothing.
    record.setFilePath("/a/b/c.txt");
    QCOMPARE(record.fileName(), QString("c.txt"));
    QCOMPARE(name.count(), 1);
    QCOMPARE(path.count(), 1);
    record.setFilePath("/a/b/c.txt");
    QCOMPARE(path.count(), 1);

    HashInfo h;
    QSignalSpy sha(&h, &HashInfo::sha2_256Changed);
    // The short form is derived from the digest and has no setter call here, so its signal must
    // come with a change of the digest, once for the two equal calls below.
    QSignalSpy shortForm(&h, &HashInfo::sha2_256TruncatedChanged);
    h.setSha2_256("x");
    h.setSha2_256("x");
    QCOMPARE(sha.count(), 1);
    QCOMPARE(shortForm.count(), 1);
}

QTEST_GUILESS_MAIN(TestFileInfo)
#include "tst_fileinfo.moc"
