/*
 * Builds an event and fills in what can be derived from its arguments. All constructors but the
 * first lead, by delegation, to the one that stamps the current UTC time. Those given a URL also
 * derive the domain and the IP address from it at the moment of construction.
 */
#include "event.h"

#include <QUrl>

#include "evidencefile.h"
#include "networkutil.h"
#include "timestamp.h"
#include "util.h"

// Leaves the time stamp unset and the remaining fields at their defaults.
Event::Event(const Enums::EvidenceType& evidenceType)
    : evidenceType(evidenceType)
{
}

Event::Event(const Enums::EventType& eventType, const QString& description, const Enums::EvidenceType& evidenceType)
    : evidenceType(evidenceType)
    , eventType(eventType)
    , description(description)
{
    stampNow();
}

Event::Event(const Enums::EventType& eventType, const QString& description, QSharedPointer<EvidenceFile> evidenceFile,
             const Enums::EvidenceType& evidenceType)
    : Event(eventType, description, evidenceType)
{
    this->evidenceFile = evidenceFile;
}

Event::Event(const Enums::EventType& eventType, const QString& description, const QString& url, const QString& url2,
             const QString& ua, const QString& ua2, const Enums::EvidenceType& evidenceType)
    : Event(eventType, description, evidenceType)
{
    this->url = url;
    this->url2 = url2;
    this->ua = ua;
    this->ua2 = ua2;
    // Reads the url member, so it has to follow the assignments above.
    resolveUrl();
}

Event::Event(const Enums::EventType& eventType, const QString& description, const QString& url, const QString& url2,
             const QString& ua, const QString& ua2, QSharedPointer<EvidenceFile> evidenceFile,
             const Enums::EvidenceType& evidenceType)
    : Event(eventType, description, url, url2, ua, ua2, evidenceType)
{
    this->evidenceFile = evidenceFile;
}

void Event::stampNow()
{
    timeStamp = QDateTime::currentDateTimeUtc();
    // Made from the stored instant rather than from a second clock reading, so text and value
    // agree.
    timeStampString = TimeStamp::ForGUIUTC(timeStamp);
}

void Event::resolveUrl()
{
    // Without a URL, domain and ip stay empty; url2 is not resolved.
    if (url.isEmpty())
        return;
    domain = Util::getDomain(url);
    ip = NetworkUtil::GetIPFromUrl(QUrl(url, QUrl::TolerantMode));
}
