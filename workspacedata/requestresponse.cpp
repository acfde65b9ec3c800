/*
 * Fills the request half of an exchange at construction and implements the notifying setters. The
 * response half stays empty until its setters are called.
 */
#include "requestresponse.h"
#include "propertysetter.h"

#include <QDateTime>

RequestResponse::RequestResponse(quint64 id, const QString& requestRawHeaders, const QString& requestResourceType,
                                 const QString& navigationType, const QString& requestMethod, const QString& requestUrl,
                                 const QString& firstPartyUrl, const QString& initiator, QObject* parent)
    : QObject(parent)
{
    // Capture time in milliseconds since the epoch, taken when the object is built;
    // setRequestTimeStamp() can replace it later.
    m_requestTimeStamp = QDateTime::currentMSecsSinceEpoch();
    requestId = id;
    // Signals emitted from here on reach nobody, since no one can have connected to an object
    // still under construction.
    setRequestRawHeaders(requestRawHeaders);
    setRequestResourceType(requestResourceType);
    requestNavigationType = navigationType;
    setRequestMethod(requestMethod);
    setRequestUrl(requestUrl);
    requestFirstPartyUrl = firstPartyUrl;
    requestInitiator = initiator;
    stored = false;
}

void RequestResponse::setRequestTimeStamp(qint64 value)
{
    if (m_requestTimeStamp == value)
        return;
    m_requestTimeStamp = value;
    emit requestTimeStampChanged();
}

// Arguments are class, value type, setter, field and signal. The fields named here are all
// QString, so the compiler would not notice a setter paired with the wrong one.
ZARVO_PROPERTY_SETTER(RequestResponse, QString, setRequestUrl, m_requestUrl, requestUrlChanged)
ZARVO_PROPERTY_SETTER(RequestResponse, QString, setRequestMethod, m_requestMethod, requestMethodChanged)
ZARVO_PROPERTY_SETTER(RequestResponse, QString, setRequestResourceType, m_requestResourceType,
                      requestResourceTypeChanged)
ZARVO_PROPERTY_SETTER(RequestResponse, QString, setResponseMimeType, m_responseMimeType, responseMimeTypeChanged)
ZARVO_PROPERTY_SETTER(RequestResponse, QString, setResponseRawHeaders, m_responseRawHeaders, responseRawHeadersChanged)
ZARVO_PROPERTY_SETTER(RequestResponse, QString, setRequestRawHeaders, m_requestRawHeaders, requestRawHeadersChanged)
