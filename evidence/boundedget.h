#pragma once
// One GET to a web service of the evidence store, waited for in a local event
// loop for at most a bound, so a silent service never blocks the caller.
#include <QByteArray>
#include <QNetworkReply>
#include <QString>

class QNetworkRequest;

class BoundedGet
{
public:
    // Sends the request, which carries a key or a token, when
    // NetworkUtil::trustRequest lets it go to its address (no redirect to
    // another origin is followed), and fills the answer below; caller names
    // the operation in the log. A refused address sends nothing and sets
    // refused.
    void run(QNetworkRequest request, int timeoutMs, const char* caller);

    bool refused = false;
    QByteArray body;
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    bool timedOut = false;
};
