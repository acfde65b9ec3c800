/*
 * Declares the mapping between Case objects and the rows of one table, with the names its
 * statements are built from.
 */
#pragma once
// Names and statements of the table "Cases".
#include <QList>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QString>

class Case;
class CaseDatabase;
class QObject;
class SessionInfo;
class Storage;

class TableCase
{
public:
    void Create(QSqlDatabase& db);
    void Add(Case* c, QSqlDatabase& db, SessionInfo* session);
    void Update(Case* c, QSqlDatabase& db);
    QList<QObject*> Get(QSqlDatabase& db, QSharedPointer<CaseDatabase> database, QSharedPointer<Storage> storage,
                        QObject* parent);

    // No constructor fills these strings: whoever creates a TableCase sets them before calling a
    // method.
    QString tableName;
    QString internalName;
    QString externalName;
    QString caseId;
    QString externalId;
    QString creationDate;
    QString closureDate;
    QString description;
    QString status;
    QString lastUpdate;
    QString owner;
    QString appVersion;
    QString appName;
    QString id;
};
