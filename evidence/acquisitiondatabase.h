/*
 * Keeps the SQLite connection of one acquisition together with the table objects that work on it,
 * so that callers deal in events, evidence files and exchanges rather than in SQL.
 * Case::getAcquisitions makes one for each acquisition folder that has a database file and passes
 * itself in as the owner. Such an object has to be held by a QSharedPointer before sharedFromThis
 * can give anything useful.
 */
#pragma once
// The SQLite database of one acquisition and its six tables.
#include <QEnableSharedFromThis>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QString>

#include "tableacquisitionmeta.h"
#include "tablechainofcustody.h"
#include "tabledomain.h"
#include "tableevidence.h"
#include "tablehistory.h"

class Acquisition;
class Case;
class Event;
class EvidenceFile;
class Proxy;
class RequestResponse;
class SessionInfo;
class Storage;
class TableRequestResponse;

class AcquisitionDatabase : public QEnableSharedFromThis<AcquisitionDatabase>
{
public:
    AcquisitionDatabase(const QString& path, const QString& connectionName);
    ~AcquisitionDatabase();
    // A copy would carry the same registered name, and two objects would then answer for one Qt
    // connection.
    AcquisitionDatabase(const AcquisitionDatabase&) = delete;
    AcquisitionDatabase& operator=(const AcquisitionDatabase&) = delete;

    void Close();

    QSharedPointer<Event> GetEvent(const QString& id);
    QSharedPointer<Event> GetLastEvent();
    void AddChainOfCustody(Event* event);
    void AddHistory(Event* event);
    void AddEvidence(Event* event, QSharedPointer<SessionInfo> session);
    QSharedPointer<EvidenceFile> EvidenceExist(QSharedPointer<EvidenceFile> file);
    void AddRequestResponse(RequestResponse* exchange);
    void AddVideoDuration(QSharedPointer<SessionInfo> session, const unsigned int& duration);

    void GetEvidences(Acquisition* acquisition, QSharedPointer<Storage> storage, const bool& allRows);
    void GetAcquisitions(Case* owner, QSharedPointer<Storage> storage, const bool& allRows);
    void CollectMeta(QSharedPointer<SessionInfo> session, QSharedPointer<Storage> storage, Acquisition* acquisition,
                     const QString& pcapPath, const QString& tsharkPath, Proxy* proxy);

    QString path() const { return m_path; }
    QString connectionName() const { return m_connectionName; }
    // Hands out the member itself. A QSqlDatabase copied from it and kept shares the connection,
    // and Qt complains when a name is removed while such a copy is alive.
    QSqlDatabase& connection() { return m_connection; }

    // Longest wait for "tshark -v".
    static int tsharkTimeoutMs;

private:
    QString m_path;
    QSqlDatabase m_connection;
    QString m_connectionName;
    // Qt disables a connection when its name is registered again; every
    // object therefore registers under a name of its own.
    QString m_registeredName;
    TableChainOfCustody m_chainOfCustody;
    TableDomain m_domain;
    TableHistory m_history;
    TableAcquisitionMeta m_meta;
    TableEvidence m_evidence;
    // The type is just forward-declared above, hence a pointer; the other tables are held by value
    // and need their full headers.
    QSharedPointer<TableRequestResponse> m_requestResponse;
};
