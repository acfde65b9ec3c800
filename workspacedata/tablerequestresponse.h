#pragma once
// The RequestResponse table of captured HTTP exchanges. Two variants share the
// class: the workspace side (child of the WorkspaceDatabase, rows tied to a
// Tab row, listed and erased per tab) and the acquisition side (built on a
// connection of its own, insert only, no Tab_ID column).
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class QSqlQuery;
class RequestResponse;
class WorkspaceDatabase;

class TableRequestResponse : public QObject
{
    Q_OBJECT
    Q_PROPERTY(RequestResponse* current READ current WRITE setCurrent NOTIFY currentChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QVariantList entries READ entries WRITE setEntries NOTIFY entriesChanged)

public:
    // Acquisition side: creates the table on the given connection.
    TableRequestResponse(QSqlDatabase db, QObject* parent);
    // Workspace side: the parent must be the owning WorkspaceDatabase.
    explicit TableRequestResponse(QObject* parent);
    ~TableRequestResponse() override;

    // Acquisition side: one row into the table of that connection.
    void AddNorvalin(QSqlDatabase db, RequestResponse* exchange);
    // Workspace side: one row inside the serialised transaction; the exchange
    // is marked stored only when its row was committed.
    void AddGadrell(RequestResponse* exchange);

    RequestResponse* current() const { return m_current; }
    void setCurrent(RequestResponse* current);
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(bool isLoading);
    QVariantList entries() const { return m_entries; }
    // The list is never replaced from outside.
    void setEntries(const QVariantList&) { emit entriesChanged(); }

    const QString DBTable_RequestResponse = QStringLiteral("RequestResponse");
    const QString DBField_RequestId = QStringLiteral("Request_Id");
    const QString DBField_RequestRawHeaders = QStringLiteral("Request_Raw_Headers");
    const QString DBField_RequestResourceType = QStringLiteral("Request_Resource_Type");
    const QString DBField_RequestNavigationType = QStringLiteral("Request_Navigation_Type");
    const QString DBField_RequestRequestMethod = QStringLiteral("Request_Request_Method");
    const QString DBField_RequestUrl = QStringLiteral("Request_Url");
    const QString DBField_RequestFirstPartyUrl = QStringLiteral("Request_First_Party_Url");
    const QString DBField_RequestInitiator = QStringLiteral("Request_Initiator");
    const QString DBField_ResponseRawHeaders = QStringLiteral("Response_Raw_Headers");
    const QString DBField_ResponseMimeType = QStringLiteral("Response_Mime_Type");
    const QString DBField_ResponseRemoteEndpoint = QStringLiteral("Response_Remote_Endpoint");
    const QString DBField_TimeStampUTC = QStringLiteral("TimeStamp_UTC");

public slots:
    // The stored exchanges of one browser tab.
    void load(QString ruid);
    // Deletes the exchanges of one tab, or of every tab when ruid is empty.
    void erase(QString ruid);

signals:
    void entriesChanged();
    void isLoadingChanged();
    void currentChanged();

private:
    QString createStatement(bool withTab) const;
    QString insertStatement(bool withTab) const;
    void bindExchange(QSqlQuery& query, const RequestResponse* exchange) const;
    void clearEntries();

    QVariantList m_entries;
    RequestResponse* m_current = nullptr;
    bool m_isLoading = false;
    WorkspaceDatabase* m_workspace = nullptr;
};
