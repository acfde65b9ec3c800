/*
 * Describes a case to QML and to the case database: its identity, names, state, dates, summary and
 * archive files, and the acquisitions found for it. Dates are kept as QDateTime and shown to QML
 * as formatted strings. addToDb and updateInDb pass the whole object to the database when called,
 * while getAcquisitions goes the other way and rebuilds the list from disk.
 */
#pragma once
// A case: the acquisitions of one investigation.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "fileinfo.h"

class Acquisition;
class CaseDatabase;
class SessionInfo;
class Storage;

class Case : public QObject
{
    Q_OBJECT
    Q_PROPERTY(FileInfo* summary READ summary WRITE setSummary NOTIFY summaryChanged)
    Q_PROPERTY(FileInfo* archive READ archive WRITE setArchive NOTIFY archiveChanged)
    Q_PROPERTY(QString internalId READ internalId WRITE setInternalId NOTIFY internalIdChanged)
    Q_PROPERTY(QString externalId READ externalId WRITE setExternalId NOTIFY externalIdChanged)
    Q_PROPERTY(QString internalName READ internalName WRITE setInternalName NOTIFY internalNameChanged)
    Q_PROPERTY(QString externalName READ externalName WRITE setExternalName NOTIFY externalNameChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString owner READ owner WRITE setOwner NOTIFY ownerChanged)
    Q_PROPERTY(
        QString creationDateString READ creationDateString WRITE setCreationDateString NOTIFY creationDateChanged)
    Q_PROPERTY(QString state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(bool doOnlineReports READ doOnlineReports WRITE setDoOnlineReports NOTIFY doOnlineReportsChanged)
    Q_PROPERTY(QString lastEditString READ lastEditString WRITE setLastEditString NOTIFY lastEditChanged)
    Q_PROPERTY(QString tillDate READ tillDate WRITE setTillDate NOTIFY tillDateChanged)
public:
    explicit Case(QObject* parent = nullptr);
    ~Case() override;

    // Starts each generated internal id. CaseDatabase tests ids against its own literal "C-", so
    // the two have to change together.
    static QString Prefix;

    FileInfo* summary() const { return m_summary; }
    // The pointer is stored as given and the destructor does not delete it; its lifetime rests
    // with its parent or its creator. The same holds for the archive.
    void setSummary(FileInfo* value);
    FileInfo* archive() const { return m_archive; }
    void setArchive(FileInfo* value);
    QString internalId() const { return m_internalId; }
    void setInternalId(const QString& value);
    QString externalId() const { return m_externalId; }
    void setExternalId(const QString& value);
    QString internalName() const { return m_internalName; }
    void setInternalName(const QString& value);
    QString externalName() const { return m_externalName; }
    void setExternalName(const QString& value);
    QString description() const { return m_description; }
    void setDescription(const QString& value);
    QString owner() const { return m_owner; }
    void setOwner(const QString& value);
    QString state() const { return m_state; }
    void setState(const QString& value);
    bool isClosed() const;
    bool doOnlineReports() const { return m_doOnlineReports; }
    void setDoOnlineReports(const bool& value);
    QString creationDateString() const;
    // Ignores the text, so a write from QML has no effect; the date itself is changed through
    // setCreationDate.
    void setCreationDateString(const QString&) {}
    QString lastEditString() const;
    void setLastEditString(const QString&) {}
    QString tillDate() const;
    // Ignored as well, since the value is derived from the archive's creation time.
    void setTillDate(const QString&) {}

    QDateTime creationDate() const { return m_creationDate; }
    void setCreationDate(const QDateTime& value);
    QDateTime closureDate() const { return m_closureDate; }
    // Stored without a signal, and isClosed does not look at it.
    void setClosureDate(const QDateTime& value) { m_closureDate = value; }
    QDateTime lastEdit() const { return m_lastEdit; }
    void setLastEdit(const QDateTime& value);

    // Hands out the member itself, so a change made through it reaches the case without
    // acquisitionsChanged.
    QList<QObject*>& acquisitions() { return m_acquisitions; }
    void setAcquisitions(const QList<QObject*>& value);
    // Appends without looking for duplicates and leaves the acquisition's parent as it is, which
    // later decides whether getAcquisitions frees it.
    void AddAcquisition(Acquisition* acquisition);

    QSharedPointer<CaseDatabase> database() const { return m_database; }
    void setDatabase(QSharedPointer<CaseDatabase> db) { m_database = db; }
    void CreateDatabase(QSharedPointer<Storage> storage);
    // Without a database, this and updateInDb return with nothing stored and no error.
    void addToDb(SessionInfo* session);
    void updateInDb();
    // Rebuilds the list from the acquisition folders; a second call
    // replaces the list instead of adding to it.
    void getAcquisitions(QSharedPointer<SessionInfo> session, QSharedPointer<Storage> storage);

signals:
    void acquisitionsChanged();
    void internalIdChanged();
    void externalIdChanged();
    void internalNameChanged();
    void externalNameChanged();
    void descriptionChanged();
    void ownerChanged();
    void creationDateChanged();
    void stateChanged();
    void archiveChanged();
    void lastEditChanged();
    void tillDateChanged();
    void summaryChanged();
    void doOnlineReportsChanged();

private:
    // Null until CreateDatabase or setDatabase; its path also tells getAcquisitions where to
    // search.
    QSharedPointer<CaseDatabase> m_database;
    FileInfo* m_summary = nullptr;
    // In UTC; starts as the moment this object was constructed.
    QDateTime m_creationDate;
    QDateTime m_closureDate;
    // Passed to CaseDatabase by CreateDatabase, and set as the session's case id while
    // getAcquisitions runs.
    QString m_internalId;
    QString m_externalId;
    QString m_internalName;
    QString m_externalName;
    QString m_description;
    QString m_owner;
    QString m_state;
    // While this is null, tillDate gives an empty string.
    FileInfo* m_archive = nullptr;
    // Invalid until set; the constructor gives it no value.
    QDateTime m_lastEdit;
    QList<QObject*> m_acquisitions;
    bool m_doOnlineReports = false;
};
