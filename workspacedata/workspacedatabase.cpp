/*
 * Opens one SQLite file, creates its Resource and Tab tables, builds the table objects and reads
 * existing UIDs into two in-memory maps. The thread that owns the object works on m_db, while
 * other threads get a connection kept in thread-local storage. Writers bracket their work with
 * mutexedTransaction and a commit or rollback on the same thread, holding m_lock throughout; the
 * id look-ups take the same lock and may insert rows inside that transaction. Background work goes
 * through startTask, so that destruction can wait for it before the main connection closes.
 */
#include "workspacedatabase.h"
#include "logworkspacedata.h"

#include "tablediary.h"
#include "tabledocumentsfts.h"
#include "tablehistorysimple.h"
#include "tablenotes.h"
#include "tableprofile.h"
#include "tableregex.h"
#include "tablerequestresponse.h"
#include "tablespecpages.h"
#include "tabletodo.h"

#include "filesystemutil.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QThreadPool>
#include <QThreadStorage>
#include <QtConcurrent>
#include <atomic>

const QString WorkspaceDatabase::DBField_UID = QStringLiteral("UID");
const QString WorkspaceDatabase::DBField_ID = QStringLiteral("ID");
const QString WorkspaceDatabase::DBField_Name = QStringLiteral("Name");
const QString WorkspaceDatabase::DBField_ResourceID = QStringLiteral("Resource_ID");
const QString WorkspaceDatabase::DBField_TabID = QStringLiteral("Tab_ID");
const QString WorkspaceDatabase::DBTable_Resource = QStringLiteral("Resource");
const QString WorkspaceDatabase::DBTable_Tab = QStringLiteral("Tab");
const QString WorkspaceDatabase::ConnectionName = QStringLiteral("WorkspaceDatabase");

namespace {

// Starts at 1, so the 0 in a fresh ThreadConnection matches no workspace.
std::atomic<quint64> s_nextSerial{1};

// A pool thread's own connection to one workspace file. It is closed when the
// thread ends, or when the thread is next asked for another workspace's file.
struct ThreadConnection
{
    QString name;
    quint64 serial = 0;

    ~ThreadConnection()
    {
        if (name.isEmpty())
            return;
        {
            // The false argument keeps a closed connection from being reopened here. The inner
            // block destroys this handle before removeDatabase, which expects no handle to the
            // connection to remain.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

QThreadStorage<ThreadConnection*> s_threadConnections;

} // namespace

WorkspaceDatabase::WorkspaceDatabase(const QString& path, ZarvoDatabase* settings, QObject* parent)
    : QObject(parent)
    , m_path(path)
    , m_serial(s_nextSerial++)
{
    // A name of its own: a second workspace open in this process must not
    // take the first one's connection away.
    m_connectionName = QStringLiteral("%1-%2").arg(ConnectionName).arg(m_serial);
    // Captured requests keep cookies and authorisations: the file is the user's alone.
    FileSystemUtil::createPrivateFile(path);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    // A failed open is logged and construction goes on, so the statements below then log errors of
    // their own.
    if (!m_db.open())
        qCCritical(lcWorkspaceData) << "WorkspaceDatabase::WorkspaceDatabase open" << m_db.lastError().text();

    {
        // SQLite keeps this setting per connection, so threadConnection repeats it; without it ON
        // DELETE CASCADE has no effect.
        QSqlQuery pragma(m_db);
        pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }

    {
        QSqlQuery q(m_db);
        const QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text)")
                                .arg(DBTable_Resource, DBField_ID, DBField_UID);
        if (!q.exec(sql))
            qCCritical(lcWorkspaceData) << DBTable_Resource << q.lastError().text();
    }
    {
        QSqlQuery q(m_db);
        const QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text, `%4` "
                                           "INTEGER,FOREIGN KEY(%4) REFERENCES %5(%2) ON DELETE CASCADE)")
                                .arg(DBTable_Tab, DBField_ID, DBField_UID, DBField_ResourceID, DBTable_Resource);
        if (!q.exec(sql))
            qCCritical(lcWorkspaceData) << DBTable_Tab << q.lastError().text();
    }

    m_diary = new TableDiary(this);
    m_notes = new TableNotes(this);
    m_profile = new TableProfile(this);
    m_todo = new TableToDo(this);
    m_history = new TableHistorySimple(this);
    m_regex = new TableRegex(settings, this);
    m_specPages = new TableSpecPages(this);
    m_documents = new TableDocumentsFTS(this);
    m_requestResponse = new TableRequestResponse(this);

    // UID has no unique constraint, so a UID missing from these maps would get a second row at its
    // next look-up.
    loadEntries(DBTable_Resource, m_resourceIds);
    loadEntries(DBTable_Tab, m_tabIds);
}

WorkspaceDatabase::~WorkspaceDatabase()
{
    // Tasks on the pool use this object and its tables; none may outlive them.
    waitForTasks();
    m_db.close();
    // Drops the member's handle, since removeDatabase expects the connection to be out of use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlDatabase WorkspaceDatabase::database() const
{
    // A Qt SQL connection belongs to the thread that opened it, so m_db is handed out on the
    // object's own thread alone.
    if (QThread::currentThread() == thread())
        return m_db;
    return threadConnection();
}

QSqlDatabase WorkspaceDatabase::threadConnection() const
{
    ThreadConnection* conn = s_threadConnections.hasLocalData() ? s_threadConnections.localData() : nullptr;
    if (conn && conn->serial == m_serial)
        return QSqlDatabase::database(conn->name, false);

    if (!conn) {
        conn = new ThreadConnection;
        // The storage takes ownership and deletes the object when the thread ends, which closes
        // its connection.
        s_threadConnections.setLocalData(conn);
    } else {
        // The thread last worked for an earlier workspace: drop that connection.
        ThreadConnection old;
        // The old name moves to a local whose destructor closes and removes that connection at the
        // end of this block. Clearing conn->name keeps it from being removed twice.
        old.name = conn->name;
        conn->name.clear();
    }
    conn->serial = m_serial;
    // For serial 2 on a thread with id 77 this gives WorkspaceDatabase-2-77.
    conn->name =
        QStringLiteral("%1-%2").arg(m_connectionName).arg(reinterpret_cast<quintptr>(QThread::currentThreadId()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn->name);
    db.setDatabaseName(m_path);
    if (!db.open())
        qCCritical(lcWorkspaceData) << "WorkspaceDatabase::database open" << db.lastError().text();
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    return db;
}

bool WorkspaceDatabase::mutexedTransaction()
{
    // The lock stays held on success until commit or rollback, which must run on this same thread.
    // A nested call gets past the recursive lock, but SQLite refuses a second BEGIN, so it returns
    // false and leaves the outer transaction alone.
    m_lock.lock();
    QSqlDatabase db = database();
    if (!db.transaction()) {
        m_lock.unlock();
        return false;
    }
    m_inTransaction = true;
    return true;
}

void WorkspaceDatabase::endTransaction(bool committed)
{
    // Rows made inside a transaction that did not land are not in the file:
    // their ids must not be handed out again.
    if (!committed) {
        // If a UID got id 7 in a transaction that was rolled back, keeping it here would make
        // later look-ups return 7 for a row that does not exist.
        for (const QString& uid : std::as_const(m_txResourceUids))
            m_resourceIds.remove(uid);
        for (const QString& uid : std::as_const(m_txTabUids))
            m_tabIds.remove(uid);
    }
    m_txResourceUids.clear();
    m_txTabUids.clear();
    m_inTransaction = false;
}

bool WorkspaceDatabase::mutexedTransactionCommit()
{
    QSqlDatabase db = database();
    const bool ok = db.commit();
    if (!ok) {
        // Leave nothing open behind the lock: a later writer would be stuck.
        qCCritical(lcWorkspaceData) << "WorkspaceDatabase::mutexedTransactionCommit" << db.lastError().text();
        db.rollback();
    }
    // Runs before the unlock because the maps and the transaction flag are guarded by m_lock.
    endTransaction(ok);
    m_lock.unlock();
    return ok;
}

void WorkspaceDatabase::mutexedTransactionRollback()
{
    QSqlDatabase db = database();
    if (!db.rollback())
        qCCritical(lcWorkspaceData) << "WorkspaceDatabase::mutexedTransactionRollback" << db.lastError().text();
    endTransaction(false);
    m_lock.unlock();
}

// Returns the known id or inserts a row for the tab. A known tab keeps its stored resource,
// whatever resourceId is passed.
int WorkspaceDatabase::getTabId(const QString& tabUid, const int& resourceId)
{
    QMutexLocker locker(&m_lock);
    const auto it = m_tabIds.constFind(tabUid);
    if (it != m_tabIds.constEnd())
        return it.value();
    // A negative resourceId makes this a pure look-up; it also stops the -1 of a failed
    // getResourceId from being stored.
    if (resourceId < 0)
        return -1;

    QSqlQuery q(database());
    q.prepare(
        QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(DBTable_Tab, DBField_UID, DBField_ResourceID));
    q.addBindValue(tabUid);
    q.addBindValue(resourceId);
    if (!q.exec()) {
        qCCritical(lcWorkspaceData) << "WorkspaceDatabase::getTabId::AddTab " << q.lastError().text() << q.lastQuery();
        return -1;
    }
    const int id = q.lastInsertId().toInt();
    m_tabIds.insert(tabUid, id);
    // Remembered so that endTransaction can forget the id if the row does not land.
    if (m_inTransaction)
        m_txTabUids.append(tabUid);
    return id;
}

int WorkspaceDatabase::getResourceId(const QString& resourceUid)
{
    // The lock is recursive, so a thread already inside its own transaction can call this, and the
    // insert then joins that transaction. Other threads wait until it ends.
    QMutexLocker locker(&m_lock);
    const auto it = m_resourceIds.constFind(resourceUid);
    if (it != m_resourceIds.constEnd())
        return it.value();

    QSqlQuery q(database());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(DBTable_Resource, DBField_UID));
    q.addBindValue(resourceUid);
    if (!q.exec()) {
        qCCritical(lcWorkspaceData) << "WorkspaceDatabase::getIdFromUID::AddResource " << q.lastError().text();
        return -1;
    }
    const int id = q.lastInsertId().toInt();
    m_resourceIds.insert(resourceUid, id);
    if (m_inTransaction)
        m_txResourceUids.append(resourceUid);
    return id;
}

void WorkspaceDatabase::loadEntries(const QString& table, QMap<QString, int>& map)
{
    QSqlQuery q(database());
    // For the Tab table this becomes SELECT ID, UID FROM Tab. On failure the map is left as it
    // was.
    if (!q.exec(QStringLiteral("SELECT %2, %3 FROM %1").arg(table, DBField_ID, DBField_UID))) {
        qCCritical(lcWorkspaceData) << "WorkspaceDatabase::loadEntries " << q.lastError().text();
        return;
    }
    while (q.next())
        map.insert(q.value(1).toString(), q.value(0).toInt());
}

void WorkspaceDatabase::ReInitRegex()
{
    m_regex->ReInit();
}

QFuture<void> WorkspaceDatabase::startTask(std::function<void()> work)
{
    // The work may start, or even finish, before its future is listed below.
    QFuture<void> future = QtConcurrent::run(QThreadPool::globalInstance(), std::move(work));
    QMutexLocker locker(&m_tasksLock);
    QList<QFuture<void>> running;
    // Finished futures are dropped at each start, so the list does not grow with every task ever
    // run.
    for (const QFuture<void>& f : std::as_const(m_tasks))
        if (!f.isFinished())
            running.append(f);
    running.append(future);
    m_tasks = running;
    return future;
}

void WorkspaceDatabase::waitForTasks()
{
    // A task being waited for may itself call startTask, so the list is taken again until it comes
    // back empty.
    for (;;) {
        QList<QFuture<void>> pending;
        {
            QMutexLocker locker(&m_tasksLock);
            // Swapping under the lock and waiting outside it lets running tasks still enter
            // startTask; holding the lock while waiting could deadlock.
            pending.swap(m_tasks);
        }
        if (pending.isEmpty())
            return;
        for (QFuture<void>& f : pending)
            f.waitForFinished();
    }
}
