/*
 * Writes events to a custody table and reads back when they happened. Add() inserts a row and
 * hands the new row number to the event; no method here changes or deletes a row. Last() and
 * Exist() select just the time stamp and share eventFrom(), so the events they return carry a time
 * but none of the other stored details.
 */
#include "tablechainofcustody.h"
#include "logevidence.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include "event.h"
#include "evidencefile.h"
#include "fileinfo.h"
#include "hashinfo.h"

TableChainOfCustody::TableChainOfCustody()
    : tableName(QStringLiteral("ChainOfCustody"))
    , evidenceHashSha2_256(QStringLiteral("Evidence_Hash_SHA2_256"))
    , evidenceFilename(QStringLiteral("Evidence_Filename"))
    , url(QStringLiteral("URL"))
    , remoteIp(QStringLiteral("Remote_IP"))
    , sourceIp(QStringLiteral("Source_IP"))
    , eventDescription(QStringLiteral("Event_Description"))
    , eventType(QStringLiteral("Event_Type"))
    , timeStampUtc(QStringLiteral("TimeStamp_UTC"))
    , id(QStringLiteral("ID"))
{
}

void TableChainOfCustody::Create(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` INTEGER, `%4` text, "
                       "`%5` text, `%6` text, `%7` text, `%8` text, `%9` text, `%10` text)")
            .arg(tableName, id, timeStampUtc, eventType, eventDescription, sourceIp, remoteIp, url, evidenceFilename)
            .arg(evidenceHashSha2_256));
}

// Sets event->id to the new row's number, or to 0 when the insert failed, which is how a caller
// learns of the failure.
void TableChainOfCustody::Add(Event* event, QSqlDatabase& db)
{
    if (!event)
        return;
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10) VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(tableName, id, timeStampUtc, eventType, eventDescription, sourceIp, remoteIp, url, evidenceFilename)
            .arg(evidenceHashSha2_256));
    const EvidenceFile* file = event->evidenceFile.data();
    query.addBindValue(static_cast<qint64>(event->timeStamp.toMSecsSinceEpoch()));
    query.addBindValue(Enums::keyName(event->eventType));
    query.addBindValue(event->description);
    query.addBindValue(event->ip);
    // Holds the place of remoteIp; without it the url and the values after it would land one
    // column too early.
    query.addBindValue(QString(""));
    query.addBindValue(event->url);
    query.addBindValue(file ? file->RelativePath : QString(""));
    query.addBindValue(file && file->fileInfo() ? file->fileInfo()->hashInfo()->sha2_256() : QString(""));
    event->id = query.exec() ? query.lastInsertId().toInt() : 0;
}

namespace {
// Expects the time stamp in milliseconds as column 0. No row, or a query that failed, gives an
// empty pointer, so callers must test the result.
QSharedPointer<Event> eventFrom(QSqlQuery& query)
{
    if (!query.next())
        return {};
    auto event = QSharedPointer<Event>::create(Enums::EvidenceType::Unknown);
    event->timeStamp = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
    return event;
}
} // namespace

// Picks the row with the highest row number, the one inserted last, even if another row has a
// later time stamp.
QSharedPointer<Event> TableChainOfCustody::Last(QSqlDatabase& db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT %2 FROM %1 ORDER BY rowid DESC LIMIT 1;").arg(tableName, timeStampUtc)))
        qCCritical(lcEvidence).noquote() << "TableChainOfCustody::Last " + query.lastError().text();
    return eventFrom(query);
}

QSharedPointer<Event> TableChainOfCustody::Exist(const QString& eventId, QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ?").arg(tableName, timeStampUtc, id));
    // Bound as text, but SQLite converts it for the comparison with an INTEGER column, so "12"
    // finds row 12.
    query.addBindValue(eventId);
    if (!query.exec())
        return {};
    return eventFrom(query);
}
