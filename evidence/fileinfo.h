/*
 * Gathers what is known of one stored file, to be shown through Qt properties or saved as a
 * summary. Digests and time stamps live in two child objects that are created whichever
 * constructor is used, so hashInfo() and blockChain() do not return null. The birth time is
 * exposed as a property in text form only.
 */
#pragma once
// The record of one stored file: name, path, size, birth time, its three
// digests and its blockchain time stamps.
#include <QDateTime>
#include <QFileInfo>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include "blockchain.h"
#include "hashinfo.h"

class SessionInfo;

class FileInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HashInfo* hashInfo READ hashInfo WRITE setHashInfo NOTIFY hashInfoChanged)
    Q_PROPERTY(BlockChain* blockChain READ blockChain WRITE setBlockChain NOTIFY blockChainChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY filePathChanged)
    Q_PROPERTY(qint64 size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(
        QString birthTimeUTCString READ birthTimeUTCString WRITE setBirthTimeUTCString NOTIFY birthTimeUTCStringChanged)
public:
    // An empty record with both children in place; the other two constructors delegate to it
    // before filling anything in.
    explicit FileInfo(QObject* parent = nullptr);
    // Measures and hashes the file now.
    FileInfo(const QFileInfo& file, QObject* parent);
    // Rebuilds the record from the file's summary and time-stamp file.
    FileInfo(const QString& path, QObject* parent);

    static QString SummarySuffix;

    QJsonObject createFileInfo(const FileInfo& info) const;
    QString saveSummaryJson(const QString& filePath, const QString& reportPath, SessionInfo* session,
                            const bool& withWebInfo, const QString& url, const QString& domain);

    HashInfo* hashInfo() const { return m_hashInfo; }
    // Present for the property's WRITE part: the argument is ignored and the call is logged as
    // critical.
    void setHashInfo(HashInfo*);
    BlockChain* blockChain() const { return m_blockChain; }
    void setBlockChain(BlockChain*);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& value);
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& value);
    qint64 size() const { return m_size; }
    void setSize(const qint64& value);
    QDateTime birthTimeUTC() const { return m_birthTimeUTC; }
    void setBirthTimeUTC(const QDateTime& value);
    QString birthTimeUTCString() const;
    // Ignored, since the text is derived from m_birthTimeUTC; use setBirthTimeUTC().
    void setBirthTimeUTCString(const QString&) {}

signals:
    void hashInfoChanged();
    void blockChainChanged();
    void fileNameChanged();
    void filePathChanged();
    void sizeChanged();
    void birthTimeUTCStringChanged();

private:
    // A QObject child of this record, deleted along with it.
    HashInfo* m_hashInfo = nullptr;
    BlockChain* m_blockChain = nullptr;
    QString m_fileName;
    QString m_filePath;
    // In bytes; 0 stands for an empty file as well as a missing one.
    qint64 m_size = 0;
    // Invalid when the file was missing or its file system gave no usable time.
    QDateTime m_birthTimeUTC;
};
