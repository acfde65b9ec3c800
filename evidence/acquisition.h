/*
 * Declares the object that holds one acquisition's properties, its evidence lists, its metadata
 * and its database, and that closes the acquisition at the end. Most state is exposed as Qt
 * properties whose setters announce changes by signal. The static methods work on the folder and
 * archive named by a Storage and need no Acquisition object; Finalize ties them to the object's
 * evidences and leaves the resulting archive and summary in it.
 */
#pragma once
// One evidence-collection session inside a case.
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QTime>

#include "fileinfo.h"

// Names are enough here because the header uses these types only through pointers. The
// QSharedPointer to the database takes its deleter in openDb, where the full type is known.
class AcquisitionDatabase;
class Evidence;
class SessionInfo;
class Storage;
class Telemetry;

// Being a QObject, it cannot be copied and is passed by pointer. A parent, such as the Case given
// by GetAcquisitions, deletes it together with its other children.
class Acquisition : public QObject
{
    Q_OBJECT
    Q_PROPERTY(FileInfo* archive READ archive WRITE setArchive NOTIFY archiveChanged)
    Q_PROPERTY(FileInfo* summary READ summary WRITE setSummary NOTIFY summaryChanged)
    Q_PROPERTY(QString investigator READ investigator WRITE setInvestigator NOTIFY investigatorChanged)
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(QString ip READ ip WRITE setIP NOTIFY ipChanged)
    Q_PROPERTY(QString comment READ comment WRITE setComment NOTIFY commentChanged)
    Q_PROPERTY(QString userAgent READ userAgent WRITE setUserAgent NOTIFY userAgentChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString startedAtString READ startedAtString WRITE setStartedAtString NOTIFY startedAtChanged)
    Q_PROPERTY(QString endedAtString READ endedAtString WRITE setEndedAtString NOTIFY endedAtChanged)
    Q_PROPERTY(QString version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(bool doVideoRecording READ doVideoRecording WRITE setDoVideoRecording NOTIFY doVideoRecordingChanged)
    Q_PROPERTY(bool doAutomaticScreenshots READ doAutomaticScreenshots WRITE setDoAutomaticScreenshots NOTIFY
                   doAutomaticScreenshotsChanged)
    Q_PROPERTY(bool doNetworkTraffic READ doNetworkTraffic WRITE setDoNetworkTraffic NOTIFY doNetworkTrafficChanged)
    Q_PROPERTY(bool doOnlineReports READ doOnlineReports WRITE setDoOnlineReports NOTIFY doOnlineReportsChanged)
    Q_PROPERTY(bool doAutomaticTests READ doAutomaticTests WRITE setDoAutomaticTests NOTIFY doAutomaticTestsChanged)
    Q_PROPERTY(bool doExtractObjects READ doExtractObjects WRITE setDoExtractObjects NOTIFY doExtractObjectsChanged)
    Q_PROPERTY(bool isTorEnabled READ isTorEnabled WRITE setIsTorEnabled NOTIFY isTorEnabledChanged)
    Q_PROPERTY(QList<QObject*> evidences READ evidences WRITE setEvidences NOTIFY evidencesChanged)
    Q_PROPERTY(QString startedAtMsec READ startedAtMsec CONSTANT)
    Q_PROPERTY(QString endedAtMsec READ endedAtMsec CONSTANT)
public:
    // A new object counts as started at once: it gets the current UTC time and a fresh uid.
    explicit Acquisition(QObject* parent = nullptr);
    ~Acquisition() override;

    static QString Prefix;

    // Null until set, either by Finalize or when the acquisition is read from its database.
    FileInfo* archive() const { return m_archive; }
    void setArchive(FileInfo* value);
    FileInfo* summary() const { return m_summary; }
    void setSummary(FileInfo* value);
    QString investigator() const { return m_investigator; }
    void setInvestigator(const QString& value);
    QString uid() const { return m_uid; }
    void setUid(const QString& value);
    QString ip() const { return m_ip; }
    void setIP(const QString& value);
    QString comment() const { return m_comment; }
    void setComment(const QString& value);
    QString userAgent() const { return m_userAgent; }
    void setUserAgent(const QString& value);
    QString name() const { return m_name; }
    void setName(const QString& value);
    QString version() const { return m_version; }
    void setVersion(const QString& value);

    // The getter gives text for display, but the setter expects milliseconds since the epoch as
    // digits, so the getter's result must not be fed back into it. The same holds for the end
    // time.
    QString startedAtString() const;
    void setStartedAtString(const QString& value);
    QString endedAtString() const;
    void setEndedAtString(const QString& value);
    // These two give the digits that the string setters accept.
    QString startedAtMsec() const;
    QString endedAtMsec() const;
    QDateTime startedAt() const { return m_startedAt; }
    // Shares startedAtChanged with setStartedAtString, as both write the same field.
    void setStartedAt(const QDateTime& value);
    QDateTime endedAt() const { return m_endedAt; }
    void setEndedAt(const QDateTime& value);

    // The span as a time of day; invalid for a span of a day or more, which
    // a time of day cannot show (durationText shows those).
    QTime duration() const;
    // Milliseconds from start to end; 0 when either time is missing.
    qint64 durationMsec() const;
    // "HH:mm:ss" with the hours running past 24.
    QString durationText() const;

    // CollectMeta reads this switch: when it is off, no video file is hashed and the metadata
    // holds a note in place of the folder.
    bool doVideoRecording() const { return m_doVideoRecording; }
    void setDoVideoRecording(const bool& value);
    bool doAutomaticScreenshots() const { return m_doAutomaticScreenshots; }
    void setDoAutomaticScreenshots(const bool& value);
    // When this is off, CollectMeta neither starts tshark nor records the capture and key files.
    bool doNetworkTraffic() const { return m_doNetworkTraffic; }
    void setDoNetworkTraffic(const bool& value);
    bool doOnlineReports() const { return m_doOnlineReports; }
    void setDoOnlineReports(const bool& value);
    bool doAutomaticTests() const { return m_doAutomaticTests; }
    void setDoAutomaticTests(const bool& value);
    bool doExtractObjects() const { return m_doExtractObjects; }
    void setDoExtractObjects(const bool& value);
    bool isTorEnabled() const { return m_isTorEnabled; }
    void setIsTorEnabled(const bool& value);

    // On a non-const object this overload is chosen, and changes made through the reference send
    // no evidencesChanged. Use addEvidence or setEvidences where listeners have to know; the const
    // overload returns a copy of the list.
    QList<QObject*>& evidences() { return m_evidences; }
    QList<QObject*> evidences() const { return m_evidences; }
    void setEvidences(const QList<QObject*>& value);
    QList<QObject*>& evidencesArchive() { return m_evidencesArchive; }
    void setEvidencesArchives(const QList<QObject*>& value);
    // Stores the bare pointer and takes no ownership, so the evidence must outlive its place in
    // the list.
    void addEvidence(Evidence* evidence);
    void addEvidenceArchive(Evidence* evidence);

    // Null until openDb or setDatabase is called. Several acquisitions may share one database,
    // which stays open as long as one of them holds it.
    QSharedPointer<AcquisitionDatabase> database() const { return m_database; }
    void setDatabase(QSharedPointer<AcquisitionDatabase> db) { m_database = db; }
    void openDb(const QString& path);
    // Filled in place by AcquisitionDatabase::CollectMeta, with the column names of the metadata
    // table as keys.
    QMap<QString, QString>& metadata() { return m_metadata; }

    // Closes the acquisition: unpacks the evidence zips, reduces the folder
    // to its records, writes the report, the summary and its time stamp.
    // False, with nothing erased, when the archive is missing or does not
    // hold the acquisition folder intact.
    bool Finalize(SessionInfo* session, Storage* storage, Telemetry* telemetry, const QString& exportFolder);

    // Zips the acquisition folder beside it; false when the ids are not of
    // the id form or the archive could not be written.
    static bool CreateArchive(Storage* storage);
    // Deletes the files that are not records, then the subfolders left without files. False when
    // the ids or the folder are refused, or when something could not be removed. Call it only
    // after verifyArchive has returned true.
    static bool eraseAcquisitionDir(Storage* storage);
    // Writes a tab-separated list of the files beside path, with sizes, times and hashes, to path
    // itself.
    static void CreateHashList(const QString& path, const bool& recursive);
    // True when the archive reads back intact and holds every file now in
    // the acquisition folder under its relative path and size.
    static bool verifyArchive(Storage* storage);

signals:
    void archiveChanged();
    void summaryChanged();
    void investigatorChanged();
    void uidChanged();
    void ipChanged();
    void commentChanged();
    void userAgentChanged();
    void nameChanged();
    // Sent by both start time setters, so it covers startedAt and startedAtString alike.
    void startedAtChanged();
    void endedAtChanged();
    void versionChanged();
    void doVideoRecordingChanged();
    void doAutomaticScreenshotsChanged();
    void doNetworkTrafficChanged();
    void doOnlineReportsChanged();
    void doAutomaticTestsChanged();
    void doExtractObjectsChanged();
    void isTorEnabledChanged();
    // Sent by addEvidence and by setEvidences when the list differs. The separate archive list has
    // no signal.
    void evidencesChanged();

private:
    // Not deleted by this class directly; the objects made by Finalize and GetAcquisitions have
    // the acquisition as their QObject parent.
    FileInfo* m_archive = nullptr;
    FileInfo* m_summary = nullptr;
    QString m_investigator;
    QString m_uid;
    QString m_ip;
    QString m_comment;
    QString m_userAgent;
    QString m_name;
    QString m_version;
    QDateTime m_startedAt;
    // Invalid until a setter is called, which makes durationMsec return 0.
    QDateTime m_endedAt;
    bool m_doVideoRecording = true;
    bool m_doAutomaticScreenshots = false;
    bool m_doNetworkTraffic = true;
    // The constructor does not assign this switch, so the value here is the one a new object
    // starts with.
    bool m_doOnlineReports = false;
    bool m_doAutomaticTests = false;
    bool m_doExtractObjects = false;
    bool m_isTorEnabled = false;
    // Holds QObject pointers so that it can serve as a property; Finalize casts each back to
    // Evidence and passes over those that are something else.
    QList<QObject*> m_evidences;
    QList<QObject*> m_evidencesArchive;
    QSharedPointer<AcquisitionDatabase> m_database;
    QMap<QString, QString> m_metadata;
};
