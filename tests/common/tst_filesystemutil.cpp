/*
 * Runs the file helpers of FileSystemUtil, and the writers of Util, SimpleCrypt and ZipArchive,
 * against real files below the folders TestEnv gives. Before each test, init() clears the root
 * folder and points the process-wide folder and domain settings at it again, so tests don't depend
 * on each other's files. Most tests then lay out files with put(), call a helper and compare
 * bytes, names or permission bits on disk. Failed writes are provoked in a forked child with a
 * file size limit, which ties these tests to POSIX.
 */
#include "filesystemutil.h"
#include "simplecrypt.h"
#include "systemvars.h"
#include "testenv.h"
#include "util.h"
#include "ziparchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QUuid>
#include <QtTest>
#include <csignal>
#include <functional>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Makes the parent folders and replaces the bytes of a file already there, whose permission bits
// stay as they were; tests that depend on a mode set it with chmod afterwards. The data is flushed
// when f goes out of scope. A failed QVERIFY marks the test as failed but returns from this helper
// only.
void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The marker text keeps a file that can't be opened apart from an empty one, so a comparison with
// expected bytes fails visibly.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Masks out the file type bits and keeps the permission, set-id and sticky bits. A missing file
// gives -1, which equals no mode, so a check for 0600 also proves that the file exists.
int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Runs `write` in a child whose files may not grow past `limit` bytes, as on a
// full file system; gives the child's answer (1 written, 0 refused, -1 died).
int writeInFullFileSystem(rlim_t limit, const std::function<bool()>& write)
{
    // The limit is set in a child because lowering the hard limit can't be undone by an ordinary
    // process and would hit the later tests. Files the child writes are seen by the parent;
    // changes to its memory are not.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // By default SIGXFSZ kills the process at the limit. Ignored, it lets the write call fail
        // with an error, which is what the code under test has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        ::_exit(write() ? 1 : 0);
    }
    // _exit() in the child skips exit handlers and static destructors, so nothing inherited from
    // the parent is cleaned up or flushed twice. A child ended by a signal has no exit code and is
    // reported as -1, which keeps a crash apart from a refused write.
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
} // namespace

// Each private slot is a test, except init() and the _data slots, which Qt Test calls by name to
// prepare the tests.
class TestFileSystemUtil : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void layout();
    void defaultUserFiles();
    void tempDirectories();
    void readAndWrite();
    void deleteDirFilesKeepsFoldersAndHidden();
    void dirSize();
    void copyTree();
    void eraseCacheDirs();
    void backupArchive();
    void fullFileSystemKeepsOldFile_data();
    void fullFileSystemKeepsOldFile();
    void privateModes();
    void ownersAloneWherever_data();
    void ownersAloneWherever();
    void failedArchiveKeepsTheOldOne();
    void machineIdWithoutSystemId();
    void saveDialogIsTheCallers_data();
    void saveDialogIsTheCallers();

private:
    // One environment serves the whole run, which is why init() has to empty it between tests.
    TestEnv m_env;
    // Stands in for the installation folder; init() makes it the working directory, and tests put
    // the default files into its jsons folder.
    QString m_install;
    // Names the folder that user files and caches sit in below their two base folders.
    const QString m_domain = QStringLiteral("d.example");
};

// Qt Test calls this before each test function and again before each data row. If a check in it
// fails, that test is not run.
void TestFileSystemUtil::init()
{
    // This also removes the install folder that an earlier test left as working directory, so the
    // folder must be made again and entered before a relative path is used.
    QDir(m_env.root()).removeRecursively();
    QDir().mkpath(m_env.documents());
    QDir().mkpath(m_env.tmp());
    m_install = m_env.root() + "/install";
    QDir().mkpath(m_install + "/jsons");
    QVERIFY(QDir::setCurrent(m_install));
    // These settings are shared by the whole process, so they are set each time in case a test or
    // the code under test changed them.
    FileSystemUtil::UserDataDir = m_env.documents();
    FileSystemUtil::AppDataDir = m_env.home();
    SystemVars::GetInstance()->domain = m_domain;
}

// Fixes where things live: user files below documents/domain, caches below home/domain, and
// installed defaults in jsons below the working directory.
void TestFileSystemUtil::layout()
{
    const QString u = m_env.documents() + "/" + m_domain;
    const QString a = m_env.home() + "/" + m_domain;
    QCOMPARE(FileSystemUtil::getUserFileName("config.json"), u + "/config.json");
    // The expected path starts from currentPath() and not m_install, as the two can differ in
    // spelling when a symbolic link is on the way.
    QCOMPARE(FileSystemUtil::getInstallDirJsonPath("theme-dark.json"), QDir::currentPath() + "/jsons/theme-dark.json");

    // The last argument picks the branch, true for w and false for s. A second id, if not empty,
    // adds one more level: 5d41402a and 5d41402a-2 give s/5d41402a/5d41402a-2.
    QCOMPARE(FileSystemUtil::CreateCacheDirectory("W1a2b3c", QString(), true), a + "/w/W1a2b3c");
    QCOMPARE(FileSystemUtil::CreateCacheDirectory("5d41402a", "5d41402a-2", false), a + "/s/5d41402a/5d41402a-2");
    QVERIFY(QFileInfo(a + "/w/W1a2b3c").isDir());
    QVERIFY(QFileInfo(a + "/s/5d41402a/5d41402a-2").isDir());
    QCOMPARE(FileSystemUtil::GetCacheDirectory("5d41402a", false), a + "/s/5d41402a");
    QCOMPARE(FileSystemUtil::GetCacheDirectory("Wnew", true), a + "/w/Wnew");
    QVERIFY(!QFileInfo::exists(a + "/w/Wnew")); // Get creates nothing
    QCOMPARE(FileSystemUtil::CreateCacheDirectory(), a + "/cache");
    QVERIFY(QFileInfo(a + "/cache").isDir());
}

// A default is copied only where the user has no file of that name: config.json exists and must
// keep its text, db.sqlite doesn't and must arrive.
void TestFileSystemUtil::defaultUserFiles()
{
    put(m_install + "/jsons/config.json", "{\"installed\": true}");
    put(m_install + "/jsons/db.sqlite", "installed db");
    const QString userConfig = FileSystemUtil::getUserFileName("config.json");
    // The text differs from the installed one, otherwise an overwritten user file would go
    // unnoticed.
    put(userConfig, "{\"mine\": true}");

    FileSystemUtil::copyDefaultUserFiles();
    QCOMPARE(contents(userConfig), QByteArray("{\"mine\": true}"));
    QCOMPARE(contents(FileSystemUtil::getUserFileName("db.sqlite")), QByteArray("installed db"));

    // A missing installed file leaves the user file missing, nothing else:
    // an installation without a default is normal, not worth a warning.
    QTest::failOnWarning(QRegularExpression("copyDefaultUserFile"));
    // The warning filter has to be set before this call and holds until the test function ends.
    FileSystemUtil::copyDefaultUserFile("theme-blue.json");
    QVERIFY(!QFileInfo::exists(FileSystemUtil::getUserFileName("theme-blue.json")));
}

void TestFileSystemUtil::tempDirectories()
{
    const QString path = FileSystemUtil::CreateTempDirectory();
    const QString parent = m_env.home() + "/" + m_domain + "/temp/";
    QVERIFY2(path.startsWith(parent), qPrintable(path));
    // The pattern is anchored at both ends and has no slash, so the new folder must lie directly
    // in temp, with a name of eight digits, a dash and nine digits.
    QVERIFY(QRegularExpression("^\\d{8}-\\d{9}$").match(path.mid(parent.size())).hasMatch());
    QVERIFY(QFileInfo(path).isDir());
}

void TestFileSystemUtil::readAndWrite()
{
    const QString path = m_env.root() + "/file.txt";
    // The two bytes c3 a9 are one character in UTF-8. Comparing raw bytes shows that text is
    // stored as UTF-8 with nothing added.
    QVERIFY(FileSystemUtil::writeToFile(path, QString::fromUtf8("first \xc3\xa9")));
    QCOMPARE(contents(path), QByteArray("first \xc3\xa9"));
    QVERIFY(FileSystemUtil::writeToFile(path, "second"));
    QCOMPARE(contents(path), QByteArray("second"));
    // The third argument switches from replacing to appending; without it the file would hold only
    // "+more".
    QVERIFY(FileSystemUtil::writeToFile(path, "+more", true));
    QCOMPARE(contents(path), QByteArray("second+more"));
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    QVERIFY(FileSystemUtil::writeToBinFile(path, QByteArray("\x00\x01", 2)));
    QCOMPARE(contents(path), QByteArray("\x00\x01", 2));

    // No folder: nothing written, no throw, caller can see it.
    QVERIFY(!FileSystemUtil::writeToFile(m_env.root() + "/no/such/file", "x"));
    QVERIFY(!FileSystemUtil::writeToBinFile(m_env.root() + "/no/such/file", "x"));
    QVERIFY(!QFileInfo::exists(m_env.root() + "/no"));

    // Replacing writes leave no temporary files beside the target.
    QCOMPARE(QDir(m_env.root()).entryList(QDir::Files), QStringList{"file.txt"});

    // An empty and a missing file both read as empty bytes; only the critical message tells them
    // apart.
    const QString empty = m_env.root() + "/empty";
    put(empty, QByteArray());
    QCOMPARE(FileSystemUtil::readFile(empty), QByteArray());
    const QString missing = m_env.root() + "/missing";
    // The expected message must be announced before the call that logs it. If it never comes, the
    // test fails.
    QTest::ignoreMessage(QtCriticalMsg, qPrintable("Couldn't find file " + missing));
    QCOMPARE(FileSystemUtil::readFile(missing), QByteArray());
}

// Only visible files directly in the folder go. A subfolder stays with its contents, and so does a
// hidden file.
void TestFileSystemUtil::deleteDirFilesKeepsFoldersAndHidden()
{
    const QString dir = m_env.root() + "/state";
    put(dir + "/a.marker", "1");
    put(dir + "/b", "2");
    put(dir + "/.hidden", "3");
    put(dir + "/sub/inner", "4");
    FileSystemUtil::deleteDirFiles(dir);
    QVERIFY(!QFileInfo::exists(dir + "/a.marker"));
    QVERIFY(!QFileInfo::exists(dir + "/b"));
    QVERIFY(QFileInfo::exists(dir + "/.hidden"));
    QVERIFY(QFileInfo::exists(dir + "/sub/inner"));
}

void TestFileSystemUtil::dirSize()
{
    const QString dir = m_env.root() + "/sized";
    put(dir + "/a", QByteArray(100, 'a'));
    put(dir + "/sub/b", QByteArray(50, 'b'));
    put(dir + "/.hid/c", QByteArray(1000, 'c')); // hidden folders are not entered
    // The size of a folder entry depends on the file system, so it is measured and not written as
    // a number. With 4096 bytes, for example, the expected sum is 100 + 50 + 4096 = 4246; the 1000
    // bytes in .hid must not show up in it.
    const qint64 folder = QFileInfo(dir + "/sub").size();
    QCOMPARE(FileSystemUtil::getDirSize(dir), 150 + folder);
    QCOMPARE(FileSystemUtil::getDirSize(m_env.root() + "/missing"), qint64(0));
}

void TestFileSystemUtil::copyTree()
{
    const QString src = m_env.root() + "/src";
    put(src + "/top.txt", "top");
    put(src + "/sub/inner.txt", "inner");
    put(src + "/.hidden", "h");

    // Into an existing target: everything but hidden entries, replacing files.
    const QString existing = m_env.root() + "/existing";
    put(existing + "/top.txt", "old");
    // The last argument says whether the source is removed afterwards. It must be false here,
    // since the second copy below reads the same source.
    FileSystemUtil::copyAndReplaceFolderContents(src, existing, false);
    QCOMPARE(contents(existing + "/top.txt"), QByteArray("top"));
    QCOMPARE(contents(existing + "/sub/inner.txt"), QByteArray("inner"));
    QVERIFY(!QFileInfo::exists(existing + "/.hidden"));

    // Into a target that does not exist: it is made, with the top-level files.
    const QString fresh = m_env.root() + "/fresh";
    FileSystemUtil::copyAndReplaceFolderContents(src, fresh, true);
    QVERIFY(QFileInfo(fresh + "/sub").isDir());
    QCOMPARE(contents(fresh + "/top.txt"), QByteArray("top"));
    QCOMPARE(contents(fresh + "/sub/inner.txt"), QByteArray("inner"));
    // The copy with true as last argument has moved the tree: the source is gone, hidden file
    // included.
    QVERIFY(!QFileInfo::exists(src));
}

// Both id-based branches, w and s, are removed as a whole, while the general cache folder stays.
void TestFileSystemUtil::eraseCacheDirs()
{
    FileSystemUtil::CreateCacheDirectory("W1", QString(), true);
    FileSystemUtil::CreateCacheDirectory("S1", "S1-1", false);
    const QString cache = FileSystemUtil::CreateCacheDirectory();
    FileSystemUtil::EraseCacheDirs();
    const QString a = m_env.home() + "/" + m_domain;
    QVERIFY(!QFileInfo::exists(a + "/w"));
    QVERIFY(!QFileInfo::exists(a + "/s"));
    QVERIFY(QFileInfo(cache).isDir());
}

void TestFileSystemUtil::backupArchive()
{
    put(FileSystemUtil::getUserFileName("config.json"), "{\"k\": 1}");
    put(FileSystemUtil::getUserFileName("db.sqlite"), "SQLite format 3");
    // The name holds the time in seconds, and the clock may tick during the call. Taking the time
    // on both sides allows for it: with 101559 before and 101600 after, either is accepted.
    const QString before = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    const QString archive = FileSystemUtil::backup();
    const QString after = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QVERIFY(!archive.isEmpty());
    const QString folder = FileSystemUtil::getUserFileName("Backup") + "/";
    QVERIFY(archive.startsWith(folder));
    const QString name = archive.mid(folder.size());
    QVERIFY2(name == before + "-ZarvoBrowser-Backup.zip" || name == after + "-ZarvoBrowser-Backup.zip",
             qPrintable(name));

    // The archive is opened with QuaZip itself, so the check doesn't depend on the project's own
    // zip code.
    QuaZip zip(archive);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QStringList names = zip.getFileNameList();
    // The list comparison fixes the order as well as the names, and shows that entries carry no
    // folder part.
    QCOMPARE(names, (QStringList{"config.json", "db.sqlite"}));
    QHash<QString, QByteArray> read;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        QVERIFY(file.open(QIODevice::ReadOnly));
        read.insert(zip.getCurrentFileName(), file.readAll());
    }
    QCOMPARE(read.value("config.json"), QByteArray("{\"k\": 1}"));
    QCOMPARE(read.value("db.sqlite"), QByteArray("SQLite format 3"));
    zip.close();

    // Two more within the same second each get a name of their own.
    QStringList names2{archive};
    for (int i = 0; i < 2; ++i) {
        const QString again = FileSystemUtil::backup();
        QVERIFY(!again.isEmpty());
        QVERIFY(again.endsWith("-ZarvoBrowser-Backup.zip"));
        QVERIFY2(!names2.contains(again), qPrintable(again));
        // The list grows with each round, so the third backup is compared with both earlier ones.
        names2 << again;
    }
    // Distinct names alone don't prove that the older archives survived, so each is looked for on
    // disk.
    for (const QString& one : names2)
        QVERIFY(QFileInfo::exists(one));
}

void TestFileSystemUtil::fullFileSystemKeepsOldFile_data()
{
    // The string selects a branch of the write lambda in the test; a name it doesn't know would
    // end up in the cipher branch.
    QTest::addColumn<QString>("writer");
    QTest::newRow("binary file") << "bin";
    QTest::newRow("text file") << "text";
    QTest::newRow("json document") << "json";
    QTest::newRow("cipher file") << "cipher";
}

// Every whole-file writer refuses a write that did not reach the disk, and
// keeps the old file, or none where there was none.
void TestFileSystemUtil::fullFileSystemKeepsOldFile()
{
    QFETCH(QString, writer);
    // File names are appended to this path without a separator, so it has to end in a slash.
    const QString folder = FileSystemUtil::getUserFileName(QString());
    QDir().mkpath(folder);
    const QString plain = m_env.root() + "/plain";
    QByteArray noise(64 * 1024, Qt::Uninitialized); // does not compress below the limit
    // The fixed seed gives the same bytes in each run. The 65536 bytes are filled as 16384 numbers
    // of four bytes.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    put(plain, noise);
    const QByteArray big(64 * 1024, 'n');
    // Gives all writers one form, a path in and success out, so the same checks serve each row.
    const auto write = [&](const QString& path) {
        if (writer == "bin")
            return FileSystemUtil::writeToBinFile(path, big);
        if (writer == "text")
            return FileSystemUtil::writeToFile(path, QString::fromLatin1(big));
        if (writer == "json") {
            // The outcome is judged by reading the file back: the old text has no "nnnn", so
            // finding it means that the new document arrived.
            Util::saveJson(path, QJsonDocument(QJsonObject{{"k", QString::fromLatin1(big)}}));
            return contents(path).contains("nnnn");
        }
        return SimpleCrypt::CreateForBinary().encryptFile(plain, path);
    };
    const QString config = folder + "config.json";
    put(config, "{\"mine\": true}\n");
    // The data is 65536 bytes, sixteen times the limit. The answer must be exactly 0, as -1 would
    // mean that the child died instead of reporting the failure.
    QCOMPARE(writeInFullFileSystem(4096, [&] { return write(config); }), 0);
    QCOMPARE(contents(config), QByteArray("{\"mine\": true}\n"));
    const QString fresh = folder + "osint.json";
    QCOMPARE(writeInFullFileSystem(4096, [&] { return write(fresh); }), 0);
    QVERIFY(!QFileInfo::exists(fresh));
    // The one name left shows that neither the fresh target nor a temporary file remained in the
    // listing.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"config.json"});

    // With room enough the same write goes through.
    QCOMPARE(writeInFullFileSystem(1024 * 1024, [&] { return write(config); }), 1);
    // A result above 4096 bytes proves that this writer's output really exceeds the small limit,
    // so the refusals above were caused by it.
    QVERIFY(contents(config).size() > 4096);
}

void TestFileSystemUtil::privateModes()
{
    const QString u = m_env.documents() + "/" + m_domain;
    const QString a = m_env.home() + "/" + m_domain;
    // Left by an older run with everyone's read rights.
    put(u + "/config.json", "{\"k\": 1}");
    put(u + "/db.sqlite", "SQLite format 3");
    put(u + "/domains_info.json", "{}");
    put(u + "/readme.txt", "mine");
    QDir().mkpath(a);
    // The modes are set explicitly, so the starting point is the same whatever umask the test runs
    // under.
    for (const QString& f : {u + "/config.json", u + "/db.sqlite", u + "/domains_info.json", u + "/readme.txt"})
        QVERIFY(::chmod(QFile::encodeName(f).constData(), 0644) == 0);
    QVERIFY(::chmod(QFile::encodeName(u).constData(), 0755) == 0);
    QVERIFY(::chmod(QFile::encodeName(a).constData(), 0755) == 0);

    FileSystemUtil::restrictUserFiles();
    QCOMPARE(modeOf(u), 0700);
    QCOMPARE(modeOf(a), 0700);
    QCOMPARE(modeOf(u + "/config.json"), 0600);
    QCOMPARE(modeOf(u + "/db.sqlite"), 0600);
    QCOMPARE(modeOf(u + "/domains_info.json"), 0600);
    QCOMPARE(modeOf(u + "/readme.txt"), 0644); // not ours to change
    QCOMPARE(contents(u + "/config.json"), QByteArray("{\"k\": 1}"));
    QCOMPARE(contents(u + "/db.sqlite"), QByteArray("SQLite format 3"));

    // New folders and files inside them are made the owner's alone.
    const QString made = m_env.home() + "/other.example";
    // Uses a folder of another domain, to show that the helper works on the path it is given and
    // not only on the current domain's folders.
    FileSystemUtil::createPrivateDir(made);
    QCOMPARE(modeOf(made), 0700);
    // A new file and then an existing one are written, since a mode can be lost on either path.
    QVERIFY(FileSystemUtil::writeToBinFile(u + "/osint.json", "{}"));
    QCOMPARE(modeOf(u + "/osint.json"), 0600);
    QVERIFY(FileSystemUtil::writeToBinFile(u + "/config.json", "{\"k\": 2}"));
    QCOMPARE(modeOf(u + "/config.json"), 0600);
    // If the backup gave an empty path, modeOf() would return -1 and the check would fail.
    QCOMPARE(modeOf(FileSystemUtil::backup()), 0600);
}

void TestFileSystemUtil::ownersAloneWherever_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("existing"); // a file others may read is there already
    // Seven writers get a row for a new file and five of them a second one, twelve rows in all.
    // The default copy has no second row because it leaves an existing user file alone.
    for (const char* writer : {"bin", "text", "append", "json", "cipher", "zip", "default copy"}) {
        QTest::newRow(qPrintable(QString("%1, new file").arg(writer))) << QString(writer) << false;
        // An append adds to what is there: only a new file is made.
        if (QString(writer) != "default copy" && QString(writer) != "append")
            QTest::newRow(qPrintable(QString("%1, over a file others read").arg(writer))) << QString(writer) << true;
    }
}

// Every writer of the user's data makes a file only its owner may read, in
// any folder and under the usual umask, and leaves nothing else beside it.
void TestFileSystemUtil::ownersAloneWherever()
{
    QFETCH(QString, writer);
    QFETCH(bool, existing);
    // Under umask 022 a file created with the common 0666 ends up as 0644, so the 0600 expected
    // below has to come from the writer itself.
    const mode_t umaskBefore = ::umask(022);
    // The umask belongs to the whole process. The guard puts it back even when a failed check
    // leaves the function early.
    const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    // The default copy chooses its own target in the user's folder; the other writers get a path
    // in Downloads, outside the folders of the application.
    const QString folder = writer == "default copy" ? m_env.documents() + "/" + m_domain : m_env.home() + "/Downloads";
    const QString path = folder + (writer == "default copy" ? "/config.json" : "/export.out");
    const QString plain = m_env.root() + "/plain";
    put(plain, "the user's data");
    put(m_install + "/jsons/config.json", "{\"domain\": \"d.example\"}");
    // The installed default is readable by others, so a copy that took over its permissions would
    // be caught.
    QVERIFY(::chmod(QFile::encodeName(m_install + "/jsons/config.json").constData(), 0644) == 0);
    QDir().mkpath(folder);
    // Opening an existing file and rewriting it keeps its mode, so this case fails for a writer
    // that sets rights only on creation.
    if (existing) {
        put(path, "old");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    }

    bool ok = false;
    // Two branches use the comma operator because their success is read from the disk after the
    // call: saveJson() by the key in the file, the default copy by the file's existence.
    if (writer == "bin")
        ok = FileSystemUtil::writeToBinFile(path, "data");
    else if (writer == "text")
        ok = FileSystemUtil::writeToFile(path, "data");
    else if (writer == "append")
        ok = FileSystemUtil::writeToFile(path, "data", true);
    else if (writer == "json")
        ok = (Util::saveJson(path, QJsonDocument(QJsonObject{{"k", 1}})), contents(path).contains("\"k\""));
    else if (writer == "cipher")
        ok = SimpleCrypt::CreateForBinary().encryptFile(plain, path);
    else if (writer == "zip")
        ok = ZipArchive::packFiles(path, {plain});
    else
        ok = (FileSystemUtil::copyDefaultUserFiles(), QFileInfo::exists(path));
    QVERIFY(ok);
    QCOMPARE(modeOf(path), 0600);
    // Hidden and system entries are listed too, so a temporary file with a leading dot would be
    // found.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QFileInfo(path).fileName()});
}

// An archive that cannot be packed leaves the archive of that name as it was,
// and no piece of the new one.
void TestFileSystemUtil::failedArchiveKeepsTheOldOne()
{
    const QString folder = m_env.documents() + "/" + m_domain + "/Backup";
    const QString archive = folder + "/kept.zip";
    const QString file = m_env.root() + "/one";
    put(file, "first");
    // Nothing in this test makes the Backup folder, so packFiles() has to create it for its
    // target.
    QVERIFY(ZipArchive::packFiles(archive, {file}));
    const QByteArray first = contents(archive);
    // The readable file comes first and the missing one second, so the failure concerns a list of
    // which one part could be packed.
    QVERIFY(!ZipArchive::packFiles(archive, {file, m_env.root() + "/missing"}));
    QCOMPARE(contents(archive), first);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"kept.zip"});
}

// A machine without an id of its own (a bare container) still has one, the
// same on every start.
void TestFileSystemUtil::machineIdWithoutSystemId()
{
    // An id given by the system is returned unchanged, and the next check shows that no file is
    // kept for it.
    QCOMPARE(FileSystemUtil::machineUniqueId("abc123"), QString("abc123"));
    const QString kept = m_env.home() + "/" + m_domain + "/machine-id";
    QVERIFY(!QFileInfo::exists(kept));

    const QString made = FileSystemUtil::machineUniqueId(QByteArray());
    QVERIFY(!QUuid::fromString(made).isNull());
    // The second call must find the id that the first one stored instead of making another.
    QCOMPARE(FileSystemUtil::machineUniqueId(QByteArray()), made);
    // The file holds the id alone, without even a line end.
    QCOMPARE(QString::fromUtf8(contents(kept)), made);
    QCOMPARE(modeOf(kept), 0600);

    // A damaged file is replaced by a new id.
    put(kept, "garbage");
    // The stored text is not a valid UUID, so a new id is made. The last comparison shows that it
    // was stored as well and the damage is not met again.
    const QString again = FileSystemUtil::machineUniqueId(QByteArray());
    QVERIFY(!QUuid::fromString(again).isNull());
    QVERIFY(again != made);
    QCOMPARE(FileSystemUtil::machineUniqueId(QByteArray()), again);
}

void TestFileSystemUtil::saveDialogIsTheCallers_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("answer");
    QTest::newRow("json") << "export.json"
                          << "JSON (*.json)"
                          << "/chosen/export.json";
    // The filter's label is in upper case while its pattern keeps the letters of the name. The
    // answer is spelled differently on purpose: it must come back as the dialog gave it.
    QTest::newRow("suffix kept as written") << "notes.TxT"
                                            << "TXT (*.TxT)"
                                            << "/chosen/notes.txt";
    QTest::newRow("last suffix only") << "a.tar.gz"
                                      << "GZ (*.gz)"
                                      << "/chosen/a.tar.gz";
    QTest::newRow("no suffix, no filter") << "export"
                                          << ""
                                          << "/chosen/export";
    // An empty answer means that the user cancelled, and it is passed on as an empty result.
    QTest::newRow("cancelled") << "export.json"
                               << "JSON (*.json)"
                               << "";
}

// The dialog is the caller's: it gets the title, the starting path in the
// Downloads folder and the filter, and its answer is the result.
void TestFileSystemUtil::saveDialogIsTheCallers()
{
    QFETCH(QString, fileName);
    QFETCH(QString, filter);
    QFETCH(QString, answer);
    QStringList asked;
    // The first argument must not influence the dialog: the word "ignored" appears nowhere in the
    // values expected below.
    const QString chosen = FileSystemUtil::getSaveFileName(
        "ignored", fileName, [&asked, &answer](const QString& title, const QString& start, const QString& offered) {
            asked << title << start << offered;
            return answer;
        });
    QCOMPARE(chosen, answer);
    // Each call of the dialog adds three entries, so a list of exactly three also shows that it
    // was asked once.
    QCOMPARE(asked, QStringList({"Select File", m_env.home() + "/Downloads/" + fileName, filter}));

    // Without a dialog nothing is chosen.
    QTest::ignoreMessage(QtWarningMsg, "FileSystemUtil::getSaveFileName no dialog to ask with");
    // A default-constructed SaveDialog holds no function to call, so the helper has to test for
    // that first, log the warning and return an empty name.
    QCOMPARE(FileSystemUtil::getSaveFileName("ignored", fileName, FileSystemUtil::SaveDialog()), QString());
}

// Even the save dialog test runs without a GUI, because the dialog is a function passed in by the
// caller.
QTEST_GUILESS_MAIN(TestFileSystemUtil)
#include "tst_filesystemutil.moc"
