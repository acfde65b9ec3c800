/*
 * Declares the evidence table's column names and the calls that use them; the connection always
 * comes from the caller, and the names are filled in by the constructor.
 */
#pragma once
// Names and statements of the table "Evidence".
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QString>

class Acquisition;
class Event;
class EvidenceFile;
class SessionInfo;
class Storage;
class TableChainOfCustody;

class TableEvidence
{
public:
    TableEvidence();

    void Create(TableChainOfCustody& custody, QSqlDatabase& db);
    void Add(Event* event, QSharedPointer<SessionInfo> session, QSqlDatabase& db);
    QSharedPointer<EvidenceFile> Exist(QSharedPointer<EvidenceFile> file, QSqlDatabase& db);
    void Get(QSqlDatabase& db, Acquisition* acquisition, QSharedPointer<Storage> storage, const bool& allRows);

    QString tableName;
    QString id;
    QString eventId;
    QString evidenceId;
    QString caseId;
    QString acquisitionId;
    QString timeStampUtc;
    QString url;
    QString type;
    // Type of the event the file belongs to, whereas type is that of the file itself.
    QString parentType;
    QString url2;
    QString ua;
    QString ua2;
    QString description;
    QString fileName;
    QString filePath;
    QString md5;
    QString sha3_256;
    QString sha2_256;
    // Holds the bytes of PNG files; other files leave it an empty text.
    QString image;
};
