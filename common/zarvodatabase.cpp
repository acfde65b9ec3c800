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
    if (m_valid) {
        pragma.exec(QStringLiteral("PRAGMA cache_size = -32768"));
        useWriteAheadLog();
    }
}

void ZarvoDatabase::useWriteAheadLog()
{
    // With a write-ahead log the program reads while a browser writes: a
    // browser holding its write transaction past the wait no longer costs
    // every read five seconds and a failure. The mode stays with the file,
    // so the browsers' connections use it as well. Switching needs the file
    // to itself for a moment: a file some other program reads just then
    // keeps its rollback journal for this run, which works as before.
    QSqlQuery journal(m_db);
    QString mode;
    if (journal.exec(QStringLiteral("PRAGMA journal_mode = WAL")) && journal.next())
        mode = journal.value(0).toString().toLower();
    if (mode != QLatin1String("wal")) {
        QSqlQuery kept(m_db);
        if (kept.exec(QStringLiteral("PRAGMA journal_mode")) && kept.next())
            mode = kept.value(0).toString().toLower();
        qCWarning(lcCommon).noquote() << "ZarvoDatabase::ZarvoDatabase" << m_path << "keeps its" << mode
                                      << "journal for this run:" << journal.lastError().text();
    }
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
    if (m_batchDepth == 0 && !m_transaction)
        m_lastFailure = QSqlError();
    // Outside a transaction or batch SQLite commits the statement on its own.
    if (!query.exec()) {
        noteFailure(query.lastError());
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

void ZarvoDatabase::noteFailure(const QSqlError& error)
{
    m_lastFailure = error;
}

bool ZarvoDatabase::lastFailureWasLock() const
{
    // SQLITE_BUSY and SQLITE_LOCKED, with their extended codes.
    const int code = m_lastFailure.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

QString ZarvoDatabase::lastFailureText() const
{
    if (!m_valid)
        return m_errorText;
    if (lastFailureWasLock())
        return tr("another program, such as a browser window of a workspace, held the file longer than the program "
                  "waits; try again in a moment");
    return m_lastFailure.databaseText().isEmpty() ? m_lastFailure.text() : m_lastFailure.databaseText();
}

bool ZarvoDatabase::runControl(const QString& statement, const char* operation)
{
    QSqlQuery query(m_db);
    if (query.exec(statement))
        return true;
    noteFailure(query.lastError());
    qCWarning(lcCommon).noquote() << QStringLiteral("ZarvoDatabase::%1").arg(QLatin1String(operation)) << statement
                                  << query.lastError().text();
    return false;
}

void ZarvoDatabase::setBusyWait(int ms)
{
    if (sqlite3* connection = sqliteConnection())
        sqlite3_busy_timeout(connection, ms < 0 ? busyTimeoutMs : ms);
}

bool ZarvoDatabase::beginTransaction()
{
    if (failInvalid("beginTransaction"))
        return false;
    if (m_transaction || m_batchDepth > 0) {
        qCCritical(lcCommon) << "ZarvoDatabase::beginTransaction a transaction is already open";
        return false;
    }
    m_lastFailure = QSqlError();
    // The write lock is taken at once: a file that another program holds is
    // refused here, after one wait, before anything is read for the edit; and
    // nothing read inside can be overtaken by a browser's write before ours.
    if (!runControl(QStringLiteral("BEGIN IMMEDIATE"), "beginTransaction")) {
        qCCritical(lcCommon) << "ZarvoDatabase::beginTransaction" << m_lastFailure.text();
        return false;
    }
    m_transaction = true;
    return true;
}

bool ZarvoDatabase::commitTransaction()
{
    bool ok = m_valid && m_transaction && runControl(QStringLiteral("COMMIT"), "commitTransaction");
    if (!ok) {
        qCCritical(lcCommon) << "ZarvoDatabase::commitTransaction"
                             << (!m_valid        ? m_errorText
                                 : m_transaction ? m_lastFailure.text()
                                                 : QStringLiteral("no transaction"));
        // A commit the lock refused leaves the transaction open: it is undone.
        if (m_valid && m_transaction)
            runControl(QStringLiteral("ROLLBACK"), "commitTransaction");
    }
    m_transaction = false;
    return ok;
}

bool ZarvoDatabase::rollbackTransaction()
{
    const bool ok = m_valid && m_transaction && runControl(QStringLiteral("ROLLBACK"), "rollbackTransaction");
    if (!ok)
        qCCritical(lcCommon) << "ZarvoDatabase::rollbackTransaction"
                             << (!m_valid        ? m_errorText
                                 : m_transaction ? m_lastFailure.text()
                                                 : QStringLiteral("no transaction"));
    m_transaction = false;
    return ok;
}

bool ZarvoDatabase::beginBatch(BatchKind kind)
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
    // Inside the interface's transaction a save point; else a transaction of
    // its own. One that writes takes the write lock first: a file held by
    // another program is refused after one wait, before anything is changed,
    // and what the batch reads cannot be overtaken by another writer (that
    // would fail its first write at once, without waiting).
    if (!m_transaction)
        m_lastFailure = QSqlError();
    const QString statement = m_transaction        ? QStringLiteral("SAVEPOINT zarvo_batch")
                              : kind == WriteBatch ? QStringLiteral("BEGIN IMMEDIATE")
                                                   : QStringLiteral("BEGIN");
    if (!runControl(statement, "beginBatch"))
        return false;
    m_batchDepth = 1;
    m_batchFailed = false;
    m_batchOwnsTransaction = !m_transaction;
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
    const bool failed = m_batchFailed;
    m_batchFailed = false;
    if (m_batchOwnsTransaction) {
        // A full roll-back leaves the file exactly as it was; a commit the
        // lock refused is undone the same way.
        if (!failed && runControl(QStringLiteral("COMMIT"), "endBatch"))
            return true;
        if (!failed)
            qCWarning(lcCommon) << "ZarvoDatabase::endBatch the batch cannot be committed:" << m_lastFailure.text();
        runControl(QStringLiteral("ROLLBACK"), "endBatch");
        return false;
    }
    // Inside the interface's transaction only the batch is undone.
    if (!failed && runControl(QStringLiteral("RELEASE zarvo_batch"), "endBatch"))
        return true;
    runControl(QStringLiteral("ROLLBACK TO zarvo_batch"), "endBatch");
    runControl(QStringLiteral("RELEASE zarvo_batch"), "endBatch");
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

bool ZarvoDatabase::copyTo(const QString& path)
{
    if (failInvalid("copyTo"))
        return false;
    sqlite3* source = sqliteConnection();
    if (!source) {
        qCWarning(lcCommon) << "ZarvoDatabase::copyTo the connection has no SQLite handle";
        return false;
    }
    for (const QString& suffix :
         {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + suffix);
    // The copy holds the user's data: the owner's alone before a page is in it.
    if (!FileSystemUtil::createPrivateFile(path))
        return false;
    sqlite3* target = nullptr;
    const QByteArray name = QFile::encodeName(path);
    int rc = sqlite3_open_v2(name.constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString failure;
    if (rc == SQLITE_OK) {
        // One step over all pages reads one state of the file, the part in
        // the write-ahead log included, whatever a browser writes meanwhile.
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        if (!backup) {
            failure = QString::fromUtf8(sqlite3_errmsg(target));
            rc = sqlite3_errcode(target);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            const int finished = sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = finished;
            else
                failure = QString::fromUtf8(sqlite3_errstr(rc));
        }
    } else {
        failure = target ? QString::fromUtf8(sqlite3_errmsg(target)) : QString::fromUtf8(sqlite3_errstr(rc));
    }
    // The copy is one file that any reader opens: a rollback journal, not
    // a log beside it.
    if (rc == SQLITE_OK) {
        char* error = nullptr;
        rc = sqlite3_exec(target, "PRAGMA journal_mode = DELETE", nullptr, nullptr, &error);
        if (rc != SQLITE_OK)
            failure = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
    }
    sqlite3_close(target);
    if (rc != SQLITE_OK) {
        qCWarning(lcCommon).noquote() << "ZarvoDatabase::copyTo" << path << failure;
        QFile::remove(path);
        return false;
    }
    return true;
}
