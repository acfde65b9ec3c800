// Zip helpers: archives read back by other tools, passwords, and archives
// that try to write outside their folder or plant links.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <quazip/quazip.h>

#include "quazipwrapper.h"
#include "evidencetestfiles.h"
#include "testenv.h"

using namespace evidencetest;

namespace {
// Runs a Python snippet; its standard output, or a failure text.
QString python(const QString& code, const QStringList& args = {})
{
    QProcess p;
    // With -c, Python puts the first extra argument in sys.argv[1].
    p.start("python3", QStringList{"-c", code} + args);
    // A time-out, a missing interpreter and a nonzero exit all end here. The text with the error
    // output then shows up in the caller's failed comparison.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return "FAILED: " + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Lists all entries below root, hidden ones included; QDir::System adds links whose target is
// missing. A root that does not exist gives an empty list, just like an empty folder.
QStringList everything(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}
} // namespace

// The tests share no state but the small source tree that init() builds afresh in a new temporary
// folder: a file at the top, a larger one in a subfolder and an empty folder.
class TestQuaZipWrapper : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void folderRoundTrip();
    void readByOtherTools();
    void passwordRoundTrip();
    void flatAndEmptyCases();
    void archiveInsideFolderNotPacked();
    void folderLinksNotFollowed();
    void hostileEntriesStayInside();
    void cleanUpCoversEveryFolder();
    void failuresLeaveNothing();

private:
    TestEnv m_env;
    QScopedPointer<QTemporaryDir> m_dir;
    QString path(const QString& p) const { return m_dir->path() + "/" + p; }
};

void TestQuaZipWrapper::init()
{
    m_dir.reset(new QTemporaryDir);
    writeFile(path("src/a.txt"), "alpha");
    writeFile(path("src/sub/b.bin"), QByteArray(100000, 'b'));
    // An empty folder has no file whose path could imply it, so it survives a round trip only
    // through an entry of its own.
    QDir().mkpath(path("src/empty"));
}

void TestQuaZipWrapper::folderRoundTrip()
{
    QVERIFY(QuaZipWrapper::compressDir(path("out/x.zip"), path("src"), true));
    // Folders are entries ending in a slash. The comparison is exact, so the order counts as well:
    // the folders and their contents come before the files of the top level.
    QCOMPARE(QuaZipWrapper::getFileList(path("out/x.zip")), QStringList({"empty/", "sub/", "sub/b.bin", "a.txt"}));
    const QStringList written = QuaZipWrapper::extractDir(path("out/x.zip"), path("back"));
    // The result names folders as well as files: two of each.
    QCOMPARE(written.size(), 4);
    QVERIFY(written.contains(QDir::cleanPath(path("back")) + "/empty/"));
    QCOMPARE(readAll(path("back/a.txt")), QByteArray("alpha"));
    QCOMPARE(readAll(path("back/sub/b.bin")), QByteArray(100000, 'b'));
    QVERIFY(QFileInfo(path("back/empty")).isDir());

    // Without recursion only the files directly in src are packed; even the empty folder is left
    // out.
    QVERIFY(QuaZipWrapper::compressDir(path("out/flat.zip"), path("src"), false));
    QCOMPARE(QuaZipWrapper::getFileList(path("out/flat.zip")), QStringList({"a.txt"}));
}

void TestQuaZipWrapper::readByOtherTools()
{
    QVERIFY(QuaZipWrapper::compressDir(path("x.zip"), path("src"), true));
    // testzip() returns None when the checksums of all entries match. Compression type 8 is
    // deflate, used for the file, and 0 is stored, used for the folder entry.
    QCOMPARE(python("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\nprint(z.testzip(), sorted(z.namelist()), "
                    "z.read('a.txt').decode(), z.getinfo('a.txt').compress_type, z.getinfo('empty/').compress_type)",
                    {path("x.zip")}),
             QString("None ['a.txt', 'empty/', 'sub/', 'sub/b.bin'] alpha 8 0"));
    QProcess unzip;
    unzip.start("unzip", {"-t", path("x.zip")});
    QVERIFY(unzip.waitForFinished(30000));
    QCOMPARE(unzip.exitCode(), 0);
}

void TestQuaZipWrapper::passwordRoundTrip()
{
    // Entries are named by file name alone, so two files from different folders end up under the
    // same name.
    writeFile(path("other/a.txt"), "second alpha");
    QVERIFY(QuaZipWrapper::compressFiles(path("p.zip"), {path("src/a.txt"), path("other/a.txt")}, "s3cret"));
    // Two entries of the same name, both enciphered.
    QCOMPARE(python("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                    "print([i.filename for i in z.infolist()], [i.flag_bits & 1 for i in z.infolist()], "
                    "[z.open(i, pwd=b's3cret').read().decode() for i in z.infolist()])",
                    {path("p.zip")}),
             QString("['a.txt', 'a.txt'] [1, 1] ['alpha', 'second alpha']"));

    QuaZip zip(path("p.zip"));
    QVERIFY(zip.open(QuaZip::mdUnzip));
    // Traditional zip encryption can check a password by a byte or two only, so now and then a
    // wrong one is noticed no earlier than at the checksum, when data has been written already. No
    // file may remain in that case either. The open archive must also stay usable for the next
    // attempt.
    QVERIFY(!QuaZipWrapper::extractFile(&zip, "a.txt", path("wrong/a.txt"), "nope"));
    QVERIFY(!QFileInfo::exists(path("wrong/a.txt")));
    QVERIFY(QuaZipWrapper::extractFile(&zip, "a.txt", path("right/a.txt"), "s3cret"));
    zip.close();
    // Of two entries with the same name, extraction by name takes the first.
    QCOMPARE(readAll(path("right/a.txt")), QByteArray("alpha"));
    QCOMPARE(QuaZipWrapper::extractDir(path("p.zip"), path("dir"), "s3cret").size(), 2);
    QVERIFY(QuaZipWrapper::extractDir(path("p.zip"), path("dir2"), "nope").isEmpty());
    QCOMPARE(everything(path("dir2")), QStringList());
}

void TestQuaZipWrapper::flatAndEmptyCases()
{
    QVERIFY(QuaZipWrapper::compressFile(path("one.zip"), path("src/sub/b.bin")));
    QCOMPARE(QuaZipWrapper::getFileList(path("one.zip")), QStringList({"b.bin"}));

    // Without a target, extractFile() writes to the current folder. That is a setting of the whole
    // process, so it is put back before the next check: a failed check returns at once and would
    // leave later tests in a folder that gets deleted.
    const QString cwd = QDir::currentPath();
    QDir().mkpath(path("cwd"));
    QDir::setCurrent(path("cwd"));
    const QString written = QuaZipWrapper::extractFile(path("one.zip"), "b.bin");
    QDir::setCurrent(cwd);
    QCOMPARE(written, QDir(path("cwd")).absoluteFilePath("b.bin"));

    QDir().mkpath(path("only/inner"));
    QVERIFY(QuaZipWrapper::compressDir(path("only.zip"), path("only"), true));
    QCOMPARE(QuaZipWrapper::getFileList(path("only.zip")), QStringList({"inner/"}));
    QDir().mkpath(path("none"));
    // Packing an empty folder counts as success. Extracting the result gives an empty list, the
    // same answer as for an unreadable archive, so the list alone does not tell the two apart.
    QVERIFY(QuaZipWrapper::compressDir(path("none.zip"), path("none"), true));
    QVERIFY(QuaZipWrapper::extractDir(path("none.zip"), path("none-out")).isEmpty());
}

void TestQuaZipWrapper::archiveInsideFolderNotPacked()
{
    // The archive is created inside the folder being packed and must not pick up its own
    // half-written file.
    QVERIFY(QuaZipWrapper::compressDir(path("src/self.zip"), path("src"), true));
    QVERIFY(!QuaZipWrapper::getFileList(path("src/self.zip")).contains("self.zip"));
}

void TestQuaZipWrapper::folderLinksNotFollowed()
{
    writeFile(path("secret/key.txt"), "outside");
    // If the link were followed, key.txt from outside src would be packed under the link's name.
    // The prefix test below covers both the link and anything beneath it.
    QVERIFY(QFile::link(path("secret"), path("src/link-to-secret")));
    QVERIFY(QuaZipWrapper::compressDir(path("x.zip"), path("src"), true));
    for (const QString& name : QuaZipWrapper::getFileList(path("x.zip")))
        QVERIFY2(!name.startsWith("link-to-secret"), qPrintable(name));
}

void TestQuaZipWrapper::hostileEntriesStayInside()
{
    const QString target = path("target");
    const QString outsideAbs = path("abs-outside.txt");
    // Two entries climb out with "..", one has an absolute path, and one is a symbolic link: the
    // upper 16 bits of external_attr hold the Unix mode, and the entry's content, "..", is the
    // link's target. Through a real link, link/through.txt would land beside the target folder.
    const QString made = python("import zipfile,sys,stat\n"
                                "z=zipfile.ZipFile(sys.argv[1],'w')\n"
                                "z.writestr('good.txt','good')\n"
                                "z.writestr('../climb.txt','bad')\n"
                                "z.writestr('sub/../../climb2.txt','bad')\n"
                                "z.writestr(sys.argv[2],'bad')\n"
                                "i=zipfile.ZipInfo('link')\n"
                                "i.create_system=3\n"
                                "i.external_attr=(stat.S_IFLNK|0o777)<<16\n"
                                "z.writestr(i,'..')\n"
                                "z.writestr('link/through.txt','bad')\n"
                                "z.writestr('sub/ok.txt','ok')\n"
                                "z.close()\nprint('made')",
                                {path("hostile.zip"), outsideAbs});
    QCOMPARE(made, QString("made"));

    const QStringList written = QuaZipWrapper::extractDir(path("hostile.zip"), target);
    const QString root = QDir::cleanPath(target) + "/";
    // An entry that is refused does not end the extraction: sub/ok.txt comes last in the archive
    // and is still written.
    QVERIFY(written.contains(root + "good.txt"));
    QVERIFY(written.contains(root + "sub/ok.txt"));
    QVERIFY(!written.contains(root + "link"));
    QVERIFY(!QFileInfo::exists(path("climb.txt")));
    QVERIFY(!QFileInfo::exists(path("climb2.txt")));
    QVERIFY(!QFileInfo::exists(outsideAbs));
    QVERIFY(!QFileInfo(target + "/link").isSymLink());
    // Walks the whole temporary folder, not just target, and with QDir::System also sees links
    // that lead nowhere.
    QDirIterator it(path(""), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(!QFileInfo(it.next()).isSymLink(), qPrintable(it.filePath()));
    // "link/through.txt" is an ordinary file in an ordinary folder now.
    QCOMPARE(readAll(target + "/good.txt"), QByteArray("good"));
}

void TestQuaZipWrapper::cleanUpCoversEveryFolder()
{
    writeFile(path("x/f1"), "1");
    writeFile(path("x/d1/f2"), "2");
    writeFile(path("x/d2/f3"), "3");
    // The folders are listed before the files in them, yet a folder can only be removed once it is
    // empty, so handling the list strictly in order would leave d1 and d2 behind.
    QVERIFY(QuaZipWrapper::removeFile({path("x/d1/"), path("x/d1/f2"), path("x/d2/"), path("x/d2/f3"), path("x/f1")}));
    QCOMPARE(everything(path("x")), QStringList());
}

void TestQuaZipWrapper::failuresLeaveNothing()
{
    QVERIFY(!QuaZipWrapper::compressDir(path("gone.zip"), path("does-not-exist"), true));
    QVERIFY(!QFileInfo::exists(path("gone.zip")));
    // The first file exists and only the second is missing, so an archive already begun must be
    // removed again.
    QVERIFY(!QuaZipWrapper::compressFiles(path("gone2.zip"), {path("src/a.txt"), path("missing")}, nullptr));
    QVERIFY(!QFileInfo::exists(path("gone2.zip")));
    QVERIFY(QuaZipWrapper::extractDir(path("not-a-zip"), path("t")).isEmpty());
    QVERIFY(QuaZipWrapper::getFileList(path("not-a-zip")).isEmpty());
}

// Creates a QCoreApplication, so these tests run without a display platform.
QTEST_GUILESS_MAIN(TestQuaZipWrapper)
#include "tst_quazipwrapper.moc"
