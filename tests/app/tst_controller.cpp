// The controller core against the services stand-in: content downloads and
// what they may and may not replace, the configuration merge, the built-in
// regular expressions, themes, rating sort and counters, the update check
// through the maintenance tool stand-in, and the close prompt with its backup.
#include "browserinstancebase.h"
#include "contentsync.h"
#include "controller.h"
#include "databasewrapper.h"
#include "design.h"
#include "designcolor.h"
#include "filesystemutil.h"
#include "regex.h"
#include "servicesprocess.h"
#include "systemvars.h"
#include "testenv.h"
#include "usagecounters.h"
#include "workspace.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <memory>
#include <quazip/quazip.h>

namespace {
// Doubles as the name of the user's folder below UserDataDir, see user().
const QString kDomain = QStringLiteral("zarvo.test");

// Gives an empty object for a missing file, broken JSON or a root that is not an object. Lookups
// in it then yield undefined values, so a caller's comparison fails instead of crashing.
QJsonObject readJson(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Returns void because QVERIFY leaves the function with a plain return. The parent folders are
// created first, so tests can write below folders that do not exist yet.
void writeJson(const QString& path, const QJsonObject& o)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(o).toJson());
}

// Writes the bytes as they are, for files that need not be JSON, such as a script or a made-up
// archive.
void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}
} // namespace

class TestController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    // One object serves all tests: useServices() starts it and cleanup() stops it, so each test
    // can start it with other options.
    ServicesProcess m_services;

    // With an empty name this is the user's folder itself; user("config.json") gives
    // <UserDataDir>/zarvo.test/config.json.
    QString user(const QString& name = QString()) const
    {
        return FileSystemUtil::UserDataDir + "/" + kDomain + (name.isEmpty() ? QString() : "/" + name);
    }

    // Folders of this test and the services at their defaults.
    void freshFolders(const QString& contentBase)
    {
        m_env = std::make_unique<TestEnv>();
        FileSystemUtil::UserDataDir = m_env->documents();
        FileSystemUtil::AppDataDir = m_env->home();
        // SystemVars is one shared instance, so values set by an earlier test would live on; every
        // setup writes them anew.
        SystemVars* vars = SystemVars::GetInstance();
        vars->domain = kDomain;
        vars->contentUrl = contentBase;
        vars->ipEndpoints = {m_services.url("/ip/1")};
        QDir().mkpath(user());
    }

    void useServices(const QStringList& options = {})
    {
        QVERIFY2(m_services.start(options), qPrintable(m_services.error()));
        freshFolders(m_services.url("/content/"));
    }

    QStringList contentRequests() const
    {
        QStringList paths;
        // The log keeps the order of arrival, so callers can check the sequence as well as the
        // set. mid(9) cuts off the nine characters of "/content/": "/content/config.json" becomes
        // "config.json".
        for (const QJsonObject& e : m_services.logEntries("content"))
            paths << e.value("path").toString().mid(9);
        return paths;
    }

private slots:
    void initTestCase()
    {
        // Installed theme files are read from "jsons" of the working folder.
        QVERIFY(QDir::setCurrent(QStringLiteral(ZARVO_BIN_DIR)));
    }

    // Runs after every test function and every data row, also after a failed one. Controllers are
    // locals of the tests and are already destroyed when the folders are removed here.
    void cleanup()
    {
        m_services.stop();
        m_env.reset();
    }

    void mergeConfiguration_data()
    {
        QTest::addColumn<QJsonObject>("userConfig");
        QTest::addColumn<QJsonObject>("downloaded");
        QTest::addColumn<QJsonObject>("expected");

        // Five keys belong to the download; "theme" is added to show that a key outside this set
        // is not taken from it.
        const QJsonObject full{{"defaulturl", "https://new/"},          {"useragents_win", QJsonArray{"win"}},
                               {"useragents_unix", QJsonArray{"unix"}}, {"password.managers", QJsonArray{"pm"}},
                               {"search.engines", QJsonArray{"se"}},    {"theme", "not taken"}};
        // "useragent" and "useragents" vanish although the download does not mention them, while
        // "theme" and "mine" keep the user's values.
        QTest::newRow("owned keys replaced, others kept")
            << QJsonObject{{"defaulturl", "https://old/"}, {"useragent", "UA"},          {"useragents", 1},
                           {"useragents_win", "old"},      {"theme", "theme-dark.json"}, {"mine", 42}}
            << full
            << QJsonObject{{"defaulturl", "https://new/"},
                           {"useragents_win", QJsonArray{"win"}},
                           {"useragents_unix", QJsonArray{"unix"}},
                           {"password.managers", QJsonArray{"pm"}},
                           {"search.engines", QJsonArray{"se"}},
                           {"theme", "theme-dark.json"},
                           {"mine", 42}};
        // The result has no "theme": the merge leaves the downloaded one out even when the user
        // has none.
        QTest::newRow("empty user configuration") << QJsonObject() << full
                                                  << QJsonObject{{"defaulturl", "https://new/"},
                                                                 {"useragents_win", QJsonArray{"win"}},
                                                                 {"useragents_unix", QJsonArray{"unix"}},
                                                                 {"password.managers", QJsonArray{"pm"}},
                                                                 {"search.engines", QJsonArray{"se"}}};
        // "search.engines" belongs to the download, so its absence there removes the user's old
        // list. "python" is the user's and stays.
        QTest::newRow("download lacking keys drops them")
            << QJsonObject{{"defaulturl", "https://old/"}, {"search.engines", QJsonArray{"old"}}, {"python", "/p"}}
            << QJsonObject{{"defaulturl", "https://new/"}}
            << QJsonObject{{"defaulturl", "https://new/"}, {"python", "/p"}};
    }

    void mergeConfiguration()
    {
        QFETCH(QJsonObject, userConfig);
        QFETCH(QJsonObject, downloaded);
        QFETCH(QJsonObject, expected);
        // The merge is a static function on two objects, so these rows need neither folders nor a
        // Controller. QJsonObject compares by content, so the order of keys in a row is free.
        QCOMPARE(ContentSync::mergeConfiguration(userConfig, downloaded), expected);
    }

    // Every colour key in every section of the three installed themes.
    void themeFilesComplete_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("dark") << "theme-dark.json";
        QTest::newRow("light") << "theme-light.json";
        QTest::newRow("blue") << "theme-blue.json";
    }

    void themeFilesComplete()
    {
        QFETCH(QString, file);
        // Reads the theme files of the source tree, not the copies in the working folder. A
        // missing file gives an empty object and fails at the first section.
        const QJsonObject design =
            readJson(QStringLiteral(ZARVO_SOURCE_DIR "/app/install/jsons/") + file).value("design").toObject();
        const QStringList keys = DesignColor::colorKeys();
        // Pins the number of colour keys, which also stops an empty list from passing the loops
        // below unchecked. Adding or removing a key means changing this number and all three theme
        // files.
        QCOMPARE(keys.size(), 62);
        for (const char* section :
             {"general", "screeneditor", "workspaceeditor", "allworkspaces", "allscreens", "screen", "workspace"}) {
            const QJsonObject s = design.value(QLatin1String(section)).toObject();
            // isDouble() is Qt's test for any JSON number; a missing key is undefined and fails
            // too, with the section as the message.
            QVERIFY2(s.value("transparency").isDouble(), section);
            const QJsonObject color = s.value("color").toObject();
            for (const QString& key : keys) {
                const QString value = color.value(key).toString();
                // Six hex digits with two optional more: "#1a2B3c" and "#801a2B3c" pass, "#fff"
                // and the empty string of a missing key do not.
                QVERIFY2(QRegularExpression("^#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?$").match(value).hasMatch(),
                         qPrintable(QString("%1 %2 %3").arg(file, section, key)));
            }
        }
    }

    void designCreate_data()
    {
        QTest::addColumn<QJsonValue>("configured");
        QTest::addColumn<int>("theme");
        QTest::addColumn<int>("isDark");
        // Theme numbers are 0 for dark, 1 for light and 2 for blue, and whatever is not recognised
        // ends at 1. Blue counts as dark, so its isDark is 1 as well.
        QTest::newRow("missing") << QJsonValue() << 1 << 0;
        QTest::newRow("dark") << QJsonValue("theme-dark.json") << 0 << 1;
        QTest::newRow("light") << QJsonValue("theme-light.json") << 1 << 0;
        QTest::newRow("blue") << QJsonValue("theme-blue.json") << 2 << 1;
        QTest::newRow("letter case counts") << QJsonValue("Theme-Dark.json") << 1 << 0;
        QTest::newRow("not a text") << QJsonValue(3) << 1 << 0;
        // Only the installed themes are looked up: a path elsewhere is not read.
        QTest::newRow("path outside") << QJsonValue("../../../outside/theme-dark.json") << 1 << 0;
    }

    void designCreate()
    {
        QFETCH(QJsonValue, configured);
        QFETCH(int, theme);
        QFETCH(int, isDark);
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        // A readable theme file outside the installed folder that must stay unread.
        writeJson(
            m_env->root() + "/outside/theme-dark.json",
            QJsonObject{
                {"design", QJsonObject{{"general", QJsonObject{{"color", QJsonObject{{"background", "#123456"}}}}}}}});
        QJsonObject config;
        // For the "missing" row the key is left out altogether, rather than written as a JSON
        // null.
        if (!configured.isUndefined() && !configured.isNull())
            config.insert("theme", configured);
        writeJson(user("config.json"), config);
        // Each logo is kept in two parts, the data URL prefix and the payload; logo() has to
        // return them joined. The white one is expected on dark themes and the dark one on light
        // themes.
        SystemVars::GetInstance()->appLogoBigWhite = {"data:image/svg+xml;base64,", "V0hJVEU="};
        SystemVars::GetInstance()->appLogoBigDark = {"data:image/svg+xml;base64,", "REFSSw=="};

        // The unique_ptr takes over the new Design, so it is deleted at the end of each row.
        std::unique_ptr<Design> design(Design::Create());
        QCOMPARE(design->theme(), theme);
        QCOMPARE(design->isDark(), isDark);
        QCOMPARE(design->logo(), isDark ? QString("data:image/svg+xml;base64,V0hJVEU=")
                                        : QString("data:image/svg+xml;base64,REFSSw=="));
        auto* general = qobject_cast<DesignColor*>(design->general());
        QVERIFY(general);
        // A refused setting must still leave usable colours, so the background has to be filled as
        // well as differ from the one in the outside file.
        QVERIFY(!general->background().isEmpty());
        QVERIFY(general->background() != QLatin1String("#123456"));
    }

    // The downloads run in their order; their content lands where it belongs,
    // the user's configuration keeps what the merge does not own, and the
    // built-in regular expressions are stored as built-in rows.
    void contentDownloads()
    {
        useServices();
        // The first key is one the merge removes, the other three are the user's own; the checks
        // further down rely on this split.
        writeJson(user("config.json"),
                  QJsonObject{
                      {"useragent", "Old UA"}, {"mykey", "kept"}, {"theme", "theme-blue.json"}, {"python", "/opt/py"}});
        // A built-in expression the user switched off stays off with the new
        // pattern; a user expression keeps being the user's.
        {
            // The inner block destroys this wrapper, and with it its use of the database file,
            // before the Controller works with the same file.
            DatabaseWrapper db(user("db.sqlite"));
            Regex builtIn;
            builtIn.setName("IPv4");
            builtIn.setValue("old");
            // Nothing here calls setChecked() for the built-in row, so it is stored as switched
            // off, unlike the user's expression below.
            builtIn.setBuildIn(true);
            QVERIFY(db.updateRegex(&builtIn, false, false));
            Regex mine;
            mine.setName("My pattern");
            mine.setValue("x+");
            mine.setChecked(true);
            QVERIFY(db.updateRegex(&mine, false, false));
        }

        // The constructor returns after the downloads are done, so the request log and the files
        // can be checked at once without waiting.
        Controller controller(nullptr, nullptr);
        // The lists are compared with their order, so a changed download sequence fails here too.
        QCOMPARE(contentRequests(), (QStringList{"desktop_domains_settings.json", "scripts/LatestScripts.zip",
                                                 "desktop_config_osint.json", "config.json", "scripts/regex.json"}));

        QVERIFY(readJson(user("domains_settings.json")).contains("domains"));
        QVERIFY(readJson(user("osint.json")).contains("tools"));
        QVERIFY(QFileInfo::exists(user("Built-in Scripts/Search/Find emails.js")));
        // The archive itself is kept beside the folder unpacked from it.
        QVERIFY(QFileInfo::exists(user("Built-in Scripts.zip")));
        QVERIFY(QFileInfo(user("User Scripts")).isDir());

        const QJsonObject config = readJson(user("config.json"));
        QCOMPARE(config.value("mykey").toString(), QString("kept"));
        QCOMPARE(config.value("theme").toString(), QString("theme-blue.json"));
        QVERIFY(!config.contains("useragent"));
        // These values already hold after construction; the Python folder and the expressions are
        // checked after Init().
        QCOMPARE(config.value("defaulturl").toString(), QString("https://start.zarvo.example/"));
        QCOMPARE(config.value("password.managers").toArray().size(), 2);
        QCOMPARE(controller.defaultUrl(), QString("https://start.zarvo.example/"));
        QCOMPARE(controller.passwordManagers(), (QStringList{"KeyKeeper", "VaultBox"}));
        QCOMPARE(controller.searchEngines().size(), 2);

        controller.Init(nullptr);
        QCOMPARE(controller.pythonDirectory(), QString("/opt/py"));
        QStringList builtIn;
        for (const QVariant& v : controller.regexesBuildIn()) {
            // The lists carry QObject pointers inside QVariants, the form QML can use, so each
            // entry is cast back to its type.
            Regex* r = qobject_cast<Regex*>(v.value<QObject*>());
            QVERIFY(r->buildIn());
            builtIn << r->name();
            if (r->name() == "IPv4") {
                QVERIFY(!r->checked()); // the stored choice stays
                // Name and switch belong to the stored row, the pattern to the download: "old" has
                // to be replaced while the row stays unchecked.
                QVERIFY(r->value() != "old");
            }
        }
        // The expected names are in alphabetical order and the comparison depends on it. "My
        // pattern" must not show up among them.
        QCOMPARE(builtIn, (QStringList{"Bitcoin address", "Email", "IPv4"}));
        QCOMPARE(controller.regexesUser().size(), 1);
        QCOMPARE(qobject_cast<Regex*>(controller.regexesUser().first().value<QObject*>())->name(),
                 QString("My pattern"));
    }

    void noCloudConfiguration()
    {
        useServices();
        // Contains keys that a merge would remove or replace, so an unchanged file shows that no
        // merge took place.
        const QJsonObject config{{"update.from.cloud", false},
                                 {"useragent", "UA"},
                                 {"useragents_win", "w"},
                                 {"password.managers", QJsonArray{"Mine"}},
                                 {"search.engines", QJsonArray{"s"}}};
        writeJson(user("config.json"), config);
        Controller controller(nullptr, nullptr);
        QVERIFY(!contentRequests().contains("config.json"));
        // The switch stops the download of the configuration alone: of the five requests of a
        // normal start, the other four remain.
        QCOMPARE(contentRequests().size(), 4);
        QCOMPARE(readJson(user("config.json")), config);
        QCOMPARE(controller.passwordManagers(), QStringList{"Mine"});
    }

    // A body that is not what is expected leaves the user's files alone.
    void badDownloadsKeepUserFiles_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("not json") << "notjson";
        QTest::newRow("empty") << "empty";
        QTest::newRow("server error") << "500";
    }

    void badDownloadsKeepUserFiles()
    {
        QFETCH(QString, mode);
        QStringList options;
        // Every JSON download gets the same bad answer, for example "content.config.json=notjson".
        // The script archive is cut short in all rows.
        for (const char* name :
             {"desktop_domains_settings.json", "desktop_config_osint.json", "config.json", "scripts/regex.json"})
            options << QString("content.%1=%2").arg(QLatin1String(name), mode);
        options << "content.scripts/LatestScripts.zip=truncated";
        useServices(options);

        // The user's files are valid and carry the value "mine", so a replacement by downloaded
        // content would be noticed.
        writeText(user("domains_settings.json"), "{\"domains\":\"mine\"}");
        writeText(user("osint.json"), "{\"tools\":\"mine\"}");
        writeText(user("Built-in Scripts/Old/mine.js"), "mine();");
        writeText(user("Built-in Scripts.zip"), "old archive");
        // "useragent" would be dropped by a merge and "defaulturl" replaced, so the comparison
        // below also catches a merge with an empty download.
        const QJsonObject config{{"useragent", "UA"}, {"defaulturl", "https://mine/"}, {"mykey", 1}};
        writeJson(user("config.json"), config);

        Controller controller(nullptr, nullptr);
        QCOMPARE(readJson(user("domains_settings.json")).value("domains").toString(), QString("mine"));
        QCOMPARE(readJson(user("osint.json")).value("tools").toString(), QString("mine"));
        QCOMPARE(readJson(user("config.json")), config);
        // The old scripts must survive and "Search", which a good archive brings, must not appear:
        // a damaged archive may not be unpacked halfway.
        QVERIFY(QFileInfo::exists(user("Built-in Scripts/Old/mine.js")));
        QVERIFY(!QFileInfo::exists(user("Built-in Scripts/Search")));
        QFile zip(user("Built-in Scripts.zip"));
        QVERIFY(zip.open(QIODevice::ReadOnly));
        QCOMPARE(zip.readAll(), QByteArray("old archive"));
        controller.Init(nullptr);
        // The database is new in this row, so built-in expressions could come from the download
        // alone, and that one failed.
        QVERIFY(controller.regexesBuildIn().isEmpty());
    }

    void scriptArchiveStaysInsideItsFolder()
    {
        useServices({"content.scripts/LatestScripts.zip=evil"});
        writeText(user("Built-in Scripts/Old/mine.js"), "mine();");
        Controller controller(nullptr, nullptr);
        // The regular entry is still unpacked, so a bad entry does not make the whole archive
        // fail.
        QVERIFY(QFileInfo::exists(user("Built-in Scripts/Fine/ok.js")));
        QVERIFY(!QFileInfo::exists(user("Built-in Scripts/Old/mine.js"))); // replaced as a whole
        // The stray entries are looked for one folder up, two folders up, inside the script folder
        // under their bare name, and at an absolute path. They have to be skipped, not moved to
        // another place.
        QVERIFY(!QFileInfo::exists(user("escaped.js")));
        QVERIFY(!QFileInfo::exists(FileSystemUtil::UserDataDir + "/escaped.js"));
        QVERIFY(!QFileInfo::exists(user("Built-in Scripts/escaped.js")));
        QVERIFY(!QFileInfo::exists("/tmp/zarvo-absolute.js"));
        const QFileInfo link(user("Built-in Scripts/Fine/link.js"));
        // exists() follows a link and is false when its target is missing, so isSymLink() is
        // needed to notice a dangling link.
        QVERIFY(!link.exists() && !link.isSymLink());
    }

    void switchTheme()
    {
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        writeJson(user("config.json"), QJsonObject{{"mykey", "kept"}});
        Controller controller(nullptr, nullptr);
        controller.Init(nullptr);
        auto* design = qobject_cast<Design*>(controller.design());
        // The configuration has no "theme", so the start falls back to 1, the light theme.
        QCOMPARE(design->theme(), 1);

        // Created after Init(), so signals sent while starting do not count.
        QSignalSpy spy(&controller, &Controller::designChanged);
        // 7 is no theme number. It follows 2 on purpose: the blue theme has to stay, both in the
        // file and in the design.
        const QList<QPair<int, QString>> steps{
            {0, "theme-dark.json"}, {2, "theme-blue.json"}, {7, "theme-blue.json"}, {1, "theme-light.json"}};
        for (const auto& step : steps) {
            controller.switchTheme(step.first);
            const QJsonObject config = readJson(user("config.json"));
            QCOMPARE(config.value("theme").toString(), step.second);
            QCOMPARE(config.value("mykey").toString(), QString("kept"));
            // The design is asked for again after each switch instead of using the pointer taken
            // above. For step 7 the expected number is 2, otherwise the step itself.
            QCOMPARE(qobject_cast<Design*>(controller.design())->theme(), step.first == 7 ? 2 : step.first);
        }
        // Four steps give four signals, so the invalid number is announced as well.
        QCOMPARE(spy.count(), steps.size());
    }

    void loaderIsAFileUrl()
    {
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        Controller controller(nullptr, nullptr);
        // Parsed as a URL because a bare path would not do: isLocalFile() is true for the file
        // scheme. The folder part is the working folder set in initTestCase().
        const QUrl url(controller.loader());
        QVERIFY2(url.isLocalFile(), qPrintable(controller.loader()));
        QCOMPARE(url.toLocalFile(), QDir::currentPath() + "/loader.gif");
    }

    void ratingSortAndDelayedSignal()
    {
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        Controller controller(nullptr, nullptr);
        QSignalSpy spy(&controller, &Controller::screensChanged);
        QVariantList list;
        for (int rating : {2, 9, 0, 5}) {
            auto* s = new BrowserInstanceBase;
            s->setRating(rating);
            list << QVariant::fromValue(s);
        }
        // An empty list must not announce anything. The wait runs the event loop, so a signal sent
        // with a delay could arrive and be counted.
        controller.addScreens({});
        QTest::qWait(200);
        QCOMPARE(spy.count(), 0);

        controller.addScreens(list);
        // The list is already sorted when addScreens() returns, highest rating first (2, 9, 0, 5
        // becomes 9, 5, 2, 0), while the signals come later from the event loop. Code that reads
        // the list need not wait for them.
        QCOMPARE(spy.count(), 0); // not at once
        QList<int> ratings;
        for (const QVariant& v : controller.screens())
            ratings << qobject_cast<BrowserInstanceBase*>(v.value<QObject*>())->rating();
        QCOMPARE(ratings, (QList<int>{9, 5, 2, 0}));
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 15000); // the sort's and the add's
    }

    void memoryTexts_data()
    {
        QTest::addColumn<quint64>("used");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<QString>("workspaces");
        QTest::addColumn<QString>("screens");
        QTest::newRow("nothing runs") << quint64(0) << quint64(16000) << "WORKSPACES OCCUPIED MEMORY 0MB/0%"
                                      << "SCREENS OCCUPIED MEMORY 0MB/0%";
        // 1536 * 100 / 16000 is 9.6, and the text shows 9: the share is cut off, not rounded.
        QTest::newRow("truncated percent") << quint64(1536) << quint64(16000) << "WORKSPACES OCCUPIED MEMORY 1536MB/9%"
                                           << "SCREENS OCCUPIED MEMORY 1536MB/9%";
        // A total of zero gives 0% instead of a division by zero, and the used amount is still
        // shown.
        QTest::newRow("no total") << quint64(10) << quint64(0) << "WORKSPACES OCCUPIED MEMORY 10MB/0%"
                                  << "SCREENS OCCUPIED MEMORY 10MB/0%";
    }

    void memoryTexts()
    {
        QFETCH(quint64, used);
        QFETCH(quint64, total);
        QFETCH(QString, workspaces);
        QFETCH(QString, screens);
        QCOMPARE(UsageCounters::workspaceMemoryText(used, total), workspaces);
        QCOMPARE(UsageCounters::screenMemoryText(used, total), screens);
    }

    void countersBeforeAndAfterTick()
    {
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        Controller controller(nullptr, nullptr);
        controller.Init(nullptr);
        // Until the first tick the text ends in a bare "/", without numbers.
        QCOMPARE(controller.workspaceMemoryStatus(), QString("WORKSPACES OCCUPIED MEMORY /"));
        QCOMPARE(controller.screenMemoryStatus(), QString("SCREENS OCCUPIED MEMORY /"));
        QSignalSpy spy(&controller, &Controller::timeNowChanged);
        // Called directly, so the test does not depend on a timer. One call sends one
        // timeNowChanged, and the texts are up to date when it returns.
        controller.updateMemoryCounters();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(controller.workspaceMemoryStatus(), QString("WORKSPACES OCCUPIED MEMORY 0MB/0%"));
        QCOMPARE(controller.screenMemoryStatus(), QString("SCREENS OCCUPIED MEMORY 0MB/0%"));
        // The pattern fixes the zero padding: four digits for the year and two for every other
        // part.
        QVERIFY(QRegularExpression("^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}$")
                    .match(controller.timeNow())
                    .hasMatch());
    }

    void updateCheck_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("offered") << "2.1.0.7"
                                 << "2.1.0.7";
        QTest::newRow("nothing printed") << "none"
                                         << "";
        QTest::newRow("no update element") << "noupdate"
                                           << "";
        QTest::newRow("not xml") << "garbage"
                                 << "";
        QTest::newRow("crash") << "crash"
                               << "";
        QTest::newRow("time-out") << "hang"
                                  << "";
    }

    void updateCheck()
    {
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        Controller controller(nullptr, nullptr);
        controller.setMaintenanceToolDir(QStringLiteral(ZARVO_BIN_DIR));
        // Bounds the "hang" row, where the tool does not answer in time and checkUpdate() has to
        // give up with an empty result.
        controller.setUpdateCheckTimeout(1500);
        // A child process gets the environment as it is when it starts, so both variables must be
        // set before checkUpdate() runs the tool.
        qputenv("ZARVO_MAINTENANCE_ANSWER", answer.toUtf8());
        qputenv("ZARVO_MAINTENANCE_LOG", (m_env->root() + "/tool.log").toUtf8());
        QCOMPARE(controller.checkUpdate(), expected);
        // The environment belongs to the whole test process; without this, tools started by later
        // tests would get this row's answer.
        qunsetenv("ZARVO_MAINTENANCE_ANSWER");
    }

    void updateCheckWithoutTool()
    {
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        Controller controller(nullptr, nullptr);
        controller.setMaintenanceToolDir(m_env->root() + "/nowhere");
        // A folder without the tool is no error for the caller; the result is empty, as when there
        // is no update.
        QCOMPARE(controller.checkUpdate(), QString());
    }

    // update() shuts down as a close does (backup) before the tool runs.
    void updateShutsDownFirst()
    {
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        writeJson(user("config.json"), QJsonObject{{"mykey", 1}});
        Controller controller(nullptr, nullptr);
        controller.Init(nullptr);
        controller.setMaintenanceToolDir(QStringLiteral(ZARVO_BIN_DIR));
        // Keeps the application running after update(), so that the checks below can still be
        // made.
        controller.setQuitOnUpdate(false);
        const QString log = m_env->root() + "/tool.log";
        qputenv("ZARVO_MAINTENANCE_LOG", log.toUtf8());
        controller.update();
        // Checked without waiting: the backup has to be complete when update() returns. The tool
        // is a separate process, so its log is waited for.
        QCOMPARE(QDir(user("Backup")).entryList(QDir::Files).size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(log), 15000);
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("--updater --script"));
    }

    void closePrompt_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no keeps everything") << false;
        QTest::newRow("yes writes the backup") << true;
    }

    void closePrompt()
    {
        QFETCH(bool, yes);
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        writeJson(user("config.json"), QJsonObject{{"mykey", 1}});
        Controller controller(nullptr, nullptr);
        controller.Init(nullptr);
        int asked = 0;
        // The hook answers in place of the question box and counts the calls. It captures by
        // reference, so "yes" and "asked" are read and changed in this function.
        controller.setClosePromptHook([&] {
            ++asked;
            return yes ? QMessageBox::Yes : QMessageBox::No;
        });
        QWindow window;
        window.resize(400, 300);
        window.show();
        // The Controller has to know the window before close() is called, since it is the one that
        // refuses the close and asks.
        controller.setWindow(QVariant::fromValue(static_cast<QObject*>(&window)));

        // close() returns with the window still open and nothing asked; the question comes later
        // from the event loop. That is why the count is 0 first and awaited afterwards.
        window.close();
        QVERIFY(window.isVisible()); // refused until answered
        QCOMPARE(asked, 0);
        QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 15000);
        // Read as soon as the question is answered: with Yes the backup must already be there,
        // while the window may take a little longer to close.
        const QStringList backups = QDir(user("Backup")).entryList(QDir::Files);
        if (!yes) {
            QVERIFY(window.isVisible());
            QVERIFY(backups.isEmpty());
            // A No must not leave the close marked as confirmed.
            QVERIFY(!controller.isCloseConfirmed());
            return;
        }
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(backups.size(), 1);
        // The name starts with eight digits, a dash and six digits that change from run to run, so
        // it is matched by pattern.
        QVERIFY2(QRegularExpression("^\\d{8}-\\d{6}-ZarvoBrowser-Backup\\.zip$").match(backups.first()).hasMatch(),
                 qPrintable(backups.first()));
        QuaZip zip(user("Backup/" + backups.first()));
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QStringList names = zip.getFileNameList();
        // Sorted because the order inside the archive does not matter; the comparison still
        // demands exactly these two files.
        names.sort();
        QCOMPARE(names, (QStringList{"config.json", "db.sqlite"}));
        QVERIFY(controller.proxies().isEmpty());
    }

    // The real question box lies centred on the main window, whatever size
    // its text gives it; answered No it leaves the window open.
    void closePromptIsCentred_data()
    {
        QTest::addColumn<QRect>("window");
        // By QRect::center() the two windows have their centres at 959,539 and 829,519. They
        // differ by far more than the 3 pixels allowed below, so a box at a fixed place cannot
        // pass both rows.
        QTest::newRow("opening size") << QRect(375, 190, 1170, 700);
        QTest::newRow("larger, off the middle") << QRect(40, 30, 1580, 980);
    }

    void closePromptIsCentred()
    {
        QFETCH(QRect, window);
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        Controller controller(nullptr, nullptr);
        controller.Init(nullptr);
        QWindow main;
        main.setGeometry(window);
        main.show();
        // The box is placed from the window's geometry, so the window has to be really on screen
        // before it is closed.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        controller.setWindow(QVariant::fromValue(static_cast<QObject*>(&main)));

        QRect shown;
        QString text;
        QTimer answer;
        answer.setInterval(20);
        // The box waits for an answer in an event loop of its own, so the test cannot go on past
        // it. The timer still fires inside that loop and gives the answer from there.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Other ticks come before the box exists or is shown; its geometry is final for this
            // test once it is visible.
            if (!box || !box->isVisible())
                return;
            // Stopped before the click, so no further tick works on a box that is closing.
            // Geometry and text are copied first because the box may be gone afterwards.
            answer.stop();
            shown = box->geometry();
            text = box->text();
            box->button(QMessageBox::No)->click();
        });
        answer.start();
        main.close();
        // "shown" stays a null rectangle until the timer has found the box, so this waits for the
        // question and its answer together.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isNull(), 15000);
        QCOMPARE(text, QString("Everything will be closed. Do you want to continue?"));
        // Within the few pixels of a frame the platform may add around it.
        const QPoint centre = main.geometry().center();
        QVERIFY2(qAbs(shown.center().x() - centre.x()) <= 3 && qAbs(shown.center().y() - centre.y()) <= 3,
                 qPrintable(QStringLiteral("box %1,%2 %3x%4 around %5,%6 for window centre %7,%8")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(shown.center().x())
                                .arg(shown.center().y())
                                .arg(centre.x())
                                .arg(centre.y())));
        QVERIFY(main.isVisible());
        QVERIFY(!controller.isCloseConfirmed());
    }

    // The About page calls it as a method.
    void partiesIsCallable()
    {
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        Controller controller(nullptr, nullptr);
        QString address;
        // Called by name through the meta-object, which finds a method if it is a slot or marked
        // Q_INVOKABLE; a plain C++ method would make this false.
        QVERIFY(QMetaObject::invokeMethod(&controller, "parties", Q_RETURN_ARG(QString, address)));
        // The address is the content base with a relative path added; the base already ends in a
        // slash.
        QCOMPARE(address, QString("http://127.0.0.1:9/content/policies/3rdparties.pdf"));
        // -1 means there is no property of this name, which in QML would stand in the way of
        // calling parties().
        QCOMPARE(controller.metaObject()->indexOfProperty("parties"), -1);
    }

    // While an open waits for its proxy test, nothing else opens or deletes
    // a workspace under it.
    void busyRefusesOpenAndDelete()
    {
        freshFolders(QStringLiteral("http://127.0.0.1:9/content/"));
        Controller controller(nullptr, nullptr);
        controller.Init(nullptr);
        controller.addWorkspace("Busy", false, QVariant(), QString(), 0, false, false, false, false, 0, 0, false,
                                QString());
        const QVariant object = controller.workspaces().first();
        auto* workspace = qobject_cast<Workspace*>(object.value<QObject*>());
        // Sets the flag by hand, so no real proxy test has to run for this state.
        controller.setIsBusy(true);
        controller.deleteWorkspace(object);
        QCOMPARE(controller.workspaces().size(), 1);
        controller.openWorkspace(object);
        // A refused open must leave no trace: neither a running workspace nor a saved state.
        QVERIFY(!workspace->isRunning());
        QVERIFY(!workspace->hasSavedState());
        controller.setIsBusy(false);
        // The same call as before now works, so the refusal came from the flag and not from the
        // workspace. The "workspace" pointer must not be used after this line.
        controller.deleteWorkspace(object);
        QVERIFY(controller.workspaces().isEmpty());
    }
};

// The tests show windows and a QMessageBox, so they need the full QApplication that this macro
// creates when Qt Widgets is part of the build.
QTEST_MAIN(TestController)
#include "tst_controller.moc"
