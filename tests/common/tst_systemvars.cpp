/*
 * Tests how SystemVars reads its settings file, downloads and caches domain information, parses
 * logos and reports a failed load. Downloads go to a local StandInHttpServer whose answer the
 * tests choose through members of the test class, and the cache lies in a temporary documents
 * directory. SystemVars is a process-wide singleton, so the tests replace it through freshVars()
 * and then use the new pointer. SystemVars::Load ends the process when it fails; main() therefore
 * doubles as a child program that runs such a failure, while the parent checks its output and exit
 * status.
 */
#include "filesystemutil.h"
#include "standinhttpserver.h"
#include "systemvars.h"
#include "testenv.h"
#include "testfiles.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <cstdio>

namespace {
// A fresh singleton, as at process start.
SystemVars* freshVars()
{
    // Pointers and references taken from the earlier instance dangle after this. The static
    // pointer must be null again before GetInstance(), or it would hand out the deleted object. On
    // the first call there may be nothing to delete, which delete accepts.
    delete SystemVars::systemVars;
    SystemVars::systemVars = nullptr;
    return SystemVars::GetInstance();
}

using testfiles::readAll;
using testfiles::writeFile;

// The complete answer of a domain, used both as the server's body and as a cache file. It has no
// news feed and no dark logo, so tests can check what missing keys become. One logo is a data URI
// and the other bare Base64, the two forms that readIcon() tells apart.
QJsonObject domainInfo()
{
    QJsonObject o;
    o["app_title"] = "Zarvo Test";
    o["app_logo"] = "data:image/png;base64,iVBORw0KGgo=";
    o["app_logo_big_white"] = "PHN2Zz48L3N2Zz4=";
    o["www_page"] = "https://www.example/";
    o["content"] = "http://127.0.0.1:1/content/";
    o["telemetry"] = "http://127.0.0.1:1/telemetry";
    o["timestamp"] = "http://127.0.0.1:1/timestamp";
    o["evidencereportcreation"] = "http://127.0.0.1:1/er";
    // The number in the middle is no address. downloadAndCache() expects an empty string in its
    // place, so the third address keeps its index.
    o["ip"] = QJsonArray{"http://127.0.0.1:1/ip1", 5, "http://127.0.0.1:1/ip3"};
    return o;
}
} // namespace

// Stands in for the start-up spinner window: says when it is closed.
class SpinnerStandIn : public QObject
{
    Q_OBJECT
public:
    // Q_INVOKABLE lets the method be called by name through the meta-object system, without the
    // caller knowing this class.
    Q_INVOKABLE void closeWindow()
    {
        std::printf("closeWindow\n");
        // In the child, stdout is a pipe and so is buffered. Flushing each line at once keeps it
        // from being lost however the process then ends.
        std::fflush(stdout);
    }
};

namespace {
// The failure path of SystemVars::Load ends the process, so a child copy of
// this program runs it (ZARVO_LOAD_FAILURE_CHILD = "download", "file" or
// "download-gui") and prints what the caller got; the test reads that.
int runLoadFailureChild(const QString& mode)
{
    // The child has its own environment and server and shares nothing with the parent but the
    // mode. Its status tells the outcomes apart: 3 when the server cannot listen, 2 when Load came
    // back or never finished, and 1 when Load ended the process itself, which is what the parent
    // wants.
    TestEnv env;
    FileSystemUtil::UserDataDir = env.documents();
    FileSystemUtil::AppDataDir = env.home();
    StandInHttpServer server;
    if (!server.listen())
        return 3;
    // The "{}" body is valid JSON, so it is the 404 status that makes the download fail.
    server.route("/domain_info.json", [](const StandInRequest&) { return StandInResponse::json("{}", 404); });
    SystemVars* vars = freshVars();
    vars->contentHost = server.baseUrl();
    SpinnerStandIn spinner;
    // In "file" mode Load looks for a cached file, and none has been written for c.example in this
    // environment.
    const bool fromFile = mode == "file";
    auto load = [vars, &spinner, fromFile] {
        vars->Load("c.example", Enums::ZarvoBrowser, fromFile, &spinner, [](const QString& message) {
            // The application object lives in the thread that runs main(), so comparing with its
            // thread shows whether the report arrived on the GUI thread.
            const bool guiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            std::printf("report on %s: %s\n", guiThread ? "GUI thread" : "other thread", qPrintable(message));
            std::fflush(stdout);
        });
    };
    if (mode == "download-gui") {
        // Load is called straight from the GUI thread here, with no event loop running around it.
        load();
    } else {
        // As at start-up: a pool thread loads while the GUI thread runs events.
        std::unique_ptr<QThread> loader(QThread::create(load));
        loader->start();
        // A safety stop. In the expected case Load ends the process while exec() runs; if it never
        // does, the loop quits after 60 seconds, the loader gets 5 more, and the child returns 2.
        // The parent waits 90 seconds, longer than both together.
        QTimer::singleShot(60000, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        loader->wait(5000);
    }
    // Reaching this line is already a failure: the extra line and the status 2 both differ from
    // what the parent expects.
    std::printf("Load returned\n");
    return 2;
}
} // namespace

// The server and the directories are set up once in initTestCase(), while init() restores the
// default answer before each test function and each data row. Tests with other needs change the
// members after that.
class TestSystemVars : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void environmentNames();
    void hostedSessionFlags_data();
    void hostedSessionFlags();
    void settings();
    void settingsDefaults();
    void downloadAndCache();
    void downloadFailuresKeepCache_data();
    void downloadFailuresKeepCache();
    void cacheForNorvalinInRoot();
    void fromFile();
    void damagedCacheIsRefused_data();
    void damagedCacheIsRefused();
    void readIcon_data();
    void readIcon();
    void icon();
    void loadFailureGoesToTheCaller_data();
    void loadFailureGoesToTheCaller();

private:
    TestEnv m_env;
    StandInHttpServer m_server;
    // Body, status and hang flag describe the next answer. The route handler reads them when a
    // request comes in, so a test can set them at any time before it calls tryLoad().
    QByteArray m_body;
    int m_status = 200;
    bool m_hang = false;
};

void TestSystemVars::initTestCase()
{
    QVERIFY(m_server.listen());
    // The handler captures this, not copies of the values, so one route registered here serves all
    // the tests.
    m_server.route("/domain_info.json", [this](const StandInRequest&) {
        if (m_hang)
            return StandInResponse::never();
        return StandInResponse::json(m_body, m_status);
    });
    // These are static, so they hold for the whole process. The child does not pass through here
    // and sets its own.
    FileSystemUtil::UserDataDir = m_env.documents();
    FileSystemUtil::AppDataDir = m_env.home();
}

void TestSystemVars::init()
{
    m_body = QJsonDocument(domainInfo()).toJson();
    m_status = 200;
    m_hang = false;
    // The variable may come from the surrounding environment, or be left over from a
    // hostedSessionFlags() row that failed before its last line.
    qunsetenv("KASM_ID");
    // Removing the directory drops cache files left by earlier tests and rows, so a load from file
    // cannot succeed by accident.
    QDir(m_env.documents()).removeRecursively();
    QDir().mkpath(m_env.documents());
}

void TestSystemVars::environmentNames()
{
    // A reference into the singleton, valid only until the next freshVars(); the later lines use
    // GetInstance(), which returns the same object.
    const SystemVars::KeysStruct& k = freshVars()->keys;
    // The two lists are compared position by position, so a new key must go into the same place in
    // both.
    const QStringList names{
        k.caseId,      k.acqId,      k.userName,       k.userEmail,   k.token,      k.telemetrySessionId,
        k.userSurname, k.doVideo,    k.doOnlineReport, k.torEnabled,  k.doAutoTest, k.doNetwork,
        k.isReview,    k.resolution, k.footExpanded,   k.isRestored,  k.height,     k.x,
        k.y,           k.width,      k.windowName,     k.workspaceId, k.resourceId, k.appData,
        k.userAgent,   k.debugPort,  k.domainName};
    const QStringList expected{"MOVAN_CASEID",
                               "MOVAN_ACQID",
                               "MOVAN_USERNAME",
                               "MOVAN_USEREMAIL",
                               "MOVAN_TOKEN",
                               "MOVAN_TELEMETRY_SESSIONID",
                               "MOVAN_USERSURNAME",
                               "MOVAN_DOVIDEO",
                               "MOVAN_DOONLINEREPORT",
                               "MOVAN_TORENABLED",
                               "MOVAN_DOAUTOTEST",
                               "MOVAN_DONETWORK",
                               "MOVAN_ISREVIEW",
                               "MOVAN_RESOLUTION",
                               "MOVAN_FOOTEXPANDED",
                               "MOVAN_ISRESTORED",
                               "MOVAN_HEIGHT",
                               "MOVAN_X",
                               "MOVAN_Y",
                               "MOVAN_WIDTH",
                               "MOVAN_WINDOW_NAME",
                               "MOVAN_WORKSPACE_ID",
                               "MOVAN_RESOURCE_ID",
                               "MOVAN_APPDATA",
                               "MOVAN_USAER_AGENT",
                               "MOVAN_DEBUG_PORT",
                               "MOVAN_DOMAIN_NAME"};
    QCOMPARE(names, expected);
    QCOMPARE(SystemVars::GetInstance()->tempDirName, QStringLiteral("temp"));
    QCOMPARE(SystemVars::GetInstance()->appType, Enums::ZarvoBrowser);
    QVERIFY(SystemVars::GetInstance()->appTitle.isEmpty());
}

void TestSystemVars::hostedSessionFlags_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("kasm");
    QTest::addColumn<bool>("dev");
    QTest::newRow("absent") << false << QByteArray() << false << false;
    QTest::newRow("Development") << true << QByteArray("Development") << true << true;
    QTest::newRow("other") << true << QByteArray("prod-7") << true << false;
    // A variable that is set but empty still counts as a hosted session: its presence decides
    // isKasm, and only the value "Development" sets isKasmDev.
    QTest::newRow("empty") << true << QByteArray("") << true << false;
}

void TestSystemVars::hostedSessionFlags()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(bool, kasm);
    QFETCH(bool, dev);
    if (set)
        qputenv("KASM_ID", value);
    // The flags are read when the singleton is built, so the environment has to be prepared before
    // this call.
    SystemVars* vars = freshVars();
    QCOMPARE(vars->isKasm, kasm);
    QCOMPARE(vars->isKasmDev, dev);
    qunsetenv("KASM_ID");
}

void TestSystemVars::settings()
{
    const QString path = m_env.root() + "/config.json";
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"domain": "other.example", "content_host": "http://127.0.0.1:9/",
               "connectivity_url": "http://127.0.0.1:9/", "telemetry_api_key": "k-23-characters-long-xx",
               "cipher_key": "0x0123456789ABCDEF", "theme": "dark"})");
    // Closing flushes the text to disk before loadSettings() opens the same path.
    f.close();
    SystemVars* vars = freshVars();
    QVERIFY(vars->loadSettings(path));
    QCOMPARE(vars->configDomain, QStringLiteral("other.example"));
    QCOMPARE(vars->connectivityUrl, QStringLiteral("http://127.0.0.1:9/"));
    QCOMPARE(vars->telemetryApiKey, QStringLiteral("k-23-characters-long-xx"));
    QCOMPARE(vars->cipherKey, Q_UINT64_C(0x0123456789ABCDEF));
    // The configured content host wins over the address built from the domain, and its trailing
    // slash is not doubled in the result.
    vars->domain = "other.example";
    QCOMPARE(vars->domainInfoUrl(), QStringLiteral("http://127.0.0.1:9/domain_info.json"));

    // A decimal key is taken too; a key that is no number keeps the default.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The same number as 0x0123456789ABCDEF, written in decimal.
    f.write(R"({"cipher_key": "81985529216486895"})");
    f.close();
    QVERIFY(vars->loadSettings(path));
    QCOMPARE(vars->cipherKey, Q_UINT64_C(81985529216486895));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(R"({"cipher_key": "secret"})");
    f.close();
    QVERIFY(vars->loadSettings(path));
    // The key falls back to the built-in default, not to the value from the previous load,
    // although the instance is the same.
    QCOMPARE(vars->cipherKey, SystemVars::defaultCipherKey);
}

void TestSystemVars::settingsDefaults()
{
    SystemVars* vars = freshVars();
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Couldn't find file "));
    // A missing file makes the call return false but leaves a usable instance with all defaults in
    // place.
    QVERIFY(!vars->loadSettings(m_env.root() + "/missing.json"));
    QCOMPARE(vars->configDomain, SystemVars::defaultDomain);
    QCOMPARE(vars->telemetryApiKey.size(), 23);
    QCOMPARE(vars->cipherKey, SystemVars::defaultCipherKey);
    vars->domain = "d.example";
    // With no content host configured, the address is built by putting "content." before the
    // domain.
    QCOMPARE(vars->domainInfoUrl(), QStringLiteral("https://content.d.example/domain_info.json"));

    // The installed configuration carries the same defaults.
    QVERIFY(QDir::setCurrent(QStringLiteral(ZARVO_SOURCE_DIR "/app/install")));
    SystemVars* installed = freshVars();
    QVERIFY(installed->loadSettings());
    QCOMPARE(installed->configDomain, SystemVars::defaultDomain);
    QCOMPARE(installed->cipherKey, SystemVars::defaultCipherKey);
    QCOMPARE(installed->telemetryApiKey, SystemVars::defaultTelemetryApiKey);
    QVERIFY(QDir::setCurrent(m_env.root()));
}

void TestSystemVars::downloadAndCache()
{
    SystemVars* vars = freshVars();
    // Without this the address would be built from d.example and the request would leave the
    // machine.
    vars->contentHost = m_server.baseUrl();
    QString error;
    QVERIFY2(vars->tryLoad("d.example", Enums::ZarvoBrowser, false, &error), qPrintable(error));
    QCOMPARE(vars->domain, QStringLiteral("d.example"));
    QCOMPARE(vars->appTitle, QStringLiteral("Zarvo Test"));
    QCOMPARE(vars->appLogo.prefix, QStringLiteral("data:image/png;base64,"));
    QCOMPARE(vars->appLogo.data, QStringLiteral("iVBORw0KGgo="));
    // The bare Base64 text had no prefix, so it was given the SVG one. The dark logo is missing
    // from the answer and ends up with empty data.
    QCOMPARE(vars->appLogoBigWhite.prefix, QStringLiteral("data:image/svg+xml;base64,"));
    QCOMPARE(vars->appLogoBigDark.data, QString());
    QCOMPARE(vars->contentUrl, QStringLiteral("http://127.0.0.1:1/content/"));
    QCOMPARE(vars->telemetryUrl, QStringLiteral("http://127.0.0.1:1/telemetry"));
    QCOMPARE(vars->evidenceReportCreationUrl, QStringLiteral("http://127.0.0.1:1/er"));
    QCOMPARE(vars->ipEndpoints, (QStringList{"http://127.0.0.1:1/ip1", "", "http://127.0.0.1:1/ip3"}));
    QVERIFY(vars->newsFeed.isEmpty());

    const QByteArray cached = readAll(m_env.documents() + "/d.example/domains_info.json");
    // toJson() indents by default, so the served body and the expected cache contents are the same
    // bytes.
    QCOMPARE(cached, QJsonDocument(domainInfo()).toJson(QJsonDocument::Indented));
    QCOMPARE(m_server.requests().last().path, QStringLiteral("/domain_info.json"));
}

void TestSystemVars::downloadFailuresKeepCache_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("hang");
    QTest::addColumn<QString>("message");

    // This and the next row arrive with status 200, so only the check of the content can refuse
    // them. The array is valid JSON but still no object.
    QTest::newRow("not a JSON object") << QByteArray("<html>maintenance</html>") << 200 << false
                                       << "Domain d.example sent domain information that is not a JSON object!";
    QTest::newRow("JSON array") << QByteArray("[1, 2]") << 200 << false
                                << "Domain d.example sent domain information that is not a JSON object!";
    QTest::newRow("404")
        << QByteArray("{}") << 404 << false
        << "Domain d.example not found, please check internet connection! (error: ContentNotFoundError)";
    // Status and body play no part here, since the server never replies; the client's own timeout
    // has to end the request.
    QTest::newRow("never answers")
        << QByteArray() << 200 << true
        << "Domain d.example not found, please check internet connection! (error: TimeoutError)";
}

void TestSystemVars::downloadFailuresKeepCache()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(bool, hang);
    QFETCH(QString, message);

    const QString cache = m_env.documents() + "/d.example/domains_info.json";
    QDir().mkpath(QFileInfo(cache).absolutePath());
    QFile f(cache);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The title differs from any the server sends, so an overwritten cache would show, as would
    // one that was read.
    f.write("{\"app_title\": \"cached\"}");
    f.close();

    m_body = body;
    m_status = status;
    m_hang = hang;
    SystemVars* vars = freshVars();
    vars->contentHost = m_server.baseUrl();
    QString error;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!vars->tryLoad("d.example", Enums::ZarvoBrowser, false, &error));
    QCOMPARE(error, message);
    // A generous upper limit: it shows that a silent server does not block the load for good,
    // without fixing the exact timeout.
    QVERIFY(clock.elapsed() < 60000);
    QCOMPARE(readAll(cache), QByteArray("{\"app_title\": \"cached\"}"));
    // A failed download neither replaces the cache nor falls back on it, so the title "cached"
    // must not turn up in the instance.
    QVERIFY(vars->appTitle.isEmpty());
}

void TestSystemVars::cacheForNorvalinInRoot()
{
    SystemVars* vars = freshVars();
    vars->contentHost = m_server.baseUrl();
    // The null error pointer shows that a caller who does not want the message may leave it out,
    // at least when the load succeeds.
    QVERIFY(vars->tryLoad("n.example", Enums::Norvalin, false, nullptr));
    QCOMPARE(vars->appType, Enums::Norvalin);
    // For Norvalin the cache lies directly in the documents directory, not in a folder named after
    // the domain as for ZarvoBrowser.
    QVERIFY(QFileInfo::exists(m_env.documents() + "/domains_info.json"));
    QVERIFY(!QFileInfo::exists(m_env.documents() + "/n.example/domains_info.json"));
}

void TestSystemVars::fromFile()
{
    SystemVars* vars = freshVars();
    QString error;
    QVERIFY(!vars->tryLoad("f.example", Enums::ZarvoBrowser, true, &error));
    QCOMPARE(error, QStringLiteral("Domain f.example not found!"));

    const QString cache = m_env.documents() + "/f.example/domains_info.json";
    QDir().mkpath(QFileInfo(cache).absolutePath());
    QFile f(cache);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(domainInfo()).toJson());
    f.close();
    vars = freshVars();
    // The request count has to stay the same across the load, which proves that fromFile never
    // asks the server.
    const int before = m_server.requests().size();
    QVERIFY(vars->tryLoad("f.example", Enums::ZarvoBrowser, true, &error));
    QCOMPARE(vars->appTitle, QStringLiteral("Zarvo Test"));
    QCOMPARE(vars->ipEndpoints.size(), 3);
    QCOMPARE(m_server.requests().size(), before);
}

void TestSystemVars::damagedCacheIsRefused_data()
{
    QTest::addColumn<QByteArray>("cached");
    // Each row breaks a different rule: JSON allows no comma before a closing brace, the second
    // text ends inside a string, the third has no content, and the last is valid JSON but no
    // object.
    QTest::newRow("stray comma") << QByteArray(R"({"app_title": "Zarvo Test", "content": "x",})");
    QTest::newRow("truncated") << QByteArray(R"({"app_title": "Zar)");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("array") << QByteArray(R"([{"app_title": "Zarvo Test"}])");
}

// A damaged cache is never taken for domain information without addresses.
void TestSystemVars::damagedCacheIsRefused()
{
    QFETCH(QByteArray, cached);
    const QString cache = m_env.documents() + "/g.example/domains_info.json";
    writeFile(cache, cached);
    SystemVars* vars = freshVars();
    QString error;
    QVERIFY(!vars->tryLoad("g.example", Enums::ZarvoBrowser, true, &error));
    // Only the start is compared, because the reason at the end depends on the kind of damage. The
    // path is part of the message so the user can find the file.
    QVERIFY2(
        error.startsWith("Domain g.example not found! The cached domain information " + cache + " cannot be used: "),
        qPrintable(error));
    // Refusing a damaged file does not delete or repair it; only the successful download below
    // replaces it.
    QCOMPARE(readAll(cache), cached);

    // A sound download replaces it.
    vars = freshVars();
    vars->contentHost = m_server.baseUrl();
    QVERIFY2(vars->tryLoad("g.example", Enums::ZarvoBrowser, false, &error), qPrintable(error));
    QCOMPARE(QJsonDocument::fromJson(readAll(cache)).object(), domainInfo());
}

void TestSystemVars::readIcon_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("data");
    QTest::newRow("png data uri") << "data:image/png;base64,AAAA"
                                  << "data:image/png;base64,"
                                  << "AAAA";
    // Text without a comma is taken as bare data and gets the SVG prefix, even when it is empty,
    // as in the next row.
    QTest::newRow("bare svg") << "PHN2Zz4="
                              << "data:image/svg+xml;base64,"
                              << "PHN2Zz4=";
    QTest::newRow("empty") << ""
                           << "data:image/svg+xml;base64,"
                           << "";
    // The text is cut at its commas: the first piece with its comma becomes the prefix, the second
    // the data, and the rest is dropped.
    QTest::newRow("second comma dropped") << "a,b,c"
                                          << "a,"
                                          << "b";
    QTest::newRow("trailing comma") << "head,"
                                    << "head,"
                                    << "";
}

void TestSystemVars::readIcon()
{
    QFETCH(QString, text);
    QFETCH(QString, prefix);
    QFETCH(QString, data);
    SystemVars::LogosEntryStruct entry;
    SystemVars::readIcon(entry, text);
    QCOMPARE(entry.prefix, prefix);
    QCOMPARE(entry.data, data);
}

void TestSystemVars::icon()
{
    // Width and height differ, so swapped sides would show in the size check below.
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(image.save(&buffer, "PNG"));

    SystemVars* vars = freshVars();
    SystemVars::readIcon(vars->appLogo, "data:image/png;base64," + QString::fromLatin1(png.toBase64()));
    const QPixmap pixmap = vars->getQIcon();
    QCOMPARE(pixmap.size(), QSize(4, 3));
    // Data that is no image, and then no data at all, must both give a null pixmap, which callers
    // can test with isNull().
    SystemVars::readIcon(vars->appLogo, "data:image/png;base64,bm90IGFuIGltYWdl");
    QVERIFY(vars->getQIcon().isNull());
    SystemVars::readIcon(vars->appLogo, QString());
    QVERIFY(vars->getQIcon().isNull());
}

void TestSystemVars::loadFailureGoesToTheCaller_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("seen");
    const QString download = "report on GUI thread: Domain c.example not found, please check internet connection! "
                             "(error: ContentNotFoundError)";
    // The lists are in the order of the printed lines: the spinner closes before the failure is
    // reported. Both download modes expect the same lines, so the calling thread must make no
    // difference.
    QTest::newRow("download fails on a pool thread") << "download" << QStringList{"closeWindow", download};
    QTest::newRow("download fails on the GUI thread") << "download-gui" << QStringList{"closeWindow", download};
    QTest::newRow("no cached file: the spinner stays")
        << "file" << QStringList{"report on GUI thread: Domain c.example not found!"};
}

// Load hands the failure to the function its caller gave, once, on the GUI
// thread and after closing the spinner, then ends the process with status 1.
void TestSystemVars::loadFailureGoesToTheCaller()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, seen);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZARVO_LOAD_FAILURE_CHILD", mode);
    child.setProcessEnvironment(env);
    // Starts this same program without arguments; the variable set above makes its main() take the
    // child branch.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(90000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QVERIFY2(child.exitCode() == 1, qPrintable(out + child.readAllStandardError()));
    // The whole list is compared, so a second report, a missing line or a wrong order fails as
    // well.
    QCOMPARE(out.split('\n', Qt::SkipEmptyParts), seen);
}

// Written by hand in place of a QtTest main macro because the child branch has to come first. If
// the child went on to qExec(), it would run the tests too and start children of its own. The
// QGuiApplication is needed for the pixmaps in icon() and for the child's event loop.
int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("ZARVO_LOAD_FAILURE_CHILD"))
        return runLoadFailureChild(qEnvironmentVariable("ZARVO_LOAD_FAILURE_CHILD"));
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Created only after the child branch, so a child does not build the test object's environment
    // and server.
    TestSystemVars tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_systemvars.moc"
