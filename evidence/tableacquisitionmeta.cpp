/*
 * Creates, fills and reads a table that holds one row per acquisition. Create() has to run before
 * the other methods. Two writers share a row: AddVideoDuration() sets the duration and Add() sets
 * the remaining metadata, in either order, and whichever comes first inserts the row. Rows are
 * found by acquisition id, not by the numeric primary key. Names are pasted into the SQL text
 * because identifiers cannot be bound, while values go through bound markers. Failed writes are
 * logged and not reported to the caller.
 */
#include "tableacquisitionmeta.h"
#include "logevidence.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

// These strings are the column names in the database and also the keys Add() looks up in its map.
// Changing one affects new databases only: Create() leaves an existing table as it is, and
// statements with the new name would then fail on it.
TableAcquisitionMeta::TableAcquisitionMeta()
    : tableName(QStringLiteral("AcquisitionMeta"))
    , appVersion(QStringLiteral("AppVersion"))
    , appName(QStringLiteral("AppName"))
    , operatorName(QStringLiteral("Operator"))
    , creationTime(QStringLiteral("CreationTime"))
    , closureTime(QStringLiteral("ClosureTime"))
    , duration(QStringLiteral("Duration"))
    , videoFileName(QStringLiteral("VideoFileName"))
    , videoFolder(QStringLiteral("VideoFolder"))
    , videoFileSize(QStringLiteral("VideoFileSize"))
    , videoDuration(QStringLiteral("VideoDuration"))
    , videoSha2_256(QStringLiteral("VideoSHA2_256"))
    , videoLog(QStringLiteral("VideoLog"))
    , publicIp(QStringLiteral("PublicIP"))
    , country(QStringLiteral("Country"))
    , proxyIp(QStringLiteral("ProxyIP"))
    , dnsServer1(QStringLiteral("DNSServer1"))
    , dnsServer2(QStringLiteral("DNSServer2"))
    , pcapFilename(QStringLiteral("PCAPFilename"))
    , pcapFilesize(QStringLiteral("PCAPFilesize"))
    , pcapSha2_256(QStringLiteral("PCAPSha2_256"))
    , tsharkVersion(QStringLiteral("TsharkVersion"))
    , tsharkExeSha2_256(QStringLiteral("TsharkExeSha2_256"))
    , sslKeysFile(QStringLiteral("SSLKeysFile"))
    , sslKeysFileFolder(QStringLiteral("SSLKeysFileFolder"))
    , sslKeysFileSha2_256(QStringLiteral("SSLKeysFileSha2_256"))
    , acquisitionId(QStringLiteral("AcquisitionID"))
    , name(QStringLiteral("Name"))
    , comment(QStringLiteral("Comment"))
    , userAgent(QStringLiteral("UserAgent"))
    , id(QStringLiteral("ID"))
{
}

// Pairs each name with the type at the same index and joins the pairs into one statement. The
// acquisition id gets no UNIQUE constraint, so the rule of one row per acquisition rests on the
// hasRow() test made before each insert.
void TableAcquisitionMeta::Create(QSqlDatabase& db, void*)
{
    // Has to stay in step with the types below. A name added here alone would make the loop read
    // past the end of that array, and one put in the middle would shift the types of those after
    // it.
    const QStringList columns = {id,
                                 acquisitionId,
                                 appVersion,
                                 appName,
                                 operatorName,
                                 creationTime,
                                 closureTime,
                                 videoFileName,
                                 videoFileSize,
                                 videoDuration,
                                 videoSha2_256,
                                 videoLog,
                                 publicIp,
                                 country,
                                 proxyIp,
                                 dnsServer1,
                                 dnsServer2,
                                 pcapFilename,
                                 pcapFilesize,
                                 pcapSha2_256,
                                 tsharkVersion,
                                 tsharkExeSha2_256,
                                 sslKeysFile,
                                 sslKeysFileFolder,
                                 sslKeysFileSha2_256,
                                 name,
                                 comment,
                                 userAgent};
    // SQL types of the 28 columns, in table order.
    static const char* types[] = {"INTEGER PRIMARY KEY",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "INTEGER",
                                  "INTEGER",
                                  "text",
                                  "INTEGER",
                                  "INTEGER",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text",
                                  "text"};
    QStringList parts;
    // Index 0 gives "`ID` INTEGER PRIMARY KEY", index 5 gives "`CreationTime` INTEGER".
    for (int i = 0; i < columns.size(); ++i)
        parts << QStringLiteral("`%1` %2").arg(columns[i], QLatin1String(types[i]));
    QSqlQuery query(db);
    if (!query.exec(
            QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (%2)").arg(tableName, parts.join(QStringLiteral(", ")))))
        qCCritical(lcEvidence).noquote() << "Meta::Create " + query.lastError().text();
}

// False means no row or a failed query, for example when the table is missing. Both writers then
// try an insert, and its error is the one that reaches the log.
bool TableAcquisitionMeta::hasRow(const QString& acquisition, QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ?").arg(tableName, id, acquisitionId));
    query.addBindValue(acquisition);
    // exec() also succeeds when nothing matches; only next() tells whether there is a row.
    return query.exec() && query.next();
}

// The test and the write are separate statements, so the result is a single row only while no
// other writer inserts the same acquisition in between.
void TableAcquisitionMeta::AddVideoDuration(const QString& acquisition, const unsigned int& videoMs, QSqlDatabase& db)
{
    // One row per acquisition: a second call updates the duration.
    const bool exists = hasRow(acquisition, db);
    QSqlQuery query(db);
    if (exists) {
        query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(tableName, videoDuration, acquisitionId));
        // Values are bound by position. In the update the duration comes before the id, in the
        // insert below it is the other way round.
        query.addBindValue(videoMs);
        query.addBindValue(acquisition);
    } else {
        // NULL for an INTEGER PRIMARY KEY lets SQLite assign the next row number.
        query.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (NULL, ?, ?)")
                          .arg(tableName, id, acquisitionId, videoDuration));
        query.addBindValue(acquisition);
        query.addBindValue(videoMs);
    }
    if (!query.exec())
        qCCritical(lcEvidence).noquote() << "Meta::AddVideoDuration " + query.lastError().text() << query.lastQuery();
}

// Returns the duration in milliseconds. 0 stands for a failed query, for a missing row, and for a
// row that Add() created and that has no duration yet, so a caller cannot tell these from a stored
// 0.
unsigned int TableAcquisitionMeta::GetVideoDuration(const QString& acquisition, QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT %2 FROM %1 WHERE %3 = ?").arg(tableName, videoDuration, acquisitionId));
    query.addBindValue(acquisition);
    if (!query.exec()) {
        qCCritical(lcEvidence).noquote() << "Meta::GetVideoDuration " + query.lastError().text() << query.lastQuery();
        return 0;
    }
    if (!query.next())
        return 0;
    return query.value(0).toUInt();
}

// Lists what Add() overwrites. The primary key and the acquisition id are left out because they
// identify the row, and videoDuration because Add() would set it to NULL when the map lacks it,
// wiping what AddVideoDuration() stored. That makes 25 of the 28 columns; a new column has to be
// entered here as well or Add() will not write it.
QStringList TableAcquisitionMeta::updatedColumns() const
{
    return {appVersion,
            appName,
            operatorName,
            creationTime,
            closureTime,
            videoFileName,
            videoFileSize,
            videoSha2_256,
            videoLog,
            publicIp,
            country,
            proxyIp,
            dnsServer1,
            dnsServer2,
            pcapFilename,
            pcapFilesize,
            pcapSha2_256,
            tsharkVersion,
            tsharkExeSha2_256,
            sslKeysFile,
            sslKeysFileFolder,
            sslKeysFileSha2_256,
            name,
            comment,
            userAgent};
}

// Works in two steps: make sure the row exists, then update it. The map is keyed by column name
// and must contain the acquisition id, which selects the row.
void TableAcquisitionMeta::Add(const QMap<QString, QString>& map, QSqlDatabase& db)
{
    const QString acquisition = map.value(acquisitionId);
    // The metadata must not be lost when no duration was recorded first.
    if (!hasRow(acquisition, db)) {
        QSqlQuery insert(db);
        // Only the key is inserted; the update below fills in the rest. If this insert fails, the
        // update finds no row and changes nothing, which SQL does not treat as an error.
        insert.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (NULL, ?)").arg(tableName, id, acquisitionId));
        insert.addBindValue(acquisition);
        if (!insert.exec())
            qCCritical(lcEvidence).noquote() << "Meta::Add " + insert.lastError().text() << map << insert.lastQuery();
    }

    // One list drives both the SET clause and the binding loop, so the markers and their values
    // keep the same order.
    const QStringList columns = updatedColumns();
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = ?");
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(tableName, sets.join(QStringLiteral(", ")), acquisitionId));
    // A key missing from the map is written as NULL. Add() therefore replaces the whole set
    // instead of merging: what an earlier call stored is cleared when the next map leaves it out.
    for (const QString& c : columns)
        query.addBindValue(map.contains(c) ? QVariant(map.value(c)) : QVariant(QMetaType::fromType<QString>()));
    // Bound last, since the WHERE marker follows those of the SET clause.
    query.addBindValue(acquisition);
    if (!query.exec())
        qCCritical(lcEvidence).noquote() << "Meta::Add " + query.lastError().text() << map << query.lastQuery();
}
