#pragma once
// The workspace history: dated text entries, newest first.
#include "tableentrylist.h"

class TableHistorySimple : public TableEntryList
{
    Q_OBJECT
public:
    explicit TableHistorySimple(QObject* parent);

public slots:
    void add(QString text);
    void remove(QVariant entry);
};
