#pragma once
// Ends a network reply that runs too long. Lives as a child of the reply and
// goes with it when the reply finishes.
#include <QBasicTimer>
#include <QObject>

class QNetworkReply;

class ReplyTimeout : public QObject
{
    Q_OBJECT
public:
    enum HandleMethod {
        Abort = 0,
        Close = 1
    };

    ReplyTimeout(QNetworkReply* reply, int milliseconds, HandleMethod method = Abort);
    ~ReplyTimeout() override;

    bool timedOut() const { return m_timedOut; }

signals:
    void timedout();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_timer;
    HandleMethod m_method;
    bool m_timedOut = false;
};
