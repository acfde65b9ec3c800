// The user's files against a typo: a "config.json" that does not parse is
// kept beside itself byte for byte, told once in a box and in the log, and
// never written over, at start-up and by a theme switch; the run goes on with
// the defaults and no cloud merge. Whatever else stands in its place (a
// folder, a link, a fifo, a device, a huge file) is not read and is moved
// aside as it is. A write changes only the values the program owns and
// leaves the rest of the user's text as it was. The downloaded settings files
// are only replaced by a sound download.
#include "asnobody.h"
#include "controller.h"
#include "design.h"
#include "filesystemutil.h"
#include "processutil.h"
#include "servicesprocess.h"
#include "systemvars.h"
#include "testenv.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QRegularExpression>
#include <QtTest>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <memory>
#include <quazip/quazip.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
const QString kDomain = QStringLiteral("zarvo.test");

using testfiles::readAll;
using testfiles::writeFile;

// Counts the log lines that match while it lives; they still reach Qt Test.
class LogCount
{
public:
    explicit LogCount(const QRegularExpression& pattern)
    {
        s_pattern = pattern;
        s_count = 0;
        s_previous = qInstallMessageHandler(&LogCount::handler);
    }
    ~LogCount() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count; }

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_pattern.match(text).hasMatch())
            ++s_count;
        s_previous(type, context, text);
    }
    static inline QRegularExpression s_pattern;
    static inline int s_count = 0;
    static inline QtMessageHandler s_previous = nullptr;
};

struct stat entryOf(const QString& path)
{
    struct stat st = {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

int modeOf(const QString& path)
{
    return int(entryOf(path).st_mode & 07777);
}

QString parserProblem(const QByteArray& damaged)
{
    QJsonParseError error;
    QJsonDocument::fromJson(damaged, &error);
    return QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset);
}

// A reader that waits on a fifo is let go after a while by opening the other
// end, so that such a fault shows as a failed check, not as a hang.
class FifoRelease
{
public:
    explicit FifoRelease(const QString& path)
    {
        m_thread = std::thread([path, done = m_done.get_future()] {
            if (done.wait_for(std::chrono::seconds(3)) == std::future_status::ready)
                return;
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~FifoRelease()
    {
        m_done.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_done;
    std::thread m_thread;
};

// The boxes that tell of an unreadable settings file, taken off the screen.
QStringList takeBoxes()
{
    QStringList texts;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (box && box->text().contains("could not be read")) {
            texts << box->text();
            delete box;
        }
    }
    return texts;
}
} // namespace

class TestUserConfig : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    int m_run = 0;
    ServicesProcess m_services;

    QString user(const QString& name = QString()) const
    {
        return FileSystemUtil::UserDataDir + "/" + kDomain + (name.isEmpty() ? QString() : "/" + name);
    }

    QStringList keptCopies() const
    {
        return QDir(user()).entryList({"config.json.unreadable-*"}, QDir::Files | QDir::Hidden);
    }

    // Whatever was kept aside: files, folders, links, fifos.
    QStringList keptEntries() const
    {
        return QDir(user()).entryList({"config.json.unreadable-*"},
                                      QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // Starts the controller on the user folder as the program does.
    std::unique_ptr<Controller> startController(int* keptLines = nullptr)
    {
        LogCount lines(QRegularExpression("^UserConfig::read cannot use .*config\\.json: .*; kept it unchanged as "));
        auto controller = std::make_unique<Controller>(nullptr, nullptr);
        controller->Init(nullptr);
        if (keptLines)
            *keptLines = lines.count();
        return controller;
    }

    static ino_t inodeOf(const QString& path) { return entryOf(path).st_ino; }

    QStringList contentRequests() const
    {
        QStringList paths;
        for (const QJsonObject& e : m_services.logEntries("content"))
            paths << e.value("path").toString().mid(9);
        return paths;
    }

    void useServices()
    {
        QVERIFY2(m_services.start(), qPrintable(m_services.error()));
        // Folders of this case alone.
        const QString root = m_env.root() + QStringLiteral("/run%1").arg(++m_run);
        FileSystemUtil::UserDataDir = root + "/Documents";
        FileSystemUtil::AppDataDir = root + "/home";
        SystemVars* vars = SystemVars::GetInstance();
        vars->domain = kDomain;
        vars->contentUrl = m_services.url("/content/");
        vars->ipEndpoints = {m_services.url("/ip/1")};
        QDir().mkpath(user());
    }

    // The one kept copy is the damaged file byte for byte, and the box and
    // the log line named its path, the parser's message and the copy.
    void checkKept(const QByteArray& damaged, QString problem, int logLines)
    {
        if (problem.isEmpty()) {
            QJsonParseError error;
            QJsonDocument::fromJson(damaged, &error);
            QVERIFY(error.error != QJsonParseError::NoError);
            problem = QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset);
        }
        const QStringList kept = keptCopies();
        QCOMPARE(kept.size(), 1);
        QVERIFY2(QRegularExpression("^config\\.json\\.unreadable-\\d{8}-\\d{9}$").match(kept.first()).hasMatch(),
                 qPrintable(kept.first()));
        QCOMPARE(readAll(user(kept.first())), damaged);
        QCOMPARE(logLines, 1);
        const QStringList boxes = takeBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(user("config.json")) && boxes.first().contains(problem)
                     && boxes.first().contains(user(kept.first())),
                 qPrintable(boxes.first()));
    }

private slots:
    void initTestCase()
    {
        // Installed theme files are read from "jsons" of the working folder.
        QVERIFY(QDir::setCurrent(QStringLiteral(ZARVO_BIN_DIR)));
    }

    void cleanup()
    {
        takeBoxes();
        m_services.stop();
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QString>("problem"); // empty: the parser's message and offset
        const QByteArray good = R"({"python":"/opt/py","update.from.cloud":false,"theme":"theme-dark.json"})";
        QTest::newRow("stray comma") << QByteArray(
            R"({"python":"/opt/py","update.from.cloud":false,"theme":"theme-dark.json",})")
                                     << "";
        QTest::newRow("truncated") << good.left(40) << "";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("binary") << QByteArray("\x00\x9f\xffPK\x03\x04 \x01", 10) << "";
        QTest::newRow("array") << QByteArray(R"([{"python":"/opt/py","update.from.cloud":false}])")
                               << "a JSON array, not an object, at offset 0";
    }

    // At start-up: kept aside and told, no cloud merge over it, the defaults
    // hold, and what is set in this run starts a fresh file.
    void damagedFiles()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QString, problem);
        useServices();
        writeFile(user("config.json"), damaged);

        std::unique_ptr<Controller> controller;
        {
            LogCount lines(QRegularExpression("^UserConfig::read cannot use .*config\\.json: .*; kept it unchanged as "
                                              ".*config\\.json\\.unreadable-.*; the defaults hold this run$"));
            controller = std::make_unique<Controller>(nullptr, nullptr);
            controller->Init(nullptr);
            checkKept(damaged, problem, lines.count());
        }
        QVERIFY(!contentRequests().contains("config.json"));
        QVERIFY(!QFileInfo::exists(user("config.json")));
        QCOMPARE(controller->pythonDirectory(), QString());
        QCOMPARE(qobject_cast<Design*>(controller->design())->theme(), 1);
        QVERIFY(controller->searchEngines().isEmpty());

        // The close-time backup holds the settings database even so.
        controller->Destroy();
        const QStringList backups = QDir(user("Backup")).entryList(QDir::Files);
        QCOMPARE(backups.size(), 1);
        QuaZip zip(user("Backup/" + backups.first()));
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QCOMPARE(zip.getFileNameList(), QStringList{"db.sqlite"});

        controller->setPythonDirectory("/opt/new");
        QCOMPARE(QJsonDocument::fromJson(readAll(user("config.json"))).object(), QJsonObject({{"python", "/opt/new"}}));
        QCOMPARE(readAll(user(keptCopies().value(0))), damaged);
        QVERIFY(takeBoxes().isEmpty());
    }

    void themeSwitchKeepsDamagedFile_data() { damagedFiles_data(); }

    // A file damaged while the program runs is kept aside by the next writer
    // instead of being replaced by it.
    void themeSwitchKeepsDamagedFile()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QString, problem);
        useServices();
        writeFile(user("config.json"), R"({"python":"/opt/py","update.from.cloud":false})");
        Controller controller(nullptr, nullptr);
        controller.Init(nullptr);
        QCOMPARE(controller.pythonDirectory(), QString("/opt/py"));

        writeFile(user("config.json"), damaged);
        LogCount lines(QRegularExpression("^UserConfig::read cannot use .*config\\.json: .*; kept it unchanged as "));
        controller.switchTheme(2);
        checkKept(damaged, problem, lines.count());
        QCOMPARE(QJsonDocument::fromJson(readAll(user("config.json"))).object(),
                 QJsonObject({{"theme", "theme-blue.json"}}));
        QCOMPARE(qobject_cast<Design*>(controller.design())->theme(), 2);
    }

    void damagedEntriesAreKeptAsTheyAre_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem"); // empty: the parser's message and offset
        QTest::addColumn<bool>("byRights");   // depends on file rights: run as a user that is not root
        QTest::newRow("folder") << "folder"
                                << "it is a folder, not a file" << true;
        QTest::newRow("link to a damaged file elsewhere") << "link"
                                                          << "" << true;
        QTest::newRow("file others may read") << "0644"
                                              << "" << true;
        QTest::newRow("file its owner may only read") << "0444"
                                                      << "" << true;
        QTest::newRow("fifo") << "fifo"
                              << "it is not a regular file" << false;
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "it is not a regular file" << false;
        QTest::newRow("larger than 16 MiB") << "large"
                                            << "it is larger than 16 MiB" << false;
    }

    // At start-up the entry is moved aside as it is and told; a folder stays
    // open to its owner, nothing a link points at changes, a regular file
    // loses only the rights of group and others.
    void damagedEntriesAreKeptAsTheyAre()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        QFETCH(bool, byRights);
        if (byRights)
            ZARVO_AS_NOBODY();
        useServices();
        const QString path = user("config.json");
        const QByteArray typo = R"({"python":"/opt/py",})";
        const QString elsewhere = m_env.root() + QStringLiteral("/elsewhere%1.json").arg(m_run);
        const QByteArray large =
            "{\"python\": \"/opt/py\", \"pad\": \"" + QByteArray(int(FileSystemUtil::ConfigMaxBytes), 'a') + "\"}";
        const QByteArray local = QFile::encodeName(path);
        if (kind == "folder") {
            writeFile(path + "/notes.txt", "mine");
            QCOMPARE(::chmod(local.constData(), 0755), 0);
        } else if (kind == "link") {
            writeFile(elsewhere, typo);
            QCOMPARE(::chmod(QFile::encodeName(elsewhere).constData(), 0644), 0);
            QVERIFY(QFile::link(elsewhere, path));
        } else if (kind == "0644" || kind == "0444") {
            writeFile(path, typo);
            QCOMPARE(::chmod(local.constData(), kind == "0644" ? 0644 : 0444), 0);
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(local.constData(), 0600), 0);
        } else if (kind == "zero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            writeFile(path, large);
        }
        if (problem.isEmpty())
            problem = parserProblem(typo);

        int lines = 0;
        std::unique_ptr<Controller> controller;
        {
            FifoRelease release(path);
            controller = startController(&lines);
        }

        QCOMPARE(entryOf(path).st_mode, mode_t(0));
        const QStringList kept = keptEntries();
        QCOMPARE(kept.size(), 1);
        const QString keptPath = user(kept.first());
        const mode_t type = entryOf(keptPath).st_mode & S_IFMT;
        if (kind == "folder") {
            QCOMPARE(type, mode_t(S_IFDIR));
            QCOMPARE(modeOf(keptPath), 0755);
            QCOMPARE(readAll(keptPath + "/notes.txt"), QByteArray("mine"));
        } else if (kind == "link" || kind == "zero") {
            QCOMPARE(type, mode_t(S_IFLNK));
            const QString target = kind == "link" ? elsewhere : QStringLiteral("/dev/zero");
            QCOMPARE(QFileInfo(keptPath).symLinkTarget(), target);
            struct stat st = {};
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 0777), kind == "link" ? 0644 : 0666);
            if (kind == "link")
                QCOMPARE(readAll(elsewhere), typo);
        } else if (kind == "fifo") {
            QCOMPARE(type, mode_t(S_IFIFO));
        } else {
            QCOMPARE(type, mode_t(S_IFREG));
            QCOMPARE(modeOf(keptPath), kind == "0444" ? 0400 : 0600);
            QCOMPARE(readAll(keptPath), kind == "large" ? large : typo);
        }
        QCOMPARE(lines, 1);
        const QStringList boxes = takeBoxes();
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().contains(path) && boxes.first().contains(problem) && boxes.first().contains(keptPath),
                 qPrintable(boxes.first()));
        QCOMPARE(controller->pythonDirectory(), QString());
        QCOMPARE(qobject_cast<Design*>(controller->design())->theme(), 1);
    }

    // The other readers of the file (the theme, the browser's user agent) do
    // not wait on a fifo in its place either.
    void otherReadersDoNotWaitOnAFifo()
    {
        useServices();
        const QString path = user("config.json");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        FifoRelease release(path);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(ProcessUtil::getUserAgent(), QString());
        QVERIFY2(clock.elapsed() < 2000, "the user agent waited on the fifo");
        clock.restart();
        std::unique_ptr<Design> design(Design::Create());
        QVERIFY2(clock.elapsed() < 2000, "the theme waited on the fifo");
        QCOMPARE(design->theme(), 1);
        QCOMPARE(keptEntries().size(), 1);
        QCOMPARE(takeBoxes().size(), 1);
    }

    void writesKeepTheUsersText_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("change");   // "python" or "theme"
        QTest::addColumn<QByteArray>("after"); // empty: the file is not written at all
        QTest::newRow("number too large for 64 bits")
            << QByteArray("{\n    \"python\": \"/opt/py\",\n    \"seed\": 123456789012345678901234567890,\n"
                          "    \"update.from.cloud\": false\n}\n")
            << "python"
            << QByteArray("{\n    \"python\": \"/opt/new\",\n    \"seed\": 123456789012345678901234567890,\n"
                          "    \"update.from.cloud\": false\n}\n");
        QTest::newRow("repeated key")
            << QByteArray(R"({"update.from.cloud": false, "x": 1, "x": 2, "python": "/opt/py"})") << "python"
            << QByteArray(R"({"update.from.cloud": false, "x": 1, "x": 2, "python": "/opt/new"})");
        QTest::newRow("new key at the end, in the file's own layout")
            << QByteArray("{\n  \"update.from.cloud\": false,\n  \"custom\": \"\\u00e9t\\u00e9\"\n}\n") << "theme"
            << QByteArray("{\n  \"update.from.cloud\": false,\n  \"custom\": \"\\u00e9t\\u00e9\",\n"
                          "  \"theme\": \"theme-dark.json\"\n}\n");
        QTest::newRow("the value it has already")
            << QByteArray("{\n    \"theme\": \"theme-dark.json\",\n    \"update.from.cloud\": false\n}\n") << "theme"
            << QByteArray();
    }

    // A change through the settings rewrites only its own value.
    void writesKeepTheUsersText()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, change);
        QFETCH(QByteArray, after);
        useServices();
        const QString path = user("config.json");
        writeFile(path, before);
        auto controller = startController();
        const ino_t inode = inodeOf(path);
        if (change == "python")
            controller->setPythonDirectory("/opt/new");
        else
            controller->switchTheme(0);
        if (after.isEmpty()) {
            QCOMPARE(readAll(path), before);
            QCOMPARE(inodeOf(path), inode);
        } else {
            QCOMPARE(readAll(path), after);
        }
        QVERIFY(takeBoxes().isEmpty());
    }

    // The cloud merge writes what it changed, once: a second start with the
    // same download leaves the file alone.
    void cloudMergeWritesOnlyWhatChanged()
    {
        useServices();
        const QString path = user("config.json");
        writeFile(path, "{\n    \"python\": \"/opt/py\",\n    \"seed\": 123456789012345678901234567890,\n"
                        "    \"useragent\": \"Old/1\"\n}\n");
        startController();
        const QByteArray merged = readAll(path);
        QVERIFY2(merged.startsWith("{\n    \"python\": \"/opt/py\",\n    \"seed\": 123456789012345678901234567890,\n"),
                 merged.constData());
        const QJsonObject values = QJsonDocument::fromJson(merged).object();
        QVERIFY(!values.contains("useragent"));
        QCOMPARE(values.value("defaulturl").toString(), QString("https://start.zarvo.example/"));
        QCOMPARE(values.value("password.managers").toArray().size(), 2);
        const ino_t inode = inodeOf(path);

        auto again = startController();
        QCOMPARE(again->defaultUrl(), QString("https://start.zarvo.example/"));
        QCOMPARE(readAll(path), merged);
        QCOMPARE(inodeOf(path), inode);
    }

    // The downloaded settings files hold nothing the user set: a damaged copy
    // is replaced by a sound download.
    void damagedDownloadedFilesAreReplaced_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("key");
        QTest::newRow("domain settings") << "domains_settings.json"
                                         << "domains";
        QTest::newRow("OSINT settings") << "osint.json"
                                        << "tools";
    }

    void damagedDownloadedFilesAreReplaced()
    {
        QFETCH(QString, file);
        QFETCH(QString, key);
        useServices();
        writeFile(user(file), R"({"tools": [1, 2,)");
        Controller controller(nullptr, nullptr);
        QVERIFY(QJsonDocument::fromJson(readAll(user(file))).object().contains(key));
    }
};

QTEST_MAIN(TestUserConfig)
#include "tst_userconfig.moc"
