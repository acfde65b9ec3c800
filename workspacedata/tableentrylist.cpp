/*
 * Mirrors one database table as a list of ObjectBase objects. The constructor creates the table if
 * needed and turns each row into an object; after that the table isn't read again, and changes are
 * made to both sides here. The ID column ties an object to its row, and the parent ties it to this
 * list: objects owned by anything else are turned away. One flag fixed at construction decides
 * whether the second column is read as a time or as a done mark, another which end of the list new
 * entries go to.
 */
#include "tableentrylist.h"
#include "logworkspacedata.h"

#include "objectbase.h"
#include "util.h"
#include "workspacedatabase.h"

#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

// The parent must be a WorkspaceDatabase: the cast gives null for anything else, and the body uses
// the result at once.
TableEntryList::TableEntryList(const char* className, const QString& table, const QString& secondColumn,
                               bool timeStamped, bool newestFirst, QObject* parent)
    : QObject(parent)
    , m_table(table)
    , m_secondColumn(secondColumn)
    , m_workspace(qobject_cast<WorkspaceDatabase*>(parent))
    , m_className(className)
    , m_timeStamped(timeStamped)
    , m_newestFirst(newestFirst)
{
    QSqlDatabase db = m_workspace->database();
    {
        QSqlQuery create(db);
        create.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` INTEGER, `%4` text)")
                .arg(m_table, m_idColumn, m_secondColumn, m_entryColumn));
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %2, %3, %4 FROM %1").arg(m_table, m_idColumn, m_secondColumn, m_entryColumn))) {
        qCCritical(lcWorkspaceData) << logName("load") << q.lastError().text();
        return;
    }
    while (q.next()) {
        auto* entry = new ObjectBase(this);
        entry->setId(QString::number(q.value(0).toInt()));
        if (m_timeStamped) {
            // NULL or a text that is no number reads as the start of the epoch.
            const qint64 ms = q.value(1).toString().toLongLong();
            entry->setTimeStampFromDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
        } else {
            entry->setChecked(q.value(1).toInt() == 1);
        }
        entry->setName(q.value(2).toString());
        place(entry);
    }
}

QString TableEntryList::logName(const char* operation) const
{
    return QStringLiteral("%1::%2").arg(QLatin1String(m_className), QLatin1String(operation));
}

// Loading and adding share this, so both follow one order: rows read as 1, 2, 3 with m_newestFirst
// set stand as 3, 2, 1, and a new row 4 goes in front.
void TableEntryList::place(ObjectBase* entry)
{
    if (m_newestFirst)
        m_entries.prepend(QVariant::fromValue(entry));
    else
        m_entries.append(QVariant::fromValue(entry));
}

// In a time-stamped table secondValue is milliseconds since the epoch and checked is ignored;
// otherwise secondValue goes to the row and checked to the object, so the caller passes the same
// state in both.
void TableEntryList::addEntry(const QVariant& secondValue, const QString& text, bool checked)
{
    QSqlQuery q(m_workspace->database());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (NULL, ?, ?)")
                  .arg(m_table, m_idColumn, m_secondColumn, m_entryColumn));
    q.addBindValue(secondValue);
    q.addBindValue(text);
    if (!q.exec()) {
        qCCritical(lcWorkspaceData) << logName("add") << q.lastError().text();
        return;
    }
    auto* entry = new ObjectBase(this);
    entry->setId(QString::number(q.lastInsertId().toInt()));
    if (m_timeStamped)
        entry->setTimeStampFromDateTime(QDateTime::fromMSecsSinceEpoch(secondValue.toLongLong(), Qt::UTC));
    else
        entry->setChecked(checked);
    entry->setName(text);
    place(entry);
    emit entriesChanged();
}

ObjectBase* TableEntryList::entryObject(const QVariant& entry)
{
    return qobject_cast<ObjectBase*>(entry.value<QObject*>());
}

// An id that is no number gives 0, which matches no row SQLite numbered itself, as those start at
// 1.
int TableEntryList::entryId(const ObjectBase* entry)
{
    bool ok = false;
    const int id = entry->id().toInt(&ok);
    return ok ? id : 0;
}

void TableEntryList::removeEntry(const QVariant& entry)
{
    ObjectBase* object = entryObject(entry);
    // Only our own entries: anything else could be a caller's object.
    if (!object || object->parent() != this)
        return;
    QSqlQuery q(m_workspace->database());
    q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, m_idColumn));
    q.addBindValue(entryId(object));
    if (!q.exec())
        qCCritical(lcWorkspaceData) << logName("remove") << q.lastError().text();
    for (int i = 0; i < m_entries.size(); ++i) {
        if (entryObject(m_entries.at(i)) == object) {
            m_entries.removeAt(i);
            break;
        }
    }
    // Announced first; Qt Quick may still hold the object until then.
    emit entriesChanged();
    object->deleteLater();
}

void TableEntryList::updateEntryName(const QVariant& entry, const QString& text)
{
    ObjectBase* object = entryObject(entry);
    if (!object || object->parent() != this)
        return;
    object->setName(text);
    Util::SqlUpdateField(m_workspace->database(), m_table, m_entryColumn, text, m_idColumn, entryId(object));
}

// Meant for tables with a done flag: in a time-stamped one the 0 or 1 would replace the creation
// time.
void TableEntryList::updateEntryChecked(const QVariant& entry, bool checked)
{
    ObjectBase* object = entryObject(entry);
    if (!object || object->parent() != this)
        return;
    object->setChecked(checked);
    Util::SqlUpdateField(m_workspace->database(), m_table, m_secondColumn,
                         checked ? QStringLiteral("1") : QStringLiteral("0"), m_idColumn, entryId(object));
}
