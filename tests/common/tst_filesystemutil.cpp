#include "filesystemutil.h"
#include "systemvars.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtTest>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {
void put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}

class TestFileSystemUtil : public QObject {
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

private:
    TestEnv m_env;
    QString m_install;
    const QString m_domain = QStringLiteral("d.example");
};

void TestFileSystemUtil::init()
{
    QDir(m_env.root()).removeRecursively();
    QDir().mkpath(m_env.documents());
    QDir().mkpath(m_env.tmp());
    m_install = m_env.root() + "/install";
    QDir().mkpath(m_install + "/jsons");
    QVERIFY(QDir::setCurrent(m_install));
    FileSystemUtil::UserDataDir = m_env.documents();
    FileSystemUtil::AppDataDir = m_env.home();
    SystemVars::GetInstance()->domain = m_domain;
}

void TestFileSystemUtil::layout()
{
    const QString u = m_env.documents() + "/" + m_domain;
    const QString a = m_env.home() + "/" + m_domain;
    QCOMPARE(FileSystemUtil::getUserFileName("config.json"), u + "/config.json");
    QCOMPARE(FileSystemUtil::getInstallDirJsonPath("theme-dark.json"), QDir::currentPath() + "/jsons/theme-dark.json");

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

void TestFileSystemUtil::defaultUserFiles()
{
    put(m_install + "/jsons/config.json", "{\"installed\": true}");
    put(m_install + "/jsons/db.sqlite", "installed db");
    const QString userConfig = FileSystemUtil::getUserFileName("config.json");
    put(userConfig, "{\"mine\": true}");

    FileSystemUtil::copyDefaultUserFiles();
    QCOMPARE(contents(userConfig), QByteArray("{\"mine\": true}"));
    QCOMPARE(contents(FileSystemUtil::getUserFileName("db.sqlite")), QByteArray("installed db"));

    // A missing installed file leaves the user file missing, nothing else:
    // an installation without a default is normal, not worth a warning.
    QTest::failOnWarning(QRegularExpression("copyDefaultUserFile"));
    FileSystemUtil::copyDefaultUserFile("theme-blue.json");
    QVERIFY(!QFileInfo::exists(FileSystemUtil::getUserFileName("theme-blue.json")));
}

void TestFileSystemUtil::tempDirectories()
{
    const QString path = FileSystemUtil::CreateTempDirectory();
    const QString parent = m_env.home() + "/" + m_domain + "/temp/";
    QVERIFY2(path.startsWith(parent), qPrintable(path));
    QVERIFY(QRegularExpression("^\\d{8}-\\d{9}$").match(path.mid(parent.size())).hasMatch());
    QVERIFY(QFileInfo(path).isDir());
}

void TestFileSystemUtil::readAndWrite()
{
    const QString path = m_env.root() + "/file.txt";
    QVERIFY(FileSystemUtil::writeToFile(path, QString::fromUtf8("first \xc3\xa9")));
    QCOMPARE(contents(path), QByteArray("first \xc3\xa9"));
    QVERIFY(FileSystemUtil::writeToFile(path, "second"));
    QCOMPARE(contents(path), QByteArray("second"));
    QVERIFY(FileSystemUtil::writeToFile(path, "+more", true));
    QCOMPARE(contents(path), QByteArray("second+more"));
    QVERIFY(FileSystemUtil::writeToBinFile(path, QByteArray("\x00\x01", 2)));
    QCOMPARE(contents(path), QByteArray("\x00\x01", 2));

    // No folder: nothing written, no throw, caller can see it.
    QVERIFY(!FileSystemUtil::writeToFile(m_env.root() + "/no/such/file", "x"));
    QVERIFY(!FileSystemUtil::writeToBinFile(m_env.root() + "/no/such/file", "x"));
    QVERIFY(!QFileInfo::exists(m_env.root() + "/no"));

    // Replacing writes leave no temporary files beside the target.
    QCOMPARE(QDir(m_env.root()).entryList(QDir::Files), QStringList{"file.txt"});

    const QString empty = m_env.root() + "/empty";
    put(empty, QByteArray());
    QCOMPARE(FileSystemUtil::readFile(empty), QByteArray());
    const QString missing = m_env.root() + "/missing";
    QTest::ignoreMessage(QtCriticalMsg, qPrintable("Couldn't find file " + missing));
    QCOMPARE(FileSystemUtil::readFile(missing), QByteArray());
}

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
    QVERIFY(!QFileInfo::exists(src));
}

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
    const QString before = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    const QString archive = FileSystemUtil::backup();
    const QString after = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QVERIFY(!archive.isEmpty());
    const QString folder = FileSystemUtil::getUserFileName("Backup") + "/";
    QVERIFY(archive.startsWith(folder));
    const QString name = archive.mid(folder.size());
    QVERIFY2(name == before + "-ZarvoBrowser-Backup.zip" || name == after + "-ZarvoBrowser-Backup.zip", qPrintable(name));

    QuaZip zip(archive);
    QVERIFY(zip.open(QuaZip::mdUnzip));
    QStringList names = zip.getFileNameList();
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
        names2 << again;
    }
    for (const QString& one : names2)
        QVERIFY(QFileInfo::exists(one));
}

QTEST_GUILESS_MAIN(TestFileSystemUtil)
#include "tst_filesystemutil.moc"
