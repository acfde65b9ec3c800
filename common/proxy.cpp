/*
 * Holds a stored proxy's settings and finds the public IP and country seen through a given route.
 * A look-up asks the configured endpoints one after another: retrieveExitNode starts it,
 * handleReply accepts the first answer or moves on, and finishLookup ends it with
 * exitNodeAcquired. Each look-up has a number, and answers or delayed failures with an older
 * number are dropped. This lets a new look-up replace a running one at any moment. Everything runs
 * asynchronously and needs the event loop of the object's thread.
 */
#include "proxy.h"
#include "logcommon.h"

#include "networkutil.h"
#include "password.h"
#include "replytimeout.h"
#include "systemvars.h"

#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

const QString Proxy::notConnectedText = QStringLiteral("Not connected");
const QString Proxy::acquiringText = QStringLiteral("ACQUIRING...");
const QString Proxy::notReachableText = QStringLiteral("Not reachable");
const QString Proxy::unknownText = QStringLiteral("Unknown");
const QByteArray Proxy::userAgent = QByteArrayLiteral("ZARVOBROWSER-") + QByteArrayLiteral("1.0");
const int Proxy::requestTimeoutMs = 5000;

Proxy::Proxy(const QString& ip, const QString& port, QObject* parent)
    : ObjectBase(parent)
    , m_enabled(true)
    , m_ip(ip)
    , m_port(port)
    , m_password(new Password(QString(), this))
    , m_publicIP(notConnectedText)
    , m_country(notConnectedText)
{
}

Proxy::Proxy(const QJsonObject& object, QObject* parent)
    : ObjectBase(parent)
    , m_publicIP(notConnectedText)
    , m_country(notConnectedText)
{
    // An empty object keeps the initial values, but the password object must still exist, since
    // Save() uses it unchecked.
    if (object.isEmpty()) {
        m_password = new Password(QString(), this);
        return;
    }
    m_enabled = object.value(QStringLiteral("enabled")).toBool(false);
    m_ip = object.value(QStringLiteral("ip")).toString();
    // Replaces the UUID made by ObjectBase so the stored identity survives; without an "id" key
    // the id becomes empty.
    setId(object.value(QStringLiteral("id")).toString());
    setName(object.value(QStringLiteral("name")).toString());
    m_port = object.value(QStringLiteral("port")).toString();
    m_userName = object.value(QStringLiteral("username")).toString();
    // A missing key gives empty text here, not the "Not connected" set above.
    m_publicIP = object.value(QStringLiteral("publicip")).toString();
    m_country = object.value(QStringLiteral("country")).toString();
    const QString password = object.value(QStringLiteral("password")).toString();
    if (SystemVars::GetInstance()->isKasm) {
        // A hosted session hands the password over in plain text.
        m_password = new Password(QString(), this);
        m_password->setPlainPassword(password);
    } else {
        m_password = new Password(password, this);
    }
    setType(object.value(QStringLiteral("type")).toString());
}

QJsonObject Proxy::Save() const
{
    QJsonObject o;
    o[QStringLiteral("ip")] = m_ip;
    o[QStringLiteral("publicip")] = m_publicIP;
    o[QStringLiteral("country")] = m_country;
    o[QStringLiteral("enabled")] = m_enabled;
    o[QStringLiteral("port")] = m_port;
    o[QStringLiteral("username")] = m_userName;
    // The enciphered form is written, so the plain text does not reach the stored object.
    o[QStringLiteral("password")] = m_password->encryptedPassword();
    o[QStringLiteral("type")] = type();
    o[QStringLiteral("name")] = name();
    o[QStringLiteral("id")] = id();
    return o;
}

void Proxy::setIp(const QString& ip)
{
    if (m_ip == ip)
        return;
    m_ip = ip;
    emit ipChanged();
}

void Proxy::setPort(const QString& port)
{
    if (m_port == port)
        return;
    m_port = port;
    emit portChanged();
}

void Proxy::setUserName(const QString& userName)
{
    if (m_userName == userName)
        return;
    m_userName = userName;
    emit userNameChanged();
}

void Proxy::setPublicIP(const QString& publicIP)
{
    if (m_publicIP == publicIP)
        return;
    m_publicIP = publicIP;
    emit publicIPChanged();
}

void Proxy::setCountry(const QString& country)
{
    if (m_country == country)
        return;
    m_country = country;
    emit countryChanged();
}

void Proxy::setLocationData(const QString& locationData)
{
    if (m_locationData == locationData)
        return;
    m_locationData = locationData;
    emit locationDataChanged();
}

void Proxy::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
}

QString Proxy::type() const
{
    // Any type other than HttpProxy reads as "SOCKS".
    return m_type == QNetworkProxy::HttpProxy ? QStringLiteral("HTTP") : QStringLiteral("SOCKS");
}

void Proxy::setType(const QString& type)
{
    // The match is exact: "http" or an empty text gives SOCKS5. The signal below is sent even if
    // the type stays the same.
    m_type = type == QLatin1String("HTTP") ? QNetworkProxy::HttpProxy : QNetworkProxy::Socks5Proxy;
    emit typeChanged();
}

QNetworkProxy Proxy::currentApplicationRoute()
{
    // The default type means "no proxy set" in this program (RemoveProxy).
    const QNetworkProxy app = QNetworkProxy::applicationProxy();
    if (app.type() == QNetworkProxy::DefaultProxy)
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return app;
}

void Proxy::retrieveExitNode()
{
    retrieveExitNode(currentApplicationRoute());
}

// Results come later through exitNodeAcquired. The old location is cleared and the placeholder
// texts are set first, so a bound view does not show the previous exit node during the look-up.
void Proxy::retrieveExitNode(const QNetworkProxy& route)
{
    setLocationData(QString());
    m_nextEndpointIndex = 0;
    setPublicIP(acquiringText);
    setCountry(acquiringText);
    // Must precede the checks below: failLater needs the new number and a running look-up, or its
    // failure would be dropped.
    startLookup(route);

    // A direct route has port 0 too, so the port is tested only for real proxy types.
    const bool proxied = route.type() == QNetworkProxy::HttpProxy || route.type() == QNetworkProxy::Socks5Proxy;
    if (proxied && route.port() == 0) {
        // A port text outside 1..65535 names no proxy at all.
        failLater(m_lookup, QStringLiteral("port out of range"));
        return;
    }
    if (m_endpoints.isEmpty()) {
        failLater(m_lookup, QStringLiteral("no public-IP endpoints"));
        return;
    }
    // The index already points past the endpoint being asked, so handleReply can use it as the
    // next one to try.
    retrievePublicIP(m_endpoints.at(m_nextEndpointIndex++));
}

void Proxy::startLookup(const QNetworkProxy& route)
{
    // Ends the previous look-up without a signal; its listeners get the outcome of the new one
    // only.
    abandonLookup();
    ++m_lookup;
    m_lookupRunning = true;
    // A copy for this look-up, so a change of the settings cannot shift the list under the index.
    m_endpoints = SystemVars::GetInstance()->ipEndpoints;
    m_route = route;
}

void Proxy::abandonLookup()
{
    if (m_manager) {
        // Its replies go with it; their answers must not reach this proxy.
        m_manager->disconnect(this);
        for (QNetworkReply* reply : m_manager->findChildren<QNetworkReply*>())
            reply->disconnect(this);
        // Deleted later and not at once, because this can run inside the finished signal of one of
        // the manager's own replies.
        m_manager->deleteLater();
    }
    m_manager.clear();
    m_lookupRunning = false;
}

// Sends no exitNodeAcquired and leaves the texts as they are, so the caller has to reset what is
// shown.
void Proxy::cancelLookup()
{
    abandonLookup();
    ++m_lookup;
}

void Proxy::retrievePublicIP(const QString& url)
{
    if (!m_lookupRunning)
        startLookup(currentApplicationRoute());
    // One manager serves all endpoints of a look-up, so a retry takes the same route as the first
    // attempt.
    if (!m_manager)
        m_manager = NetworkUtil::createManager(m_route, this);

    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setRawHeader(QByteArrayLiteral("User-Agent"), userAgent);
    QNetworkReply* reply = m_manager->get(request);
    new ReplyTimeout(reply, requestTimeoutMs, ReplyTimeout::Abort);
    // Captured by value: the answer carries the number it was asked under, even if m_lookup has
    // moved on by then.
    const quint64 lookup = m_lookup;
    connect(reply, &QNetworkReply::finished, this, [this, reply, lookup] { handleReply(reply, lookup); });
}

void Proxy::handleReply(QNetworkReply* reply, quint64 lookup)
{
    // Done before the checks, so every return path below releases the reply.
    reply->deleteLater();
    if (lookup != m_lookup || !m_lookupRunning) {
        qCDebug(lcCommon) << "Proxy::handleReply dropped an answer of an abandoned look-up";
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        qCDebug(lcCommon).noquote() << "GetIP Fail" << reply->url().toString()
                                    << NetworkUtil::errorName(reply->error());
        // With three endpoints the index is 1 after the first request. The first failure asks the
        // second endpoint, the next failure the third, and the third failure finds 3 >= 3 and
        // gives up.
        if (m_nextEndpointIndex >= m_endpoints.size()) {
            finishLookup(false);
            return;
        }
        retrievePublicIP(m_endpoints.at(m_nextEndpointIndex++));
        return;
    }
    const QString body = QString::fromUtf8(reply->readAll());
    setLocationData(body);
    qCDebug(lcCommon).noquote() << "reply from" << reply->url().toString() << body;
    // A body that is not a JSON object gives an empty object, and so an empty IP and country; the
    // raw text stays in the location data.
    const QJsonObject object = QJsonDocument::fromJson(body.toUtf8()).object();
    setPublicIP(object.value(QStringLiteral("ip")).toString());
    setCountry(object.value(QStringLiteral("ciso2")).toString());
    finishLookup(true);
}

void Proxy::failLater(quint64 lookup, const QString& why)
{
    qCDebug(lcCommon).noquote() << "Proxy::retrieveExitNode failed:" << why;
    // Delayed to the event loop so the signal comes after retrieveExitNode has returned, as with a
    // real request. The number is checked again because a new look-up may have started meanwhile.
    QTimer::singleShot(0, this, [this, lookup] {
        if (lookup == m_lookup && m_lookupRunning)
            finishLookup(false);
    });
}

void Proxy::finishLookup(bool success)
{
    // Closed before the signal, so a slot may start the next look-up at once without it being torn
    // down here. Texts and flag are also set first, so listeners read the final state.
    abandonLookup();
    if (!success) {
        setPublicIP(notReachableText);
        setCountry(unknownText);
    }
    m_isExitNodeAcquired = success;
    emit exitNodeAcquired(success);
}
