/*
 * Stores a row per evidence file and reads rows back as objects. Create makes the table and adds
 * three columns where they are absent; Add writes a row from an event, its file and the session;
 * Exist looks a row up by relative path; Get turns archive, screenshot and pageshot rows into
 * Evidence objects for an acquisition. The statements are built from the names set in the
 * constructor, and the caller passes in the connection. The table has to exist before the other
 * calls can use it.
 */
#include "tableevidence.h"
#include "logevidence.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "acquisition.h"
#include "event.h"
#include "evidence.h"
#include "evidencefile.h"
#include "fileinfo.h"
#include "filesystemutil.h"
#include "hashinfo.h"
#include "sessioninfo.h"
#include "storage.h"
#include "tablechainofcustody.h"
#include "util.h"

TableEvidence::TableEvidence()
    : tableName(QStringLiteral("Evidence"))
    , id(QStringLiteral("ID"))
    , eventId(QStringLiteral("Event_ID"))
    , evidenceId(QStringLiteral("Evidence_ID"))
    , caseId(QStringLiteral("Case_ID"))
    , acquisitionId(QStringLiteral("Acquisition_ID"))
    , timeStampUtc(QStringLiteral("TimeStamp_UTC"))
    , url(QStringLiteral("URL"))
    , type(QStringLiteral("Type"))
    , parentType(QStringLiteral("Parent_Type"))
    , url2(QStringLiteral("URL2"))
    , ua(QStringLiteral("UA"))
    , ua2(QStringLiteral("UA2"))
    , description(QStringLiteral("Description"))
    , fileName(QStringLiteral("FileName"))
    , filePath(QStringLiteral("FilePath"))
    , md5(QStringLiteral("MD5"))
    , sha3_256(QStringLiteral("SHA3_256"))
    , sha2_256(QStringLiteral("SHA2_256"))
    , image(QStringLiteral("Image"))
{
}

// The custody object supplies the table and key column for the foreign key, so its names must be
// set before this call. A failed CREATE is logged and the method carries on.
void TableEvidence::Create(TableChainOfCustody& custody, QSqlDatabase& db)
{
    // Placeholders are numbered by argument, not by place in the text: %17 (URL) stands before %15
    // and %16, the custody table and its key. Each arg call in the chain fills the lowest numbers
    // left, so the second begins at %10 with the file name.
    const QString sql =
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text, `%4` text,`%5` text,`%6` INTEGER, "
            "`%7` INTEGER,`%8` text,`%9` text,`%10` text,`%11` text,`%12` text,`%13` text,`%14` text,`%17` text,"
            "`%18` BLOB,`%19` text,`%20` text,`%21` text,`%22` text,FOREIGN KEY(%6) REFERENCES %15(%16))")
            .arg(tableName, id, evidenceId, caseId, acquisitionId, eventId, timeStampUtc, type, description)
            .arg(fileName, filePath, md5, sha2_256, sha3_256, custody.tableName, custody.id, url, image)
            .arg(parentType, url2, ua, ua2);
    QSqlQuery query(db);
    if (!query.exec(sql))
        qCCritical(lcEvidence).noquote() << " TableEvidence::CreateFull" << query.lastError().text();
    // Gives these columns to a table that was created without them. Where a column exists already,
    // as right after a fresh CREATE, SQLite refuses the duplicate name; the result is not looked
    // at, so Create can be repeated.
    for (const QString& column : {url2, ua, ua2}) {
        QSqlQuery alter(db);
        alter.prepare(QStringLiteral("ALTER TABLE `%1` ADD COLUMN `%2` text").arg(tableName, column));
        alter.exec();
    }
}

void TableEvidence::Add(Event* event, QSharedPointer<SessionInfo> session, QSqlDatabase& db)
{
    if (!event || !event->evidenceFile || !session) {
        qCCritical(lcEvidence) << " TableEvidence::Add(Event* without an evidence file or session";
        return;
    }
    const EvidenceFile* file = event->evidenceFile.data();
    // A file without hash data still gets its row; the null strings bound for its three hashes are
    // stored as NULL.
    const HashInfo* hashes = file->fileInfo() ? file->fileInfo()->hashInfo() : nullptr;

    QSqlQuery query(db);
    // SQLite assigns the ID because NULL is given for it. The other 18 values are matched by
    // position alone, so the binds must keep the order of the column list; two swapped hashes
    // would be stored without an error.
    query.prepare(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15, %16, "
                       "%17, %18, %19, %20) VALUES (NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(tableName, id, evidenceId, caseId, acquisitionId, eventId, timeStampUtc, type, description)
            .arg(fileName, filePath, md5, sha2_256, sha3_256, url, image, parentType, url2)
            .arg(ua, ua2));
    query.addBindValue(file->Uid);
    query.addBindValue(session->caseId());
    query.addBindValue(session->acquisitionId());
    query.addBindValue(event->id);
    query.addBindValue(static_cast<qint64>(event->timeStamp.toMSecsSinceEpoch()));
    // This is the file's own type; the event's type goes into the parent type column further down.
    query.addBindValue(Enums::keyName(file->Type));
    query.addBindValue(event->description);
    query.addBindValue(file->FileName());
    query.addBindValue(file->RelativePath);
    query.addBindValue(hashes ? hashes->md5() : QString());
    query.addBindValue(hashes ? hashes->sha2_256() : QString());
    query.addBindValue(hashes ? hashes->sha3_256() : QString());
    query.addBindValue(event->url);
    // Only a PNG, in any letter case, has its content copied into the image column. It is read
    // through the full Path, while the row itself keeps RelativePath.
    if (file->Path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        query.addBindValue(FileSystemUtil::readFile(file->Path));
    else
        query.addBindValue(QString(""));
    query.addBindValue(Enums::keyName(event->evidenceType));
    query.addBindValue(event->url2);
    query.addBindValue(event->ua);
    query.addBindValue(event->ua2);
    if (!query.exec())
        qCCritical(lcEvidence).noquote() << " TableEvidence::Add(Event*" << query.lastError().text();
}

// Returns a new object for the first row with the same relative path, or null when the query fails
// or finds nothing. Its path comes from the argument; its hashes, event ID and evidence ID come
// from the row.
QSharedPointer<EvidenceFile> TableEvidence::Exist(QSharedPointer<EvidenceFile> file, QSqlDatabase& db)
{
    if (!file) {
        qCCritical(lcEvidence) << "TableEvidence::Exist without a file";
        return {};
    }
    QSqlQuery query(db);
    // The value indexes below follow this order, in which SHA3 (1) comes before SHA2 (2).
    query.prepare(QStringLiteral("SELECT %2, %3, %4, %5, %6 FROM %1 WHERE %7 = ?")
                      .arg(tableName, md5, sha3_256, sha2_256, eventId, evidenceId, filePath));
    query.addBindValue(file->RelativePath);
    if (!query.exec() || !query.next())
        return {};
    auto found = QSharedPointer<EvidenceFile>(
        new EvidenceFile(file->Path, QString(), Enums::EvidenceType::Unknown, QString(), nullptr));
    HashInfo* hashes = found->fileInfo()->hashInfo();
    hashes->setMd5(query.value(0).toString());
    hashes->setSha3_256(query.value(1).toString());
    hashes->setSha2_256(query.value(2).toString());
    found->EventId = query.value(3).toString();
    found->Uid = query.value(4).toString();
    return found;
}

void TableEvidence::Get(QSqlDatabase& db, Acquisition* acquisition, QSharedPointer<Storage> storage,
                        const bool& allRows)
{
    if (!acquisition || !storage)
        return;
    const QString archiveKey = Enums::keyName(Enums::EvidenceType::Archive);
    const QString screenshotKey = Enums::keyName(Enums::EvidenceType::Screenshot);
    const QString pageshotKey = Enums::keyName(Enums::EvidenceType::Pageshot);

    QList<QObject*> evidences;
    QList<QObject*> archives;
    QSqlQuery query(db);
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ? OR %2 = ? OR %2 = ?").arg(tableName, type);
    query.prepare(sql);
    query.addBindValue(archiveKey);
    query.addBindValue(screenshotKey);
    query.addBindValue(pageshotKey);
    if (!query.exec())
        qCCritical(lcEvidence).noquote() << " TableEvidence::Get" << query.lastError().text() << sql;

    const QString evidenceRoot = storage->EvidenceRootDirectory();
    // After a failed query isActive is false, so the loop is skipped and the acquisition is handed
    // two empty lists.
    while (query.isActive() && query.next()) {
        const QSqlRecord row = query.record();
        const QString rowType = row.value(type).toString();
        const QString uid = row.value(evidenceId).toString();
        // Unless allRows is set, a row that is not an archive is dropped when its uid is already
        // listed, letter case aside: screenshots AB1 and ab1 give one entry, the first row
        // returned. Archives are neither dropped nor searched, so an archive and a screenshot
        // sharing a uid both stay.
        if (rowType != archiveKey && !allRows) {
            bool seen = false;
            for (QObject* o : qAsConst(evidences)) {
                auto* e = qobject_cast<Evidence*>(o);
                if (e && e->uid().compare(uid, Qt::CaseInsensitive) == 0) {
                    seen = true;
                    break;
                }
            }
            if (seen)
                continue;
        }

        auto* evidence = new Evidence(acquisition);
        evidence->setUid(uid);
        // Reverses what Add stored, milliseconds since 1970 in UTC: 1000 becomes one second past
        // midnight on 1 January 1970.
        evidence->setTimeStamp(
            QDateTime::fromMSecsSinceEpoch(row.value(timeStampUtc).toString().toLongLong(), Qt::UTC));
        evidence->setURL(row.value(url).toString());
        evidence->setFilePath(row.value(filePath).toString());
        evidence->setFileName(row.value(fileName).toString());
        evidence->setType(rowType);
        evidence->setParentType(row.value(parentType).toString());
        evidence->setURL2(row.value(url2).toString());
        evidence->setUA2(row.value(ua2).toString());
        evidence->setUA(row.value(ua).toString());
        evidence->setRowId(row.value(id).toInt());
        // Passes the address of the caller's own connection object, not a copy.
        evidence->setDatabase(&db);
        if (!evidence->url().isEmpty())
            evidence->setDomain(Util::getDomain(evidence->url()));
        // The archive is located by uid, not by the stored file path: root /e and uid A1 give
        // /e/A1, and the summary is that path with the suffix added.
        const QString base = evidenceRoot + QLatin1Char('/') + uid;
        evidence->setArchive(new FileInfo(base, evidence));
        evidence->setSummary(new FileInfo(QFileInfo(base + FileInfo::SummarySuffix), evidence));

        if (rowType == archiveKey)
            archives.append(evidence);
        else
            evidences.append(evidence);
    }
    acquisition->setEvidences(evidences);
    acquisition->setEvidencesArchives(archives);
}
