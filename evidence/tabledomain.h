#pragma once
// Names and statements of the table "Domain".
#include <QSqlDatabase>
#include <QString>

class TableDomain
{
public:
    TableDomain();

    void Create(QSqlDatabase& db);
    int Add(const QString& domain, QSqlDatabase& db);

    QString tableName;
    QString url;
    QString whoisRecordRaw;
    QString whoisRecordQueryTimeStampUtc;
    QString id;
};
