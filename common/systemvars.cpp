/*
 * Builds the one settings object of the process and fills it in stages. GetInstance creates it
 * with the build defaults, the environment-variable names and the KASM flags; loadSettings
 * overlays the installed configuration; tryLoad adds the domain information, either downloaded or
 * from the cached copy of an earlier download. loadSettings has to come before a download, because
 * the content host it reads decides the address. tryLoad hands a failure back to its caller, while
 * Load wraps it, reports the failure on the GUI thread and ends the process.
 */
#include "systemvars.h"
#include "logcommon.h"

#include "filesystemutil.h"
#include "networkutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QProcessEnvironment>
#include <QThread>
#include <QtDebug>
#include <cstdio>
#include <cstdlib>

SystemVars* SystemVars::systemVars = nullptr;

namespace {
// The loading pool thread is still blocked in its call to the GUI thread: a
// normal exit would wait for the pool in the static destructors for ever. The
// log writes through C streams, so flushing them loses nothing.
// Only reached after a failure: the status says so to whoever started us.
[[noreturn]] void endProcess()
{
    // std::_Exit runs no destructors or atexit handlers and need not flush streams, so the flush
    // has to come first.
    std::fflush(nullptr);
    std::_Exit(1);
}
} // namespace

const QString SystemVars::defaultDomain = QStringLiteral("zarvo.example");
const QString SystemVars::defaultConnectivityUrl = QStringLiteral("https://connectivity.zarvo.example/");
const QString SystemVars::defaultTelemetryApiKey = QStringLiteral("zv-telemetry-0000-local");
// Applies wherever the configuration has no valid "cipher_key". Changing it would make blocks
// written under the old value unreadable there.
const quint64 SystemVars::defaultCipherKey = Q_UINT64_C(0x5A3C9E17B2D46F08);

SystemVars::SystemVars()
    : configDomain(defaultDomain)
    , connectivityUrl(defaultConnectivityUrl)
    , telemetryApiKey(defaultTelemetryApiKey)
    , cipherKey(defaultCipherKey)
{
}

// Created on the first call. The pointer is published before the names and flags are filled in, so
// that call must be over before a second thread can ask.
SystemVars* SystemVars::GetInstance()
{
    if (systemVars)
        return systemVars;
    SystemVars* vars = new SystemVars();
    vars->tempDirName = QStringLiteral("temp");
    systemVars = vars;

    // The processes that read these variables must use the same names letter for letter, spelled
    // as they stand here.
    KeysStruct& k = vars->keys;
    k.caseId = QStringLiteral("MOVAN_CASEID");
    k.acqId = QStringLiteral("MOVAN_ACQID");
    k.userName = QStringLiteral("MOVAN_USERNAME");
    k.userEmail = QStringLiteral("MOVAN_USEREMAIL");
    k.token = QStringLiteral("MOVAN_TOKEN");
    k.telemetrySessionId = QStringLiteral("MOVAN_TELEMETRY_SESSIONID");
    k.userSurname = QStringLiteral("MOVAN_USERSURNAME");
    k.doVideo = QStringLiteral("MOVAN_DOVIDEO");
    k.doOnlineReport = QStringLiteral("MOVAN_DOONLINEREPORT");
    k.torEnabled = QStringLiteral("MOVAN_TORENABLED");
    k.doAutoTest = QStringLiteral("MOVAN_DOAUTOTEST");
    k.doNetwork = QStringLiteral("MOVAN_DONETWORK");
    k.isReview = QStringLiteral("MOVAN_ISREVIEW");
    k.resolution = QStringLiteral("MOVAN_RESOLUTION");
    k.footExpanded = QStringLiteral("MOVAN_FOOTEXPANDED");
    k.isRestored = QStringLiteral("MOVAN_ISRESTORED");
    k.height = QStringLiteral("MOVAN_HEIGHT");
    k.x = QStringLiteral("MOVAN_X");
    k.y = QStringLiteral("MOVAN_Y");
    k.width = QStringLiteral("MOVAN_WIDTH");
    k.windowName = QStringLiteral("MOVAN_WINDOW_NAME");
    k.workspaceId = QStringLiteral("MOVAN_WORKSPACE_ID");
    k.resourceId = QStringLiteral("MOVAN_RESOURCE_ID");
    k.appData = QStringLiteral("MOVAN_APPDATA");
    k.userAgent = QStringLiteral("MOVAN_USAER_AGENT");
    k.debugPort = QStringLiteral("MOVAN_DEBUG_PORT");
    k.domainName = QStringLiteral("MOVAN_DOMAIN_NAME");

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The presence of KASM_ID is enough for isKasm; its value matters only to isKasmDev.
    // "Development" sets both flags, "abc" only the first.
    vars->isKasm = env.contains(QStringLiteral("KASM_ID"));
    if (vars->isKasm)
        vars->isKasmDev =
            env.value(QStringLiteral("KASM_ID")).compare(QLatin1String("development"), Qt::CaseInsensitive) == 0;
    return vars;
}

// Without a JSON object it returns before the first assignment. Otherwise all five settings are
// written, so an absent key goes back to its default instead of keeping an earlier value.
bool SystemVars::loadSettings(const QString& configPath)
{
    const QString path =
        configPath.isEmpty() ? FileSystemUtil::getInstallDirJsonPath(FileSystemUtil::ConfigFileName) : configPath;
    const QJsonDocument doc = QJsonDocument::fromJson(FileSystemUtil::readFile(path));
    if (!doc.isObject()) {
        qCWarning(lcCommon) << "SystemVars::loadSettings no settings object in" << path << "- using the defaults";
        return false;
    }
    const QJsonObject o = doc.object();
    // toString() is empty for a JSON value that is not a string, so a number or null falls back
    // just as a blank text does.
    auto text = [&o](const char* key, const QString& fallback) {
        const QString v = o.value(QLatin1String(key)).toString().trimmed();
        return v.isEmpty() ? fallback : v;
    };
    configDomain = text("domain", defaultDomain);
    contentHost = text("content_host", QString());
    connectivityUrl = text("connectivity_url", defaultConnectivityUrl);
    telemetryApiKey = text("telemetry_api_key", defaultTelemetryApiKey);

    // The cipher key is a text ("0x..." or decimal): a JSON number cannot hold 64 bits.
    cipherKey = defaultCipherKey;
    const QJsonValue key = o.value(QLatin1String("cipher_key"));
    if (key.isString() && !key.toString().trimmed().isEmpty()) {
        bool ok = false;
        // Base 0 lets the prefix choose: "0x10" and "16" both give 16, but "010" is octal and
        // gives 8. A value beyond 64 bits also clears ok.
        const quint64 value = key.toString().trimmed().toULongLong(&ok, 0);
        if (ok)
            cipherKey = value;
        else
            qCWarning(lcCommon) << "SystemVars::loadSettings \"cipher_key\" is not a number; using the default";
    } else if (!key.isUndefined() && !key.isNull() && !key.isString()) {
        qCWarning(lcCommon) << "SystemVars::loadSettings \"cipher_key\" must be a text; using the default";
    }
    return true;
}

QString SystemVars::contentHostUrl() const
{
    QString host = contentHost.isEmpty() ? QStringLiteral("https://content.") + domain : contentHost;
    // domainInfoUrl adds its own slash, so a host ending in "//" loses both here and the address
    // gets exactly one.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host;
}

QString SystemVars::domainInfoUrl() const
{
    return contentHostUrl() + QStringLiteral("/domain_info.json");
}

// The new domain is stored even when the load fails. The domain information and appType are
// applied only once a valid JSON object is at hand, so a failed try leaves them alone.
bool SystemVars::tryLoad(const QString& domain, const Enums::AppTypes& appType, const bool& fromFile,
                         QString* errorText)
{
    qCDebug(lcCommon) << "loading appdata for domain" << domain;
    // Has to precede domainInfoUrl, which falls back to a host built from this member.
    this->domain = domain;

    const QString cachePath =
        appType == Enums::Norvalin
            ? QStringLiteral("%1/%2").arg(FileSystemUtil::UserDataDir, FileSystemUtil::DomainInfoFileName)
            : FileSystemUtil::getUserFileName(FileSystemUtil::DomainInfoFileName);

    auto fail = [errorText](const QString& message) {
        if (errorText)
            *errorText = message;
        return false;
    };

    QJsonObject info;
    if (fromFile) {
        if (!QFileInfo::exists(cachePath))
            return fail(QStringLiteral("Domain %1 not found!").arg(domain));
        qCDebug(lcCommon) << "loading appdata from file" << cachePath;
        // A damaged cache is not taken for domain information without any
        // address: it is refused, and left as it is for the next download.
        QJsonParseError parseError;
        // A parse error supplies text and offset for the message. Valid JSON of another kind, such
        // as [], leaves NoError and gets the "not a JSON object" wording.
        const QJsonDocument doc = QJsonDocument::fromJson(FileSystemUtil::readFile(cachePath), &parseError);
        if (!doc.isObject())
            return fail(
                QStringLiteral("Domain %1 not found! The cached domain information %2 cannot be used: %3")
                    .arg(domain, cachePath,
                         parseError.error != QJsonParseError::NoError
                             ? QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset)
                             : QStringLiteral("not a JSON object")));
        info = doc.object();
    } else {
        const QString url = domainInfoUrl();
        qCDebug(lcCommon) << "loading appdata from cloud" << url;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        const QByteArray body = NetworkUtil::GetResponse(url, error);
        if (error != QNetworkReply::NoError)
            return fail(QStringLiteral("Domain %1 not found, please check internet connection! (error: %2)")
                            .arg(domain, NetworkUtil::errorName(error)));
        // Anything but a JSON object is refused and leaves the cache as it was.
        const QJsonDocument doc = QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8());
        if (!doc.isObject())
            return fail(QStringLiteral("Domain %1 sent domain information that is not a JSON object!").arg(domain));
        info = doc.object();
        QDir().mkpath(QFileInfo(cachePath).absolutePath());
        // A failed write is only logged: info is already in memory, so this run goes on and only a
        // later start from the file misses the new copy.
        if (!FileSystemUtil::writeToBinFile(cachePath, QJsonDocument(info).toJson(QJsonDocument::Indented)))
            qCWarning(lcCommon) << "SystemVars::Load could not write the cache" << cachePath;
    }

    applyDomainInfo(info);
    this->appType = appType;
    return true;
}

// A missing key reads as an empty string and replaces the field's earlier value; only the ip list
// is added to.
void SystemVars::applyDomainInfo(const QJsonObject& info)
{
    auto text = [&info](const char* key) { return info.value(QLatin1String(key)).toString(); };
    readIcon(appLogo, text("app_logo"));
    readIcon(appLogoBigWhite, text("app_logo_big_white"));
    readIcon(appLogoBigDark, text("app_logo_big_dark"));
    wwwPage = text("www_page");
    appTitle = text("app_title");
    myportalPage = text("myportal_page");
    contentUrl = text("content");
    newsPage = text("news_page");
    newsFeed = text("news_feed");
    supportEmail = text("support_email");
    telemetryUrl = text("telemetry");
    supportPage = text("support_page");
    reportsUrl = text("reports");
    timestampUrl = text("timestamp");
    caseReportCreationUrl = text("casereportcreation");
    whoisPage = text("whois_page");
    loadingIntro = text("loadingintro");
    guideAcqEndPage = text("guide_acqend_page");
    evidenceReportCreationUrl = text("evidencereportcreation");
    // Anything but an array reads as an empty one. Entries are appended, so a second successful
    // load puts its list behind the first.
    const QJsonArray ip = info.value(QLatin1String("ip")).toArray();
    for (const QJsonValue& v : ip)
        ipEndpoints.append(v.toString());
}

void SystemVars::Load(const QString& domain, const Enums::AppTypes& appType, const bool& fromFile, QObject* window,
                      const FailureReport& showFailure)
{
    QString message;
    if (tryLoad(domain, appType, fromFile, &message))
        return;

    qCCritical(lcCommon).noquote() << "SystemVars::Load" << message;
    // The spinner is closed only when the download failed; the report and the
    // exit belong to the GUI thread, and this thread never goes on.
    const bool closeSpinner = !fromFile;
    auto report = [window, closeSpinner, message, showFailure] {
        // Looked up by name at run time, so the window class must offer an invokable
        // closeWindow(). A null window is skipped.
        if (closeSpinner && window)
            QMetaObject::invokeMethod(window, "closeWindow");
        if (showFailure)
            showFailure(message);
        endProcess();
    };
    QCoreApplication* app = QCoreApplication::instance();
    // A blocking queued call to the current thread would wait for itself for ever, and without an
    // application there is no GUI thread to hand over to; both cases call directly.
    if (!app || QThread::currentThread() == app->thread())
        report();
    else
        QMetaObject::invokeMethod(app, report, Qt::BlockingQueuedConnection);
    // Reached when the queued call could not be delivered; otherwise report has already ended the
    // process.
    endProcess();
}

int SystemVars::boxTimeoutMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ZARVO_BOX_TIMEOUT_MS", &ok);
    // Zero is a valid wait: "0" gives 0, while "-5" and "abc" give -1.
    return ok && ms >= 0 ? ms : -1;
}

// Base64 has no comma, so a comma marks a full data URI: "data:image/png;base64,QUJD" splits into
// "data:image/png;base64," and "QUJD". Text without one, even an empty text, gets the SVG head.
void SystemVars::readIcon(LogosEntryStruct& entry, const QString& text)
{
    if (!text.contains(QLatin1Char(','))) {
        entry.prefix = QStringLiteral("data:image/svg+xml;base64,");
        entry.data = text;
        return;
    }
    const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
    entry.prefix = parts.at(0) + QLatin1Char(',');
    entry.data = parts.value(1);
}

// The result is a null pixmap when the logo is empty or cannot be decoded. The prefix plays no
// part: Qt detects the image format from the bytes. QPixmap needs an existing QGuiApplication.
QPixmap SystemVars::getQIcon() const
{
    QPixmap pixmap;
    if (!appLogo.data.isEmpty())
        pixmap.loadFromData(QByteArray::fromBase64(appLogo.data.toLatin1()));
    return pixmap;
}
