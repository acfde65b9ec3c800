#pragma once
// The workspace diary: dated text entries, oldest first.
#include "tableentrylist.h"

class TableDiary : public TableEntryList
{
    Q_OBJECT
public:
    explicit TableDiary(QObject* parent);

public slots:
    void add(QString text);
    void remove(QVariant entry);
    void updateName(QVariant entry, QString text);
};
