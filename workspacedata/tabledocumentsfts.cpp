/*
 * Stores captured pages in an FTS5 table and searches them in tasks of the workspace database.
 * setQuery() calls search(), which empties the results and gives runSearch() a new generation
 * number. Hits are kept only as evidence id and rowid; currentResult() reads the texts of the
 * chosen one on demand. m_resultsLock guards the results, the generation and the cached texts,
 * which the tasks and the getters share.
 */
#include "tabledocumentsfts.h"
#include "logworkspacedata.h"

#include "workspacedatabase.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

// The parent must be a WorkspaceDatabase: with another type the cast gives null, and the next line
// already uses it.
TableDocumentsFTS::TableDocumentsFTS(QObject* parent)
    : QObject(parent)
    , m_workspace(qobject_cast<WorkspaceDatabase*>(parent))
{
    QSqlQuery q(m_workspace->database());
    // UNINDEXED columns are stored but not searched, so a query can't hit a source or evidence id.
    // add() inserts by position and relies on this column order.
    const QString sql =
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS `%1` USING fts5(%2, %3, %4 UNINDEXED, %5 "
                       "UNINDEXED)")
            .arg(DBTable_Documents, DBField_ContentHTML, DBField_Content, DBField_Source, DBField_EvidenceID);
    if (!q.exec(sql))
        qCCritical(lcWorkspaceData) << "TableDocumentsFTS::TableDocumentsFTS" << DBTable_Documents
                                    << q.lastError().text() << sql;
}

void TableDocumentsFTS::add(QString html, QString text, QString url, QString eid)
{
    WorkspaceDatabase* workspace = m_workspace;
    const QString sql = QStringLiteral("INSERT INTO %1 VALUES(?, ?, ?, ?)").arg(DBTable_Documents);
    // Captures copies and the workspace pointer but not this, so the task doesn't depend on the
    // table object.
    workspace->startTask([workspace, sql, html, text, url, eid] {
        if (!workspace->mutexedTransaction())
            return;
        {
            // The inner scope destroys the query before the commit, so no statement is still open
            // on the connection by then.
            QSqlQuery q(workspace->database());
            q.prepare(sql);
            q.addBindValue(html);
            q.addBindValue(text);
            q.addBindValue(url);
            q.addBindValue(eid);
            // The captured page stays out of the log: only its evidence id and sizes.
            if (!q.exec())
                qCCritical(lcWorkspaceData) << "TableDocumentsFTS::add" << q.lastError().text() << "evidence" << eid
                                            << "html" << html.size() << "text" << text.size() << sql;
        }
        if (!workspace->mutexedTransactionCommit())
            qCCritical(lcWorkspaceData) << "TableDocumentsFTS::add commit" << workspace->database().lastError().text();
    });
}

void TableDocumentsFTS::search()
{
    int generation = 0;
    {
        QMutexLocker locker(&m_resultsLock);
        m_results.clear();
        m_shownRow = -1;
        m_shown = {};
        // Makes running searches stale: if number 4 is still reading when this becomes 5, it stops
        // at its next row without adding it.
        generation = ++m_generation;
    }
    setCurrentId(QString());
    emit currentContentChanged();
    emit resultsIdsChanged();
    setIsLoading(true);
    // The task gets its own copy, as m_query may have changed by the time it runs.
    const QString query = m_query;
    m_workspace->startTask([this, query, generation] { runSearch(query, generation); });
}

void TableDocumentsFTS::runSearch(const QString& query, int generation)
{
    {
        QSqlQuery q(m_workspace->database());
        q.setForwardOnly(true);
        // Passing an argument to the table name is the FTS5 short form of MATCH. A malformed query
        // makes exec() fail; it is logged, gives no rows and still ends the loading state.
        const QString sql = QStringLiteral("SELECT rowid, %2 FROM %1(?)").arg(DBTable_Documents, DBField_EvidenceID);
        q.prepare(sql);
        q.addBindValue(query);
        if (!q.exec())
            qCCritical(lcWorkspaceData) << "TableDocumentsFTS::search" << q.lastError().text() << sql;
        while (q.next()) {
            const qint64 row = q.value(0).toLongLong();
            const QString eid = q.value(1).toString();
            {
                QMutexLocker locker(&m_resultsLock);
                if (generation != m_generation)
                    return; // a newer search owns the results and the flag
                m_results.insert(eid, row);
            }
            // Emitted after the lock is released, so that a connected slot can call resultsIds(),
            // which takes the same lock.
            emit resultsIdsChanged();
        }
    }
    bool cleared = false;
    {
        // Generation and flag are checked under one lock; otherwise an old search could switch off
        // the loading state of a newer one.
        QMutexLocker locker(&m_resultsLock);
        if (generation == m_generation)
            cleared = m_isLoading.testAndSetOrdered(1, 0);
    }
    if (cleared)
        emit isLoadingChanged();
}

void TableDocumentsFTS::setQuery(const QString& query)
{
    if (m_query == query)
        return;
    m_query = query;
    search();
    emit queryChanged();
}

void TableDocumentsFTS::setCurrentId(const QString& id)
{
    if (m_currentId == id)
        return;
    m_currentId = id;
    emit currentIdChanged();
    // Drops the previous document's lines; the model getters fill them again for the new id when
    // next called.
    m_htmlModel.setStringList(QStringList());
    m_contentModel.setStringList(QStringList());
    emit currentContentHTMLModelChanged();
    emit currentContentModelChanged();
}

void TableDocumentsFTS::setIsLoading(bool loading)
{
    bool changed = false;
    {
        QMutexLocker locker(&m_resultsLock);
        // The exchange returns the old value, so the signal goes out only on a real switch.
        changed = m_isLoading.fetchAndStoreOrdered(loading ? 1 : 0) != (loading ? 1 : 0);
    }
    if (changed)
        emit isLoadingChanged();
}

// Returns HTML and plain text of the current hit, or an empty pair if no id is chosen, the id is
// not among the results or the read fails. The last row read is cached, so the getters for both
// texts share one query.
QPair<QString, QString> TableDocumentsFTS::currentResult() const
{
    if (m_currentId.isEmpty())
        return {};
    qint64 row = -1;
    {
        QMutexLocker locker(&m_resultsLock);
        const auto hit = m_results.constFind(m_currentId);
        if (hit == m_results.constEnd())
            return {};
        row = *hit;
        if (row == m_shownRow)
            return m_shown;
    }
    QSqlQuery q(m_workspace->database());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %2, %3 FROM %1 WHERE rowid = ?")
                            .arg(DBTable_Documents, DBField_ContentHTML, DBField_Content);
    q.prepare(sql);
    q.addBindValue(row);
    // A failed statement and a vanished row end the same way, leaving the cache untouched so that
    // the next call tries again.
    if (!q.exec() || !q.next()) {
        qCCritical(lcWorkspaceData) << "TableDocumentsFTS::currentResult" << m_currentId << q.lastError().text() << sql;
        return {};
    }
    const QPair<QString, QString> texts(q.value(0).toString(), q.value(1).toString());
    QMutexLocker locker(&m_resultsLock);
    m_shownRow = row;
    m_shown = texts;
    return texts;
}

QStringListModel* TableDocumentsFTS::currentContentHTMLModel()
{
    // Without a current id the model is returned as it is, already emptied by setCurrentId().
    if (!m_currentId.isEmpty())
        m_htmlModel.setStringList(splitStringToModel(currentResult().first));
    return &m_htmlModel;
}

QStringListModel* TableDocumentsFTS::currentContentModel()
{
    if (!m_currentId.isEmpty())
        m_contentModel.setStringList(splitStringToModel(currentResult().second));
    return &m_contentModel;
}

QStringList TableDocumentsFTS::resultsIds() const
{
    QMutexLocker locker(&m_resultsLock);
    return m_results.keys();
}

QString TableDocumentsFTS::currentContent() const
{
    return currentResult().second;
}

QString TableDocumentsFTS::currentContentHTML() const
{
    return currentResult().first;
}

QStringList TableDocumentsFTS::splitStringToModel(const QString& text)
{
    // Empty parts are kept: "a\nb\n" gives three lines, the last one empty, and an empty text
    // gives one empty line.
    return text.split(QLatin1Char('\n'));
}
