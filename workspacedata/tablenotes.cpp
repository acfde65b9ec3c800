#include "tablenotes.h"

#include "util.h"
#include "workspacedatabase.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

TableNotes::TableNotes(QObject *parent)
    : QObject(parent)
    , m_workspace(qobject_cast<WorkspaceDatabase *>(parent))
{
    QSqlDatabase db = m_workspace->database();
    {
        QSqlQuery create(db);
        create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text)")
                        .arg(m_table, m_idColumn, m_noteColumn));
    }
    if (Util::SqlEval(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_table)) == 0) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (NULL)").arg(m_table, m_idColumn)))
            qCritical() << "TableNotes::TableNotes insert" << q.lastError().text();
        m_rowId = q.lastInsertId().toInt();
        return;
    }
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT %2, %3 FROM %1").arg(m_table, m_idColumn, m_noteColumn)))
        qCritical() << "TableNotes::TableNotes load" << q.lastError().text();
    while (q.next()) {
        m_rowId = q.value(0).toInt();
        m_note = q.value(1).toString();
    }
}

void TableNotes::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    Util::SqlUpdateField(m_workspace->database(), m_table, m_noteColumn, note, m_idColumn, m_rowId);
}
