#pragma once
// The SQLite database of one case, holding the table "Cases".
#include <QEnableSharedFromThis>
#include <QList>
#include <QSharedPointer>
#include <QSqlDatabase>
#include <QString>

#include "tablecase.h"

class Case;
class QObject;
class SessionInfo;
class Storage;

class CaseDatabase : public QEnableSharedFromThis<CaseDatabase>
{
public:
    CaseDatabase(QSharedPointer<Storage> storage, const QString& connectionName);
    ~CaseDatabase();
    CaseDatabase(const CaseDatabase&) = delete;
    CaseDatabase& operator=(const CaseDatabase&) = delete;

    void Close();
    void AddCase(Case* c, SessionInfo* session);
    void UpdateCase(Case* c);
    QList<QObject*> GetCases(QSharedPointer<Storage> storage, QObject* parent);

    QString path() const { return m_path; }
    QString connectionName() const { return m_connectionName; }
    QSqlDatabase& connection() { return m_connection; }

private:
    QString m_path;
    QSqlDatabase m_connection;
    TableCase m_cases;
    QSharedPointer<Storage> m_storage;
    QString m_connectionName;
    // One registration per object, so a second database of the same case
    // never disables the first one's connection.
    QString m_registeredName;
};
