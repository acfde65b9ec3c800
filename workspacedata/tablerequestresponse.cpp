/*
 * Writes captured HTTP exchanges to an SQLite table and reads them back as objects for Qt Quick.
 * createStatement and insertStatement build the SQL for both variants and bindExchange supplies
 * the twelve values they share, so a new column has to be added in those three and in load.
 * AddGadrell wraps its insert in a workspace transaction; the other methods open none. m_entries
 * is the list on show and m_current the chosen exchange, and both are reset before the old objects
 * are released.
 */
#include "tablerequestresponse.h"
#include "logworkspacedata.h"

#include "requestresponse.h"
#include "util.h"
#include "workspacedatabase.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

// Leaves m_workspace null, so AddGadrell, load and erase return at once on an object built this
// way.
TableRequestResponse::TableRequestResponse(QSqlDatabase db, QObject* parent)
    : QObject(parent)
{
    QSqlQuery q(db);
    q.exec(createStatement(false));
}

// A parent that is not a WorkspaceDatabase casts to null. No table is created then, and the
// methods that need the workspace do nothing.
TableRequestResponse::TableRequestResponse(QObject* parent)
    : QObject(parent)
    , m_workspace(qobject_cast<WorkspaceDatabase*>(parent))
{
    if (!m_workspace)
        return;
    QSqlQuery q(m_workspace->database());
    if (!q.exec(createStatement(true)))
        qCCritical(lcWorkspaceData) << DBTable_RequestResponse << q.lastError().text();
}

TableRequestResponse::~TableRequestResponse() = default;

// Fills numbered placeholders with the names in the list below. Without a tab the text holds no
// %15 or %16, so the last two names find nothing to replace.
QString TableRequestResponse::createStatement(bool withTab) const
{
    QString sql =
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` INTEGER, `%4` INTEGER, "
                       "`%5` text, `%6` text, `%7` text, `%8` text, `%9` text, `%10` text, `%11` text, `%12` "
                       "text, `%13` text, `%14` text");
    // The cascade lets SQLite drop a tab's exchanges together with its Tab row, provided foreign
    // key enforcement is on for the connection.
    sql += withTab ? QStringLiteral(",`%15` INTEGER, FOREIGN KEY(%15) REFERENCES %16(%2) ON DELETE CASCADE)")
                   : QStringLiteral(")");
    const QStringList names{DBTable_RequestResponse,
                            WorkspaceDatabase::DBField_ID,
                            DBField_TimeStampUTC,
                            DBField_RequestId,
                            DBField_RequestRawHeaders,
                            DBField_RequestResourceType,
                            DBField_RequestNavigationType,
                            DBField_RequestRequestMethod,
                            DBField_RequestUrl,
                            DBField_RequestFirstPartyUrl,
                            DBField_RequestInitiator,
                            DBField_ResponseRawHeaders,
                            DBField_ResponseMimeType,
                            DBField_ResponseRemoteEndpoint,
                            WorkspaceDatabase::DBField_TabID,
                            WorkspaceDatabase::DBTable_Tab};
    // More than nine fill-ins: substitute from the highest number down so
    // that "%1" never eats the start of "%15".
    for (int i = names.size(); i >= 1; --i)
        sql.replace(QStringLiteral("%") + QString::number(i), names.at(i - 1));
    return sql;
}

// Gives the INSERT whose question marks bindExchange fills. Without a tab, thirteen columns face
// one NULL and twelve question marks; withTab appends one of each, so the tab id has to be bound
// last.
QString TableRequestResponse::insertStatement(bool withTab) const
{
    QString columns =
        QStringLiteral("%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13")
            .arg(WorkspaceDatabase::DBField_ID, DBField_TimeStampUTC, DBField_RequestId, DBField_RequestRawHeaders,
                 DBField_RequestResourceType, DBField_RequestNavigationType, DBField_RequestRequestMethod,
                 DBField_RequestUrl, DBField_RequestFirstPartyUrl, DBField_RequestInitiator, DBField_ResponseRawHeaders,
                 DBField_ResponseMimeType, DBField_ResponseRemoteEndpoint);
    // NULL for the INTEGER PRIMARY KEY makes SQLite assign the row id itself.
    QString values = QStringLiteral("NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?");
    if (withTab) {
        columns += QStringLiteral(", ") + WorkspaceDatabase::DBField_TabID;
        values += QStringLiteral(", ?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(DBTable_RequestResponse, columns, values);
}

// Binding goes by position, so the order here must follow the column list of insertStatement after
// the id. Two swapped lines would raise no error and store each text under the other's column.
void TableRequestResponse::bindExchange(QSqlQuery& q, const RequestResponse* e) const
{
    q.addBindValue(e->requestTimeStamp());
    // Ids are unsigned 64-bit: SQLite's INTEGER is signed, and a larger value
    // bound as is would come back rounded. Its bits are kept as they are.
    q.addBindValue(qint64(e->requestId));
    q.addBindValue(e->requestRawHeaders());
    q.addBindValue(e->requestResourceType());
    q.addBindValue(e->requestNavigationType);
    q.addBindValue(e->requestMethod());
    q.addBindValue(e->requestUrl());
    q.addBindValue(e->requestFirstPartyUrl);
    q.addBindValue(e->requestInitiator);
    q.addBindValue(e->responseRawHeaders());
    q.addBindValue(e->responseMimeType());
    q.addBindValue(e->responseRemoteEndpoint);
}

// Opens no transaction, so the row is committed by itself unless the caller has one open on db. A
// null exchange is ignored; a failed insert is logged and exchange->stored stays as it was.
void TableRequestResponse::AddNorvalin(QSqlDatabase db, RequestResponse* exchange)
{
    if (!exchange)
        return;
    QSqlQuery q(db);
    q.prepare(insertStatement(false));
    bindExchange(q, exchange);
    if (!q.exec())
        qCCritical(lcWorkspaceData) << "query TableRequestResponse::Add" << q.lastError().text();
}

// Looks up the tab of the exchange, inserts the row and commits, all between mutexedTransaction
// and mutexedTransactionCommit. If the transaction can't be started, nothing is written and the
// exchange keeps its stored flag.
void TableRequestResponse::AddGadrell(RequestResponse* exchange)
{
    if (!exchange || !m_workspace)
        return;
    // Once this succeeds the code must reach the commit below; an early return in between would
    // leave the transaction open.
    if (!m_workspace->mutexedTransaction()) {
        qCCritical(lcWorkspaceData) << "trans TableRequestResponse::Add" << m_workspace->database().lastError().text();
        return;
    }
    bool inserted = false;
    {
        // The inner block ends the query before the commit, so its error text has to be read
        // inside the block.
        QSqlQuery q(m_workspace->database());
        q.prepare(insertStatement(true));
        bindExchange(q, exchange);
        // The resource id comes first because the tab is looked up under it.
        const int resourceId = m_workspace->getResourceId(exchange->resourceUid);
        const int tabId = m_workspace->getTabId(exchange->tabUid, resourceId);
        // bindExchange has filled twelve placeholders, so this value lands in the thirteenth, the
        // tab column.
        q.addBindValue(tabId);
        inserted = q.exec();
        if (!inserted)
            qCCritical(lcWorkspaceData) << "query TableRequestResponse::Add" << q.lastError().text();
    }
    // Runs after a rejected insert too, so that the transaction opened above is ended on that path
    // as well.
    const bool committed = m_workspace->mutexedTransactionCommit();
    if (!committed)
        qCCritical(lcWorkspaceData) << "_database TableRequestResponse::Add"
                                    << m_workspace->database().lastError().text();
    // Stored means the row is in the file; a rejected insert or a failed commit is not.
    if (inserted && committed)
        exchange->stored = true;
}

// Holds a plain pointer and takes no ownership, so whoever deletes the exchange must reset it
// first, as clearEntries and load do.
void TableRequestResponse::setCurrent(RequestResponse* current)
{
    if (m_current == current)
        return;
    m_current = current;
    emit currentChanged();
}

void TableRequestResponse::setIsLoading(bool isLoading)
{
    if (m_isLoading == isLoading)
        return;
    m_isLoading = isLoading;
    emit isLoadingChanged();
}

void TableRequestResponse::clearEntries()
{
    // Qt Quick may hold the current exchange and the list: both are announced
    // empty first, the objects go once the event loop has passed on.
    QVariantList old;
    // The swap empties m_entries while old still reaches the objects, so handlers of the signals
    // below already read an empty list.
    old.swap(m_entries);
    setCurrent(nullptr);
    emit entriesChanged();
    for (const QVariant& v : std::as_const(old))
        if (QObject* o = v.value<QObject*>())
            o->deleteLater();
}

// Rebuilds the list from the rows of one tab, in the calling thread. When the query fails the list
// stays empty and is still announced, so the previous tab's exchanges don't linger in the view.
void TableRequestResponse::load(QString ruid)
{
    if (!m_workspace)
        return;
    // The new list is announced before the old exchanges go.
    QVariantList old;
    old.swap(m_entries);
    setCurrent(nullptr);
    setIsLoading(true);
    // -1 stands where AddGadrell passes a resource id; here the tab's uid is the sole key given.
    const int tabId = m_workspace->getTabId(ruid, -1);
    QSqlQuery q(m_workspace->database());
    q.prepare(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(DBTable_RequestResponse, WorkspaceDatabase::DBField_TabID));
    q.addBindValue(tabId);
    const bool ok = q.exec();
    if (!ok)
        qCCritical(lcWorkspaceData) << "TableRequestResponse::load" << q.lastError().text() << q.lastQuery() << tabId;
    setIsLoading(false);
    if (ok) {
        // Positions are looked up by name once, before the loop, so SELECT * may return the
        // columns in whatever order the table has them.
        const QSqlRecord rec = q.record();
        const int cId = rec.indexOf(DBField_RequestId);
        const int cReqHeaders = rec.indexOf(DBField_RequestRawHeaders);
        const int cResType = rec.indexOf(DBField_RequestResourceType);
        const int cNavType = rec.indexOf(DBField_RequestNavigationType);
        const int cMethod = rec.indexOf(DBField_RequestRequestMethod);
        const int cUrl = rec.indexOf(DBField_RequestUrl);
        const int cFirstParty = rec.indexOf(DBField_RequestFirstPartyUrl);
        const int cInitiator = rec.indexOf(DBField_RequestInitiator);
        const int cTime = rec.indexOf(DBField_TimeStampUTC);
        const int cMime = rec.indexOf(DBField_ResponseMimeType);
        const int cRespHeaders = rec.indexOf(DBField_ResponseRawHeaders);
        const int cEndpoint = rec.indexOf(DBField_ResponseRemoteEndpoint);
        while (q.next()) {
            // Undoes the cast made in bindExchange: an id of 18446744073709551615 is stored as -1
            // and becomes 18446744073709551615 again here. The new object is a child of this
            // table, which frees it at the latest.
            auto* e = new RequestResponse(quint64(q.value(cId).toLongLong()), q.value(cReqHeaders).toString(),
                                          q.value(cResType).toString(), q.value(cNavType).toString(),
                                          q.value(cMethod).toString(), q.value(cUrl).toString(),
                                          q.value(cFirstParty).toString(), q.value(cInitiator).toString(), this);
            e->setRequestTimeStamp(q.value(cTime).toLongLong());
            e->setResponseMimeType(q.value(cMime).toString());
            e->setResponseRawHeaders(q.value(cRespHeaders).toString());
            e->responseRemoteEndpoint = q.value(cEndpoint).toString();
            m_entries.append(QVariant::fromValue(e));
        }
    }
    emit entriesChanged();
    for (const QVariant& v : std::as_const(old))
        if (QObject* o = v.value<QObject*>())
            o->deleteLater();
}

// The list on show is emptied first whichever tab is named, so no object stays visible for a
// deleted row.
void TableRequestResponse::erase(QString ruid)
{
    if (!m_workspace)
        return;
    clearEntries();
    QSqlQuery q(m_workspace->database());
    if (!ruid.isEmpty()) {
        const int tabId = m_workspace->getTabId(ruid, -1);
        q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                      .arg(DBTable_RequestResponse, WorkspaceDatabase::DBField_TabID));
        q.addBindValue(tabId);
        if (!q.exec())
            qCCritical(lcWorkspaceData) << "TableRequestResponse::erase" << q.lastError().text() << q.lastQuery()
                                        << tabId;
        // Without this return a delete for one tab would run on into the unfiltered delete below
        // and empty the table.
        return;
    }
    if (!q.exec(QStringLiteral("DELETE FROM %1").arg(DBTable_RequestResponse)))
        qCCritical(lcWorkspaceData) << "TableRequestResponse::erase" << q.lastError().text() << q.lastQuery();
}
