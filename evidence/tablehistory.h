#pragma once
// Names of the table "History"; the acquisition database writes its rows.
#include <QString>

class TableHistory
{
public:
    TableHistory();

    QString tableName;
    QString userRequestUrl;
    QString urlErrorCode;
    QString urlErrorCodeDescrption;
    QString domainId;
    QString id;
};
