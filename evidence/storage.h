#pragma once
// Folder and file names of the evidence store. Every path is computed anew
// from the data root and the ids the session holds at the time of the call.
#include <QObject>
#include <QString>

#include "enums.h"

class SessionInfo;

class Storage : public QObject
{
    Q_OBJECT
public:
    // Owned by its QObject parent or by the QSharedPointer it is handed in,
    // never both: a store that travels in a shared pointer is built without a
    // parent.
    explicit Storage(SessionInfo* session, QObject* parent = nullptr);
    Storage(SessionInfo* session, const QString& root, const bool& makeAcquisitionTree, QObject* parent = nullptr);

    static QString archiveSuffix;
    static QString reportSuffix;
    static QString evidencesDir;
    static QString hashListSuffix;
    static QString dbSuffix;

    QString CaseDirecotry() const;
    QString AcquisitionDirectory() const;
    QString AcquisitionDbFile() const;
    QString EvidenceRootDirectory() const;
    QString TempDirectory() const;
    QString UserDirectory() const;
    QString VideoPath() const;
    QString VideoLog() const;
    QString ReportFileName() const;
    QString ArtifactsBrowserSSLLog() const;

    QString EvidencePath(const int& index, const Enums::EvidenceType& type, const QString& dir,
                         const Enums::SideTypes& side);
    void CreateCaseFolder();
    void CreateCaseWorkspaceFolder();
    // Removes the acquisition folder; refuses (false) when the session's ids
    // are not of the id form or the folder would not lie inside its case folder.
    bool Erase();

    QString separator() const { return m_separator; }
    QString dataRoot() const { return m_dataRoot; }
    SessionInfo* session() const { return m_session; }

    // "<prefix>yyyyMMdd-HHmmsszzzUTC", nothing before or after.
    static bool isId(const QString& prefix, const QString& id);
    // True when the session's case and acquisition ids both have the id form.
    bool hasAcquisitionIds() const;
    // Removes `folder` recursively only when it lies strictly inside
    // `container` (after resolving links) and is not itself a link.
    static bool removeTreeInside(const QString& folder, const QString& container);
    // True when `path` lies strictly inside `container` once both are resolved.
    static bool isInside(const QString& path, const QString& container);

private:
    QString base() const;

    QString m_separator;
    QString m_dataRoot;
    SessionInfo* m_session = nullptr;
};
