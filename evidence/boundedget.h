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
    // Sends the request (redirects are not followed: its headers go only to
    // the address given) and fills the answer below.
    void run(QNetworkRequest request, int timeoutMs);

    QByteArray body;
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    bool timedOut = false;
};
