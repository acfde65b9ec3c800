/*
 * Answers network questions by making the caller wait: look-ups and GETs run a local event loop,
 * and the resolver query waits on a child process. Both GetResponse forms end in get(), but only
 * the one without a proxy argument names a caller, which puts the request under the address and
 * redirect rule of trustRequest. CheckInternetConnection takes the other form, so its address is
 * not held to that rule. SetProxy and RemoveProxy change the process-wide application proxy, which
 * GETs given DefaultProxy follow. Other events of the thread are handled during the local loops,
 * so unrelated slots may run before a call returns.
 */
#include "networkutil.h"
#include "logcommon.h"

#include "password.h"
#include "proxy.h"
#include "systemvars.h"
#include "util.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QtDebug>

const int NetworkUtil::RequestTimeoutMs = 20000;
const int NetworkUtil::ConnectivityTimeoutMs = 10000;

namespace {
const int HostLookupTimeoutMs = 10000;
// Used once for the start and once for the end of resolvectl, so the two waits together can reach
// 60000 ms.
const int ResolverTimeoutMs = 30000;
} // namespace

QString NetworkUtil::errorName(QNetworkReply::NetworkError error)
{
    // valueToKey gives null for a number the enum does not name, and the result is then an empty
    // string.
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error));
}

QNetworkProxy NetworkUtil::toNetworkProxy(const Proxy* proxy)
{
    // Without a stored proxy the result is an explicit direct connection, not the application
    // proxy.
    QNetworkProxy result(QNetworkProxy::NoProxy);
    if (!proxy)
        return result;
    bool ok = false;
    const uint port = proxy->port().trimmed().toUInt(&ok, 10);
    // Outside 1..65535 the port is 0, which no connection reaches: never a
    // wrapped 16-bit value that could name some other service.
    result.setType(proxy->typeAsProxyTypeEnum());
    result.setHostName(proxy->ip());
    // "70000" parses but is too large, so it gives 0; the bare cast would give 70000 - 65536 =
    // 4464. Text such as "" or "80a" fails to parse and gives 0 as well.
    result.setPort(ok && port <= 65535 ? static_cast<quint16>(port) : 0);
    result.setUser(proxy->userName());
    result.setPassword(proxy->password() ? proxy->password()->plainPassword() : QString());
    return result;
}

void NetworkUtil::SetProxy(Proxy* proxy, const bool& force)
{
    // With force set, a disabled proxy is installed too, for instance to probe it.
    if (!proxy || !(proxy->enabled() || force))
        return;
    qCDebug(lcCommon).noquote() << "setting proxy" << proxy->ip() + QLatin1Char(':') + proxy->port();
    const QNetworkProxy wanted = toNetworkProxy(proxy);
    // Only the five fields below are replaced; whatever else the current application proxy carries
    // stays as it is.
    QNetworkProxy current = QNetworkProxy::applicationProxy();
    current.setHostName(wanted.hostName());
    current.setPort(wanted.port());
    current.setUser(wanted.user());
    current.setPassword(wanted.password());
    current.setType(wanted.type());
    QNetworkProxy::setApplicationProxy(current);
}

void NetworkUtil::RemoveProxy()
{
    QNetworkProxy current = QNetworkProxy::applicationProxy();
    // Only the type is reset, host and user stay in the object. Proxy::currentApplicationRoute
    // reads this type as "no proxy set", so the two must agree.
    current.setType(QNetworkProxy::DefaultProxy);
    QNetworkProxy::setApplicationProxy(current);
}

QNetworkAccessManager* NetworkUtil::createManager(const QNetworkProxy& proxy, QObject* parent)
{
    auto* manager = new QNetworkAccessManager(parent);
    // A manager with no proxy of its own follows the application proxy, which is what DefaultProxy
    // asks for here.
    if (proxy.type() != QNetworkProxy::DefaultProxy)
        manager->setProxy(proxy);
    return manager;
}

QString NetworkUtil::GetIPFromUrl(const QUrl& url)
{
    const QString host = Util::getDomain(url.toString());
    if (host.isEmpty())
        return QString();

    // QHostInfo::fromName has no bound of its own: wait for the look-up in a
    // local loop with one.
    QEventLoop loop;
    QHostInfo answer;
    bool answered = false;
    // Declared after the locals the lambda writes to, so it is destroyed before them; once it is
    // gone, a late answer can no longer run the lambda.
    QObject context;
    const int id = QHostInfo::lookupHost(host, &context, [&](const QHostInfo& info) {
        answer = info;
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(HostLookupTimeoutMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // The answer may already have arrived inside lookupHost. Its quit() then came before exec()
    // and had no effect, so entering the loop would wait out the whole timer.
    if (!answered)
        loop.exec();
    if (!answered) {
        QHostInfo::abortHostLookup(id);
        qCWarning(lcCommon).noquote() << "NetworkUtil::GetIPFromUrl look-up timed out for" << host;
        return QString();
    }
    // A look-up that failed has no addresses and gives an empty string, the same result as a
    // timeout.
    const QList<QHostAddress> addresses = answer.addresses();
    return addresses.isEmpty() ? QString() : addresses.first().toString();
}

bool NetworkUtil::isTrustedEndpoint(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // Checked before the loopback rule, so other schemes are refused even for this machine.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    // Compared in their ASCII form: a look-alike in Unicode is another host.
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    // Stays null when the host is a name and not a literal address, which is why "localhost" is
    // compared as text.
    const QHostAddress address(host);
    if (host == QLatin1String("localhost") || (!address.isNull() && address.isLoopback()))
        return true;
    if (scheme != QLatin1String("https"))
        return false;
    // Only the services of the configured domain, not whatever host a
    // downloaded document names.
    const QString domain = QString::fromLatin1(QUrl::toAce(SystemVars::GetInstance()->domain)).toLower();
    // The leading dot keeps the match on a label border: for "example.org", "api.example.org"
    // passes and "myexample.org" does not. An empty domain matches no host.
    return !domain.isEmpty() && (host == domain || host.endsWith(QLatin1Char('.') + domain));
}

QString NetworkUtil::originOf(const QUrl& url)
{
    if (url.host().isEmpty())
        return url.scheme().isEmpty() ? QStringLiteral("(no address)") : url.scheme() + QStringLiteral(":");
    // An IPv6 address keeps its brackets, or its port reads as part of it.
    QString host = url.host(QUrl::FullyEncoded);
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString origin = url.scheme() + QStringLiteral("://") + host;
    // port() is -1 when the address names none, so a default port is left out of the text.
    if (url.port() >= 0)
        origin += QLatin1Char(':') + QString::number(url.port());
    return origin;
}

// Works on the caller's request in place, so it must run before the request is handed to a
// manager. A refused request is left unchanged.
bool NetworkUtil::trustRequest(QNetworkRequest& request, const char* caller)
{
    const QUrl url = request.url();
    if (!isTrustedEndpoint(url)) {
        qCWarning(lcCommon).noquote() << QString::fromLatin1(caller) + " refused " + originOf(url)
                                             + ": not an https address of "
                                             + (SystemVars::GetInstance()->domain.isEmpty()
                                                    ? QStringLiteral("the configured domain")
                                                    : SystemVars::GetInstance()->domain)
                                             + " nor loopback";
        return false;
    }
    // Not even https on the same host under another port: each origin is
    // its own service.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return true;
}

void NetworkUtil::logRefusedRedirect(const QNetworkReply* reply, const char* caller)
{
    if (!reply || reply->error() != QNetworkReply::InsecureRedirectError)
        return;
    // Location may be relative, such as "/login"; resolving it against the reply's address gives
    // originOf a scheme and a host.
    const QUrl target = reply->url().resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
    qCWarning(lcCommon).noquote() << QString::fromLatin1(caller) + " refused a redirect from " + originOf(reply->url())
                                         + " to " + originOf(target) + " (status "
                                         + QString::number(
                                             reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
                                         + ")";
}

QByteArray NetworkUtil::GetResponse(const QString& url, QNetworkReply::NetworkError& error)
{
    return get(url, error, QNetworkProxy(QNetworkProxy::DefaultProxy), RequestTimeoutMs, HeaderList(),
               "NetworkUtil::GetResponse");
}

QByteArray NetworkUtil::GetResponse(const QString& url, QNetworkReply::NetworkError& error, const QNetworkProxy& proxy,
                                    int timeoutMs, const HeaderList& headers)
{
    return get(url, error, proxy, timeoutMs, headers, nullptr);
}

QByteArray NetworkUtil::get(const QString& url, QNetworkReply::NetworkError& error, const QNetworkProxy& proxy,
                            int timeoutMs, const HeaderList& headers, const char* trustedCaller)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    // Refused before a manager exists, so nothing is sent.
    if (trustedCaller && !trustRequest(request, trustedCaller)) {
        error = QNetworkReply::ContentAccessDenied;
        return QByteArray();
    }
    QNetworkAccessManager manager;
    if (proxy.type() != QNetworkProxy::DefaultProxy)
        manager.setProxy(proxy);
    // A later header with the same name replaces the earlier one.
    for (const auto& header : headers)
        request.setRawHeader(header.first, header.second);

    QEventLoop loop;
    QObject::connect(&manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QNetworkReply* reply = manager.get(request);
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // Set before abort(), which finishes the reply itself: the flag makes the caller see
        // TimeoutError instead of the error of a cancelled request.
        timedOut = true;
        reply->abort();
        loop.quit();
    });
    // Started once and not renewed by arriving data, so it bounds the whole request, a slow but
    // steady download included. Zero or a negative bound means 20000 ms.
    timer.start(timeoutMs > 0 ? timeoutMs : RequestTimeoutMs);
    if (!reply->isFinished())
        loop.exec();
    timer.stop();

    error = timedOut ? QNetworkReply::TimeoutError : reply->error();
    QByteArray body;
    if (error == QNetworkReply::NoError)
        body = reply->readAll();
    else
        qCDebug(lcCommon).noquote() << "GetResponse "
                                           + (timedOut ? QStringLiteral("no answer within %1 ms").arg(timer.interval())
                                                       : reply->errorString());
    // Reads the reply's headers, so it has to come before the delete.
    if (trustedCaller)
        logRefusedRedirect(reply, trustedCaller);
    delete reply;
    return body;
}

bool NetworkUtil::CheckInternetConnection()
{
    return CheckInternetConnection(SystemVars::GetInstance()->connectivityUrl, ConnectivityTimeoutMs);
}

bool NetworkUtil::CheckInternetConnection(const QString& url, int timeoutMs)
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Only the error matters; the body is dropped.
    GetResponse(url, error, QNetworkProxy(QNetworkProxy::DefaultProxy), timeoutMs);
    qCDebug(lcCommon).noquote() << "Check connection " + errorName(error);
    return error == QNetworkReply::NoError;
}

QStringList NetworkUtil::getNetworkParams()
{
    QProcess process;
    process.start(QStringLiteral("resolvectl"), {QStringLiteral("status")});
    if (!process.waitForStarted(ResolverTimeoutMs)) {
        qCWarning(lcCommon) << "NetworkUtil::getNetworkParams resolvectl did not start";
        return QStringList();
    }
    if (!process.waitForFinished(ResolverTimeoutMs)) {
        qCWarning(lcCommon) << "NetworkUtil::getNetworkParams resolvectl did not finish";
        process.kill();
        // Gives the killed process up to a second to end before the QProcess object is destroyed.
        process.waitForFinished(1000);
        return QStringList();
    }
    // Output of a crashed or failed run is not parsed, even if some was written.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qCWarning(lcCommon) << "NetworkUtil::getNetworkParams resolvectl failed with" << process.exitCode();
        return QStringList();
    }
    return parseResolverStatus(QString::fromUtf8(process.readAllStandardOutput()));
}

// Yields one entry per matching line: "DNS Servers: A B" gives the single text "A B". A server
// named under both prefixes appears twice, and lines without a prefix add nothing.
QStringList NetworkUtil::parseResolverStatus(const QString& output)
{
    static const QString prefixes[] = {QStringLiteral("Current DNS Server: "), QStringLiteral("DNS Servers: ")};
    QStringList result;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        qCDebug(lcCommon).noquote() << line;
        for (const QString& prefix : prefixes) {
            if (line.startsWith(prefix)) {
                QString rest = line;
                rest.remove(prefix);
                result.append(rest);
            }
        }
    }
    return result;
}
