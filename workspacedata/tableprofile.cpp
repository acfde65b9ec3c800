/*
 * Loads one row of profile columns into members and writes single columns back as they are edited.
 * The constructor makes the table and the row where needed and remembers the row's ID. From then
 * on the getters are answered from memory, and each setter goes through write(), which updates the
 * member first and the column second.
 */
#include "tableprofile.h"
#include "logworkspacedata.h"

#include "util.h"
#include "workspacedatabase.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

TableProfile::TableProfile(QObject* parent)
    : QObject(parent)
    , m_workspace(qobject_cast<WorkspaceDatabase*>(parent))
{
    const QString& id = WorkspaceDatabase::DBField_ID;
    const QString& name = WorkspaceDatabase::DBField_Name;
    QSqlDatabase db = m_workspace->database();
    {
        QSqlQuery create(db);
        create.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text, `%4` text, "
                                   "`%5` text, `%6` text, `%7` text, `%8` text, `%9` text, `%10` text, `%11` text, "
                                   "`%12` text, `%13` text)")
                        .arg(m_table, id, m_colGender, m_colRace, m_colBirthday, m_colStreet, m_colCityStateZip,
                             m_colMobile, m_colTelephone, m_colTimeZone, m_colOther, name, m_colSurname));
    }
    // The row with the lowest ID is the profile; a second row is made only
    // when the table really is empty, never because a read failed.
    QSqlQuery q(db);
    // Column n of the result is placeholder n+2: value(0) is %2, the ID, and value(10) is %12, the
    // name. The list here and the reads below must change together, or a field loads another's
    // text.
    if (!q.exec(QStringLiteral("SELECT %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13 FROM %1 ORDER BY %2 LIMIT 1")
                    .arg(m_table, id, m_colGender, m_colRace, m_colBirthday, m_colStreet, m_colCityStateZip,
                         m_colMobile, m_colTelephone, m_colTimeZone, m_colOther, name, m_colSurname))) {
        qCCritical(lcWorkspaceData) << "TableProfile::TableProfile load" << q.lastError().text();
        return;
    }
    // A new row holds only its ID; the NULL text columns match the members, which are still empty.
    if (!q.next()) {
        QSqlQuery insert(db);
        if (!insert.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (NULL)").arg(m_table, id)))
            qCCritical(lcWorkspaceData) << "TableProfile::TableProfile insert" << insert.lastError().text();
        m_rowId = insert.lastInsertId().toInt();
        return;
    }
    m_rowId = q.value(0).toInt();
    m_gender = q.value(1).toString();
    m_race = q.value(2).toString();
    m_birthday = q.value(3).toString();
    m_street = q.value(4).toString();
    m_cityStateZip = q.value(5).toString();
    m_mobile = q.value(6).toString();
    m_telephone = q.value(7).toString();
    m_timeZone = q.value(8).toString();
    m_other = q.value(9).toString();
    m_name = q.value(10).toString();
    m_surname = q.value(11).toString();
}

void TableProfile::setName(const QString& value)
{
    write(m_name, value, WorkspaceDatabase::DBField_Name);
}

// The caller alone pairs the two: field must be the member that mirrors column. An unchanged value
// causes no write.
void TableProfile::write(QString& field, const QString& value, const QString& column)
{
    if (field == value)
        return;
    field = value;
    Util::SqlUpdateField(m_workspace->database(), m_table, column, value, WorkspaceDatabase::DBField_ID, m_rowId);
}
