/*
 * Keeps the custody table's names beside calls that each work on a connection passed in by the
 * caller; TableEvidence::Create takes tableName and id from an instance to build its foreign key.
 */
#pragma once
// Names and statements of the table "ChainOfCustody".
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QString>

class Event;

class TableChainOfCustody
{
public:
    TableChainOfCustody();

    void Create(QSqlDatabase& db);
    void Add(Event* event, QSqlDatabase& db);
    QSharedPointer<Event> Last(QSqlDatabase& db);
    QSharedPointer<Event> Exist(const QString& id, QSqlDatabase& db);

    QString tableName;
    QString evidenceHashSha2_256;
    QString evidenceFilename;
    QString url;
    QString remoteIp;
    QString sourceIp;
    QString eventDescription;
    QString eventType;
    QString timeStampUtc;
    QString id;
};
