/*
 * Creates the table of domains and hands out one row ID per domain text, looking for an existing
 * row before inserting a new one.
 */
#include "tabledomain.h"

#include <QSqlQuery>
#include <QVariant>

TableDomain::TableDomain()
    : tableName(QStringLiteral("Domain"))
    , url(QStringLiteral("URL"))
    , whoisRecordRaw(QStringLiteral("Whois_Record_Raw"))
    , whoisRecordQueryTimeStampUtc(QStringLiteral("Whois_Record_Query_TimeStamp_UTC"))
    , id(QStringLiteral("ID"))
{
}

void TableDomain::Create(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text, `%4` text, `%5` text)")
            .arg(tableName, id, url, whoisRecordRaw, whoisRecordQueryTimeStampUtc));
}

// Returns the ID of the row already holding this text, else that of a new row, and 0 when the
// insert fails.
int TableDomain::Add(const QString& domainName, QSqlDatabase& db)
{
    // A null text binds as NULL, which "= ?" never finds again: an event
    // without a host would add a new row each time.
    const QString domain = domainName.isNull() ? QStringLiteral("") : domainName;
    QSqlQuery select(db);
    select.prepare(QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ?").arg(tableName, id, url));
    select.addBindValue(domain);
    if (select.exec() && select.next())
        return select.value(0).toInt();

    QSqlQuery insert(db);
    // NULL for an INTEGER PRIMARY KEY makes SQLite assign the ID, which lastInsertId then reads
    // back.
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (NULL, ?)").arg(tableName, id, url));
    insert.addBindValue(domain);
    return insert.exec() ? insert.lastInsertId().toInt() : 0;
}
