#pragma once
// The workspace's free-text note: one row, every change written at once.
#include <QObject>
#include <QString>

class WorkspaceDatabase;

class TableNotes : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)

public:
    explicit TableNotes(QObject* parent);

    QString note() const { return m_note; }
    // Writes the row; emits nothing (the signal only serves bindings).
    void setNote(const QString& note);

signals:
    void noteChanged();

private:
    const QString m_table = QStringLiteral("Notes");
    const QString m_noteColumn = QStringLiteral("Note");
    const QString m_idColumn = QStringLiteral("ID");
    int m_rowId = 0;
    QString m_note;
    WorkspaceDatabase* m_workspace = nullptr;
};
