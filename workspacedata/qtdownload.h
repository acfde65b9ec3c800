#pragma once
// One HTTP GET with its own network access manager, bounded in time and size,
// with an optional local file for the body. done() comes exactly once.
#include <QByteArray>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;

class QtDownload : public QObject
{
    Q_OBJECT
public:
    static const int DefaultTimeoutMs;
    static const qint64 DefaultMaxBytes;

    QtDownload();
    ~QtDownload() override;

    void setTarget(const QString& target) { m_target = target; }
    QString target() const { return m_target; }
    void setLocal(const QString& local) { m_local = local; }
    void setDomain(const QString& domain) { m_domain = domain; }
    // The route (proxy) and user agent of whoever asks for the download; the
    // default route is the application's.
    void setRoute(const QNetworkProxy& route) { m_route = route; }
    void setUserAgent(const QByteArray& userAgent) { m_userAgent = userAgent; }
    // A file of the content host: sent only where NetworkUtil::trustRequest
    // lets it go, and never redirected to another origin. A refused address
    // ends with ContentAccessDenied.
    void setTrusted(bool trusted) { m_trusted = trusted; }
    // Longest silence (ms) and largest body (bytes) before the download fails;
    // the whole download may take at most four times the silence.
    void setLimits(int timeoutMs, qint64 maxBytes);
    void abort();

    int errorCode = 0;
    QByteArray body;

signals:
    void done();
    void progress(QString key, qlonglong recieved, qlonglong total);

public slots:
    void finished() {}
    void download();
    void errorOccurred(QNetworkReply::NetworkError err);
    void downloadFinished(QNetworkReply* data);
    void downloadProgress(qlonglong recieved, qlonglong total);

private:
    QNetworkAccessManager* m_manager = nullptr;
    QNetworkReply* m_reply = nullptr;
    QString m_target;
    QString m_local;
    QString m_domain;
    QNetworkProxy m_route;
    QByteArray m_userAgent;
    int m_timeoutMs = DefaultTimeoutMs;
    qint64 m_maxBytes = DefaultMaxBytes;
    bool m_done = false;
    bool m_trusted = false;
    QTimer m_deadline;
};
