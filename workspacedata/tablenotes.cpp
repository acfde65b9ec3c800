/*
 * Loads the single note row into memory, creating it when the table is empty, and writes later
 * edits to that same row by its ID. The load has to come first, since setNote depends on the
 * m_rowId found there.
 */
#include "tablenotes.h"
#include "logworkspacedata.h"

#include "util.h"
#include "workspacedatabase.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

TableNotes::TableNotes(QObject* parent)
    : QObject(parent)
    , m_workspace(qobject_cast<WorkspaceDatabase*>(parent))
{
    QSqlDatabase db = m_workspace->database();
    {
        QSqlQuery create(db);
        create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text)")
                        .arg(m_table, m_idColumn, m_noteColumn));
    }
    // The row with the lowest ID is the notes; a second row is made only
    // when the table really is empty, never because a read failed.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %2, %3 FROM %1 ORDER BY %2 LIMIT 1").arg(m_table, m_idColumn, m_noteColumn))) {
        qCCritical(lcWorkspaceData) << "TableNotes::TableNotes load" << q.lastError().text();
        return;
    }
    if (q.next()) {
        m_rowId = q.value(0).toInt();
        m_note = q.value(1).toString();
        return;
    }
    QSqlQuery insert(db);
    // Only the ID is given: SQLite picks the number and the note column stays NULL, which matches
    // the empty m_note.
    if (!insert.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (NULL)").arg(m_table, m_idColumn)))
        qCCritical(lcWorkspaceData) << "TableNotes::TableNotes insert" << insert.lastError().text();
    m_rowId = insert.lastInsertId().toInt();
}

void TableNotes::setNote(const QString& note)
{
    // Equal text ends here, which spares a database write.
    if (m_note == note)
        return;
    m_note = note;
    Util::SqlUpdateField(m_workspace->database(), m_table, m_noteColumn, note, m_idColumn, m_rowId);
}
