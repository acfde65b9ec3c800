// Stored workspaces, resources, headers and the order of a workspace's list.
#include "proxy.h"
#include "resource.h"
#include "workspacebase.h"
#include "zarvodatabase.h"
#include "logcommon.h"

#include <QDebug>
#include <algorithm>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QVector>
#include <QSqlError>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QTimer>
#include <sqlite3.h>

namespace {
// A column as the Qt SQLite driver gives it, so the conversions that follow
// match that driver's results exactly.
QVariant columnVariant(sqlite3_stmt* stmt, int column)
{
    // The storage class belongs to the value, not to the column, so it is asked for each value,
    // and before any call that might convert that value.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    // A null variant of string type: isNull() is true, which readBool and the sequence reads
    // depend on, and toString() gives an empty string.
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        // QByteArray copies the bytes here. SQLite's own buffer is valid only until the next step,
        // reset or finalize of the statement.
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, column)),
                                   sqlite3_column_bytes(stmt, column)));
    // What is left is text. The length comes in bytes, so it is divided by the size of a QChar:
    // "abc" takes 6 bytes and gives 3 characters.
    default:
        return QVariant(QString(static_cast<const QChar*>(sqlite3_column_text16(stmt, column)),
                                sqlite3_column_bytes16(stmt, column) / int(sizeof(QChar))));
    }
}

QString columnString(sqlite3_stmt* stmt, int column)
{
    // Text takes the direct way because it is the common case for these columns; other types go
    // through columnVariant, so an integer 5 still becomes "5".
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_TEXT:
        // The stored UTF-8 as it is: asking SQLite for UTF-16 converts through
        // a fresh buffer per value, several times slower.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                 sqlite3_column_bytes(stmt, column));
    case SQLITE_NULL:
        return QString();
    default:
        return columnVariant(stmt, column).toString();
    }
}
} // namespace

namespace {
// Goes through a double so that numbers and numeric text are judged alike: 1, 0.5 and the text "1"
// are true; 0, the text "0" and NULL are false. Text that is no number converts to 0 and is false
// as well.
bool readBool(const QVariant& value)
{
    return !value.isNull() && value.toDouble() != 0.0;
}

// Headers read already, or asked for while they could not be read: both are
// held by someone, so a reload brings them up to date and tells.
bool headersAskedFor(const Resource* resource)
{
    return !resource->headersPending() || resource->headersReadFailed();
}

// How long a retry that nobody waits for waits for the file.
constexpr int retryBusyWaitMs = 100;
} // namespace

namespace {
// For table header, key uid and the columns name and header this gives INSERT INTO header (uid,
// name, header) VALUES (:uid, :name, :header) ON CONFLICT(uid) DO UPDATE SET name = excluded.name,
// header = excluded.header. The key must be unique in the table and must not be repeated in
// columns, and columns must not be empty.
QString upsert(const QString& table, const QString& key, const QStringList& columns)
{
    QStringList params;
    QStringList updates;
    // Both lists grow in the order of columns, so each placeholder stands under its own column.
    // "excluded" is SQLite's name for the row that was about to be inserted.
    for (const QString& column : columns) {
        params << QLatin1Char(':') + column;
        updates << QStringLiteral("%1 = excluded.%1").arg(column);
    }
    // A real upsert: an existing row is updated in place, never replaced, so
    // nothing that cascades from it is touched.
    return QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (:%2, %4) ON CONFLICT(%2) DO UPDATE SET %5")
        .arg(table, key, columns.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")),
             updates.join(QStringLiteral(", ")));
}
} // namespace

// A column that the select does not name gets position -1. For sequence that is a normal case,
// because SelectResourcesOfWorkspace leaves it out; readResourceRow checks for it.
ZarvoDatabase::ResourceColumns::ResourceColumns(const ZarvoDatabase& db, const QSqlRecord& record)
    : uid(record.indexOf(db.colUid))
    , name(record.indexOf(db.colName))
    , url(record.indexOf(db.colUrl))
    , initialScript(record.indexOf(db.colInitialScript))
    , executeInitialScript(record.indexOf(db.colExecInitialScript))
    , userAgent(record.indexOf(db.colUserAgent))
    , isGroup(record.indexOf(db.colIsGroup))
    , addLocationHeads(record.indexOf(db.colAddLocationHeads))
    , workspaceId(record.indexOf(db.colWorkspaceId))
    , sequence(record.indexOf(db.colSequence))
{
}

// Builds the SQL text for prepared() and for the direct SQLite reads. The order of columns in the
// selects is a contract: the readers take values by position, so a column added or moved here has
// to be changed there too.
QString ZarvoDatabase::composeStatement(Statement statement) const
{
    // Shared by both resource upserts. The sequence is kept out so that saving one resource leaves
    // its stored place alone; only UpsertResourceWithSequence writes it.
    const QStringList resourceColumns = {colName,          colUserAgent,         colIsGroup,
                                         colInitialScript, colExecInitialScript, colUrl,
                                         colWorkspaceId,   colAddLocationHeads,  colCrc};
    switch (statement) {
    case UpsertWorkspace:
        return upsert(tableWorkspace, colUid,
                      {colName, colProxyId, colProxyEnabled, colLogo, colLogoType, colRating, colAddLocationFingerprint,
                       colOverrideFingerprint, colOverrideFingerprintSeed, colCrc, colAutoRegex, colOverrideLat,
                       colOverrideLon, colOverrideLocation, colIsLocalPasswordManager, colPasswordManager});
    case UpsertResource:
        return upsert(tableResource, colUid, resourceColumns);
    case UpsertResourceWithSequence:
        return upsert(tableResource, colUid, resourceColumns + QStringList{colSequence});
    // The column named header holds the header's value, its name is in name.
    case UpsertHeader:
        return upsert(tableHeader, colUid, {colName, colHeader, colResourceId});
    case UpsertProxy:
        return upsert(tableProxy, colUid,
                      {colName, colPort, colIp, colUser, colPassword, colType, colPublicIp, colCountry});
    // readResourceRowDirect counts on these positions: uid 0, name 1, url 2, user_agent 3,
    // is_group 4, initial_script 5, exec_initial_script 6, add_location_heads 7, workspace_id 8.
    // SQLite sorts NULL sequences first, which sortBulkResources repeats in memory.
    case SelectResourcesOfWorkspace:
        // The columns the loader reads (the crc and sequence are never read back).
        return QStringLiteral("SELECT %4 FROM %1 WHERE %2 = :%2 order by %3")
            .arg(tableResource, colWorkspaceId, colSequence,
                 QStringList{colUid, colName, colUrl, colUserAgent, colIsGroup, colInitialScript, colExecInitialScript,
                             colAddLocationHeads, colWorkspaceId}
                     .join(QStringLiteral(", ")));
    // The same nine columns in the same order, with the sequence behind them at position 9. There
    // is no ORDER BY, because the rows are grouped by workspace first and sorted afterwards.
    case SelectAllResources:
        return QStringLiteral("SELECT %2 FROM %1")
            .arg(tableResource, QStringList{colUid, colName, colUrl, colUserAgent, colIsGroup, colInitialScript,
                                            colExecInitialScript, colAddLocationHeads, colWorkspaceId, colSequence}
                                    .join(QStringLiteral(", ")));
    case SelectAllHeaders:
        return QStringLiteral("SELECT %1, %2, %3, %4 FROM %5")
            .arg(colUid, colName, colHeader, colResourceId, tableHeader);
    // json_each turns the one bound array into rows, so a single prepared text serves any number
    // of ids. Ordering by rowid keeps each resource's headers in table order after they are
    // grouped.
    case SelectHeadersOfResources:
        return QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %4 IN (SELECT value FROM json_each(:ids)) "
                              "ORDER BY rowid")
            .arg(colUid, colName, colHeader, colResourceId, tableHeader);
    case SelectHeadersOfResource:
        return QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 = :%5 ORDER BY rowid")
            .arg(colUid, colName, colHeader, tableHeader, colResourceId);
    case UpdateSequence:
        return QStringLiteral("UPDATE %1 SET %3 = :%3, %4 = :%4 WHERE %2 = :%2")
            .arg(tableResource, colUid, colWorkspaceId, colSequence);
    // Adds :step to each number from :low to :high, both ends included, within one workspace.
    // updateResourceSequence makes sure beforehand that only the rows it means lie in that range.
    case ShiftSequence:
        return QStringLiteral("UPDATE %1 SET %3 = %3 + :step WHERE %2 = :%2 AND %3 BETWEEN :low AND :high")
            .arg(tableResource, colWorkspaceId, colSequence);
    case SelectSequencesOfWorkspace:
        return QStringLiteral("SELECT %2, %4 FROM %1 WHERE %3 = :%3")
            .arg(tableResource, colUid, colWorkspaceId, colSequence);
    // Not a statement but the size of m_prepared; it is listed so that the switch covers the whole
    // enum.
    case StatementCount:
        break;
    }
    return QString();
}

// Hands out one shared query per statement. The reference is the same on each call, so a caller
// must be done with the rows before the same statement is bound again, and selects are finished
// after reading so that no read stays open.
QSqlQuery& ZarvoDatabase::prepared(Statement statement)
{
    // A reference to the slot, so that the assignment below fills m_prepared itself.
    std::shared_ptr<QSqlQuery>& query = m_prepared[statement];
    if (!query) {
        query = std::make_shared<QSqlQuery>(m_db);
        // The rows are read once from front to back, so the query need not keep those already
        // passed.
        query->setForwardOnly(true);
        const QString sql = composeStatement(statement);
        if (!query->prepare(sql))
            qCWarning(lcCommon) << "ZarvoDatabase::prepared" << query->lastError().text() << sql;
    }
    return *query;
}

// Writes the workspace row alone; its resources and their headers are stored by storeWorkspace,
// which calls this first. All placeholders of UpsertWorkspace are bound on each call because the
// shared statement still holds the values of the workspace written before.
bool ZarvoDatabase::updateWorkspace(WorkspaceBase* workspace)
{
    if (!workspace || failInvalid("updateWorkspace"))
        return false;
    QSqlQuery& query = prepared(UpsertWorkspace);
    auto bind = [&query](const QString& column, const QVariant& value) {
        query.bindValue(QLatin1Char(':') + column, value);
    };
    bind(colUid, workspace->id());
    bind(colName, workspace->name());
    // Without a proxy a typed null is bound, so the column becomes NULL and not an empty id.
    bind(colProxyId,
         workspace->proxy() ? QVariant(workspace->proxy()->id()) : QVariant(QMetaType::fromType<QString>()));
    bind(colProxyEnabled, workspace->proxyEnabled());
    bind(colLogo, workspace->imageByteArray());
    bind(colLogoType, workspace->logoType());
    bind(colRating, workspace->rating());
    bind(colAddLocationFingerprint, workspace->addLocationFingerprint());
    bind(colOverrideFingerprint, workspace->overrideFingerprint());
    bind(colOverrideFingerprintSeed, workspace->overrideFingerprintSeed());
    bind(colCrc, workspace->crc());
    bind(colAutoRegex, workspace->autoRegex());
    bind(colOverrideLat, workspace->overrideLat());
    bind(colOverrideLon, workspace->overrideLon());
    bind(colOverrideLocation, workspace->overrideLocation());
    bind(colIsLocalPasswordManager, workspace->isLocalPasswordManager());
    bind(colPasswordManager, workspace->passwordManager());
    return exec(query);
}

// Makes one WorkspaceBase per row under parent. Unless resources are deferred, it first tries to
// read all resources and headers at once, and each workspace then takes its share from memory.
// When that bulk read fails, each workspace reads its own rows instead. A workspace whose
// resources cannot be read is still part of the result, with its list marked for a later read.
QVariantList ZarvoDatabase::loadWorkspaces(QObject* parent, const QVariantList& proxies)
{
    QVariantList result;
    if (failInvalid("loadWorkspaces"))
        return result;
    // With deferral on, the bulk read is not even started, as its rows would be fetched for lists
    // that nobody has asked for.
    const bool bulk = !m_deferResources && beginBulkLoad();
    QSqlQuery query = createQuery(tableWorkspace);
    const WorkspaceColumns columns(*this, query.record());
    while (query.next()) {
        auto* workspace = new WorkspaceBase(parent, query.value(columns.uid).toString());
        loadWorkspaceFromQuery(workspace, query, columns, proxies, true);
        result.append(QVariant::fromValue(workspace));
    }
    // Must follow the last workspace. While the flag is set, loadWorkspaceResources takes rows
    // from memory, so a later reload would find an empty map instead of the stored rows.
    if (bulk)
        endBulkLoad();
    return result;
}

// Reads both tables into m_bulkResources, keyed by workspace id, and m_bulkHeaders, keyed by
// resource id. False means that no bulk load was begun here, also when one is already open, so
// only a caller that got true may call endBulkLoad.
bool ZarvoDatabase::beginBulkLoad()
{
    if (failInvalid("beginBulkLoad") || m_bulkLoad)
        return false;
    m_bulkResources.clear();
    m_bulkHeaders.clear();
    bool ok = false;
    // Two answers: the return value says whether a SQLite handle was there to read with, ok
    // whether the read succeeded. The Qt queries run only without a handle; a failed direct read
    // is not repeated through them.
    if (!readBulkDirect(ok)) {
        QSqlQuery& resources = prepared(SelectAllResources);
        QSqlQuery& headers = prepared(SelectAllHeaders);
        ok = resources.exec();
        if (ok) {
            const ResourceColumns columns(*this, resources.record());
            while (resources.next()) {
                ResourceRow row = readResourceRow(resources, columns);
                m_bulkResources[row.workspaceId].append(row);
            }
        }
        ok = ok && headers.exec();
        if (ok) {
            while (headers.next())
                m_bulkHeaders[headers.value(3).toString()].append(
                    {headers.value(0).toString(), headers.value(1).toString(), headers.value(2).toString()});
        }
        if (!ok)
            qCWarning(lcCommon) << "ZarvoDatabase::beginBulkLoad" << resources.lastError().text()
                                << headers.lastError().text();
        // Finished after success and failure alike, so that neither shared statement keeps a read
        // open.
        resources.finish();
        headers.finish();
    }
    // Rows read before a failure are dropped. Kept, they would make a workspace look as if it had
    // fewer resources or headers than are stored.
    if (!ok) {
        m_bulkResources.clear();
        m_bulkHeaders.clear();
        return false;
    }
    sortBulkResources();
    m_bulkLoad = true;
    return true;
}

void ZarvoDatabase::sortBulkResources()
{
    // The order of the per-workspace select: by sequence, never-sequenced
    // rows first, equal ones in table order.
    for (auto it = m_bulkResources.begin(); it != m_bulkResources.end(); ++it)
        std::stable_sort(it->begin(), it->end(), [](const ResourceRow& a, const ResourceRow& b) {
            // Rows without a number come first, as NULL does in SQLite. Two such rows both carry 0
            // and compare as equal, and the stable sort then leaves them as read: the sequences 1,
            // NULL, 0, NULL become NULL, NULL, 0, 1.
            if (a.hasSequence != b.hasSequence)
                return !a.hasSequence;
            return a.sequence < b.sequence;
        });
}

// Returns the driver's own handle, which stays the property of the Qt connection and must not be
// closed by the caller.
sqlite3* ZarvoDatabase::sqliteConnection() const
{
    const QVariant handle = m_db.driver() ? m_db.driver()->handle() : QVariant();
    // The type name is checked before the cast, because a handle of another driver would be read
    // as the wrong kind of pointer.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // constData() points at the stored pointer, not at the connection, hence the cast to a pointer
    // to a pointer and the dereference.
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Takes columns 0 to 8 in the order both resource selects name them. The sequence stays unset
// here; the bulk read fills it from column 9, while the select for one workspace arrives sorted
// and needs none.
ZarvoDatabase::ResourceRow ZarvoDatabase::readResourceRowDirect(sqlite3_stmt* stmt)
{
    ResourceRow row;
    row.uid = columnString(stmt, 0);
    row.name = columnString(stmt, 1);
    row.url = columnString(stmt, 2);
    row.userAgent = columnString(stmt, 3);
    row.isGroup = readBool(columnVariant(stmt, 4));
    row.initialScript = columnString(stmt, 5);
    row.executeInitialScript = readBool(columnVariant(stmt, 6));
    row.addLocationHeads = readBool(columnVariant(stmt, 7));
    row.workspaceId = columnString(stmt, 8);
    return row;
}

// Runs the two whole-table selects on the SQLite handle, preparing and finalizing each for this
// one use. The return value tells beginBulkLoad whether this way was available at all, ok whether
// both reads ran to their end.
bool ZarvoDatabase::readBulkDirect(bool& ok)
{
    ok = false;
    sqlite3* connection = sqliteConnection();
    if (!connection)
        return false;
    auto run = [connection](Statement which, const QString& sql, const auto& perRow) {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(connection, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
            qCWarning(lcCommon) << "ZarvoDatabase::beginBulkLoad" << which << sqlite3_errmsg(connection);
            // After a failed prepare the pointer is null, and finalizing null does nothing.
            sqlite3_finalize(stmt);
            return false;
        }
        int rc;
        // The loop ends at the last row and at an error alike, so the code it stopped with is
        // checked below: only SQLITE_DONE means that the whole table was read.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            perRow(stmt);
        if (rc != SQLITE_DONE)
            qCWarning(lcCommon) << "ZarvoDatabase::beginBulkLoad" << which << sqlite3_errmsg(connection);
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    };
    // Columns in the order the statement names them.
    const bool resourcesRead =
        run(SelectAllResources, composeStatement(SelectAllResources), [this](sqlite3_stmt* stmt) {
            ResourceRow row = readResourceRowDirect(stmt);
            const QVariant sequence = columnVariant(stmt, 9);
            row.hasSequence = !sequence.isNull();
            row.sequence = sequence.toLongLong();
            m_bulkResources[row.workspaceId].append(row);
        });
    // One header list per resource, most of the time.
    if (resourcesRead) {
        qsizetype resources = 0;
        for (const QList<ResourceRow>& rows : qAsConst(m_bulkResources))
            resources += rows.size();
        m_bulkHeaders.reserve(resources);
    }
    // When the resources failed, the header select is not run and ok stays false.
    ok = resourcesRead && run(SelectAllHeaders, composeStatement(SelectAllHeaders), [this](sqlite3_stmt* stmt) {
             m_bulkHeaders[columnString(stmt, 3)].append(
                 {columnString(stmt, 0), columnString(stmt, 1), columnString(stmt, 2)});
         });
    // True even when ok is false: there was a handle, so the caller must not start over with the
    // Qt queries.
    return true;
}

// Clears the flag, so that reads go to the file again, and frees the rows that no workspace took,
// such as those whose workspace id has no row of its own.
void ZarvoDatabase::endBulkLoad()
{
    m_bulkLoad = false;
    m_bulkResources.clear();
    m_bulkHeaders.clear();
}

// The positions fit only the select whose record is passed. Looked up by name, they do not depend
// on the column order of the table, which matters for SELECT *.
ZarvoDatabase::WorkspaceColumns::WorkspaceColumns(const ZarvoDatabase& db, const QSqlRecord& record)
    : uid(record.indexOf(db.colUid))
    , name(record.indexOf(db.colName))
    , autoRegex(record.indexOf(db.colAutoRegex))
    , isLocalPasswordManager(record.indexOf(db.colIsLocalPasswordManager))
    , passwordManager(record.indexOf(db.colPasswordManager))
    , proxyEnabled(record.indexOf(db.colProxyEnabled))
    , addLocationFingerprint(record.indexOf(db.colAddLocationFingerprint))
    , overrideFingerprint(record.indexOf(db.colOverrideFingerprint))
    , overrideFingerprintSeed(record.indexOf(db.colOverrideFingerprintSeed))
    , overrideLat(record.indexOf(db.colOverrideLat))
    , overrideLon(record.indexOf(db.colOverrideLon))
    , overrideLocation(record.indexOf(db.colOverrideLocation))
    , rating(record.indexOf(db.colRating))
    , logoType(record.indexOf(db.colLogoType))
    , logo(record.indexOf(db.colLogo))
    , proxyId(record.indexOf(db.colProxyId))
{
}

// For a caller with a single row: finds the column positions for this one call and passes fresh as
// false, since the workspace existed before and its list may be in use.
bool ZarvoDatabase::loadWorkspaceFromQuery(WorkspaceBase* workspace, const QSqlQuery& row, const QVariantList& proxies,
                                           QObject*)
{
    if (!workspace || failInvalid("loadWorkspaceFromQuery"))
        return false;
    return loadWorkspaceFromQuery(workspace, row, WorkspaceColumns(*this, row.record()), proxies, false);
}

// Copies the row into the workspace and then sees to its resources. The result speaks of the
// resources alone: when it is false for a failed read, the workspace's own fields have already
// been set from the row.
bool ZarvoDatabase::loadWorkspaceFromQuery(WorkspaceBase* workspace, const QSqlQuery& row,
                                           const WorkspaceColumns& columns, const QVariantList& proxies, bool fresh)
{
    if (!workspace || failInvalid("loadWorkspaceFromQuery"))
        return false;
    workspace->setId(row.value(columns.uid).toString());
    workspace->setName(row.value(columns.name).toString());
    workspace->setAutoRegex(readBool(row.value(columns.autoRegex)));
    workspace->setIsLocalPasswordManager(readBool(row.value(columns.isLocalPasswordManager)));
    workspace->setPasswordManager(row.value(columns.passwordManager).toString());
    workspace->setProxyEnabled(readBool(row.value(columns.proxyEnabled)));
    workspace->setAddLocationFingerprint(readBool(row.value(columns.addLocationFingerprint)));
    workspace->setOverrideFingerprint(readBool(row.value(columns.overrideFingerprint)));
    workspace->setOverrideFingerprintSeed(row.value(columns.overrideFingerprintSeed).toDouble());
    workspace->setOverrideLat(row.value(columns.overrideLat).toDouble());
    workspace->setOverrideLon(row.value(columns.overrideLon).toDouble());
    workspace->setOverrideLocation(readBool(row.value(columns.overrideLocation)));
    workspace->setRating(row.value(columns.rating).toInt());
    workspace->setLogoType(row.value(columns.logoType).toInt());
    workspace->setImageByteArray(row.value(columns.logo).toByteArray());
    // Looks the stored id up among the proxies passed in, so the workspace points at the same
    // object as that list. The proxies have to be loaded before the workspaces.
    workspace->setProxy(ObjectBase::find(proxies, row.value(columns.proxyId).toString()).value<Proxy*>());

    // Comes after setId, because the resources are selected by the workspace's id.
    return readOrDeferResources(workspace, fresh);
}

// Decides between reading now and later. With deferral on, a list nobody asked for gets just a
// loader; other lists are read at once. After a failed read the loader is put back, and a list
// already asked for is also marked stale and retried. A new workspace whose read fails therefore
// waits quietly until the first ask.
bool ZarvoDatabase::readOrDeferResources(WorkspaceBase* workspace, bool fresh)
{
    // A list nobody has asked for yet is read when first asked for. One that
    // was asked for (shown, or asked for while the file could not be read)
    // is read again now, so that whoever holds it hears of every change, and
    // of every entry that went, before anything else.
    const bool neverAsked = fresh || (workspace->resourcesPending() && !workspace->resourcesStale());
    // During a bulk load the rows are in memory already, so putting them off would gain nothing.
    if (m_deferResources && !m_bulkLoad && neverAsked) {
        deferResources(workspace);
        return true;
    }
    // Read now: whatever was still to be read is replaced by this read.
    workspace->setResourceLoader(nullptr);
    if (loadWorkspaceResources(workspace))
        return true;
    // A list that could not be read is no empty one: it is asked again
    // later. One that was asked for no longer shows what is stored: nothing
    // is taken from it before it has been read again, and the pages hear of
    // it once it has (on the next ask, or the retry).
    deferResources(workspace);
    if (!neverAsked)
        markStale(workspace);
    return false;
}

// The loader is set here too, because loadWorkspace comes straight to this method after a failed
// select, when the list may have been read long ago and have no loader.
void ZarvoDatabase::markStale(WorkspaceBase* workspace)
{
    deferResources(workspace);
    workspace->markResourcesStale();
    scheduleRetry(workspace);
}

// Reads nothing; it leaves a function with the workspace that reads the list when it is needed.
// True from that function means the list has been filled, false that it is still unread.
void ZarvoDatabase::deferResources(WorkspaceBase* workspace)
{
    // A guarded pointer instead of this: the workspace may outlive the database, and the loader
    // then reports failure instead of calling into a destroyed object.
    QPointer<ZarvoDatabase> database(this);
    workspace->setResourceLoader([database](WorkspaceBase* w) {
        if (!database)
            return false;
        if (database->loadWorkspaceResources(w))
            return true;
        // Someone asked and got the unread list: read again shortly, so
        // that they hear of the list once the file is free.
        database->scheduleRetry(w);
        return false;
    });
}

// Keeps at most one timer per workspace: further calls return at once while its entry is in
// m_retryWaiting. m_retries counts the attempts across timers, so the pause grows until the list
// has been read.
void ZarvoDatabase::scheduleRetry(WorkspaceBase* workspace)
{
    if (!workspace || m_retryWaiting.contains(workspace))
        return;
    m_retryWaiting.insert(workspace);
    // With tried at 3 the delay is 1000 << 3 = 8000 ms; at 4 it would be 16000 and is cut to
    // 10000. Capping the shift at 4 keeps the value from overflowing however often it is tried.
    const int tried = m_retries.value(workspace, 0);
    m_retries.insert(workspace, tried + 1);
    QPointer<WorkspaceBase> guard(workspace);
    // The address serves only as a key and is not followed. It is needed next to the guard, which
    // is null once the workspace is gone, while the entries in both containers must still be
    // removed.
    const WorkspaceBase* key = workspace;
    // 1, 2, 4, 8 s, then every 10 s: a file held for long costs the
    // interface a short wait now and then, not five seconds a try.
    const int delayMs = qMin(1000 << qMin(tried, 4), 10000);
    // With this as the context object, the timer does not fire after the database has been
    // destroyed.
    QTimer::singleShot(delayMs, this, [this, guard, key]() {
        // Removed before the read: a read that fails again calls scheduleRetry, which would return
        // at once if this entry were still there.
        m_retryWaiting.remove(key);
        // The workspace is gone, or somebody else has read the list in the meantime. The count
        // goes too, so a later failure starts again at one second.
        if (!guard || !guard->resourcesPending()) {
            m_retries.remove(key);
            return;
        }
        // A read that fails again asks for the next retry itself.
        setBusyWait(retryBusyWaitMs);
        const bool read = guard->resourcesRead();
        // Put back at once, because the same connection also runs the statements that the user
        // does wait for.
        setBusyWait(-1);
        // After a failure the count stays, and the retry already scheduled by the failed read uses
        // the longer delay.
        if (read)
            m_retries.remove(key);
    });
}

// The resources of one workspace read: their headers are read together, by
// the ids the rows had, when the first of them is asked for.
class ZarvoDatabase::HeaderBatch : public ResourceHeaderSource
{
public:
    explicit HeaderBatch(ZarvoDatabase* database)
        : m_database(database)
    {
    }
    void add(Resource* resource) { m_members.append({resource, resource->id()}); }
    bool loadHeaders(Resource* resource) override
    {
        // Without the database nothing stored can be read: the list stays unread.
        return m_database && m_database->loadBatchHeaders(this, resource);
    }

    struct Member
    {
        // A resource may be deleted while its headers wait; the pointer is then null and
        // loadBatchHeaders passes over it.
        QPointer<Resource> resource;
        // Taken when the resource was loaded, so the header rows are found even if the object's id
        // is changed before they are read.
        QString storedId;
    };
    QPointer<ZarvoDatabase> m_database;
    QList<Member> m_members;
};

// Matches the stored rows with the resources already in the list by id: known objects are
// refilled, new ones made, and the result handed over in stored order. Both selects are done
// before the first object is touched, so a failed read leaves the workspace as it was. False means
// that nothing could be read, not that the list is empty.
bool ZarvoDatabase::loadWorkspaceResources(WorkspaceBase* workspace)
{
    if (!workspace || failInvalid("loadWorkspaceResources"))
        return false;
    // Read on demand, the headers wait too until something asks for them.
    const bool deferHeaders = m_deferResources && !m_bulkLoad;
    QList<ResourceRow> rows;
    QHash<QString, QList<HeaderRow>> headers;
    QHash<QString, Resource*> existing;
    // Entries without an id are no stored rows and are left out, so no row can be matched with the
    // placeholder.
    for (const QVariant& entry : workspace->resources()) {
        Resource* resource = entry.value<Resource*>();
        if (resource && !resource->id().isEmpty())
            existing.insert(resource->id(), resource);
    }
    if (m_bulkLoad) {
        // take() moves the rows out of the map, since each workspace is loaded once per bulk load.
        // A workspace without an entry gets an empty list, which is right here because the tables
        // were read completely.
        rows = m_bulkResources.take(workspace->id());
    } else {
        // A list that cannot be read is not an empty one: the workspace keeps
        // what it holds.
        if (!readResourcesOf(workspace->id(), rows))
            return false;
        // Header lists already read are brought up to date now (an open
        // editor may show them); the others are read when first asked for.
        QStringList shown;
        // Collects the ids whose headers must be read now: all of them without deferral, else just
        // those of resources whose headers somebody has asked for.
        for (const ResourceRow& row : qAsConst(rows)) {
            const Resource* resource = existing.value(row.uid, nullptr);
            if (!deferHeaders || (resource && headersAskedFor(resource)))
                shown << row.uid;
        }
        if (!shown.isEmpty() && !readHeadersOf(shown, headers))
            return false;
    }

    std::shared_ptr<HeaderBatch> batch;
    QList<Resource*> entries;
    entries.reserve(rows.size());
    for (const ResourceRow& row : qAsConst(rows)) {
        // Taken out of the map, so what is left in existing after the loop are the entries whose
        // rows are gone; they are missing from the new list.
        Resource* resource = existing.take(row.uid);
        // Made under the workspace that owns it from here on: made under a
        // parent with thousands of children, the move to the workspace
        // would search that parent's whole child list every time.
        const bool fresh = !resource;
        if (fresh)
            resource = new Resource(row.uid, workspace);
        // Three sources of headers: the bulk map, the select above, or none yet. In the last case
        // only the resource's own fields are filled and the headers are left to a batch.
        if (m_bulkLoad) {
            fillResource(resource, row, m_bulkHeaders.take(row.uid));
        } else if (!deferHeaders || (!fresh && headersAskedFor(resource))) {
            fillResource(resource, row, headers.value(row.uid));
        } else {
            fillResourceFields(resource, row);
            // A list still waiting keeps its source: it reads by the stored id.
            if (!resource->headersPending()) {
                if (!batch)
                    batch = std::make_shared<HeaderBatch>(this);
                // One batch serves all resources of this read, so the first one asked for its
                // headers brings those of the others along in the same select. It is made only
                // when some resource needs it.
                batch->add(resource);
                resource->setHeaderSource(batch);
            }
        }
        entries.append(resource);
    }

    // A caller that already holds the signals back (an import) ends that itself.
    const bool wasImporting = workspace->isImporting();
    workspace->setIsImporting(true);
    // The list changes in one step while the workspace counts as importing, so its signals are
    // held back until the new list is complete.
    workspace->replaceResources(entries);
    if (!wasImporting)
        workspace->setIsImporting(false);
    return true;
}

// Tries the direct read first. When that returns true it has dealt with the request and ok is the
// result, also for a failure; the Qt query below is for a connection without a SQLite handle.
bool ZarvoDatabase::readResourcesOf(const QString& workspaceId, QList<ResourceRow>& rows)
{
    bool ok = false;
    if (readResourcesDirect(workspaceId, rows, ok))
        return ok;
    QSqlQuery& query = prepared(SelectResourcesOfWorkspace);
    query.bindValue(QLatin1Char(':') + colWorkspaceId, workspaceId);
    if (!query.exec()) {
        noteFailure(query.lastError());
        qCCritical(lcCommon) << "ZarvoDatabase::loadWorkspaceResources" << query.lastError().text();
        query.finish();
        return false;
    }
    // The sequence is not among the selected columns, so its position is -1 here; the order of the
    // rows already comes from the ORDER BY.
    const ResourceColumns columns(*this, query.record());
    while (query.next())
        rows.append(readResourceRow(query, columns));
    query.finish();
    return true;
}

bool ZarvoDatabase::readResourcesDirect(const QString& workspaceId, QList<ResourceRow>& rows, bool& ok)
{
    // Straight from the SQLite handle, as the bulk load: the Qt driver makes
    // a variant of every column of every row first.
    ok = false;
    sqlite3* connection = sqliteConnection();
    if (!connection)
        return false;
    int rc = SQLITE_OK;
    // Kept for the life of the connection, unlike the statements of the bulk load. If preparing
    // fails, the pointer stays null and the next call tries again.
    if (!m_resourcesOfWorkspace) {
        const QByteArray sql = composeStatement(SelectResourcesOfWorkspace).toUtf8();
        rc = sqlite3_prepare_v2(connection, sql.constData(), int(sql.size()), &m_resourcesOfWorkspace, nullptr);
    }
    sqlite3_stmt* stmt = m_resourcesOfWorkspace;
    const QByteArray id = workspaceId.toUtf8();
    // SQLITE_STATIC makes SQLite use these bytes without a copy, so id has to live until the
    // binding is cleared at the end of this method. The workspace id is the statement's one
    // parameter, hence index 1.
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(stmt, 1, id.constData(), int(id.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK) {
        // Columns in the order the statement names them.
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            rows.append(readResourceRowDirect(stmt));
    }
    // Any other code, such as a locked file halfway through the rows, is a failure. The rows
    // already read are then dropped so that no partial list reaches the workspace.
    ok = rc == SQLITE_DONE;
    if (!ok) {
        // Wraps the SQLite error as a QSqlError with the result code as text (SQLITE_BUSY, 5,
        // becomes "5"), so that noteFailure gets the same kind of object as from a Qt query.
        noteFailure(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(connection)), QSqlError::StatementError,
                              QString::number(rc)));
        qCCritical(lcCommon) << "ZarvoDatabase::loadWorkspaceResources" << sqlite3_errmsg(connection);
        rows.clear();
    }
    // Reset at once: a statement left open would keep its read going.
    if (stmt) {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    // True says that the direct way was used, whatever ok holds.
    return true;
}

// Reads the headers of all resources of the batch that still wait, not just of the one asking,
// with one select. On failure the members are kept, so a later ask by any of them starts the read
// again.
bool ZarvoDatabase::loadBatchHeaders(HeaderBatch* batch, Resource* asking)
{
    QList<QPair<Resource*, QString>> waiting;
    QStringList ids;
    for (const HeaderBatch::Member& member : qAsConst(batch->m_members)) {
        // Gone, read already, or given another source by a reload: not ours to fill.
        Resource* resource = member.resource.data();
        // The asking resource is accepted whatever source it reports at this moment; for the
        // others the batch must still be their source, or lists filled by a reload would be
        // overwritten.
        if (!resource || (resource != asking && resource->headerSource() != batch))
            continue;
        waiting.append({resource, member.storedId});
        ids << member.storedId;
    }
    QHash<QString, QList<HeaderRow>> rows;
    // Every list of the batch waits on and is tried again when asked.
    if (!readHeadersOf(ids, rows))
        return false;
    // Emptied once the rows are there, since the members are served now and a second call must not
    // fill them again.
    batch->m_members.clear();
    for (const auto& [resource, storedId] : qAsConst(waiting)) {
        QList<ObjectBase*> list;
        for (const HeaderRow& row : rows.value(storedId))
            list.append(makeHeader(row, resource));
        // A resource without header rows is handed an empty list as well, so it too is told that
        // its headers have been read.
        resource->setLoadedHeaders(list);
    }
    return true;
}

// Groups the header rows by resource id. A resource without headers gets no key, so callers look
// lists up with value(), which gives an empty list. The binding for two ids looks like ["a","b"].
bool ZarvoDatabase::readHeadersOf(const QStringList& resourceIds, QHash<QString, QList<HeaderRow>>& headers)
{
    // Nothing to ask for counts as success, and no statement is run.
    if (resourceIds.isEmpty())
        return true;
    QSqlQuery& query = prepared(SelectHeadersOfResources);
    // The ids go in as one bound JSON array.
    query.bindValue(
        QStringLiteral(":ids"),
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(resourceIds)).toJson(QJsonDocument::Compact)));
    if (!query.exec()) {
        noteFailure(query.lastError());
        qCWarning(lcCommon) << "ZarvoDatabase::readHeadersOf" << query.lastError().text();
        query.finish();
        return false;
    }
    while (query.next())
        headers[query.value(3).toString()].append(
            {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    query.finish();
    return true;
}

// Three outcomes: the select fails, and a list already asked for is kept but marked stale; the row
// is found, and the workspace and its resources are refreshed; the row is gone, and the list is
// emptied. Only the second can return true, and only if the resources could be read or put off.
bool ZarvoDatabase::loadWorkspace(WorkspaceBase* workspace, const QVariantList& proxies, QObject* parent)
{
    if (!workspace || failInvalid("loadWorkspace"))
        return false;
    // One read of one state of the file; inside an open transaction a save
    // point, which does not end it.
    const bool batch = beginBatch(ReadBatch);
    QSqlQuery query = createQuery(QString());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2").arg(tableWorkspace, colUid));
    query.bindValue(QLatin1Char(':') + colUid, workspace->id());
    bool ok = false;
    if (!query.exec()) {
        noteFailure(query.lastError());
        qCCritical(lcCommon) << "ZarvoDatabase::loadWorkspace " << query.lastError().text();
        // Asked again because something changed: a list someone holds no
        // longer shows what is stored.
        if (!workspace->resourcesPending() || workspace->resourcesStale())
            markStale(workspace);
    } else if (query.next()) {
        ok = loadWorkspaceFromQuery(workspace, query, proxies, parent);
    } else {
        // The select worked but found nothing, so the stored workspace no longer exists. Its
        // entries are taken out; the workspace object itself stays with the caller.
        qCCritical(lcCommon) << "ZarvoDatabase::loadWorkspace no result " << workspace->id();
        const bool wasImporting = workspace->isImporting();
        workspace->setIsImporting(true);
        workspace->replaceResources({});
        if (!wasImporting)
            workspace->setIsImporting(false);
    }
    // The select is closed before the batch ends, so no open read is left when the transaction or
    // save point is closed.
    query.finish();
    // If the batch could not be begun, the reads above have still run, each on its own, and there
    // is nothing to end.
    if (batch)
        endBatch(true);
    return ok;
}

// The headers of a single resource for loadResourceFromQuery; reads of a whole list use
// readHeadersOf, which takes many ids in one select.
QList<ZarvoDatabase::HeaderRow> ZarvoDatabase::readHeaders(const QString& resourceId)
{
    QList<HeaderRow> rows;
    QSqlQuery& query = prepared(SelectHeadersOfResource);
    query.bindValue(QLatin1Char(':') + colResourceId, resourceId);
    if (!query.exec()) {
        qCDebug(lcCommon) << "loadResourceFromQuery " << query.lastError().text();
    } else {
        while (query.next())
            rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    }
    query.finish();
    return rows;
}

ObjectBase* ZarvoDatabase::makeHeader(const HeaderRow& row, Resource* resource)
{
    // The plain-row constructor: no fresh UUID that setId would replace at once.
    auto* header = new ObjectBase(QString(), QString(), QDateTime(), QString(), resource);
    header->setId(row.uid);
    header->setName(row.name);
    header->setValue(row.value);
    return header;
}

// Brings the header list in line with the stored rows. With objects b and c in the list and rows a
// and b, the new list is a new object for a followed by the same object b with fresh values, while
// c is left out. The order is that of the rows.
void ZarvoDatabase::reconcileHeaders(Resource* resource, const QList<HeaderRow>& headers)
{
    // Header objects still stored keep their identity: an open editor may hold them.
    QHash<QString, ObjectBase*> existing;
    for (const QVariant& entry : resource->headers()) {
        ObjectBase* header = entry.value<ObjectBase*>();
        if (header)
            existing.insert(header->id(), header);
    }
    QList<ObjectBase*> list;
    for (const HeaderRow& row : headers) {
        // take() gives null for an id that is not in the list, which leads to the branch that
        // makes a new object.
        if (ObjectBase* header = existing.take(row.uid)) {
            header->setName(row.name);
            header->setValue(row.value);
            list.append(header);
        } else {
            list.append(makeHeader(row, resource));
        }
    }
    resource->replaceHeaders(list);
    emit resource->headersChanged();
}

// The Qt counterpart of readResourceRowDirect. It finds values by looked-up position, so it also
// serves SELECT * and selects in another column order.
ZarvoDatabase::ResourceRow ZarvoDatabase::readResourceRow(const QSqlQuery& row, const ResourceColumns& columns)
{
    ResourceRow result;
    result.uid = row.value(columns.uid).toString();
    result.name = row.value(columns.name).toString();
    result.url = row.value(columns.url).toString();
    result.initialScript = row.value(columns.initialScript).toString();
    result.userAgent = row.value(columns.userAgent).toString();
    result.workspaceId = row.value(columns.workspaceId).toString();
    result.executeInitialScript = readBool(row.value(columns.executeInitialScript));
    result.isGroup = readBool(row.value(columns.isGroup));
    result.addLocationHeads = readBool(row.value(columns.addLocationHeads));
    // Skipped when the select did not name the column. When it did, a NULL is remembered as
    // hasSequence false, so that sorting can tell a row without a number from one with 0.
    if (columns.sequence >= 0) {
        const QVariant sequence = row.value(columns.sequence);
        result.hasSequence = !sequence.isNull();
        result.sequence = sequence.toLongLong();
    }
    return result;
}

void ZarvoDatabase::fillResource(Resource* resource, const ResourceRow& row, const QList<HeaderRow>& headers)
{
    fillResourceFields(resource, row);
    reconcileHeaders(resource, headers);
}

// The mirror image of the binds in writeResource: the url column is the resource's value.
// Workspace id and sequence are not set here, because a resource's place follows from the list it
// is put in.
void ZarvoDatabase::fillResourceFields(Resource* resource, const ResourceRow& row)
{
    resource->setId(row.uid);
    resource->setName(row.name);
    resource->setValue(row.url);
    resource->setInitialScript(row.initialScript);
    resource->setExecuteInitialScript(row.executeInitialScript);
    resource->setUserAgent(row.userAgent);
    resource->setIsGroup(row.isGroup);
    resource->setAddLocatioHeaders(row.addLocationHeads);
}

// Fills the resource and its headers from the current row and returns the id of the workspace it
// is stored under. Putting the resource into that workspace is left to the caller.
QString ZarvoDatabase::loadResourceFromQuery(Resource* resource, const QSqlQuery& row)
{
    if (!resource || failInvalid("loadResourceFromQuery"))
        return QString();
    const ResourceRow fields = readResourceRow(row, ResourceColumns(*this, row.record()));
    fillResource(resource, fields, readHeaders(fields.uid));
    return fields.workspaceId;
}

// The return value says whether the question could be answered, stored is the answer. A missing
// row therefore gives true with stored false, and only a failed statement or an invalid database
// gives false.
bool ZarvoDatabase::isResourceStored(const QString& id, bool& stored)
{
    stored = false;
    if (failInvalid("isResourceStored"))
        return false;
    QSqlQuery query = createQuery(QString());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :%2").arg(tableResource, colUid));
    query.bindValue(QLatin1Char(':') + colUid, id);
    if (!query.exec()) {
        noteFailure(query.lastError());
        qCWarning(lcCommon) << "ZarvoDatabase::isResourceStored" << query.lastError().text();
        return false;
    }
    stored = query.next();
    return true;
}

// Refreshes the resource from the row with its current id. An empty result means that the row was
// not found or could not be read, and the object is then unchanged. All columns are selected
// because loadResourceFromQuery looks them up by name.
QString ZarvoDatabase::loadResource(Resource* resource)
{
    if (!resource || failInvalid("loadResource"))
        return QString();
    QSqlQuery query = createQuery(QString());
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2").arg(tableResource, colUid));
    query.bindValue(QLatin1Char(':') + colUid, resource->id());
    if (!query.exec()) {
        qCCritical(lcCommon) << "ZarvoDatabase::loadResource " << query.lastError().text();
        return QString();
    }
    if (!query.next()) {
        qCCritical(lcCommon) << "ZarvoDatabase::loadResource no result " << resource->id();
        return QString();
    }
    const QString workspaceId = loadResourceFromQuery(resource, query);
    query.finish();
    return workspaceId;
}

// Writes the resource row and then one row per header. These are several statements, so it has to
// run inside a batch, as both callers see to; otherwise a failing header would leave the part
// before it stored. A sequence of 0 or more stores the place, -1 leaves the stored one alone.
// Header rows are added or updated here, none are deleted.
bool ZarvoDatabase::writeResource(Resource* resource, int sequence)
{
    // The row needs the id of its workspace, and without one it would belong to no list.
    if (!resource->workspace()) {
        qCWarning(lcCommon) << "ZarvoDatabase::updateResource the resource belongs to no workspace" << resource->id();
        return false;
    }
    // Headers that could not be read are not written as none.
    if (!resource->headersRead()) {
        qCWarning(lcCommon) << "ZarvoDatabase::updateResource the headers of" << resource->id()
                            << "could not be read; the resource is not stored";
        return false;
    }
    QSqlQuery& query = prepared(sequence >= 0 ? UpsertResourceWithSequence : UpsertResource);
    auto bind = [&query](const QString& column, const QVariant& value) {
        query.bindValue(QLatin1Char(':') + column, value);
    };
    bind(colUid, resource->id());
    bind(colName, resource->name());
    bind(colUserAgent, resource->userAgent());
    bind(colIsGroup, resource->isGroup());
    bind(colInitialScript, resource->initialScript());
    bind(colExecInitialScript, resource->executeInitialScript());
    bind(colUrl, resource->value());
    bind(colWorkspaceId, resource->workspace()->id());
    // Stored as text and not as a number; readBool turns "1" and "0" back into a bool.
    bind(colAddLocationHeads, resource->addLocatioHeaders() ? QStringLiteral("1") : QStringLiteral("0"));
    bind(colCrc, resource->crc());
    if (sequence >= 0)
        bind(colSequence, sequence);
    if (!query.exec()) {
        noteFailure(query.lastError());
        qCWarning(lcCommon) << "ZarvoDatabase::updateResource" << query.lastError().text() << query.lastQuery();
        return false;
    }
    // The resource row is written first, so the header rows refer to a resource that exists.
    for (const QVariant& entry : resource->headers()) {
        ObjectBase* header = entry.value<ObjectBase*>();
        if (header && !updateHeader(resource->id(), header))
            return false;
    }
    return true;
}

// Saves one resource with its headers and keeps its stored place by passing -1. The outcome of the
// write goes straight into endBatch, so a failure undoes the row and the headers together.
bool ZarvoDatabase::updateResource(Resource* resource)
{
    if (!resource || failInvalid("updateResource"))
        return false;
    if (!beginBatch())
        return false;
    return endBatch(writeResource(resource, -1));
}

// Upserts one header under the given resource. It opens no batch of its own: called from
// writeResource it is part of that batch, called alone the single statement stands for itself.
bool ZarvoDatabase::updateHeader(const QString& resourceId, ObjectBase* header)
{
    if (!header || failInvalid("updateHeader"))
        return false;
    QSqlQuery& query = prepared(UpsertHeader);
    query.bindValue(QLatin1Char(':') + colUid, header->id());
    query.bindValue(QLatin1Char(':') + colName, header->name());
    query.bindValue(QLatin1Char(':') + colHeader, header->value());
    query.bindValue(QLatin1Char(':') + colResourceId, resourceId);
    if (!query.exec()) {
        noteFailure(query.lastError());
        qCWarning(lcCommon) << "ZarvoDatabase::updateHeader" << query.lastError().text();
        return false;
    }
    return true;
}

namespace {
// The statement that sets only the given columns of one row.
QString updateColumns(const QString& table, const QString& key, const QStringList& columns)
{
    // For the columns name and url this gives UPDATE resource SET name = :name, url = :url WHERE
    // uid = :uid. An empty column list would give invalid SQL, so both callers handle that case
    // before they call.
    QStringList sets;
    for (const QString& column : columns)
        sets << QStringLiteral("%1 = :%1").arg(column);
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :%3").arg(table, sets.join(QStringLiteral(", ")), key);
}
} // namespace

// Writes just the named fields, so a change stored meanwhile in another column of the row
// survives. Field names not in the table below are ignored. True with stored false means that the
// statement ran but the row is gone.
bool ZarvoDatabase::updateResourceFields(const QString& id, const QVariantMap& fields, bool& stored)
{
    stored = false;
    if (failInvalid("updateResourceFields"))
        return false;
    // Maps property names to columns where the two differ: "value" is stored in url and
    // "executeInitialScript" in exec_initial_script.
    const QList<QPair<QString, QString>> known = {{QStringLiteral("name"), colName},
                                                  {QStringLiteral("value"), colUrl},
                                                  {QStringLiteral("userAgent"), colUserAgent},
                                                  {QStringLiteral("initialScript"), colInitialScript},
                                                  {QStringLiteral("executeInitialScript"), colExecInitialScript}};
    QStringList columns;
    QVariantList values;
    // Walks the known names, not the map, and appends to both lists together, so values.at(i)
    // belongs to columns.at(i).
    for (const auto& [field, column] : known) {
        if (!fields.contains(field))
            continue;
        columns << column;
        values << fields.value(field);
    }
    QSqlQuery query(m_db);
    // Nothing to write: whether the row is there is all there is to tell.
    if (columns.isEmpty())
        return isResourceStored(id, stored);
    query.prepare(updateColumns(tableResource, colUid, columns));
    for (int i = 0; i < columns.size(); ++i) {
        const QVariant& value = values.at(i);
        query.bindValue(QLatin1Char(':') + columns.at(i),
                        columns.at(i) == colExecInitialScript ? QVariant(value.toBool()) : QVariant(value.toString()));
    }
    query.bindValue(QLatin1Char(':') + colUid, id);
    if (!query.exec()) {
        noteFailure(query.lastError());
        qCWarning(lcCommon) << "ZarvoDatabase::updateResourceFields" << query.lastError().text();
        return false;
    }
    // SQLite counts the rows that matched, even if the new values equal the old ones. Zero
    // therefore means that there is no row with this id, not that nothing changed.
    stored = query.numRowsAffected() > 0;
    return true;
}

// The same contract as updateResourceFields, for the two header fields; "value" goes to the column
// named header. Without either field a select on the id takes the place of the update, and just
// tells whether the row exists.
bool ZarvoDatabase::updateHeaderFields(const QString& id, const QVariantMap& fields, bool& stored)
{
    stored = false;
    if (failInvalid("updateHeaderFields"))
        return false;
    QStringList columns;
    QVariantList values;
    if (fields.contains(QStringLiteral("name"))) {
        columns << colName;
        values << fields.value(QStringLiteral("name")).toString();
    }
    if (fields.contains(QStringLiteral("value"))) {
        columns << colHeader;
        values << fields.value(QStringLiteral("value")).toString();
    }
    QSqlQuery query(m_db);
    if (columns.isEmpty()) {
        query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :%2").arg(tableHeader, colUid));
    } else {
        query.prepare(updateColumns(tableHeader, colUid, columns));
        for (int i = 0; i < columns.size(); ++i)
            query.bindValue(QLatin1Char(':') + columns.at(i), values.at(i));
    }
    query.bindValue(QLatin1Char(':') + colUid, id);
    if (!query.exec()) {
        noteFailure(query.lastError());
        qCWarning(lcCommon) << "ZarvoDatabase::updateHeaderFields" << query.lastError().text();
        return false;
    }
    // Two ways to learn whether the row exists: the select returns a row, or the update matched
    // one.
    stored = columns.isEmpty() ? query.next() : query.numRowsAffected() > 0;
    return true;
}

// Works in three steps inside one batch: number the entries, read the numbers the rows hold now,
// and write the differences, with one range update for the longest shifted run and single updates
// for the rest. Any failure after the batch has begun leaves through endBatch(false), so no
// half-numbered list stays behind.
bool ZarvoDatabase::updateResourceSequence(const QVariantList& resources)
{
    if (failInvalid("updateResourceSequence") || !beginBatch())
        return false;
    struct Place
    {
        QString uid;
        QString workspaceId;
        qint64 sequence = 0;
        bool stored = false; // the row already holds this workspace and a number
        qint64 storedSequence = 0;
    };
    QVector<Place> places;
    places.reserve(resources.size());
    for (const QVariant& entry : resources) {
        Resource* resource = entry.value<Resource*>();
        if (!resource)
            continue;
        // Places in a list that could not be read are no places at all (the
        // placeholder tells of its list too).
        if (resource->workspace() && !resource->workspace()->resourcesRead()) {
            qCWarning(lcCommon) << "ZarvoDatabase::updateResourceSequence the list of" << resource->workspace()->id()
                                << "could not be read; no place is stored";
            return endBatch(false);
        }
        // The placeholder is no row and must not use up a number: a list of A, placeholder, B
        // gives A 0 and B 1.
        if (resource->id().isEmpty())
            continue;
        if (!resource->workspace()) {
            qCWarning(lcCommon) << "ZarvoDatabase::updateResourceSequence the resource belongs to no workspace"
                                << resource->id();
            return endBatch(false);
        }
        Place place;
        place.uid = resource->id();
        place.workspaceId = resource->workspace()->id();
        // The size before the append is the next free number, so the numbers run without a gap
        // however many entries were skipped.
        place.sequence = places.size();
        places.append(place);
    }

    // What the rows hold now, per workspace of the list: an insertion or a
    // move then writes only the rows whose number or workspace changed.
    QHash<QString, QHash<QString, qint64>> stored; // workspace id -> uid -> sequence
    for (Place& place : places) {
        auto rows = stored.find(place.workspaceId);
        // One select per workspace that occurs in the list; the answers are kept in the hash for
        // the entries that follow.
        if (rows == stored.end()) {
            rows = stored.insert(place.workspaceId, {});
            QSqlQuery& select = prepared(SelectSequencesOfWorkspace);
            select.bindValue(QLatin1Char(':') + colWorkspaceId, place.workspaceId);
            if (!select.exec()) {
                noteFailure(select.lastError());
                qCWarning(lcCommon) << "ZarvoDatabase::updateResourceSequence" << select.lastError().text();
                return endBatch(false);
            }
            while (select.next()) {
                const QVariant sequence = select.value(1);
                // A row without a number is left out, so its entry counts as not stored and gets
                // its number by a single update.
                if (!sequence.isNull())
                    rows->insert(select.value(0).toString(), sequence.toLongLong());
            }
            select.finish();
        }
        const auto row = rows->constFind(place.uid);
        // Also false when the row sits under another workspace, since only the rows of the entry's
        // present workspace were read. The single update then writes the new workspace id too.
        place.stored = row != rows->constEnd();
        place.storedSequence = place.stored ? *row : 0;
    }
    auto unchanged = [](const Place& p) { return p.stored && p.storedSequence == p.sequence; };

    // An insertion or a removal moves the entries behind it by one: the
    // longest such run is written as one statement over its range of
    // numbers, provided no other row of the workspace holds a number in it.
    int runBegin = 0;
    int runEnd = 0;
    // Say A, B, C, D hold 0 to 3 and X is put in front. They now belong at 1 to 4, so each has
    // step 1 and they form one run with runBegin 1 and runEnd 5. Had B been removed instead, C and
    // D would go from 2 and 3 to 1 and 2, a run with step -1.
    for (int i = 0; i < places.size();) {
        const Place& first = places.at(i);
        const qint64 step = first.sequence - first.storedSequence;
        int j = i + 1;
        if (first.stored && (step == 1 || step == -1)) {
            while (j < places.size() && places.at(j).stored && places.at(j).workspaceId == first.workspaceId
                   && places.at(j).sequence - places.at(j).storedSequence == step)
                ++j;
            // Only the longest run is kept, the first one when two are equally long. Shorter runs
            // are written row by row further down.
            if (j - i > runEnd - runBegin) {
                runBegin = i;
                runEnd = j;
            }
        }
        i = j;
    }
    QVector<bool> written(places.size(), false);
    // A run of one entry would need one statement either way, so it is left to the single updates.
    if (runEnd - runBegin > 1) {
        const Place& first = places.at(runBegin);
        // New numbers rise by one within a run and all differ from the stored ones by the same
        // step, so the stored ones rise by one as well. The first entry thus holds the lowest and
        // the last the highest; with X in front of A to D that is 0 and 3.
        const qint64 low = first.storedSequence;
        const qint64 high = places.at(runEnd - 1).storedSequence;
        const QHash<QString, qint64>& rows = stored.value(first.workspaceId);
        // Counts the rows of the workspace in the range, including rows that are not in the list
        // passed in. With A to D at 0 to 3 the count must be 4. A further row at 2 makes it 5, and
        // the range update is not used because it would move that row too.
        int inRange = 0;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            inRange += *it >= low && *it <= high;
        if (inRange == runEnd - runBegin) {
            QSqlQuery& shift = prepared(ShiftSequence);
            shift.bindValue(QStringLiteral(":step"), first.sequence - first.storedSequence);
            shift.bindValue(QLatin1Char(':') + colWorkspaceId, first.workspaceId);
            shift.bindValue(QStringLiteral(":low"), low);
            shift.bindValue(QStringLiteral(":high"), high);
            if (!shift.exec()) {
                noteFailure(shift.lastError());
                qCWarning(lcCommon) << "ZarvoDatabase::updateResourceSequence" << shift.lastError().text();
                return endBatch(false);
            }
            // Marked so that the loop below does not write these rows a second time.
            for (int i = runBegin; i < runEnd; ++i)
                written[i] = true;
        }
    }

    // Writes what the range update did not cover: new rows, rows from another workspace, moved
    // entries and shorter runs. In the example with X in front this is X alone.
    QSqlQuery& query = prepared(UpdateSequence);
    const QString uidName = QLatin1Char(':') + colUid;
    const QString workspaceName = QLatin1Char(':') + colWorkspaceId;
    const QString sequenceName = QLatin1Char(':') + colSequence;
    for (int i = 0; i < places.size(); ++i) {
        const Place& place = places.at(i);
        if (written.at(i) || unchanged(place))
            continue;
        query.bindValue(uidName, place.uid);
        query.bindValue(workspaceName, place.workspaceId);
        query.bindValue(sequenceName, place.sequence);
        if (!query.exec()) {
            noteFailure(query.lastError());
            qCWarning(lcCommon) << "ZarvoDatabase::updateResourceSequence" << query.lastError().text();
            return endBatch(false);
        }
    }
    return endBatch(true);
}

// Stores the workspace row first, then each resource with its headers and its number. The first
// failure stops the loop and endBatch undoes the lot. The calls it makes open no batch of their
// own or join this one.
bool ZarvoDatabase::storeWorkspace(WorkspaceBase* workspace)
{
    if (!workspace || failInvalid("storeWorkspace") || !beginBatch())
        return false;
    // A list that could not be read is not stored as an empty one.
    bool ok = workspace->resourcesRead();
    if (!ok)
        qCWarning(lcCommon) << "ZarvoDatabase::storeWorkspace the list of" << workspace->id() << "could not be read";
    ok = ok && updateWorkspace(workspace);
    // Raised before each use, so the first stored entry gets 0. Skipped entries do not raise it,
    // which gives the same gapless numbers as updateResourceSequence.
    int sequence = -1;
    const QVariantList resources = workspace->resources();
    for (const QVariant& entry : resources) {
        if (!ok)
            break;
        Resource* resource = entry.value<Resource*>();
        // The placeholder group is never a row.
        if (!resource || resource->id().isEmpty())
            continue;
        ok = writeResource(resource, ++sequence);
    }
    if (!ok)
        qCWarning(lcCommon) << "ZarvoDatabase::storeWorkspace the workspace is not stored:" << workspace->id();
    return endBatch(ok);
}

// Each storeWorkspace begins a batch of its own, which joins the one opened here, so nothing is
// final until the endBatch below. Entries that hold no workspace are skipped; the first one that
// fails ends the loop and undoes those stored before it.
bool ZarvoDatabase::storeWorkspaces(const QVariantList& workspaces)
{
    if (failInvalid("storeWorkspaces") || !beginBatch())
        return false;
    bool ok = true;
    for (const QVariant& entry : workspaces) {
        WorkspaceBase* workspace = entry.value<WorkspaceBase*>();
        if (workspace && !storeWorkspace(workspace)) {
            ok = false;
            break;
        }
    }
    return endBatch(ok);
}
