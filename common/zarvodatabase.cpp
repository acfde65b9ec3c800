#include "zarvodatabase.h"
#include "logcommon.h"

#include "filesystemutil.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <atomic>
#include <sqlite3.h>

namespace {
// How long a statement waits for a browser process that holds the file.
constexpr int busyTimeoutMs = 5000;
std::atomic<int> connectionCounter{0};

struct AddedColumn
{
    const char* table;
    const char* column;
    const char* type;
};

// Columns later versions added, in the order they were introduced.
const AddedColumn addedColumns[] = {
    {"resource", "add_location_heads", "INTEGER NOT NULL DEFAULT 0"},
    {"workspace", "add_location_fingerprint", "INTEGER NOT NULL DEFAULT 0"},
    {"workspace", "override_fingerprint", "INTEGER NOT NULL DEFAULT 0"},
    {"workspace", "override_fingerprint_seed", "REAL NOT NULL DEFAULT 0"},
    {"workspace", "override_lat", "REAL NOT NULL DEFAULT 0"},
    {"workspace", "override_lon", "REAL NOT NULL DEFAULT 0"},
    {"workspace", "override_location", "INTEGER NOT NULL DEFAULT 0"},
    {"workspace", "crc", "text"},
    {"workspace", "autoRegex", "INTEGER NOT NULL DEFAULT 0"},
    {"workspace", "is_local_password_manager", "INTEGER NOT NULL DEFAULT 1"},
    {"workspace", "password_manager", "text"},
    {"resource", "crc", "text"},
    {"screen", "crc", "text"},
};
} // namespace

ZarvoDatabase::ZarvoDatabase(const QString& path, QObject* parent)
    : QObject(parent)
    , screenCellColumns({colResourceFour0Id,        colResourceFour1Id,        colResourceFour2Id,
                         colResourceFour3Id,        colResourceSingleId,       colResourceTwoh0Id,
                         colResourceTwoh1Id,        colResourceTwov0Id,        colResourceTwov1Id,
                         colResourceThreeleft0Id,   colResourceThreeleft1Id,   colResourceThreeleft2Id,
                         colResourceThreeright0Id,  colResourceThreeright1Id,  colResourceThreeright2Id,
                         colResourceThreetop0Id,    colResourceThreetop1Id,    colResourceThreetop2Id,
                         colResourceThreebottom0Id, colResourceThreebottom1Id, colResourceThreebottom2Id})
    , m_path(path)
{
    m_connectionName = QStringLiteral("MovanDatabase%1").arg(QDateTime::currentMSecsSinceEpoch());
    // Reusing a live connection name breaks the first connection.
    while (QSqlDatabase::contains(m_connectionName))
        m_connectionName =
            QStringLiteral("MovanDatabase%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(++connectionCounter);
    openConnection();
}

ZarvoDatabase::~ZarvoDatabase()
{
    m_cache.clear();
    for (auto& query : m_prepared)
        query.reset();
    sqlite3_finalize(m_resourcesOfWorkspace);
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

void ZarvoDatabase::openConnection()
{
    const QFileInfo info(m_path);
    if (info.exists()) {
        if (!info.isFile()) {
            m_errorText = tr("%1 is not a database file").arg(m_path);
            qCCritical(lcCommon) << "ZarvoDatabase::ZarvoDatabase" << m_errorText;
            return;
        }
        // Refuse anything that is not SQLite before the driver sees it, so the
        // file is never touched.
        if (info.size() > 0) {
            QFile file(m_path);
            if (!file.open(QIODevice::ReadOnly)) {
                m_errorText = tr("%1 cannot be read: %2").arg(m_path, file.errorString());
                qCCritical(lcCommon) << "ZarvoDatabase::ZarvoDatabase" << m_errorText;
                return;
            }
            static const QByteArray magic("SQLite format 3\0", 16);
            if (file.read(16) != magic) {
                m_errorText = tr("%1 is not an SQLite database").arg(m_path);
                qCCritical(lcCommon) << "ZarvoDatabase::ZarvoDatabase" << m_errorText;
                return;
            }
        }
    } else {
        // SQLite makes a new file with the umask's rights, and its journals
        // take the database's: the settings and every copy of them (exports)
        // hold enciphered passwords.
        FileSystemUtil::createPrivateFile(m_path);
    }

    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    if (!m_db.open()) {
        m_errorText = tr("%1 cannot be opened: %2").arg(m_path, m_db.lastError().text());
        qCCritical(lcCommon) << "ZarvoDatabase::ZarvoDatabase" << m_errorText;
        return;
    }
    QSqlQuery pragma(m_db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    pragma.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeoutMs));
    m_valid = createSchema();
    // Loading walks the resource and header indexes once per workspace: a
    // larger page cache keeps that from re-reading the same pages. (Set only
    // now: this pragma reads the schema, which would wait on a locked file.)
    if (m_valid)
        pragma.exec(QStringLiteral("PRAGMA cache_size = -32768"));
}

bool ZarvoDatabase::createSchema()
{
    QSqlQuery query(m_db);
    // One write transaction: a file locked by another process fails here after
    // the busy time-out, and a half-upgraded schema is never left behind.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        m_errorText = tr("%1 is locked or unreadable: %2").arg(m_path, query.lastError().text());
        qCCritical(lcCommon) << "ZarvoDatabase::ZarvoDatabase" << m_errorText;
        return false;
    }

    QStringList cellColumns;
    QStringList cellKeys;
    for (const QString& column : screenCellColumns) {
        cellColumns << QStringLiteral("`%1` text").arg(column);
        cellKeys << QStringLiteral("FOREIGN KEY(`%1`) REFERENCES `%2`(`%3`) ON DELETE SET NULL")
                        .arg(column, tableResource, colUid);
    }
    const QString key = QStringLiteral("`%1` text PRIMARY KEY NOT NULL UNIQUE").arg(colUid);
    const QStringList statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (%2, `%3` text, `%4` text, `%5` INTEGER, `%6` INTEGER)")
            .arg(tableRegex, key, colName, colValue, colBuildin, colEnabled),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (%2, `%3` text, `%4` text, `%5` text, `%6` text, "
                       "`%7` text, `%8` text, `%9` text, `%10` text)")
            .arg(tableProxy, key, colName, colPort, colIp, colUser, colPassword, colType, colPublicIp)
            .arg(colCountry),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (%2, `%3` text, `%4` text, `%5` INTEGER, `%6` BLOB, "
                       "`%7` INTEGER, `%8` INTEGER, FOREIGN KEY(`%3`) REFERENCES `%9`(`uid`) ON DELETE SET NULL)")
            .arg(tableWorkspace, key, colProxyId, colName, colProxyEnabled, colLogo, colLogoType, colRating,
                 tableProxy),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (%2, `%3` text, `%4` text, `%5` text, `%6` text, "
                       "`%7` INTEGER, `%8` text, `%9` INTEGER, `%10` INTEGER, `%11` INTEGER, "
                       "FOREIGN KEY(`%3`) REFERENCES `%12`(`uid`) ON DELETE CASCADE)")
            .arg(tableResource, key, colWorkspaceId, colName, colUrl, colUserAgent, colIsGroup, colInitialScript,
                 colExecInitialScript)
            .arg(colSequence, colAddLocationHeads, tableWorkspace),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (%2, `%3` text NOT NULL, `%4` text, `%5` text, "
                       "FOREIGN KEY(`%3`) REFERENCES `%6`(`uid`) ON DELETE CASCADE)")
            .arg(tableHeader, key, colResourceId, colName, colHeader, tableResource),
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (%2, `%3` text, `%4` BLOB, `%5` INTEGER, `%6` text, "
                       "%7, `%8` INTEGER, %9)")
            .arg(tableScreen, key, colName, colLogo, colLogoType, colType, cellColumns.join(QStringLiteral(", ")),
                 colRating, cellKeys.join(QStringLiteral(", "))),
        // The loaders select by these, and the cascades look them up.
        QStringLiteral("CREATE INDEX IF NOT EXISTS `idx_resource_workspace_id` ON `%1`(`%2`)")
            .arg(tableResource, colWorkspaceId),
        QStringLiteral("CREATE INDEX IF NOT EXISTS `idx_header_resource_id` ON `%1`(`%2`)")
            .arg(tableHeader, colResourceId),
    };

    bool ok = true;
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            m_errorText = tr("%1: the tables cannot be made: %2").arg(m_path, query.lastError().text());
            qCCritical(lcCommon) << "ZarvoDatabase::ZarvoDatabase" << m_errorText << statement;
            ok = false;
            break;
        }
    }

    for (const AddedColumn& added : addedColumns) {
        if (!ok)
            break;
        const QString table = QString::fromLatin1(added.table);
        const QString column = QString::fromLatin1(added.column);
        QSqlQuery info(m_db);
        info.prepare(QStringLiteral("SELECT count(*) FROM pragma_table_info(:table) WHERE name = :column"));
        info.bindValue(QStringLiteral(":table"), table);
        info.bindValue(QStringLiteral(":column"), column);
        if (!info.exec() || !info.next()) {
            m_errorText = tr("%1: the columns cannot be read: %2").arg(m_path, info.lastError().text());
            qCCritical(lcCommon) << "ZarvoDatabase::ZarvoDatabase" << m_errorText;
            ok = false;
            break;
        }
        if (info.value(0).toInt() > 0)
            continue;
        const QString statement =
            QStringLiteral("ALTER TABLE `%1` ADD COLUMN `%2` %3").arg(table, column, QString::fromLatin1(added.type));
        if (!query.exec(statement)) {
            m_errorText = tr("%1: a column cannot be added: %2").arg(m_path, query.lastError().text());
            qCCritical(lcCommon) << "ZarvoDatabase::ZarvoDatabase" << m_errorText << statement;
            ok = false;
        }
    }

    if (ok && !query.exec(QStringLiteral("COMMIT"))) {
        m_errorText = tr("%1: the schema cannot be written: %2").arg(m_path, query.lastError().text());
        qCCritical(lcCommon) << "ZarvoDatabase::ZarvoDatabase" << m_errorText;
        ok = false;
    }
    if (!ok)
        query.exec(QStringLiteral("ROLLBACK"));
    return ok;
}

bool ZarvoDatabase::failInvalid(const char* operation) const
{
    if (m_valid)
        return false;
    qCWarning(lcCommon).noquote()
        << QStringLiteral("ZarvoDatabase::%1 no usable database:").arg(QLatin1String(operation)) << m_errorText;
    return true;
}

QSqlQuery& ZarvoDatabase::cachedQuery(const QString& sql)
{
    auto it = m_cache.find(sql);
    if (it == m_cache.end()) {
        auto query = std::make_shared<QSqlQuery>(m_db);
        query->setForwardOnly(true);
        if (!query->prepare(sql))
            qCWarning(lcCommon) << "ZarvoDatabase::cachedQuery" << query->lastError().text() << sql;
        it = m_cache.insert(sql, query);
    }
    return *it.value();
}

bool ZarvoDatabase::exec(QSqlQuery& query)
{
    if (failInvalid("exec"))
        return false;
    // Outside a transaction or batch SQLite commits the statement on its own.
    if (!query.exec()) {
        qCWarning(lcCommon) << "ZarvoDatabase::exec" << query.lastError().text();
        qCWarning(lcCommon) << "ZarvoDatabase::exec" << query.lastQuery();
        return false;
    }
    return true;
}

QSqlQuery ZarvoDatabase::createQuery(const QString& table)
{
    QSqlQuery query(m_db);
    if (!table.isEmpty()) {
        query.setForwardOnly(true);
        // By name, never "*": a foreign file's extra or generated columns would
        // be computed and read too.
        QStringList columns;
        for (const QString& column : columnsOf(table))
            columns << QStringLiteral("`%1`").arg(column);
        if (!m_valid || columns.isEmpty()
            || !query.exec(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), table)))
            qCDebug(lcCommon) << "createQuery " << table << query.lastError().text();
    }
    return query;
}

QStringList ZarvoDatabase::columnsOf(const QString& table) const
{
    QStringList columns;
    if (table == tableRegex)
        columns = {colUid, colName, colValue, colBuildin, colEnabled};
    else if (table == tableProxy)
        columns = {colUid, colName, colPort, colIp, colUser, colPassword, colType, colPublicIp, colCountry};
    else if (table == tableWorkspace)
        columns = {colUid, colProxyId, colName, colProxyEnabled, colLogo, colLogoType, colRating};
    else if (table == tableResource)
        columns = {colUid,       colWorkspaceId,     colName,          colUrl,
                   colUserAgent, colIsGroup,         colInitialScript, colExecInitialScript,
                   colSequence,  colAddLocationHeads};
    else if (table == tableHeader)
        columns = {colUid, colResourceId, colName, colHeader};
    else if (table == tableScreen)
        columns =
            QStringList{colUid, colName, colLogo, colLogoType, colType} + screenCellColumns + QStringList{colRating};
    else
        return columns;
    for (const AddedColumn& added : addedColumns)
        if (table == QLatin1String(added.table))
            columns << QString::fromLatin1(added.column);
    return columns;
}

bool ZarvoDatabase::beginTransaction()
{
    if (failInvalid("beginTransaction"))
        return false;
    if (m_transaction || m_batchDepth > 0 || !m_db.transaction()) {
        qCCritical(lcCommon) << "ZarvoDatabase::beginTransaction"
                             << (m_transaction ? QStringLiteral("a transaction is already open")
                                               : m_db.lastError().text());
        return false;
    }
    m_transaction = true;
    return true;
}

bool ZarvoDatabase::commitTransaction()
{
    const bool ok = m_valid && m_db.commit();
    if (!ok)
        qCCritical(lcCommon) << "ZarvoDatabase::commitTransaction" << (m_valid ? m_db.lastError().text() : m_errorText);
    m_transaction = false;
    return ok;
}

bool ZarvoDatabase::rollbackTransaction()
{
    const bool ok = m_valid && m_db.rollback();
    if (!ok)
        qCCritical(lcCommon) << "ZarvoDatabase::rollbackTransaction"
                             << (m_valid ? m_db.lastError().text() : m_errorText);
    m_transaction = false;
    return ok;
}

bool ZarvoDatabase::beginBatch()
{
    if (failInvalid("beginBatch"))
        return false;
    // A batch inside a batch joins it: nested save points would copy every
    // changed page into a statement journal, and every caller hands a
    // failure up to the outermost batch anyway.
    if (m_batchDepth > 0) {
        ++m_batchDepth;
        return true;
    }
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SAVEPOINT zarvo_batch"))) {
        qCWarning(lcCommon) << "ZarvoDatabase::beginBatch" << query.lastError().text();
        return false;
    }
    m_batchDepth = 1;
    m_batchFailed = false;
    return true;
}

bool ZarvoDatabase::endBatch(bool success)
{
    if (m_batchDepth <= 0) {
        qCWarning(lcCommon) << "ZarvoDatabase::endBatch no batch is open";
        return false;
    }
    if (!success)
        m_batchFailed = true;
    if (--m_batchDepth > 0)
        return success;
    QSqlQuery query(m_db);
    if (!m_batchFailed) {
        if (query.exec(QStringLiteral("RELEASE zarvo_batch")))
            return true;
        qCWarning(lcCommon) << "ZarvoDatabase::endBatch the batch cannot be committed:" << query.lastError().text();
    }
    m_batchFailed = false;
    // A batch of its own ends its transaction: a full roll-back leaves the
    // file exactly as it was (releasing would still commit). Inside the
    // interface's transaction only the batch is undone.
    if (!m_transaction) {
        if (!query.exec(QStringLiteral("ROLLBACK")))
            qCWarning(lcCommon) << "ZarvoDatabase::endBatch" << query.lastError().text();
        return false;
    }
    if (!query.exec(QStringLiteral("ROLLBACK TO zarvo_batch")))
        qCWarning(lcCommon) << "ZarvoDatabase::endBatch" << query.lastError().text();
    if (!query.exec(QStringLiteral("RELEASE zarvo_batch")))
        qCWarning(lcCommon) << "ZarvoDatabase::endBatch" << query.lastError().text();
    return false;
}

bool ZarvoDatabase::deleteEntry(const QString& table, const QString& id)
{
    if (failInvalid("deleteEntry"))
        return false;
    QSqlQuery query = createQuery(QString());
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = :%2").arg(table, colUid));
    query.bindValue(QLatin1Char(':') + colUid, id);
    return exec(query);
}

bool ZarvoDatabase::deleteHeader(const QString& id)
{
    return deleteEntry(tableHeader, id);
}

bool ZarvoDatabase::deleteWorkspace(const QString& id)
{
    return deleteEntry(tableWorkspace, id);
}

bool ZarvoDatabase::deleteProxy(const QString& id)
{
    return deleteEntry(tableProxy, id);
}

bool ZarvoDatabase::deleteResource(const QString& id)
{
    return deleteEntry(tableResource, id);
}

bool ZarvoDatabase::deleteScreen(const QString& id)
{
    return deleteEntry(tableScreen, id);
}

bool ZarvoDatabase::deleteRegex(const QString& id)
{
    return deleteEntry(tableRegex, id);
}
