/*
 * Builds usage events and posts them over HTTP. The constructor fixes who is sending; send then
 * turns down unnamed actions and addresses that trustRequest refuses, sets what headers returns,
 * posts what body returns and starts a timeout. Each post has its own network manager, freed once
 * the reply has finished: in a callback when async, otherwise after a nested event loop. Both ways
 * end in logError, so a failed event is logged and not sent again.
 */
#include "telemetry.h"
#include "logcommon.h"

#include "networkutil.h"
#include "systemvars.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>
#include <QtDebug>

const int Telemetry::SendTimeoutMs = 15000;

namespace {
void logError(QNetworkReply* reply, bool timedOut)
{
    // An aborted reply reports itself as cancelled, so the flag is what lets the log name a
    // timeout.
    const QNetworkReply::NetworkError error = timedOut ? QNetworkReply::TimeoutError : reply->error();
    if (error != QNetworkReply::NoError)
        qCCritical(lcCommon).noquote() << "Telemetry error "
                                              + QString::fromLatin1(
                                                  QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
    NetworkUtil::logRefusedRedirect(reply, "Telemetry::send");
}
} // namespace

// The three hashes are all plain strings and come as main, browser, launcher: a swapped pair
// compiles and is sent under the wrong header. An empty session id is replaced by a new UUID,
// which then stays the same for this object.
Telemetry::Telemetry(const QString& hashMain, const QString& hashBrowser, const QString& hashLauncher,
                     const QString& version, const QString& hardwareId, const QString& sessionId)
    : m_sessionId(sessionId.isEmpty() ? QUuid::createUuid().toString() : sessionId)
    , m_hashMain(hashMain)
    , m_hashLauncher(hashLauncher)
    , m_hashBrowser(hashBrowser)
    , m_version(version)
    , m_hardwareId(hardwareId)
    , m_appType(SystemVars::GetInstance()->appType)
{
    // Only a warning: an unknown type falls through to the last branch below.
    if (!Enums::hasKey(static_cast<Enums::AppTypes>(m_appType)))
        qCWarning(lcCommon).noquote()
            << QStringLiteral("Telemetry: application type %1 is unknown, sent as GDCOM").arg(m_appType);
    if (m_appType == Enums::ZarvoBrowser)
        m_domainCode = QStringLiteral("ZBCOM");
    else if (m_appType == Enums::Norvalin)
        m_domainCode = QStringLiteral("NLCOM");
    else
        m_domainCode = QStringLiteral("GDCOM");
}

// Start carries nine headers, Close five (no version or hashes), and other actions four (no
// session id either).
QList<QPair<QByteArray, QByteArray>> Telemetry::headers(Enums::TelemetryActionTypes action) const
{
    QList<QPair<QByteArray, QByteArray>> h;
    // Read for each event, so a key changed later is used, while the domain code stays as
    // constructed.
    h.append({"X-apiauthkey", SystemVars::GetInstance()->telemetryApiKey.toUtf8()});
    h.append({"X-domain", m_domainCode.toUtf8()});
    h.append({"X-uhwid", m_hardwareId.toUtf8()});
    if (action == Enums::Start || action == Enums::Close)
        h.append({"X-SessionID", m_sessionId.toUtf8()});
    if (action == Enums::Start) {
        h.append({"X-version", m_version.toUtf8()});
        h.append({"X-Hash_Launcher", m_hashLauncher.toUtf8()});
        h.append({"X-Hash_Browser", m_hashBrowser.toUtf8()});
        h.append({"X-Hash_Main", m_hashMain.toUtf8()});
    }
    h.append({"X-Action_type", Enums::keyName(action).toUtf8()});
    return h;
}

// Empty texts leave out their key; with all three empty the body is an empty JSON object.
QByteArray Telemetry::body(const QString& actionDetails, const QString& crashDetails, const QString& abuseDetails)
{
    QJsonObject o;
    if (!actionDetails.isEmpty())
        o.insert(QStringLiteral("X-Action_Details"), actionDetails);
    if (!crashDetails.isEmpty())
        o.insert(QStringLiteral("X-Crash_Details"), crashDetails);
    if (!abuseDetails.isEmpty())
        o.insert(QStringLiteral("X-Abuse_details"), abuseDetails);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

void Telemetry::send(const Enums::TelemetryActionTypes& action, const QString& actionDetails,
                     const QString& crashDetails, const QString& abuseDetails, const bool& async) const
{
    // The service sorts events by the action's key name: a number without one
    // would go out as an event of no kind.
    if (!Enums::hasKey(action)) {
        qCCritical(lcCommon).noquote()
            << QStringLiteral("Telemetry::send refused: action %1 has no key name").arg(static_cast<int>(action));
        return;
    }
    // The address comes from the downloaded domain information; the key and
    // the machine id go only where the one rule for secrets lets them.
    QNetworkRequest request(QUrl(SystemVars::GetInstance()->telemetryUrl, QUrl::TolerantMode));
    // Has to come before the headers are set, as they hold the key and the machine id.
    if (!NetworkUtil::trustRequest(request, "Telemetry::send"))
        return;
    for (const auto& header : headers(action))
        request.setRawHeader(header.first, header.second);
    // Qt sends this very type for a post without one, with a warning on every
    // event; naming it keeps the wire the same and the log clean.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));

    // Always direct: while a proxy is probed the application proxy is set, and
    // the machine id must never leave through an investigator's proxy.
    auto* manager = new QNetworkAccessManager();
    manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    QNetworkReply* reply = manager->post(request, body(actionDetails, crashDetails, abuseDetails));

    // Shared because the async callback reads it after send has returned.
    auto timedOut = std::make_shared<bool>(false);
    // As a child of the reply the timer dies with it and cannot fire on a freed reply.
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        // A reply that has already finished keeps its own result. The flag is set before abort,
        // because abort emits finished at once and the handler reads the flag.
        if (reply->isRunning()) {
            *timedOut = true;
            reply->abort();
        }
    });
    timer->start(SendTimeoutMs);

    if (async) {
        // Needs a running event loop in this thread. deleteLater is used because the manager is
        // still emitting the signal here.
        QObject::connect(manager, &QNetworkAccessManager::finished, manager, [manager, timedOut](QNetworkReply* r) {
            logError(r, *timedOut);
            r->deleteLater();
            manager->deleteLater();
        });
        return;
    }

    // Blocks the caller but still handles the thread's other events, so code may be re-entered
    // meanwhile. The timer's abort also ends this loop.
    QEventLoop loop;
    QObject::connect(manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    logError(reply, *timedOut);
    reply->deleteLater();
    manager->deleteLater();
}
