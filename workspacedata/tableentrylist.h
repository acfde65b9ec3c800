#pragma once
// Shared layout of the diary, to-do and history lists: a table of (ID, second
// column, Entry) rows shown as ObjectBase entries and written straight through.
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

class ObjectBase;
class WorkspaceDatabase;

class TableEntryList : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList entries READ entries WRITE setEntries NOTIFY entriesChanged)

public:
    QVariantList entries() const { return m_entries; }
    // Writing the list from Qt Quick changes nothing.
    void setEntries(const QVariantList&) {}

signals:
    void entriesChanged();

protected:
    // timeStamped: the second column holds a creation time (else a done flag);
    // newestFirst: entries are put at the front of the list.
    TableEntryList(const char* className, const QString& table, const QString& secondColumn, bool timeStamped,
                   bool newestFirst, QObject* parent);

    void addEntry(const QVariant& secondValue, const QString& text, bool checked);
    void removeEntry(const QVariant& entry);
    void updateEntryName(const QVariant& entry, const QString& text);
    void updateEntryChecked(const QVariant& entry, bool checked);

    const QString m_table;
    const QString m_secondColumn;
    const QString m_entryColumn = QStringLiteral("Entry");
    const QString m_idColumn = QStringLiteral("ID");
    QVariantList m_entries;
    WorkspaceDatabase* m_workspace = nullptr;

private:
    static ObjectBase* entryObject(const QVariant& entry);
    static int entryId(const ObjectBase* entry);
    void place(ObjectBase* entry);

    QString logName(const char* operation) const;

    const char* m_className;
    const bool m_timeStamped;
    const bool m_newestFirst;
};
