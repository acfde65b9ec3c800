// Saved-state markers, cache clean-up and the user agent of browser starts.
#include "testenv.h"

#include "filesystemutil.h"
#include "processutil.h"
#include "systemvars.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

namespace {

// Creates the parent folders first, because QFile does not create missing directories when it
// opens a file. The single byte makes the file non-empty, and WriteOnly truncates a file that is
// already there.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
}

} // namespace

// All tests share one environment, made once in initTestCase(), so what one leaves on disk is
// still there for the next. Each cache test therefore works with its own crc value, and a new test
// needs an unused one.
class TestBrowserState : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

private slots:
    void initTestCase()
    {
        // The environment has to exist first, since both folders below are taken from it. They are
        // static settings, so they hold for every test in this process.
        m_env = std::make_unique<TestEnv>();
        FileSystemUtil::UserDataDir = m_env->documents();
        FileSystemUtil::AppDataDir = m_env->home();
        SystemVars::GetInstance()->domain = QStringLiteral("state.test");
    }

    void markerFollowsTheActions_data()
    {
        QTest::addColumn<bool>("isWorkspace");
        QTest::newRow("workspace") << true;
        QTest::newRow("screen") << false;
    }
    void markerFollowsTheActions()
    {
        QFETCH(bool, isWorkspace);
        const QString crc = isWorkspace ? QStringLiteral("W1a2b") : QStringLiteral("5c6d");
        const QString dir = FileSystemUtil::GetCacheDirectory(crc, isWorkspace);
        // The marker is a file named after the crc inside the crc's own cache folder: "5c6d" gives
        // <dir>/5c6d.
        const QString marker = dir + "/" + crc;
        // The return value tells whether the state exists after the call: false for Check on a
        // fresh crc, true after Create, false again after Destroy.
        QVERIFY(!ProcessUtil::ManageState(Enum::Check, crc, isWorkspace));
        QVERIFY(ProcessUtil::ManageState(Enum::Create, crc, isWorkspace));
        QVERIFY(QFileInfo(marker).isFile());
        QVERIFY(ProcessUtil::ManageState(Enum::Check, crc, isWorkspace));
        // None behaves like Create when passed here: the marker stays.
        QVERIFY(ProcessUtil::ManageState(Enum::None, crc, isWorkspace));
        QVERIFY(!ProcessUtil::ManageState(Enum::Destroy, crc, isWorkspace));
        QVERIFY(!ProcessUtil::ManageState(Enum::Check, crc, isWorkspace));
        if (!isWorkspace)
            QVERIFY(!QFileInfo::exists(dir)); // a screen's folder goes as a whole
    }

    // What a workspace keeps when it is closed for good.
    void workspaceCleanUpKeepsEvidenceAndData()
    {
        const QString crc = QStringLiteral("Wfeed");
        ProcessUtil::ManageState(Enum::Create, crc, true);
        const QString d = FileSystemUtil::GetCacheDirectory(crc, true);
        // The evidence folder is tried in two spellings and under two parents, "main/evidences"
        // here and "other/Evidences" below. Each has a loose file beside it that has to go.
        touch(d + "/main/evidences/e1.bin");
        touch(d + "/main/file.txt");
        touch(d + "/db/sub/x.db");
        touch(d + "/db/keep.db");
        touch(d + "/log/run.log");
        touch(d + "/cache/a");
        touch(d + "/cache/b");
        touch(d + "/top.txt");
        touch(d + "/other/Evidences/e2.bin");
        touch(d + "/other/loose.txt");
        touch(d + "/.hidden/inner/h.txt");
        touch(d + "/OSINT/sub/o.txt");

        QVERIFY(!ProcessUtil::ManageState(Enum::Destroy, crc, true));
        QVERIFY(QFileInfo::exists(d + "/main/evidences/e1.bin"));
        QVERIFY(!QFileInfo::exists(d + "/main/file.txt"));
        // In "db" the direct files stay and the subfolder goes; "OSINT" likewise stays as a folder
        // but loses "sub".
        QVERIFY(QFileInfo(d + "/db").isDir());
        QVERIFY(!QFileInfo::exists(d + "/db/sub"));
        QVERIFY(QFileInfo::exists(d + "/db/keep.db"));
        QVERIFY(QFileInfo::exists(d + "/log/run.log"));
        QVERIFY(!QFileInfo::exists(d + "/cache"));
        QVERIFY(!QFileInfo::exists(d + "/top.txt"));
        // The marker goes although the workspace folder stays, so a later Check does not take the
        // leftovers for a saved state.
        QVERIFY(!QFileInfo::exists(d + "/" + crc));
        QVERIFY(QFileInfo::exists(d + "/other/Evidences/e2.bin"));
        QVERIFY(!QFileInfo::exists(d + "/other/loose.txt"));
        QVERIFY(QFileInfo::exists(d + "/.hidden/inner/h.txt"));
        QVERIFY(QFileInfo(d + "/OSINT").isDir());
        QVERIFY(!QFileInfo::exists(d + "/OSINT/sub"));
        // "main" kept for its evidence arms no endless repeat.
        QTest::qWait(1200);
        QVERIFY(QFileInfo::exists(d + "/main/evidences/e1.bin"));
    }

    void deleteStateRemovesStateFiles()
    {
        const QString crc = QStringLiteral("77aa");
        ProcessUtil::ManageState(Enum::Create, crc, false);
        const QString d = FileSystemUtil::GetCacheDirectory(crc, false);
        touch(d + "/state.json");
        // The numbered subfolders leave a gap, -1 and then -4, so a clean-up that counts up and
        // stops at the first missing number would fail here.
        touch(d + "/" + crc + "-1/state.json");
        touch(d + "/" + crc + "-4/state.json");
        touch(d + "/" + crc + "-4/other.json");
        QVERIFY(!ProcessUtil::ManageState(Enum::DeleteState, crc, false));
        QVERIFY(!QFileInfo::exists(d + "/" + crc));
        QVERIFY(!QFileInfo::exists(d + "/state.json"));
        QVERIFY(!QFileInfo::exists(d + "/" + crc + "-1/state.json"));
        QVERIFY(!QFileInfo::exists(d + "/" + crc + "-4/state.json"));
        QVERIFY(QFileInfo::exists(d + "/" + crc + "-4/other.json"));
    }

    void userAgentFromConfiguration_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("agent");
        // A null QByteArray means that no file is written at all, which the test tells apart with
        // isNull().
        QTest::newRow("missing") << QByteArray() << QString();
        QTest::newRow("key") << QByteArray(R"({"useragent": "Agent/1.0", "theme": "x"})") << "Agent/1.0";
        QTest::newRow("no key") << QByteArray(R"({"theme": "x"})") << QString();
        QTest::newRow("array") << QByteArray(R"(["useragent"])") << QString();
        QTest::newRow("broken") << QByteArray("{\"useragent\": ") << QString();
    }
    void userAgentFromConfiguration()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, agent);
        const QString path = FileSystemUtil::getUserFileName(FileSystemUtil::ConfigFileName);
        // The rows share one folder, so the file of the row before has to go; otherwise "missing"
        // could read an old configuration.
        QFile::remove(path);
        if (!config.isNull()) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(config);
        }
        QCOMPARE(ProcessUtil::getUserAgent(), agent);
    }
};

// Creates the application object whose event loop qWait() runs, then calls the private slots in
// their order of declaration. The moc include below is needed because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_MAIN(TestBrowserState)
#include "tst_browserstate.moc"
