/*
 * Sets the fixed table and column names; "Descrption" is part of a name, so its spelling matters.
 */
#include "tablehistory.h"

TableHistory::TableHistory()
    : tableName(QStringLiteral("History"))
    , userRequestUrl(QStringLiteral("User_Request_Url"))
    , urlErrorCode(QStringLiteral("URL_ErrorCode"))
    , urlErrorCodeDescrption(QStringLiteral("URL_ErrorCode_Descrption"))
    , domainId(QStringLiteral("Domain_ID"))
    , id(QStringLiteral("ID"))
{
}
