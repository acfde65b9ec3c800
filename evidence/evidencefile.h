/*
 * Ties a path on disk to an evidence type and a uid, and keeps the FileInfo that the constructor
 * makes from that path. Creating that record reads and hashes an existing file, so constructing
 * this object takes time in proportion to the file's size.
 */
#pragma once
// A file stored as evidence, with its measured record.
#include <QFileInfo>
#include <QObject>
#include <QString>

#include "enums.h"

class FileInfo;

class EvidenceFile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Path READ path WRITE setPath NOTIFY PathChanged)
    Q_PROPERTY(QString RelativePath READ relativePath WRITE setRelativePath NOTIFY RelativePathChanged)
public:
    // An empty uid is replaced by a fresh one. Cutting the root leaves the separator in place:
    // "/case/a.txt" with root "/case" gives the relative path "/a.txt".
    EvidenceFile(const QString& path, const QString& root, const Enums::EvidenceType& type, const QString& uid,
                 QObject* parent = nullptr);

    QString Uid;
    QString EventId;
    Enums::EvidenceType Type = Enums::EvidenceType::Unknown;
    QString Path;
    QString RelativePath;

    QString path() const { return Path; }
    void setPath(const QString& value) { Path = value; }
    QString relativePath() const { return RelativePath; }
    void setRelativePath(const QString& value) { RelativePath = value; }

    QString FileName() const { return m_info.fileName(); }
    // baseName() stops at the first dot, so "a.tar.gz" gives "a".
    QString FileNameWithoutExtension() const { return m_info.baseName(); }
    FileInfo* fileInfo() const { return m_fileInfo; }
    void setFileInfo(FileInfo* info) { m_fileInfo = info; }

signals:
    void PathChanged();
    void RelativePathChanged();

private:
    FileInfo* m_fileInfo = nullptr;
    QFileInfo m_info;
};
