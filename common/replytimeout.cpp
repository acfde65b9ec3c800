/*
 * Bounds the run time of one network reply: the constructor starts a timer on a reply that is
 * still running, and timerEvent ends that reply if it has not finished by then.
 */
#include "replytimeout.h"

#include <QNetworkReply>
#include <QTimerEvent>

ReplyTimeout::ReplyTimeout(QNetworkReply* reply, int milliseconds, HandleMethod method)
    : QObject(reply)
    , m_method(method)
{
    Q_ASSERT(reply);
    if (reply && reply->isRunning()) {
        // A coarse timer may fire 5 % early: a bound must never be cut short.
        m_timer.start(milliseconds, Qt::PreciseTimer, this);
        connect(reply, &QNetworkReply::finished, this, &QObject::deleteLater);
    }
}

ReplyTimeout::~ReplyTimeout()
{
    if (m_timer.isActive())
        m_timer.stop();
}

void ReplyTimeout::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId())
        return;
    auto* reply = qobject_cast<QNetworkReply*>(parent());
    m_timer.stop();
    if (!reply || !reply->isRunning())
        return;
    // Set before the reply is ended, as abort emits finished and a handler may already ask
    // timedOut.
    m_timedOut = true;
    emit timedout();
    if (m_method == Close)
        reply->close();
    else
        reply->abort();
}
