/*
 * Forwards the diary's slots to the TableEntryList base, with add() stamping each entry with the
 * current UTC time in milliseconds since the epoch.
 */
#include "tablediary.h"

#include <QDateTime>

TableDiary::TableDiary(QObject* parent)
    : TableEntryList("TableDiary", QStringLiteral("Diary"), QStringLiteral("TimeStamp"), true, false, parent)
{
}

void TableDiary::add(QString text)
{
    addEntry(QDateTime::currentDateTimeUtc().toMSecsSinceEpoch(), text, false);
}

void TableDiary::remove(QVariant entry)
{
    removeEntry(entry);
}

void TableDiary::updateName(QVariant entry, QString text)
{
    updateEntryName(entry, text);
}
