/*
 * Stamps each new text with the current UTC time in milliseconds and leaves storing, ordering and
 * removal to TableEntryList.
 */
#include "tablehistorysimple.h"

#include <QDateTime>

TableHistorySimple::TableHistorySimple(QObject* parent)
    : TableEntryList("TableHistorySimple", QStringLiteral("History"), QStringLiteral("TimeStamp"), true, true, parent)
{
}

void TableHistorySimple::add(QString text)
{
    addEntry(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch(), text, false);
}

void TableHistorySimple::remove(QVariant entry)
{
    removeEntry(entry);
}
