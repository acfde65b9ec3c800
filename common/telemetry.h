#pragma once
// Usage events (start, close, crashes, browser restarts, time stamps) posted to
// the telemetry endpoint of the domain information. The data travel in request
// headers in a fixed order. Always sent directly (never through a proxy being
// probed: that would tie the investigator's persona to this machine), and only
// where NetworkUtil::trustRequest lets a key and the machine id go.
#include "enums.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QNetworkRequest;

class Telemetry
{
public:
    // Bound of one send (ms).
    static const int SendTimeoutMs;

    Telemetry(const QString& hashMain, const QString& hashBrowser, const QString& hashLauncher, const QString& version,
              const QString& hardwareId, const QString& sessionId);

    void send(const Enums::TelemetryActionTypes& action, const QString& actionDetails = QString(),
              const QString& crashDetails = QString(), const QString& abuseDetails = QString(),
              const bool& async = true) const;

    // The request headers of one event, in sending order.
    QList<QPair<QByteArray, QByteArray>> headers(Enums::TelemetryActionTypes action) const;
    // The indented JSON body of one event.
    static QByteArray body(const QString& actionDetails, const QString& crashDetails, const QString& abuseDetails);

    QString sessionId() const { return m_sessionId; }
    QString domainCode() const { return m_domainCode; }

private:
    QString m_sessionId;
    QString m_hashMain;
    QString m_hashLauncher;
    QString m_hashBrowser;
    QString m_domainCode;
    QString m_version;
    QString m_hardwareId;
    int m_appType = 0;
};
