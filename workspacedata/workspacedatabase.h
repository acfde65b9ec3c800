#pragma once
// The per-workspace SQLite file: its connections (one per thread), the one
// recursive write lock with its transaction, the Resource and Tab tables with
// their UID-to-row-id look-ups, and the table objects offered to Qt Quick.
#include <QFuture>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

class ZarvoDatabase;
class TableToDo;
class TableNotes;
class TableDiary;
class TableProfile;
class TableHistorySimple;
class TableRegex;
class TableDocumentsFTS;
class TableSpecPages;
class TableRequestResponse;

class WorkspaceDatabase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(TableNotes* notes READ notes CONSTANT)
    Q_PROPERTY(TableProfile* profile READ profile CONSTANT)
    Q_PROPERTY(TableDiary* diary READ diary CONSTANT)
    Q_PROPERTY(TableToDo* todo READ todo CONSTANT)
    Q_PROPERTY(TableHistorySimple* history READ history CONSTANT)
    Q_PROPERTY(TableDocumentsFTS* documents READ documents CONSTANT)
    Q_PROPERTY(TableRegex* regexMatches READ regexMatches CONSTANT)
    Q_PROPERTY(TableSpecPages* specPages READ specPages CONSTANT)
    Q_PROPERTY(TableRequestResponse* requestResponse READ requestResponse CONSTANT)

public:
    static const QString DBField_UID;
    static const QString DBField_ID;
    static const QString DBField_Name;
    static const QString DBField_ResourceID;
    static const QString DBField_TabID;
    static const QString DBTable_Resource;
    static const QString DBTable_Tab;
    static const QString ConnectionName;

    WorkspaceDatabase(const QString& path, ZarvoDatabase* settings, QObject* parent = nullptr);
    ~WorkspaceDatabase() override;

    // The connection the calling thread is to use on the workspace file.
    QSqlDatabase database() const;

    // Takes the workspace lock and begins a transaction on the calling
    // thread's connection; on false the lock is already released.
    bool mutexedTransaction();
    // Commits (rolling back when the commit fails), then releases the lock.
    bool mutexedTransactionCommit();
    // Rolls the calling thread's transaction back, then releases the lock.
    void mutexedTransactionRollback();

    int getTabId(const QString& tabUid, const int& resourceId);
    int getResourceId(const QString& resourceUid);
    void loadEntries(const QString& table, QMap<QString, int>& map);

    void ReInitRegex();

    // Runs work on the global thread pool; the destructor waits for every
    // task started here before the connection goes away.
    QFuture<void> startTask(std::function<void()> work);
    void waitForTasks();

    TableNotes* notes() const { return m_notes; }
    TableProfile* profile() const { return m_profile; }
    TableDiary* diary() const { return m_diary; }
    TableToDo* todo() const { return m_todo; }
    TableHistorySimple* history() const { return m_history; }
    TableDocumentsFTS* documents() const { return m_documents; }
    TableRegex* regexMatches() const { return m_regex; }
    TableSpecPages* specPages() const { return m_specPages; }
    TableRequestResponse* requestResponse() const { return m_requestResponse; }

private:
    QSqlDatabase threadConnection() const;
    void endTransaction(bool committed);

    QSqlDatabase m_db;
    QRecursiveMutex m_lock;
    TableToDo* m_todo = nullptr;
    TableNotes* m_notes = nullptr;
    TableDiary* m_diary = nullptr;
    TableProfile* m_profile = nullptr;
    TableHistorySimple* m_history = nullptr;
    TableRegex* m_regex = nullptr;
    TableDocumentsFTS* m_documents = nullptr;
    TableSpecPages* m_specPages = nullptr;
    TableRequestResponse* m_requestResponse = nullptr;
    QMap<QString, int> m_resourceIds;
    QMap<QString, int> m_tabIds;
    // Look-ups that inserted rows inside the open transaction.
    bool m_inTransaction = false;
    QStringList m_txResourceUids;
    QStringList m_txTabUids;

    QString m_path;
    QString m_connectionName;
    quint64 m_serial = 0;
    QMutex m_tasksLock;
    QList<QFuture<void>> m_tasks;
};
