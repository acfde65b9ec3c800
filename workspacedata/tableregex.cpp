/*
 * Runs expressions over page sources and keeps the pages and their matches in the workspace
 * database. ReInit copies the expressions from the settings into a table and builds the entry list
 * from it. AddPage matches on the pool, clears the tab's old rows, stores the new page in a task
 * it waits for, then reloads counts and matches through loadMaches. The comment expression is held
 * apart in m_commentEntry, and Base64 text takes a path that touches no table. Queries go by m_tab
 * and m_regexID, so those are set before a load.
 */
#include "tableregex.h"
#include "logworkspacedata.h"

#include "objectbase.h"
#include "regex.h"
#include "regexentry.h"
#include "util.h"
#include "workspacedatabase.h"
#include "zarvodatabase.h"

#include <QDateTime>
#include <QDebug>
#include <QRegularExpression>
#include <QSqlError>
#include <QtConcurrent>
#include <algorithm>
#include <memory>
#include <string>

namespace {

// Accepts groups of four characters, the last of which may be padded: "SGVsbG8=" passes as SGVs
// and bG8=, while the 7 characters without the = fail. Multiline mode lets ^ and $ stand at line
// breaks, so a word with newlines inside passes when one of its lines does.
const QRegularExpression& reb64()
{
    static const QRegularExpression re = [] {
        QRegularExpression r(
            QStringLiteral("^(?:[A-Z0-9+\\/]{4})*(?:[A-Z0-9+\\/]{2}==|[A-Z0-9+\\/]{3}=|[A-Z0-9+\\/]{4})$"),
            QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
        r.optimize();
        return r;
    }();
    return re;
}

// Case matters here, unlike above: base64Report uses it to drop lower-case words such as "word",
// whose four letters pass the first test.
const QRegularExpression& reb64Case()
{
    static const QRegularExpression re = [] {
        QRegularExpression r(QStringLiteral("[A-Z]"));
        r.optimize();
        return r;
    }();
    return re;
}

} // namespace

// Tables come first, then the indexes that need them, then ReInit, which fills the entries. The
// parent must be a WorkspaceDatabase, as the cast gives null otherwise and the body uses it at
// once.
TableRegex::TableRegex(ZarvoDatabase* settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_workspace(qobject_cast<WorkspaceDatabase*>(parent))
{
    const QString& id = WorkspaceDatabase::DBField_ID;
    QSqlDatabase db = m_workspace->database();
    {
        QSqlQuery q(db);
        // The Enabled column isn't listed: a new table also gets it from the ALTER TABLE below, so
        // that step has to stay after this one and before ReInit, which writes the column.
        if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text,`%4` text)")
                        .arg(DBTable_Regex, id, WorkspaceDatabase::DBField_Name, DBField_Regex)))
            qCCritical(lcWorkspaceData) << DBTable_Regex << q.lastError().text();
    }
    {
        // Files from before the Enabled column get it here; on newer files this fails.
        QSqlQuery q(db);
        q.prepare(QStringLiteral("ALTER TABLE `%1` ADD COLUMN `%2` INTEGER").arg(DBTable_Regex, DBField_Enabled));
        q.exec();
    }
    {
        // Through the foreign keys a deleted tab takes its pages along, and a deleted page or
        // expression its matches. SQLite enforces this only on connections where foreign keys are
        // switched on.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text, `%4` "
                                   "BLOB,`%5` INTEGER,`%6` INTEGER, FOREIGN KEY(%6) REFERENCES %7(%2) ON DELETE "
                                   "CASCADE)")
                        .arg(DBTable_RegexSource, id, DBField_Url, DBField_Source, DBField_TimeStamp,
                             WorkspaceDatabase::DBField_TabID, WorkspaceDatabase::DBTable_Tab)))
            qCCritical(lcWorkspaceData) << DBTable_RegexSource << q.lastError().text();
    }
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text,`%4` "
                                   "INTEGER,`%6` INTEGER,FOREIGN KEY(%4) REFERENCES %5(%2) ON DELETE "
                                   "CASCADE,FOREIGN KEY(%6) REFERENCES %7(%2) ON DELETE CASCADE)")
                        .arg(DBTable_RegexMatch, id, DBField_Match, DBField_RegexID, DBTable_Regex, DBField_PageID,
                             DBTable_RegexSource)))
            qCCritical(lcWorkspaceData) << DBTable_RegexMatch << q.lastError().text();
    }
    {
        // Counting, listing and the cascading deletes look matches up by page,
        // by regex and pages by tab: without these every look-up scans.
        const QString indexSql = QStringLiteral("CREATE INDEX IF NOT EXISTS `%1_%2` ON `%1` (`%2`)");
        const QStringList indexes[] = {{DBTable_RegexMatch, DBField_PageID},
                                       {DBTable_RegexMatch, DBField_RegexID},
                                       {DBTable_RegexSource, WorkspaceDatabase::DBField_TabID}};
        for (const QStringList& index : indexes) {
            QSqlQuery q(db);
            if (!q.exec(indexSql.arg(index.at(0), index.at(1))))
                qCCritical(lcWorkspaceData) << "TableRegex::TableRegex index" << index.at(0) << q.lastError().text();
        }
    }
    ReInit();
}

// Brings the table in line with the settings, then rebuilds the entries from the table. The row of
// an expression that has left the settings stays, switched off, so its stored matches keep a valid
// reference. Each call replaces the RegexEntry objects, so pointers to them mustn't be kept across
// it.
void TableRegex::ReInit()
{
    QVariantList user;
    QVariantList builtIn;
    if (m_settings)
        m_settings->loadRegexes(this, user, builtIn);
    // User expressions come first: a name found in both lists is written twice to the same row,
    // and the built-in values, coming last, are what remains.
    QVariantList all = user + builtIn;

    const QString& name = WorkspaceDatabase::DBField_Name;
    // The whole sync is one unit: a sync that cannot run leaves every row as it was.
    if (m_workspace->mutexedTransaction()) {
        QSqlDatabase db = m_workspace->database();
        {
            // Everything is switched off first; only names met in the loop get a state again. With
            // no settings both lists are empty and the rows all stay off.
            QSqlQuery disable(db);
            disable.exec(QStringLiteral("UPDATE %1 SET %2 = 0").arg(DBTable_Regex, DBField_Enabled));
        }
        const QString selectSql = QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2").arg(DBTable_Regex, name);
        const QString updateSql = QStringLiteral("UPDATE %1 SET %3 = :%3, %4 = :%4 WHERE %2 = :%2")
                                      .arg(DBTable_Regex, name, DBField_Regex, DBField_Enabled);
        const QString insertSql = QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (:%2, :%3, :%4)")
                                      .arg(DBTable_Regex, name, DBField_Regex, DBField_Enabled);
        for (const QVariant& v : std::as_const(all)) {
            auto* regex = qobject_cast<Regex*>(v.value<QObject*>());
            if (!regex)
                continue;
            bool found = false;
            {
                QSqlQuery select(db);
                select.prepare(selectSql);
                select.bindValue(QStringLiteral(":%1").arg(name), regex->name());
                if (!select.exec())
                    qCCritical(lcWorkspaceData) << "TableRegex::ReInit select" << select.lastError().text();
                else
                    found = select.next();
            }
            QSqlQuery write(db);
            // The name decides between update and insert. Updating keeps the row's ID, which the
            // stored matches refer to.
            write.prepare(found ? updateSql : insertSql);
            write.bindValue(QStringLiteral(":%1").arg(name), regex->name());
            write.bindValue(QStringLiteral(":%1").arg(DBField_Regex), regex->value());
            write.bindValue(QStringLiteral(":%1").arg(DBField_Enabled), regex->checked() ? 1 : 0);
            if (!write.exec())
                qCDebug(lcWorkspaceData) << "TableRegex::ReInit write" << write.lastError().text();
        }
        if (!m_workspace->mutexedTransactionCommit())
            qCDebug(lcWorkspaceData) << "TableRegex::ReInit commit" << m_workspace->database().lastError().text();
    }
    // The list all holds the same pointers as these two, so they can go only after the loop, and
    // all itself isn't freed.
    Util::freeVariantList(user);
    Util::freeVariantList(builtIn);

    QSqlDatabase db = m_workspace->database();
    loadRegexes(db, DBTable_Regex, name, DBField_Regex, WorkspaceDatabase::DBField_ID);

    // The old comment entry was kept outside m_regexEntries, so freeEntries didn't reach it and it
    // is released here.
    if (m_commentEntry)
        m_commentEntry->deleteLater();
    m_commentEntry = nullptr;
    for (int i = 0; i < m_regexEntries.size(); ++i) {
        auto* entry = qobject_cast<RegexEntry*>(m_regexEntries.at(i).value<QObject*>());
        if (entry && entry->name() == CommentRegexName) {
            m_commentEntry = entry;
            m_regexEntries.removeAt(i);
            break;
        }
    }
    if (!m_commentEntry) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                      .arg(DBTable_Regex, name, DBField_Regex, DBField_Enabled));
        q.addBindValue(CommentRegexName);
        q.addBindValue(CommentRegexPattern);
        q.addBindValue(1);
        int id = 0;
        if (q.exec())
            id = q.lastInsertId().toInt();
        else
            qCDebug(lcWorkspaceData) << "TableRegex::ReInit comments" << q.lastError().text() << q.lastQuery();
        m_commentEntry = new RegexEntry(id, CommentRegexName, CommentRegexPattern, this);
        m_commentEntry->setInternal(true);
    }
}

// Qt Quick may still hold the old objects: they go only once the event loop
// has passed on, after the caller has announced the new list.
void TableRegex::freeEntries()
{
    QVariantList old;
    old.swap(m_regexEntries);
    for (const QVariant& v : std::as_const(old))
        if (QObject* o = v.value<QObject*>())
            o->deleteLater();
}

void TableRegex::freeMatches()
{
    QVariantList old;
    old.swap(m_matches);
    for (const QVariant& v : std::as_const(old))
        if (QObject* o = v.value<QObject*>())
            o->deleteLater();
}

// The old entries go before the query runs, so a failed read leaves the list empty. The SELECT
// asks for no order; loadMaches sorts the entries by count later.
void TableRegex::loadRegexes(QSqlDatabase& db, const QString& table, const QString& nameColumn,
                             const QString& patternColumn, const QString& idColumn)
{
    freeEntries();
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %2, %3, %4, %5 FROM %1")
                    .arg(table, idColumn, nameColumn, patternColumn, DBField_Enabled))) {
        qCCritical(lcWorkspaceData) << "TableRegex::loadRegexes " << q.lastError().text();
    } else {
        while (q.next()) {
            const QString pattern = q.value(2).toString();
            // The sync in ReInit zeroes the flag of a comment row the settings don't name, so that
            // row is let in by its pattern.
            if (q.value(3).toInt() == 1 || pattern == CommentRegexPattern)
                m_regexEntries.append(
                    QVariant::fromValue(new RegexEntry(q.value(0).toInt(), q.value(1).toString(), pattern, this)));
        }
    }
    emit regexEntriesChanged();
}

// Prepares, but doesn't run, the list of one expression's matches on the current tab. Callers read
// the columns by position: 0 the match, 1 the time, 2 the address, 3 the ID of the match row. The
// inner joins leave out a match whose page, tab or expression is gone.
QSqlQuery TableRegex::createQuery(const int& regexId)
{
    QSqlQuery q(m_workspace->database());
    q.prepare(QStringLiteral("SELECT %1.%2, %4.%6, %4.%7, %1.%8 FROM %1 INNER JOIN %4 ON %4.%8=%1.%5 INNER JOIN %9 ON "
                             "%4.%11=%9.%8 INNER JOIN %12 ON %12.%8=%1.%3 WHERE %9.%10 = ? AND %12.%8 = ?")
                  .arg(DBTable_RegexMatch, DBField_Match, DBField_RegexID, DBTable_RegexSource, DBField_PageID,
                       DBField_TimeStamp, DBField_Url, WorkspaceDatabase::DBField_ID, WorkspaceDatabase::DBTable_Tab,
                       WorkspaceDatabase::DBField_UID, WorkspaceDatabase::DBField_TabID, DBTable_Regex));
    q.addBindValue(m_tab);
    q.addBindValue(regexId);
    return q;
}

// Refreshes what is shown for m_tab: a count for each entry, their total, and the matches of the
// selected m_regexID alone. The counts share one prepared statement in which only the second
// value, the expression's ID, changes.
void TableRegex::loadMaches()
{
    freeMatches();
    m_matchesCount = 0;

    QSqlQuery count(m_workspace->database());
    count.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 INNER JOIN %2 ON %2.ID=%1.%9 INNER JOIN %5 ON %2.%8=%5.%6 "
                                 "INNER JOIN %4 ON %1.%3=%4.%6 WHERE %5.%7 = ? AND %4.%6 = ?")
                      .arg(DBTable_RegexMatch, DBTable_RegexSource, DBField_RegexID, DBTable_Regex,
                           WorkspaceDatabase::DBTable_Tab, WorkspaceDatabase::DBField_ID,
                           WorkspaceDatabase::DBField_UID, WorkspaceDatabase::DBField_TabID, DBField_PageID));
    count.bindValue(0, m_tab);
    for (const QVariant& v : std::as_const(m_regexEntries)) {
        auto* entry = qobject_cast<RegexEntry*>(v.value<QObject*>());
        if (!entry)
            continue;
        count.bindValue(1, entry->id());
        if (!count.exec()) {
            qCCritical(lcWorkspaceData) << "TableRegex::counts " << count.lastError().text() << count.lastQuery();
            continue;
        }
        if (count.next()) {
            entry->setCount(count.value(0).toInt());
            m_matchesCount += entry->count();
        } else {
            entry->setCount(0);
        }
        count.finish();
    }

    QSqlQuery list = createQuery(m_regexID);
    if (!list.exec()) {
        qCCritical(lcWorkspaceData) << "TableRegex::entries " << list.lastError().text() << list.lastQuery();
    } else {
        while (list.next()) {
            const qint64 ms = list.value(1).toString().toLongLong();
            m_matches.append(
                QVariant::fromValue(new ObjectBase(list.value(2).toString(), list.value(0).toString(),
                                                   QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), QString(), this)));
        }
    }
    emit matchesChanged();
    emit matchesCountChanged();

    // Most matches first: counts 2, 9, 5 end as 9, 5, 2. Entries with equal counts may come in
    // either order.
    std::sort(m_regexEntries.begin(), m_regexEntries.end(), [](const QVariant& a, const QVariant& b) {
        auto* left = qobject_cast<RegexEntry*>(a.value<QObject*>());
        auto* right = qobject_cast<RegexEntry*>(b.value<QObject*>());
        return left && right && left->count() > right->count();
    });
    emit regexEntriesChanged();
    emit commentsChanged();
    setIsLoading(false);
}

// Queries the database on each call and ends every match with a newline. A failed query and a tab
// without comments both give an empty string.
QString TableRegex::comments()
{
    if (!m_commentEntry)
        return QString();
    QSqlQuery q = createQuery(m_commentEntry->id());
    if (!q.exec()) {
        qCCritical(lcWorkspaceData) << "TableRegex::comments " << q.lastError().text();
        return QString();
    }
    QString result;
    while (q.next()) {
        result += q.value(0).toString();
        result += QLatin1Char('\n');
    }
    return result;
}

// For Comments only the match rows of the comment expression go, and the pages stay. For other
// types the tab's pages are deleted and their matches follow by the cascade, comment matches
// included. Both work on m_tab.
void TableRegex::clear(const Enums::RegexTypes& type)
{
    if (type == Enums::Comments) {
        if (!m_commentEntry || !m_workspace->mutexedTransaction())
            return;
        {
            QSqlQuery list = createQuery(m_commentEntry->id());
            QSqlQuery del(m_workspace->database());
            del.prepare(
                QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(DBTable_RegexMatch, WorkspaceDatabase::DBField_ID));
            if (!list.exec()) {
                qCCritical(lcWorkspaceData) << "TableRegex::comments " << list.lastError().text();
            } else {
                while (list.next()) {
                    del.bindValue(0, list.value(3));
                    if (!del.exec())
                        qCCritical(lcWorkspaceData)
                            << "TableRegex::clear " << del.lastError().text() << del.lastQuery();
                }
            }
        }
        if (!m_workspace->mutexedTransactionCommit())
            qCCritical(lcWorkspaceData) << "TableRegex::clear::commit " << m_workspace->database().lastError().text();
        return;
    }

    const int tabId = m_workspace->getTabId(m_tab, -1);
    if (m_workspace->mutexedTransaction()) {
        {
            QSqlQuery del(m_workspace->database());
            del.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                            .arg(DBTable_RegexSource, WorkspaceDatabase::DBField_TabID));
            del.addBindValue(tabId);
            if (!del.exec())
                qCCritical(lcWorkspaceData) << "TableRegex::clear " << del.lastError().text() << del.lastQuery();
        }
        if (!m_workspace->mutexedTransactionCommit()) {
            qCCritical(lcWorkspaceData) << "TableRegex::clear::commit " << m_workspace->database().lastError().text();
            return;
        }
    }
    for (const QVariant& v : std::as_const(m_regexEntries))
        if (auto* entry = qobject_cast<RegexEntry*>(v.value<QObject*>()))
            entry->setCount(0);
    freeMatches();
    emit matchesChanged();
    setMatchesCount(0);
}

// Replaces what is stored for a tab or, for Base64, only builds a report. The old rows are found
// through m_tab and the new ones filed under tabUid, so setTab has to have been given the same tab
// before. The call blocks until the task has ended.
void TableRegex::AddPage(const QString& url, const QString& source, const QString& resourceUid, const QString& tabUid,
                         const Enums::RegexTypes& type)
{
    setIsLoading(true);
    if (type == Enums::Base64) {
        collectBase64(source);
        return;
    }

    // The tasks get plain copies of ID and pattern: the RegexEntry objects belong to this thread,
    // so none is read from the pool.
    Snapshot snapshot;
    if (type == Enums::Comments) {
        if (m_commentEntry)
            snapshot.append(qMakePair(m_commentEntry->id(), m_commentEntry->pattern()));
    } else {
        for (const QVariant& v : std::as_const(m_regexEntries))
            if (auto* entry = qobject_cast<RegexEntry*>(v.value<QObject*>()))
                snapshot.append(qMakePair(entry->id(), entry->pattern()));
    }

    // The matching needs no database: it runs while the old rows are cleared.
    // It is started from here, never from a pool task: a pool task waiting on
    // work queued to its own pool hangs once every thread of it waits so.
    QFuture<Spans> matching = matchAll(snapshot, source);
    // Clearing comes before storing, since it would otherwise delete the page just added.
    clear(type);
    auto found = std::make_shared<QList<Spans>>(matching.results());

    // Wait without serving events: nothing can destroy this table or start
    // another write under the running task.
    m_workspace
        ->startTask([this, url, source, resourceUid, tabUid, snapshot, found] {
            storePage(url, source, resourceUid, tabUid, snapshot, *found);
        })
        .waitForFinished();

    if (type == Enums::Comments)
        emit commentsChanged();
    else
        loadMaches();
    setIsLoading(false);
}

// Gives one list of (start, length) spans per expression, in the snapshot's order. An invalid
// pattern gives an empty list instead of being dropped, so storePage can pair the two lists by
// position. Spans fit only the text they were made from: "12" in "ab12" is (2, 2), and text.mid(2,
// 2) gives it back.
QFuture<TableRegex::Spans> TableRegex::matchAll(const Snapshot& snapshot, const QString& text)
{
    // Expressions are independent: run them side by side on the pool.
    return QtConcurrent::mapped(QThreadPool::globalInstance(), snapshot, [text](const QPair<int, QString>& regex) {
        Spans spans;
        const QRegularExpression re(regex.second);
        if (!re.isValid())
            return spans;
        QRegularExpressionMatchIterator it = re.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            spans.append(qMakePair(match.capturedStart(0), match.capturedLength(0)));
        }
        return spans;
    });
}

// Runs in a pool task and uses its arguments and the workspace, not the entry lists. Page and
// matches share one transaction; if the page can't be inserted no matches are written, as they
// would have no page to refer to.
void TableRegex::storePage(const QString& url, const QString& source, const QString& resourceUid, const QString& tabUid,
                           const Snapshot& snapshot, const QList<Spans>& found)
{
    if (!m_workspace->mutexedTransaction())
        return;
    {
        const int resourceId = m_workspace->getResourceId(resourceUid);
        const int tabId = m_workspace->getTabId(tabUid, resourceId);
        // Fetched here, in the task: a Qt SQL connection may be used only from the thread that
        // opened it.
        QSqlDatabase db = m_workspace->database();
        QSqlQuery page(db);
        page.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                         .arg(DBTable_RegexSource, DBField_Url, DBField_Source, WorkspaceDatabase::DBField_TabID,
                              DBField_TimeStamp));
        page.addBindValue(url);
        page.addBindValue(source.toUtf8());
        page.addBindValue(tabId);
        page.addBindValue(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch());
        if (!page.exec()) {
            qCCritical(lcWorkspaceData) << "TableRegex::AddPage " << page.lastError().text() << page.lastQuery()
                                        << tabId;
        } else {
            const int pageId = page.lastInsertId().toInt();
            const QString insertSql = QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES ")
                                          .arg(DBTable_RegexMatch, DBField_Match, DBField_RegexID, DBField_PageID);
            QSqlQuery insert(db);
            insert.prepare(insertSql + QStringLiteral("(?, ?, ?)"));
            // The driver's cost per execution outweighs SQLite's per row on
            // pages dense with matches: full batches go in one statement.
            QStringList rows;
            for (int i = 0; i < MatchBatchRows; ++i)
                rows << QStringLiteral("(?, ?, ?)");
            QSqlQuery batch(db);
            batch.prepare(insertSql + rows.join(QLatin1Char(',')));
            for (int i = 0; i < snapshot.size() && i < found.size(); ++i)
                addRegex(insert, batch, found.at(i), snapshot.at(i).first, source, pageId);
        }
    }
    if (!m_workspace->mutexedTransactionCommit())
        qCCritical(lcWorkspaceData) << "TableRegex::AddPage::commit " << m_workspace->database().lastError().text();
}

// Stores the matches of one expression, full batches first and the rest row by row. Were
// MatchBatchRows 4, 10 spans would go as two batches of 4 and 2 single rows. next marks the first
// span not yet stored.
void TableRegex::addRegex(QSqlQuery& insert, QSqlQuery& batch, const Spans& spans, const int& regexId,
                          const QString& text, const int& pageId)
{
    qsizetype next = 0;
    while (spans.size() - next >= MatchBatchRows) {
        for (int row = 0; row < MatchBatchRows; ++row) {
            const auto& span = spans.at(next + row);
            // Each row takes three positions: row 0 fills 0 to 2, row 2 fills 6 to 8. A pass
            // rebinds them all, so nothing is left from the previous batch.
            batch.bindValue(3 * row, text.mid(span.first, span.second));
            batch.bindValue(3 * row + 1, regexId);
            batch.bindValue(3 * row + 2, pageId);
        }
        // A failed batch stores none of its rows; the rows below find the
        // first match that cannot be stored, as one row at a time would.
        if (!batch.exec())
            break;
        next += MatchBatchRows;
    }
    for (; next < spans.size(); ++next) {
        const auto& span = spans.at(next);
        insert.bindValue(0, text.mid(span.first, span.second));
        insert.bindValue(1, regexId);
        insert.bindValue(2, pageId);
        if (!insert.exec()) {
            // The matched text stays out of the log.
            qCCritical(lcWorkspaceData) << "TableRegex::AddPage::AddRegexMatch " << insert.lastError().text()
                                        << insert.lastQuery() << "regex" << regexId << "page" << pageId;
            return;
        }
    }
}

// The task writes through the shared pointer and the result is read only after the wait, so two
// threads never touch it at once.
void TableRegex::collectBase64(const QString& text)
{
    auto result = std::make_shared<QString>();
    m_workspace->startTask([result, text] { *result = base64Report(text); }).waitForFinished();
    setBase64(*result);
    setIsLoading(false);
}

// Lists the words that look like base64, each on a line with its decoded text: "SGVsbG8=" gives
// "SGVsbG8= - Hello". Only spaces split words; text joined by tabs or line breaks counts as one.
// An empty word fails the first test, which needs at least one group.
QString TableRegex::base64Report(const QString& text)
{
    QString result;
    const QStringList words = text.split(QLatin1Char(' '));
    for (const QString& word : words) {
        if (!reb64().globalMatch(word).hasNext())
            continue;
        // The first letter is skipped, so "This" at the start of a sentence isn't taken for
        // base64: "his" has no capital.
        if (!reb64Case().match(word.mid(1)).hasMatch())
            continue;
        const QString decoded = QString::fromUtf8(QByteArray::fromBase64(word.toLatin1()));
        if (!Util::utf8_check_is_valid(decoded.toStdWString()))
            continue;
        result += word;
        result += QStringLiteral(" - ");
        result += decoded;
        result += QLatin1Char('\n');
    }
    return result;
}

// m_regexID is set before loadMaches, which lists the matches of that ID. Choosing the same ID
// again reloads nothing.
void TableRegex::setRegexID(const int& id)
{
    if (m_regexID == id)
        return;
    m_regexID = id;
    loadMaches();
    emit regexIDChanged();
}

void TableRegex::setIsLoading(const bool& loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void TableRegex::setMatchesCount(const int& count)
{
    if (m_matchesCount == count)
        return;
    m_matchesCount = count;
    emit matchesCountChanged();
}

void TableRegex::setBase64(const QString& text)
{
    if (m_base64 == text)
        return;
    m_base64 = text;
    emit base64Changed();
}

void TableRegex::setResource(QString rid)
{
    m_resource = rid;
}

// Stores the uid only. The lists go on showing the earlier tab until loadMaches runs, while
// comments() and clear() use the new one from their next call.
void TableRegex::setTab(QString tid)
{
    m_tab = tid;
}
