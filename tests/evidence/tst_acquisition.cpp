// The acquisition object, its archive, the reduction of its folder, the hash
// list and the evidence lists read back from its database.
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QtTest>

#include "acquisition.h"
#include "acquisitiondatabase.h"
#include "evidence.h"
#include "sessioninfo.h"
#include "storage.h"
#include "evidencetestfiles.h"
#include "testenv.h"

using namespace evidencetest;

namespace {
// Folders are listed beside the files, so a comparison also notices an empty folder that was left
// behind or removed. Hidden entries are skipped, since the filter does not ask for them.
QStringList files(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    // QDirIterator promises no order, so sorting is what lets the tests compare against a fixed
    // list.
    out.sort();
    return out;
}

} // namespace

// Qt Test runs init() before each test function and again before each data row, so no test sees
// files or ids left by another. A slot ending in _data supplies the rows for the slot of the same
// name without that ending.
class TestAcquisition : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void newAcquisition();
    void listAndTimeSignals();
    void duration_data();
    void duration();
    void archiveLeavesImageOnly();
    void archiveRefusesBadIds();
    void eraseKeepsRecords();
    void hashList();
    void evidenceListsFromRows();

private:
    TestEnv m_env;
    QScopedPointer<QTemporaryDir> m_dir;
    QSharedPointer<SessionInfo> m_session;
    // Built on the raw pointer of m_session. Being declared after it, the storage is destroyed
    // first and does not outlive the session it was given.
    QSharedPointer<Storage> m_storage;
    QString acqDir() const { return m_storage->AcquisitionDirectory(); }
};

// The ids are set before the Storage is built on the session. Replacing m_dir deletes the previous
// folder with its contents.
void TestAcquisition::init()
{
    m_dir.reset(new QTemporaryDir);
    m_session.reset(new SessionInfo("2.1.0.6", "2023.07.02"));
    m_session->setUserEmail("inv@example.com");
    m_session->setCaseId("C-20240102-030405678UTC");
    m_session->setAcquisitionId("A-20240102-030405678UTC");
    m_storage.reset(new Storage(m_session.data(), m_dir->path(), true));
}

void TestAcquisition::newAcquisition()
{
    Acquisition a;
    // The anchors make the whole id match: eight digits for the date and nine for the time down to
    // milliseconds, as in A-20240102-030405678UTC.
    QVERIFY(QRegularExpression("^A-\\d{8}-\\d{9}UTC$").match(a.uid()).hasMatch());
    QCOMPARE(a.investigator(), QString("<<Unknown>>"));
    QVERIFY(a.doVideoRecording());
    QVERIFY(a.doNetworkTraffic());
    QVERIFY(!a.doAutomaticScreenshots() && !a.doExtractObjects() && !a.isTorEnabled() && !a.doAutomaticTests());
    QCOMPARE(a.startedAt().timeSpec(), Qt::UTC);
    QVERIFY(!a.endedAt().isValid());
    QVERIFY(!a.archive() && !a.summary() && !a.database());
}

// Pins down which setters stay silent on an unchanged value and which signal every call, because
// the counts run on from one step to the next.
void TestAcquisition::listAndTimeSignals()
{
    Acquisition a;
    Evidence e1, e2;
    QSignalSpy evidences(&a, &Acquisition::evidencesChanged);
    a.setEvidences({&e1, &e2});
    // The same list again is no change, so the count stays at 1. Adding e1 afterwards does signal,
    // although the list already holds it.
    a.setEvidences({&e1, &e2});
    QCOMPARE(evidences.count(), 1);
    a.addEvidence(&e1);
    QCOMPARE(evidences.count(), 2);
    a.addEvidenceArchive(&e2);
    // The archive list is separate: neither adding to it nor replacing it raises evidencesChanged,
    // so that count stays at 2.
    a.setEvidencesArchives({&e1});
    QCOMPARE(evidences.count(), 2);

    QSignalSpy archive(&a, &Acquisition::archiveChanged);
    a.setArchive(nullptr);
    // Unlike the evidence list, setArchive() signals even when the value stays null. The start
    // time below behaves the same way for a repeated "0".
    a.setArchive(nullptr);
    QCOMPARE(archive.count(), 2);

    QSignalSpy started(&a, &Acquisition::startedAtChanged);
    a.setStartedAtString("0");
    a.setStartedAtString("0");
    QCOMPARE(started.count(), 2);
    QCOMPARE(a.startedAt(), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    // Text that is no number is taken as 0 milliseconds, the same instant as "0", and raises no
    // error.
    a.setEndedAtString("not a number");
    QCOMPARE(a.endedAt().toMSecsSinceEpoch(), qint64(0));
}

void TestAcquisition::duration_data()
{
    QTest::addColumn<qint64>("span");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("text");
    // 3723004 ms is 3600000 + 120000 + 3000 + 4, that is 1 h 2 min 3 s 4 ms. The text form drops
    // the milliseconds.
    QTest::newRow("short") << qint64(3723004) << "01:02:03.004"
                           << "01:02:03";
    // A clock time ends before 24 hours, so duration() is invalid here and the row expects an
    // empty string. durationText() keeps counting hours: 25:00:00.
    QTest::newRow("a day and an hour") << qint64(25) * 3600 * 1000 << ""
                                       << "25:00:00";
    QTest::newRow("several days") << qint64(73) * 3600 * 1000 + 61000 << ""
                                  << "73:01:01";
}

void TestAcquisition::duration()
{
    QFETCH(qint64, span);
    QFETCH(QString, time);
    QFETCH(QString, text);
    Acquisition a;
    // Starting at 23:00 makes even the short row cross midnight: it ends at 00:02:03.004 the next
    // day, so subtracting clock times alone would go wrong.
    a.setStartedAt(QDateTime(QDate(2024, 1, 1), QTime(23, 0), Qt::UTC));
    a.setEndedAt(a.startedAt().addMSecs(span));
    QCOMPARE(a.duration().isValid() ? a.duration().toString("HH:mm:ss.zzz") : QString(), time);
    QCOMPARE(a.durationText(), text);
    QCOMPARE(a.durationMsec(), span);
}

// Packing also reduces the folder: the summary and time-stamp files beside the image must be gone
// from the disk and must not be in the zip either.
void TestAcquisition::archiveLeavesImageOnly()
{
    const QString ev = acqDir() + "/Evidences/E-20240102-030405678UTC";
    writeFile(ev + "/E-1-Screenshot.png", "png bytes");
    writeFile(ev + "/E-1-Screenshot.png-summary.json", "{}");
    // The upper-case name checks that summaries are recognised whatever their letter case.
    writeFile(ev + "/OTHER-SUMMARY.JSON", "{}");
    writeFile(acqDir() + "/Evidences/E-20240102-030405678UTC-summary-json-timestamp.json", "{}");
    writeFile(acqDir() + "/A-20240102-030405678UTC-DB.sqlite", "db");

    QVERIFY(Acquisition::CreateArchive(m_storage.data()));
    QCOMPARE(files(acqDir() + "/Evidences"),
             QStringList({"E-20240102-030405678UTC", "E-20240102-030405678UTC/E-1-Screenshot.png"}));
    const QString zip = m_storage->CaseDirecotry() + "/A-20240102-030405678UTC-archive.zip";
    QProcess p;
    // Python's zipfile reads the archive independently of the code that wrote it. testzip()
    // returns None when no entry is damaged, so the first line printed is "None" and the sorted
    // names follow.
    p.start("python3",
            {"-c",
             "import "
             "zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\nprint(z.testzip());print('\\n'.join(sorted(z.namelist())))",
             zip});
    QVERIFY(p.waitForFinished(30000));
    const QStringList names = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
    QCOMPARE(names.first(), QString("None"));
    QVERIFY(names.contains("Evidences/E-20240102-030405678UTC/E-1-Screenshot.png"));
    QVERIFY(names.contains("A-20240102-030405678UTC-DB.sqlite"));
    // The test did not write this file, so the code under test has to supply it.
    QVERIFY(names.contains("Http-Headers/readme.txt"));
    QVERIFY(!names.join('\n').contains("summary", Qt::CaseInsensitive));
    QVERIFY(Acquisition::verifyArchive(m_storage.data()));

    // A file added after packing is not covered by the archive.
    writeFile(acqDir() + "/late.txt", "late");
    // ignoreMessage() does more than silence the log: the test fails if no matching message
    // arrives.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Acquisition::verifyArchive misses late.txt"));
    QVERIFY(!Acquisition::verifyArchive(m_storage.data()));
}

// With an empty acquisition id, both packing and erasing must refuse and return false. The file
// stands in the case folder, outside the acquisition, and has to survive both calls.
void TestAcquisition::archiveRefusesBadIds()
{
    writeFile(m_storage->CaseDirecotry() + "/keep.txt", "other acquisition's file");
    m_session->setAcquisitionId("");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Acquisition::CreateArchive refused"));
    QVERIFY(!Acquisition::CreateArchive(m_storage.data()));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Acquisition::eraseAcquisitionDir refused"));
    QVERIFY(!Acquisition::eraseAcquisitionDir(m_storage.data()));
    QVERIFY(QFileInfo::exists(m_storage->CaseDirecotry() + "/keep.txt"));
}

void TestAcquisition::eraseKeepsRecords()
{
    writeFile(acqDir() + "/A-20240102-030405678UTC-DB.sqlite", "db");
    writeFile(acqDir() + "/A-20240102-030405678UTC-Video.mp4", "video");
    writeFile(acqDir() + "/Evidences/E-1-summary.json", "{}");
    writeFile(acqDir() + "/Evidences/E-1-summary-json-timestamp.json", "{}");
    writeFile(acqDir() + "/Evidences/E-1/E-1-Screenshot.png", "png");
    writeFile(acqDir() + "/Artifacts-Network/capture.pcap", "pcap");
    QVERIFY(Acquisition::eraseAcquisitionDir(m_storage.data()));
    // The database and the two JSON records stay, and E-1 stays as an empty folder, while the
    // video, the screenshot and the whole network folder go. In the sorted list '-' comes before
    // '.', so the time-stamp file precedes the summary.
    QCOMPARE(files(acqDir()), QStringList({"A-20240102-030405678UTC-DB.sqlite", "Evidences", "Evidences/E-1",
                                           "Evidences/E-1-summary-json-timestamp.json", "Evidences/E-1-summary.json"}));
}

void TestAcquisition::hashList()
{
    const QString folder = m_dir->filePath("list");
    writeFile(folder + "/one.txt", "one");
    writeFile(folder + "/two.txt", "two");
    writeFile(folder + "/Evidences/three.txt", "three");
    const QString list = folder + "/A-1-hashlist.txt";

    Acquisition::CreateHashList(list, false);
    QFile f(list);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    f.close();
    // One header line and two files. The false argument leaves out the subfolder, and the list
    // does not count itself though it lies in the same folder.
    QCOMPARE(lines.size(), 3);
    // It lists the evidence: only the owner may read it.
    QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QCOMPARE(lines[0].split('\t').size(), 8);
    QVERIFY(lines[0].startsWith("Full Path & Filename\tCreated Time UTC\t"));
    QStringList names;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = line.split('\t');
        QCOMPARE(fields.size(), 8);
        names << fields[0];
        // The path column starts with a slash and is relative to the listed folder, so the two
        // join directly. Command-line tools give the digests, so an error in the program's own
        // hashing cannot hide.
        QCOMPARE(fields[5], digestOf("sha256sum", folder + fields[0]));
        QCOMPARE(fields[7], digestOf("md5sum", folder + fields[0]));
        QCOMPARE(fields[3], QString::number(QFileInfo(folder + fields[0]).size()));
    }
    names.sort();
    QCOMPARE(names, QStringList({"/one.txt", "/two.txt"}));

    Acquisition::CreateHashList(list, true);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains("\n/Evidences/three.txt\t"));
    QVERIFY(!text.contains("hashlist.txt\t"));
}

void TestAcquisition::evidenceListsFromRows()
{
    AcquisitionDatabase db(m_storage->AcquisitionDbFile(), m_session->acquisitionId());
    QSqlQuery q(db.connection());
    // Ignoring letter case, the six rows carry three ids. The second row differs from the first in
    // case alone and must merge with it. The two identical Archive rows are both kept, in their
    // own list.
    const QList<QStringList> rows = {{"E-20240102-030405678UTC", "Screenshot", "http://127.0.0.1:9/x"},
                                     {"e-20240102-030405678utc", "Screenshot", ""},
                                     {"E-20240102-030405679UTC", "Pageshot", ""},
                                     {"E-20240102-030405680UTC", "PageSource", ""},
                                     {"E-20240102-030405678UTC", "Archive", ""},
                                     {"E-20240102-030405678UTC", "Archive", ""}};
    for (const QStringList& r : rows) {
        q.prepare("INSERT INTO Evidence (Evidence_ID, Type, URL, TimeStamp_UTC) VALUES (?, ?, ?, 0)");
        q.addBindValue(r[0]);
        q.addBindValue(r[1]);
        q.addBindValue(r[2]);
        QVERIFY(q.exec());
    }
    Acquisition acquisition;
    db.GetEvidences(&acquisition, m_storage, false);
    QCOMPARE(acquisition.evidences().size(), 2);
    QCOMPARE(acquisition.evidencesArchive().size(), 2);
    auto* first = qobject_cast<Evidence*>(acquisition.evidences().first());
    QCOMPARE(first->domain(), QString("127.0.0.1"));
    QCOMPARE(first->timeStamp(), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    QVERIFY(first->archive() && first->summary());
    QCOMPARE(qobject_cast<Evidence*>(acquisition.evidences().at(1))->domain(), QString());

    Acquisition all;
    db.GetEvidences(&all, m_storage, true);
    // With true the PageSource row is listed too, giving 3 instead of 2.
    QCOMPARE(all.evidences().size(), 3);
}

// Runs on QCoreApplication, so no display is needed. The .moc include that follows is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAcquisition)
#include "tst_acquisition.moc"
