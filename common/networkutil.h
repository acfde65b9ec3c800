#pragma once
// Synchronous network helpers: the application proxy around a proxy probe, a
// blocking GET with a bound, the start-up connectivity test, a host's address
// and the machine's DNS servers, and the one rule for where requests that
// carry a secret may go. Every wait here ends: a server that accepts the
// connection and never answers gives QNetworkReply::TimeoutError.
#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

class Proxy;
class QNetworkAccessManager;
class QNetworkRequest;

class NetworkUtil
{
public:
    using HeaderList = QList<QPair<QByteArray, QByteArray>>;

    // Longest silence of a blocking GET before it is given up (ms).
    static const int RequestTimeoutMs;
    // Bound of the start-up connectivity test (ms).
    static const int ConnectivityTimeoutMs;

    // Installs the proxy as the application proxy when it is enabled or force
    // is true; port texts outside 1..65535 give port 0 (never reachable).
    static void SetProxy(Proxy* proxy, const bool& force);
    static void RemoveProxy();
    // The QNetworkProxy a stored proxy stands for (same rules as SetProxy).
    static QNetworkProxy toNetworkProxy(const Proxy* proxy);
    // A manager bound to one proxy for its whole life (NoProxy: direct), so
    // that look-ups and telemetry never follow the application proxy.
    static QNetworkAccessManager* createManager(const QNetworkProxy& proxy, QObject* parent = nullptr);

    static QString GetIPFromUrl(const QUrl& url);

    // Requests that carry a key, a token, the machine id or the investigator's
    // identity (telemetry, time stamps, reports), and the content host's files
    // that decide where those go and what runs (domain information, content
    // downloads), go only to https addresses of the configured domain or its
    // sub-domains, or to loopback on any port and scheme (the stand-ins).
    static bool isTrustedEndpoint(const QUrl& url);
    // The one gate for such requests: false, with a log line naming the caller
    // and the address's origin (never a header), when the request's address
    // may not receive it; else true, with the request set to follow no
    // redirect to another origin (scheme, host, port): Qt then ends the reply
    // with InsecureRedirectError before anything reaches the other origin.
    static bool trustRequest(QNetworkRequest& request, const char* caller);
    // Logs a redirect that trustRequest's policy refused, with the origin it
    // pointed to; nothing for any other reply.
    static void logRefusedRedirect(const QNetworkReply* reply, const char* caller);
    // "scheme://host:port" of an address, for log lines: no path, query or
    // user information.
    static QString originOf(const QUrl& url);

    // Blocking GET through the application proxy of a file of the content host
    // (trustRequest's rule); the body on success, empty bytes and the error
    // otherwise (an HTTP error status counts as an error; an address the rule
    // refuses gives ContentAccessDenied, a redirect elsewhere
    // InsecureRedirectError).
    static QByteArray GetResponse(const QString& url, QNetworkReply::NetworkError& error);
    // A GET that carries nothing secret, to any address, through the given
    // proxy (DefaultProxy: the application proxy), with its own bound and
    // extra request headers (sent in the given order).
    static QByteArray GetResponse(const QString& url, QNetworkReply::NetworkError& error, const QNetworkProxy& proxy,
                                  int timeoutMs, const HeaderList& headers = HeaderList());

    // GET of the "connectivity_url" setting: true exactly on NoError.
    static bool CheckInternetConnection();
    static bool CheckInternetConnection(const QString& url, int timeoutMs);

    // DNS servers from "resolvectl status"; empty when the tool is missing or fails.
    static QStringList getNetworkParams();
    static QStringList parseResolverStatus(const QString& output);

    static QString errorName(QNetworkReply::NetworkError error);

private:
    // trustedCaller set: the request is under trustRequest's rule.
    static QByteArray get(const QString& url, QNetworkReply::NetworkError& error, const QNetworkProxy& proxy,
                          int timeoutMs, const HeaderList& headers, const char* trustedCaller);
};
