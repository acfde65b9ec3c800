/*
 * Runs one GET and brings success, network error, timeout and excess size together in a single
 * done() signal. download() builds the request and starts the reply, whose signals then drive
 * downloadProgress(), errorOccurred() and downloadFinished(). errorCode keeps the first failure,
 * and m_done stops a later path from emitting done() again. Target, route and limits must be set
 * before download() is called.
 */
#include "qtdownload.h"
#include "logworkspacedata.h"

#include "filesystemutil.h"
#include "networkutil.h"
#include "util.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

const int QtDownload::DefaultTimeoutMs = 30000;
const qint64 QtDownload::DefaultMaxBytes = 8 * 1024 * 1024;

QtDownload::QtDownload()
    : QObject(nullptr)
    , m_manager(new QNetworkAccessManager(this))
{
    connect(m_manager, &QNetworkAccessManager::finished, this, &QtDownload::downloadFinished);
    m_deadline.setSingleShot(true);
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // A server that keeps trickling bytes never trips the silence bound.
        if (errorCode == 0)
            errorCode = QNetworkReply::TimeoutError;
        // errorCode has to be set before this call: abort() makes the reply report
        // OperationCanceledError, which errorOccurred() then doesn't let replace the timeout.
        abort();
    });
}

QtDownload::~QtDownload() = default;

void QtDownload::setLimits(int timeoutMs, qint64 maxBytes)
{
    m_timeoutMs = timeoutMs;
    m_maxBytes = maxBytes;
}

void QtDownload::abort()
{
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void QtDownload::download()
{
    QString text = Util::fromHtmlEscaped(m_target);
    // A target without a domain is taken as relative: with m_domain D, "x/y.js" becomes
    // "D/x/y.js".
    if (Util::getDomain(text).isEmpty())
        text = m_domain + QStringLiteral("/") + text;
    const QUrl url = QUrl::fromEncoded(text.toLocal8Bit(), QUrl::TolerantMode);

    QNetworkRequest request(url);
    if (m_trusted && !NetworkUtil::trustRequest(request, "QtDownload::download")) {
        // Told after this call returns, as every other failure is.
        QMetaObject::invokeMethod(
            this, [this] { errorOccurred(QNetworkReply::ContentAccessDenied); }, Qt::QueuedConnection);
        return;
    }
    request.setTransferTimeout(m_timeoutMs);
    if (!m_userAgent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, m_userAgent);
    m_manager->setProxy(m_route);
    m_reply = m_manager->get(request);
    // Bounds the whole transfer, while the transfer timeout bounds only silence; the default 30000
    // ms gives 120000 ms here.
    m_deadline.start(4 * m_timeoutMs);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &QtDownload::downloadProgress);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &QtDownload::errorOccurred);
}

void QtDownload::errorOccurred(QNetworkReply::NetworkError err)
{
    // NoError is mapped to a real code, so errorCode can't stay 0 after a reported failure.
    if (errorCode == 0)
        errorCode = err == QNetworkReply::NoError ? QNetworkReply::UnknownNetworkError : err;
    if (m_done)
        return;
    m_done = true;
    emit done();
}

void QtDownload::downloadFinished(QNetworkReply* data)
{
    m_deadline.stop();
    if (m_trusted)
        NetworkUtil::logRefusedRedirect(data, "QtDownload::download");
    body = data->readAll();
    data->deleteLater();
    if (data == m_reply)
        m_reply = nullptr;
    // Catches a large body that no progress signal stopped; errorOccurred() sets errorCode, so the
    // branch below returns before anything is written.
    if (errorCode == 0 && body.size() > m_maxBytes) {
        body.clear();
        errorOccurred(QNetworkReply::UnknownContentError);
    }
    if (errorCode != 0) {
        body.clear();
        // Refused here (too large) rather than reported by the reply.
        if (!m_done) {
            m_done = true;
            emit done();
        }
        return;
    }
    // An empty body writes no file, and a failed write is only logged: errorCode stays 0.
    if (!body.isEmpty() && !m_local.isEmpty()) {
        if (!FileSystemUtil::writeWhole(m_local, body))
            qCWarning(lcWorkspaceData) << "QtDownload::downloadFinished cannot write" << m_local;
    }
    if (m_done)
        return;
    m_done = true;
    emit done();
}

void QtDownload::downloadProgress(qlonglong recieved, qlonglong total)
{
    emit progress(m_target, recieved, total);
    // total is -1 while the length is unknown, so then only the received count can trip the limit.
    // An announced 9437184 bytes exceeds the default 8388608 at the first signal.
    if (errorCode == 0 && (recieved > m_maxBytes || total > m_maxBytes)) {
        // Too large: give up now rather than after the whole body arrived.
        errorCode = QNetworkReply::UnknownContentError;
        abort();
    }
}
