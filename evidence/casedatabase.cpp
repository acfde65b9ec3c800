/*
 * Opens the SQLite file of one case and passes each request on to TableCase, which works on the
 * "Cases" table. The constructor names the columns, registers a connection, checks the id and then
 * creates the file and the table. After Close the object has no connection left and offers no way
 * to reopen it.
 */
#include "casedatabase.h"
#include "logevidence.h"

#include <QAtomicInt>
#include <QDebug>

#include "sessioninfo.h"
#include "filesystemutil.h"
#include "storage.h"

CaseDatabase::CaseDatabase(QSharedPointer<Storage> storage, const QString& connectionName)
{
    // These names must be in place before Create is called at the end of the constructor.
    m_cases.tableName = QStringLiteral("Cases");
    m_cases.internalName = QStringLiteral("InternalName");
    m_cases.externalName = QStringLiteral("ExternalName");
    m_cases.caseId = QStringLiteral("Case_ID");
    m_cases.externalId = QStringLiteral("ExternalId");
    m_cases.creationDate = QStringLiteral("CreationDate");
    m_cases.closureDate = QStringLiteral("ClosureDate");
    m_cases.description = QStringLiteral("Description");
    m_cases.status = QStringLiteral("Status");
    m_cases.lastUpdate = QStringLiteral("LastUpdate");
    m_cases.owner = QStringLiteral("Owner");
    m_cases.appVersion = QStringLiteral("AppVersion");
    m_cases.appName = QStringLiteral("AppName");
    m_cases.id = QStringLiteral("ID");

    // The file is the case's own, named by its id (the connection name), not
    // by whichever case the session points at now.
    m_path = QStringLiteral("%1/%2/%2%3").arg(storage->UserDirectory(), connectionName, Storage::dbSuffix);
    m_storage = storage;
    m_connectionName = connectionName;
    static QAtomicInt counter;
    // The counter keeps names unique within the process: if the first object is for C-1 it
    // registers as "C-1#case1", and a second one as "C-1#case2".
    m_registeredName = QStringLiteral("%1#case%2").arg(connectionName).arg(counter.fetchAndAddRelaxed(1) + 1);
    m_connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_registeredName);
    if (!Storage::isId(QStringLiteral("C-"), connectionName)) {
        // An id from outside could name a file anywhere.
        qCCritical(lcEvidence).noquote() << "CaseDatabase::CaseDatabase refused the case id '" + connectionName + "'";
        // The object exists but its database was never opened; Close still removes the
        // registration made above.
        return;
    }
    // The owner's alone, as every database of the store.
    FileSystemUtil::createPrivateFile(m_path);
    m_connection.setDatabaseName(m_path);
    m_connection.open();
    m_cases.Create(m_connection);
}

CaseDatabase::~CaseDatabase()
{
    Close();
}

void CaseDatabase::Close()
{
    // An empty name marks a closed object, so the destructor may call this again after an explicit
    // Close.
    if (m_registeredName.isEmpty())
        return;
    m_connection.close();
    // The member must let go of the connection before the name is removed, or Qt reports it as
    // still in use.
    m_connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_registeredName);
    m_registeredName.clear();
}

void CaseDatabase::AddCase(Case* c, SessionInfo* session)
{
    m_cases.Add(c, m_connection, session);
}

void CaseDatabase::UpdateCase(Case* c)
{
    m_cases.Update(c, m_connection);
}

QList<QObject*> CaseDatabase::GetCases(QSharedPointer<Storage> storage, QObject* parent)
{
    // sharedFromThis requires that a QSharedPointer already holds this object.
    return m_cases.Get(m_connection, sharedFromThis(), storage, parent);
}
