/*
 * Keeps one exchange in two kinds of members. Values behind Q_PROPERTY go through setters and
 * announce changes to Qt Quick, while the public fields are plain data that change silently. The
 * constructor supplies what is known when the request starts, and the response values are filled
 * in afterwards on the same object.
 */
#pragma once
// One captured HTTP exchange of a browser tab: the request and the answer to it.
#include <QObject>
#include <QString>

class RequestResponse : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 requestTimeStamp READ requestTimeStamp WRITE setRequestTimeStamp NOTIFY requestTimeStampChanged)
    Q_PROPERTY(QString requestUrl READ requestUrl WRITE setRequestUrl NOTIFY requestUrlChanged)
    Q_PROPERTY(QString requestMethod READ requestMethod WRITE setRequestMethod NOTIFY requestMethodChanged)
    Q_PROPERTY(QString requestResourceType READ requestResourceType WRITE setRequestResourceType NOTIFY
                   requestResourceTypeChanged)
    Q_PROPERTY(QString responseMimeType READ responseMimeType WRITE setResponseMimeType NOTIFY responseMimeTypeChanged)
    Q_PROPERTY(
        QString responseRawHeaders READ responseRawHeaders WRITE setResponseRawHeaders NOTIFY responseRawHeadersChanged)
    Q_PROPERTY(
        QString requestRawHeaders READ requestRawHeaders WRITE setRequestRawHeaders NOTIFY requestRawHeadersChanged)

public:
    // Takes seven strings in a row, so swapped arguments still compile; keep to the order given
    // here. The time stamp is not a parameter, because the constructor reads the clock itself.
    RequestResponse(quint64 requestId, const QString& requestRawHeaders, const QString& requestResourceType,
                    const QString& requestNavigationType, const QString& requestMethod, const QString& requestUrl,
                    const QString& requestFirstPartyUrl, const QString& requestInitiator, QObject* parent = nullptr);

    qint64 requestTimeStamp() const { return m_requestTimeStamp; }
    // Emits only when the value differs from the stored one.
    void setRequestTimeStamp(qint64 value);
    QString requestUrl() const { return m_requestUrl; }
    void setRequestUrl(const QString& value);
    QString requestMethod() const { return m_requestMethod; }
    void setRequestMethod(const QString& value);
    QString requestResourceType() const { return m_requestResourceType; }
    void setRequestResourceType(const QString& value);
    QString responseMimeType() const { return m_responseMimeType; }
    void setResponseMimeType(const QString& value);
    QString responseRawHeaders() const { return m_responseRawHeaders; }
    void setResponseRawHeaders(const QString& value);
    QString requestRawHeaders() const { return m_requestRawHeaders; }
    void setRequestRawHeaders(const QString& value);

    // Read and written directly by the browser side; not seen by Qt Quick.
    quint64 requestId = 0;
    // Writing this or another public field emits no signal, so a view that must follow such a
    // value needs a property instead.
    QString requestNavigationType;
    QString requestFirstPartyUrl;
    QString requestInitiator;
    // Not set by the constructor, like the two fields after it: empty until assigned from outside.
    QString tabUid;
    QString resourceUid;
    QString responseRemoteEndpoint;
    // True once the exchange is safely in the workspace database.
    bool stored = false;

signals:
    void requestRawHeadersChanged();
    void requestTimeStampChanged();
    void requestResourceTypeChanged();
    void responseRawHeadersChanged();
    void requestMethodChanged();
    void requestUrlChanged();
    void responseMimeTypeChanged();

private:
    // The 0 never outlasts construction, as the constructor stores the current time.
    qint64 m_requestTimeStamp = 0;
    QString m_requestUrl;
    QString m_requestMethod;
    QString m_requestResourceType;
    // Empty means that no type has been set yet, or that an empty one was set; the two can't be
    // told apart here.
    QString m_responseMimeType;
    QString m_responseRawHeaders;
    QString m_requestRawHeaders;
};
