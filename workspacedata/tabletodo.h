#pragma once
// The workspace to-do list: text entries with a done flag, oldest first.
#include "tableentrylist.h"

class TableToDo : public TableEntryList
{
    Q_OBJECT
public:
    explicit TableToDo(QObject* parent);

public slots:
    void add(bool checked, QString text);
    void remove(QVariant entry);
    void updateName(QVariant entry, QString text);
    void updateChecked(QVariant entry, bool checked);
};
