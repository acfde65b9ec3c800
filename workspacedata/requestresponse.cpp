#include "requestresponse.h"

#include <QDateTime>

RequestResponse::RequestResponse(quint64 id, const QString &requestRawHeaders, const QString &requestResourceType,
                                 const QString &navigationType, const QString &requestMethod,
                                 const QString &requestUrl, const QString &firstPartyUrl, const QString &initiator,
                                 QObject *parent)
    : QObject(parent)
{
    m_requestTimeStamp = QDateTime::currentMSecsSinceEpoch();
    requestId = id;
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

#define ZARVO_RR_TEXT_SETTER(setter, member, signal) \
    void RequestResponse::setter(const QString &value) \
    { \
        if (member == value) \
            return; \
        member = value; \
        emit signal(); \
    }

ZARVO_RR_TEXT_SETTER(setRequestUrl, m_requestUrl, requestUrlChanged)
ZARVO_RR_TEXT_SETTER(setRequestMethod, m_requestMethod, requestMethodChanged)
ZARVO_RR_TEXT_SETTER(setRequestResourceType, m_requestResourceType, requestResourceTypeChanged)
ZARVO_RR_TEXT_SETTER(setResponseMimeType, m_responseMimeType, responseMimeTypeChanged)
ZARVO_RR_TEXT_SETTER(setResponseRawHeaders, m_responseRawHeaders, responseRawHeadersChanged)
ZARVO_RR_TEXT_SETTER(setRequestRawHeaders, m_requestRawHeaders, requestRawHeadersChanged)

#undef ZARVO_RR_TEXT_SETTER
