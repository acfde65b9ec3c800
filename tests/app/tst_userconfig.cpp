// The user's files against a typo: a "config.json" that does not parse is
// kept beside itself byte for byte, told once in a box and in the log, and
// never written over, at start-up and by a theme switch; the run goes on with
// the defaults and no cloud merge. The downloaded settings files are only
// replaced by a sound download.
#include "controller.h"
#include "design.h"
#include "filesystemutil.h"
#include "servicesprocess.h"
#include "systemvars.h"
#include "testenv.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QRegularExpression>
#include <QtTest>
#include <memory>
#include <quazip/quazip.h>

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
