// The folder tree of the store and the guards around its deletes.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>

#include "hash.h"
#include "sessioninfo.h"
#include "storage.h"
#include "evidencetestfiles.h"
#include "testenv.h"

using namespace evidencetest;

namespace {
const QString CaseId = QStringLiteral("C-20240102-030405678UTC");
const QString AcqId = QStringLiteral("A-20240102-030405678UTC");
const QString EvId = QStringLiteral("E-20240102-030405678UTC");

// Paths come back relative to the root and sorted, because QDirIterator promises no order and the
// temporary folder has a new name each time. Hidden entries are listed too, so a stray dot file
// would make a comparison fail.
QStringList tree(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

// Each test builds a Storage on a fresh temporary folder and session, then compares the paths it
// returns and the entries it leaves on disk. The third constructor argument decides how much is
// built at once: true makes the tree down to the acquisition, false stops at Temp and the user
// folder. The refusal tests also expect the logged message.
class TestStorage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void acquisitionTreeAndNote();
    void treeNotRebuiltOverNote();
    void rootForms_data();
    void rootForms();
    void shortConstructorCreatesNothing();
    void evidencePath_data();
    void evidencePath();
    void pathsFollowSessionIds();
    void eraseRemovesOnlyTheAcquisition();
    void eraseRefusesBadIds_data();
    void eraseRefusesBadIds();
    void eraseRefusesLinkedFolder();
    void creationRefusesBadIds_data();
    void creationRefusesBadIds();

private:
    TestEnv m_env;
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<SessionInfo> m_session;
    QString userFolder() const { return m_dir->path() + "/" + Hash::crc("inv@example.com"); }
};

// QtTest calls this before every test function and again for every data row, so changed ids or
// files don't carry over. Resetting m_dir also deletes the previous temporary folder from disk.
// The Storage objects are locals of the tests, so none outlives the session whose raw pointer it
// was given.
void TestStorage::init()
{
    m_dir.reset(new QTemporaryDir);
    m_session.reset(new SessionInfo("2.1.0.6", "2023.07.02"));
    m_session->setUserEmail("inv@example.com");
    m_session->setCaseId(CaseId);
    m_session->setAcquisitionId(AcqId);
    m_session->setEvidenceId(EvId);
}

// The tree is compared before the path getters are called, so it shows the work of the constructor
// alone. The Evidences folder is not in the list: its path is known at this point, but the folder
// isn't made yet.
void TestStorage::acquisitionTreeAndNote()
{
    Storage storage(m_session.data(), m_dir->path(), true);
    const QString user = Hash::crc("inv@example.com");
    const QString acq = user + "/" + CaseId + "/" + AcqId;
    const QStringList expected = {"Temp",
                                  user,
                                  user + "/" + CaseId,
                                  acq,
                                  acq + "/Artifacts-Network",
                                  acq + "/Artifacts-Network/Local-TShark",
                                  acq + "/Artifacts-Session",
                                  acq + "/Browser-Profile",
                                  acq + "/Http-Headers",
                                  acq + "/Http-Headers/readme.txt",
                                  acq + "/Pages-Source-Code"};
    // The list is written in reading order, while tree() returns sorted text. Whether Temp comes
    // before the user folder depends on the hash, so the order can't be fixed by hand.
    QStringList sorted = expected;
    sorted.sort();
    QCOMPARE(tree(m_dir->path()), sorted);
    // The note is compared byte for byte, without a newline at its end. Its relative path starts
    // in Http-Headers, so the .. leads to the acquisition folder, where AcquisitionDbFile() puts
    // the database.
    QCOMPARE(
        readAll(m_dir->path() + "/" + acq + "/Http-Headers/readme.txt"),
        QByteArray(
            "Headers can be found in ../A-20240102-030405678UTC-DB.sqlite database table named 'RequestResponse'"));
    QCOMPARE(storage.AcquisitionDbFile(), m_dir->path() + "/" + acq + "/" + AcqId + "-DB.sqlite");
    QCOMPARE(storage.EvidenceRootDirectory(), m_dir->path() + "/" + acq + "/Evidences");
    // The name ends in a bare dot, with no extension after it.
    QCOMPARE(storage.ReportFileName(), m_dir->path() + "/" + acq + "/" + AcqId + "-report.");
    QCOMPARE(storage.VideoPath(), m_dir->path() + "/" + acq + "/" + AcqId + "-Video.mp4");
    QCOMPARE(storage.VideoLog(), m_dir->path() + "/" + acq + "/" + AcqId + "-Video.log");
    QCOMPARE(storage.ArtifactsBrowserSSLLog(),
             m_dir->path() + "/" + acq + "/Artifacts-Network/Browser-SSLTLS-Keys.log");
    QCOMPARE(storage.TempDirectory(), m_dir->path() + "/Temp");
}

// Building a second Storage over an existing acquisition must leave its content alone. The note is
// overwritten with other text first, since an unchanged note would look the same whether it was
// kept or written again.
void TestStorage::treeNotRebuiltOverNote()
{
    Storage first(m_session.data(), m_dir->path(), true);
    const QString note = first.CaseDirecotry() + "/" + AcqId + "/Http-Headers/readme.txt";
    QFile f(note);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("changed");
    f.close();
    Storage second(m_session.data(), m_dir->path(), true);
    QCOMPARE(readAll(note), QByteArray("changed"));
}

void TestStorage::rootForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("base");
    // "T" stands for the test folder without its leading "/".
    QTest::newRow("absolute") << "/T"
                              << "/T";
    QTest::newRow("no leading slash is taken from the root") << "T"
                                                             << "/T";
    QTest::newRow("two slashes lose one") << "//T"
                                          << "//T";
    QTest::newRow("empty is the working folder") << ""
                                                 << "/T/cwd";
}

// With the test folder at /tmp/abc, t is tmp/abc. The row with form T then passes tmp/abc and
// expects the user folder below /tmp/abc.
void TestStorage::rootForms()
{
    QFETCH(QString, form);
    QFETCH(QString, base);
    const QString t = m_dir->path().mid(1);
    QDir().mkpath(m_dir->path() + "/cwd");
    const QString cwd = QDir::currentPath();
    // The empty form resolves against the current folder, so that is set to a known one while the
    // constructor runs. It is put back before the checks, because a failing check returns at once
    // and would leave the process in a folder that is about to be deleted.
    QDir::setCurrent(m_dir->path() + "/cwd");
    Storage storage(m_session.data(), QString(form).replace("T", t), false);
    QDir::setCurrent(cwd);
    const QString user = QString(base).replace("T", t) + "/" + Hash::crc("inv@example.com");
    QCOMPARE(storage.UserDirectory(), user);
    QVERIFY(QFileInfo(user).isDir());
    // Temp is appended after the replacement; otherwise its own T would be replaced as well.
    QVERIFY(QFileInfo(QString(base).replace("T", t) + "/Temp").isDir());
    QVERIFY(!QFileInfo::exists(user + "/" + CaseId));
}

// The temporary folder is the current one during construction, so anything created by a relative
// path would show up in the tree.
void TestStorage::shortConstructorCreatesNothing()
{
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    Storage storage(m_session.data());
    QDir::setCurrent(cwd);
    QCOMPARE(tree(m_dir->path()), QStringList());
    QCOMPARE(storage.UserDirectory(), "//" + Hash::crc("inv@example.com"));
}

// Type and side travel as plain ints, so the rows can also pass numbers such as 99 and 5. The
// index shows up in the pageshot names alone, padded to four digits: 3 becomes 0003, while 12345
// keeps all its digits.
void TestStorage::evidencePath_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("pageshot left") << int(Enums::EvidenceType::Pageshot) << int(Enums::Left) << 3
                                   << "-Pageshot-Left-0003";
    QTest::newRow("pageshot wide index") << int(Enums::EvidenceType::Pageshot) << int(Enums::NoSide) << 12345
                                         << "-Pageshot-12345";
    QTest::newRow("screenshot ignores side")
        << int(Enums::EvidenceType::Screenshot) << int(Enums::Right) << 1 << "-Screenshot";
    QTest::newRow("page source right") << int(Enums::EvidenceType::PageSource) << int(Enums::Right) << 1
                                       << "-PageSource-Right";
    QTest::newRow("page source odd side") << int(Enums::EvidenceType::PageSource) << 5 << 1 << "-PageSource";
    QTest::newRow("download ignores side")
        << int(Enums::EvidenceType::FileDownload) << int(Enums::Left) << 1 << "-FileDownload";
    QTest::newRow("full page source") << int(Enums::EvidenceType::AutoScrollPageSource) << int(Enums::Left) << 1
                                      << "-FullPageSource-Left";
    QTest::newRow("whois") << int(Enums::EvidenceType::WhoIs) << int(Enums::NoSide) << 1 << "-Uknown";
    QTest::newRow("type without key") << 99 << int(Enums::Left) << 1 << "-Uknown";
}

// An empty folder argument means the evidence's own folder below the evidence root, and a given
// folder is used as it is, with no evidence id level added. Index 3 of a left pageshot ends in
// /Evidences/, the id, a slash, the id again and -Pageshot-Left-0003. Asking for the path also
// creates the folder in both cases.
void TestStorage::evidencePath()
{
    QFETCH(int, type);
    QFETCH(int, side);
    QFETCH(int, index);
    QFETCH(QString, suffix);
    Storage storage(m_session.data(), m_dir->path(), false);
    const QString folder = storage.EvidenceRootDirectory() + "/" + EvId;
    QCOMPARE(storage.EvidencePath(index, Enums::EvidenceType(type), QString(), Enums::SideTypes(side)),
             folder + "/" + EvId + suffix);
    QVERIFY(QFileInfo(folder).isDir());

    // Neither level exists yet, so the parent has to be created too.
    const QString given = m_dir->path() + "/given/deeper";
    QCOMPARE(storage.EvidencePath(index, Enums::EvidenceType(type), given, Enums::SideTypes(side)),
             given + "/" + EvId + suffix);
    QVERIFY(QFileInfo(given).isDir());
}

// Paths are worked out from the session at each call, not stored at construction. Changing an id
// therefore moves the paths of a Storage that already exists, both in the folder and in the file
// name.
void TestStorage::pathsFollowSessionIds()
{
    Storage storage(m_session.data(), m_dir->path(), false);
    const QString before = storage.AcquisitionDbFile();
    m_session->setAcquisitionId("A-20250101-000000000UTC");
    QVERIFY(storage.AcquisitionDbFile() != before);
    QVERIFY(storage.AcquisitionDbFile().endsWith("/A-20250101-000000000UTC/A-20250101-000000000UTC-DB.sqlite"));
}

void TestStorage::eraseRemovesOnlyTheAcquisition()
{
    Storage storage(m_session.data(), m_dir->path(), true);
    // The archive shares the acquisition id as a prefix, so a delete that matched by prefix would
    // take it too.
    const QString beside = storage.CaseDirecotry() + "/" + AcqId + "-archive.zip";
    QFile f(beside);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(storage.Erase());
    QVERIFY(!QFileInfo::exists(storage.CaseDirecotry() + "/" + AcqId));
    QVERIFY(QFileInfo::exists(beside));
    QVERIFY(storage.Erase()); // nothing left: still fine
}

// Most of these ids would aim the delete at a wrong folder. An empty acquisition id leaves the
// case folder itself, .. leads to the user folder, and a good id followed by /.. leads back to the
// case folder. A-1 climbs nowhere and is refused for its form alone.
void TestStorage::eraseRefusesBadIds_data()
{
    QTest::addColumn<QString>("caseId");
    QTest::addColumn<QString>("acquisitionId");
    QTest::newRow("empty acquisition") << CaseId << "";
    QTest::newRow("acquisition climbs up") << CaseId << "..";
    QTest::newRow("acquisition with slash") << CaseId << "A-20240102-030405678UTC/..";
    QTest::newRow("short acquisition") << CaseId << "A-1";
    QTest::newRow("empty case") << "" << AcqId;
    QTest::newRow("case climbs up") << ".." << AcqId;
}

void TestStorage::eraseRefusesBadIds()
{
    QFETCH(QString, caseId);
    QFETCH(QString, acquisitionId);
    // The tree is built with good ids and the bad ones are set afterwards, so a wrong delete would
    // have something to remove.
    Storage storage(m_session.data(), m_dir->path(), true);
    const QStringList before = tree(m_dir->path());
    m_session->setCaseId(caseId);
    m_session->setAcquisitionId(acquisitionId);
    // This has to come before the call. The test also fails if the message doesn't arrive, so the
    // logging of the refusal is checked as well.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Storage::Erase refused"));
    QVERIFY(!storage.Erase());
    QCOMPARE(tree(m_dir->path()), before);
}

// The ids are well formed here, so the refusal comes from removeTreeInside and not from the id
// check in Erase. The acquisition folder is a link to a folder outside the store, and following it
// would delete keep.txt.
void TestStorage::eraseRefusesLinkedFolder()
{
    // Built with false, so the acquisition path is still free for the link; the case folder must
    // then be made by hand to hold it.
    Storage storage(m_session.data(), m_dir->path(), false);
    storage.CreateCaseFolder();
    QTemporaryDir outside;
    QFile keep(outside.path() + "/keep.txt");
    QVERIFY(keep.open(QIODevice::WriteOnly));
    keep.close();
    QVERIFY(QFile::link(outside.path(), storage.CaseDirecotry() + "/" + AcqId));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Storage::removeTreeInside refused"));
    QVERIFY(!storage.Erase());
    QVERIFY(QFileInfo::exists(outside.path() + "/keep.txt"));
}

// From store/user, ../../escaped-case leads to outer/escaped-case. With a good case,
// ../escaped-acq stays inside the store but lands beside the case folder, where the tree
// comparison finds it. With both bad, it ends at outer/escaped-acq.
void TestStorage::creationRefusesBadIds_data()
{
    QTest::addColumn<QString>("caseId");
    QTest::addColumn<QString>("acquisitionId");
    QTest::newRow("case climbs out") << "../../escaped-case" << AcqId;
    QTest::newRow("acquisition climbs out") << CaseId << "../escaped-acq";
    QTest::newRow("both climb out") << "../../escaped-case"
                                    << "../escaped-acq";
}

void TestStorage::creationRefusesBadIds()
{
    QFETCH(QString, caseId);
    QFETCH(QString, acquisitionId);
    // The store root sits one level down, so an escape would land in `outer`.
    const QString outer = m_dir->path();
    const QString root = outer + "/store";
    m_session->setCaseId(caseId);
    m_session->setAcquisitionId(acquisitionId);
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Storage::Storage refused"));
    Storage storage(m_session.data(), root, true);
    // Rows with a bad case id expect both functions to refuse. With a good case id,
    // CreateCaseFolder is expected to make the folder even though the acquisition id is bad.
    if (caseId != CaseId) {
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Storage::CreateCaseFolder refused"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Storage::CreateCaseWorkspaceFolder refused"));
        storage.CreateCaseWorkspaceFolder();
    }
    storage.CreateCaseFolder();
    QCOMPARE(QDir(outer).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"store"}));
    QStringList made = tree(root);
    made.sort();
    const QString user = Hash::crc("inv@example.com");
    // Temp and the user folder don't depend on the refused ids, so they exist in every row.
    QStringList expected{"Temp", user};
    if (caseId == CaseId)
        expected << user + "/" + CaseId;
    expected.sort();
    QCOMPARE(made, expected);
}

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
