/*
 * Turns an asynchronous request into a blocking call with a time limit: run waits in a local event
 * loop until the reply finishes or the timer aborts it, then copies the result into the public
 * fields.
 */
#include "boundedget.h"

#include "networkutil.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

void BoundedGet::run(QNetworkRequest request, int timeoutMs, const char* caller)
{
    timedOut = false;
    refused = !NetworkUtil::trustRequest(request, caller);
    if (refused) {
        // The answer fields are reset here too, so a reused object shows nothing of an earlier
        // reply.
        body.clear();
        status = 0;
        error = QNetworkReply::ContentAccessDenied;
        errorString = QStringLiteral("refused: %1 is not a trusted address").arg(NetworkUtil::originOf(request.url()));
        return;
    }
    QNetworkAccessManager manager;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QNetworkReply* reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        // abort() makes the reply emit finished, and that ends the loop.
        reply->abort();
    });
    timer.start(timeoutMs);
    // A quit that came before exec would be lost, and the loop would then run on until the timer.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    body = reply->readAll();
    status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    error = reply->error();
    errorString = reply->errorString();
    NetworkUtil::logRefusedRedirect(reply, caller);
    delete reply;
}
