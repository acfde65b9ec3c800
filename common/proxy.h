#pragma once
// One stored proxy (HTTP or SOCKS5) and the answer of its exit-node look-up:
// the public address and country the outside world sees through it.
#include "objectbase.h"

#include <QJsonObject>
#include <QNetworkProxy>
#include <QPointer>
#include <QString>
#include <QStringList>

class Password;
class QNetworkAccessManager;
class QNetworkReply;

class Proxy : public ObjectBase
{
    Q_OBJECT
    Q_PROPERTY(QString ip READ ip WRITE setIp NOTIFY ipChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(Password* password READ password CONSTANT)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString publicIP READ publicIP WRITE setPublicIP NOTIFY publicIPChanged)
    Q_PROPERTY(QString country READ country WRITE setCountry NOTIFY countryChanged)
    Q_PROPERTY(QString locationData READ locationData WRITE setLocationData NOTIFY locationDataChanged)

public:
    static const QString notConnectedText; // "Not connected"
    static const QString acquiringText;    // "ACQUIRING..."
    static const QString notReachableText; // "Not reachable"
    static const QString unknownText;      // "Unknown"
    static const QByteArray userAgent;     // "ZARVOBROWSER-1.0"
    static const int requestTimeoutMs;     // 5000 per endpoint

    Proxy(const QString& ip, const QString& port, QObject* parent = nullptr);
    // An empty object gives a disabled SOCKS proxy without password.
    explicit Proxy(const QJsonObject& object = QJsonObject(), QObject* parent = nullptr);

    // The stored form; "password" holds the enciphered text only.
    QJsonObject Save() const;

    QString ip() const { return m_ip; }
    void setIp(const QString& ip);
    QString port() const { return m_port; }
    void setPort(const QString& port);
    QString userName() const { return m_userName; }
    void setUserName(const QString& userName);
    QString publicIP() const { return m_publicIP; }
    void setPublicIP(const QString& publicIP);
    QString country() const { return m_country; }
    void setCountry(const QString& country);
    QString locationData() const { return m_locationData; }
    void setLocationData(const QString& locationData);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    Password* password() const { return m_password; }
    // "HTTP" or "SOCKS".
    QString type() const;
    // Exactly "HTTP" gives an HTTP proxy, anything else SOCKS5; always signals.
    void setType(const QString& type);
    QNetworkProxy::ProxyType typeAsProxyTypeEnum() const { return m_type; }
    bool isExitNodeAcquired() const { return m_isExitNodeAcquired; }

    // Starts a look-up over the public-IP endpoints of the domain information,
    // one at a time in list order; ends with exitNodeAcquired, always later than
    // this call returns (a caller may start its event loop after it). The route
    // is the application proxy in force now, kept for the whole look-up, so a
    // later change of the application proxy or another look-up never mixes in.
    // A new look-up abandons the running one; its late answers are dropped.
    void retrieveExitNode();
    // The same through the given route (NoProxy: direct), without touching the
    // application proxy, so the program's other traffic stays off the probed proxy.
    void retrieveExitNode(const QNetworkProxy& route);
    // One request of the running look-up (starts one through the application
    // proxy when none runs).
    void retrievePublicIP(const QString& url);
    // Drops the running look-up: none of its answers lands any more and it
    // never reports; the shown texts stay as they are.
    void cancelLookup();

signals:
    void passwordChanged();
    void userNameChanged();
    void portChanged();
    void ipChanged();
    void enabledChanged();
    void typeChanged();
    void countryChanged();
    void publicIPChanged();
    void locationDataChanged();
    void exitNodeAcquired(bool success);

private:
    static QNetworkProxy currentApplicationRoute();
    void startLookup(const QNetworkProxy& route);
    void abandonLookup();
    void handleReply(QNetworkReply* reply, quint64 lookup);
    void failLater(quint64 lookup, const QString& why);
    void finishLookup(bool success);

    bool m_isExitNodeAcquired = false;
    QString m_locationData;
    bool m_enabled = false;
    QString m_ip;
    QString m_port;
    QString m_userName;
    Password* m_password = nullptr;
    QString m_publicIP;
    QString m_country;
    QNetworkProxy::ProxyType m_type = QNetworkProxy::Socks5Proxy;
    int m_nextEndpointIndex = 0;

    // The running look-up: its number, endpoints, route and own manager.
    quint64 m_lookup = 0;
    bool m_lookupRunning = false;
    QStringList m_endpoints;
    QNetworkProxy m_route;
    QPointer<QNetworkAccessManager> m_manager;
};
