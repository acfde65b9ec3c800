#include "tabletodo.h"

TableToDo::TableToDo(QObject* parent)
    : TableEntryList("TableToDo", QStringLiteral("ToDo"), QStringLiteral("IsDone"), false, false, parent)
{
}

void TableToDo::add(bool checked, QString text)
{
    // The checked state goes in twice, as 1 or 0 and as a bool.
    addEntry(checked ? 1 : 0, text, checked);
}

void TableToDo::remove(QVariant entry)
{
    removeEntry(entry);
}

void TableToDo::updateName(QVariant entry, QString text)
{
    updateEntryName(entry, text);
}

void TableToDo::updateChecked(QVariant entry, bool checked)
{
    updateEntryChecked(entry, checked);
}
