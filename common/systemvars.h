#pragma once
// Process-wide settings: the environment-variable names handed to browser
// processes, the hosted-session flags, the configured domain, the service
// addresses and keys from the installed configuration, and the domain
// information. No lock: created on the GUI thread before any other thread
// exists, written once by the start-up load, read-only afterwards.
#include "enums.h"

#include <QJsonObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;

class SystemVars
{
public:
    struct LogosEntryStruct
    {
        QString prefix; // data-URI head up to and including its comma
        QString data;   // Base64 data
    };

    struct KeysStruct
    {
        QString caseId;
        QString acqId;
        QString userName;
        QString userEmail;
        QString token;
        QString telemetrySessionId;
        QString userSurname;
        QString doVideo;
        QString doOnlineReport;
        QString torEnabled;
        QString doAutoTest;
        QString doNetwork;
        QString isReview;
        QString resolution;
        QString footExpanded;
        QString isRestored;
        QString height;
        QString x;
        QString y;
        QString width;
        QString windowName;
        QString workspaceId;
        QString resourceId;
        QString appData;
        QString userAgent;
        QString debugPort;
        QString domainName;
    };

    static SystemVars* systemVars;
    static SystemVars* GetInstance();

    // Build defaults of the settings in the installed "config.json".
    static const QString defaultDomain;
    static const QString defaultConnectivityUrl;
    static const QString defaultTelemetryApiKey;
    static const quint64 defaultCipherKey;

    // Reads "domain", "content_host", "connectivity_url", "telemetry_api_key"
    // and "cipher_key" from the given config file (default: the installed
    // jsons/config.json). Missing or empty keys keep their build defaults.
    // False when the file is missing or not a JSON object (defaults stay).
    bool loadSettings(const QString& configPath = QString());

    // Tells the user why the domain information could not be loaded; the
    // program passes its critical box ("Error", the message, Ok).
    using FailureReport = std::function<void(const QString& message)>;

    // Fills the singleton from the domain information. On failure it closes
    // the spinner (download failures only), hands the message to showFailure
    // on the GUI thread and ends the process with status 1; it never returns.
    void Load(const QString& domain, const Enums::AppTypes& appType, const bool& fromFile, QObject* window,
              const FailureReport& showFailure);
    // The work of Load without the user-facing failure: false and the message.
    bool tryLoad(const QString& domain, const Enums::AppTypes& appType, const bool& fromFile, QString* errorText);

    // Address of the domain information: content host + "/domain_info.json".
    QString domainInfoUrl() const;
    // "content_host" as set, else "https://content." + domain.
    QString contentHostUrl() const;

    // Milliseconds after which a start-up failure box answers itself with Ok,
    // from the environment variable ZARVO_BOX_TIMEOUT_MS (unattended runs and
    // tests); -1 when it is unset or not a number: the box waits for the user.
    static int boxTimeoutMs();

    static void readIcon(LogosEntryStruct& entry, const QString& text);
    QPixmap getQIcon() const;

    Enums::AppTypes appType = Enums::ZarvoBrowser;
    QString appTitle;
    QStringList ipEndpoints;
    bool isKasm = false;
    bool isKasmDev = false;
    LogosEntryStruct appLogo;
    LogosEntryStruct appLogoBigDark;
    LogosEntryStruct appLogoBigWhite;
    QString domain;
    KeysStruct keys;
    QString tempDirName;
    QString wwwPage;
    QString myportalPage;
    QString newsPage;
    QString newsFeed;
    QString contentUrl;
    QString telemetryUrl;
    QString supportPage;
    QString supportEmail;
    QString reportsUrl;
    QString timestampUrl;
    QString caseReportCreationUrl;
    QString whoisPage;
    QString loadingIntro;
    QString guideAcqEndPage;
    QString evidenceReportCreationUrl;

    // Settings of the installed configuration (loadSettings). The keys are
    // never written to a log.
    QString configDomain;
    QString contentHost; // empty: "https://content." + domain
    QString connectivityUrl;
    QString telemetryApiKey;
    quint64 cipherKey;

private:
    SystemVars();
    void applyDomainInfo(const QJsonObject& info);
};
