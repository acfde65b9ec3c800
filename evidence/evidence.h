/*
 * Offers an evidence record as Qt properties, so that QML can bind to it while C++ fills it
 * through the same setters. The text fields are plain stored values with a change signal, whereas
 * image and imageBase64 load themselves on the first read. The row id and the connection name kept
 * by setDatabase() are what that load works from.
 */
#pragma once
// One row of the Evidence table, for reports and Qt Quick; its picture is
// read from the database on first use.
#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>

#include "fileinfo.h"

class QSqlDatabase;

class Evidence : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(QString timeStampString READ timeStampString WRITE setTimeStampString NOTIFY timeStampChanged)
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY domainChanged)
    Q_PROPERTY(QString url READ url WRITE setURL NOTIFY urlChanged)
    Q_PROPERTY(QString url2 READ url2 WRITE setURL2 NOTIFY url2Changed)
    Q_PROPERTY(QString ua READ ua WRITE setUA NOTIFY uaChanged)
    Q_PROPERTY(QString ua2 READ ua2 WRITE setUA2 NOTIFY ua2Changed)
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QString imageBase64 READ imageBase64 WRITE setImageBase64 NOTIFY imageBase64Changed)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString parentType READ parentType WRITE setParentType NOTIFY parentTypeChanged)
    Q_PROPERTY(FileInfo* archive READ archive WRITE setArchive NOTIFY archiveChanged)
    Q_PROPERTY(FileInfo* summary READ summary WRITE setSummary NOTIFY summaryChanged)
public:
    // The uid is made at once from Prefix and a time stamp, and setUid() can replace it. A parent
    // that is an Acquisition also serves as the fallback source of the database connection.
    explicit Evidence(QObject* parent = nullptr);

    // EvidenceFile uses it too for the uids it makes, so both kinds are built from the same
    // prefix.
    static QString Prefix;

    QString uid() const { return m_uid; }
    void setUid(const QString& value);
    QString timeStampString() const;
    // Does nothing: the text is derived from m_timeStamp, so a change has to go through
    // setTimeStamp().
    void setTimeStampString(const QString&) {}
    QDateTime timeStamp() const { return m_timeStamp; }
    void setTimeStamp(const QDateTime& value);
    QString domain() const { return m_domain; }
    void setDomain(const QString& value);
    QString url() const { return m_url; }
    void setURL(const QString& value);
    QString url2() const { return m_url2; }
    void setURL2(const QString& value);
    QString ua() const { return m_ua; }
    void setUA(const QString& value);
    QString ua2() const { return m_ua2; }
    void setUA2(const QString& value);
    // Not const, because the first call may query the database and emit imageChanged.
    QImage image();
    void setImage(const QImage& value);
    QString imageBase64();
    // Replaces the text alone; setImage() is the call that changes picture and text together.
    void setImageBase64(const QString& value);
    void setImageByteArray(const QByteArray& bytes);
    QString fileName() const { return m_fileName; }
    void setFileName(const QString& value);
    QString filePath() const { return m_filePath; }
    void setFilePath(const QString& value);
    QString type() const { return m_type; }
    void setType(const QString& value);
    QString parentType() const { return m_parentType; }
    void setParentType(const QString& value);
    QString description() const { return m_description; }
    void setDescription(const QString& value);
    FileInfo* archive() const { return m_archive; }
    // Stores the bare pointer: no ownership is taken, and the record held before is not deleted.
    void setArchive(FileInfo* value);
    FileInfo* summary() const { return m_summary; }
    void setSummary(FileInfo* value);

    // Remembers the connection by its name: the database object may go (the
    // acquisition reopens its file) while this record lives on.
    void setDatabase(QSqlDatabase* db);
    int rowId() const { return m_rowId; }
    void setRowId(int id) { m_rowId = id; }

public slots:
    // Later calls return at once, whether or not the first one found a picture.
    void loadImage();

signals:
    void uidChanged();
    void blockchainChanged();
    void urlChanged();
    void url2Changed();
    void uaChanged();
    void ua2Changed();
    void domainChanged();
    void timeStampChanged();
    void typeChanged();
    void archiveChanged();
    void descriptionChanged();
    void imageChanged();
    void filePathChanged();
    void fileNameChanged();
    void imageBase64Changed();
    void summaryChanged();
    void parentTypeChanged();

private:
    QString m_uid;
    QDateTime m_timeStamp;
    QString m_domain;
    QString m_url;
    QString m_url2;
    QString m_ua;
    QString m_ua2;
    QString m_type;
    QString m_parentType;
    QString m_fileName;
    QString m_filePath;
    QString m_description;
    QImage m_image;
    // Filled by setImage() with the picture's PNG bytes in base64.
    QString m_imageBase64;
    // Key bound into the picture query; 0 until setRowId() is called.
    int m_rowId = 0;
    bool m_imageLoaded = false;
    // Empty when setDatabase() got null or was not called; loadImage() then goes straight to the
    // parent's connection.
    QString m_connectionName;
    FileInfo* m_archive = nullptr;
    FileInfo* m_summary = nullptr;
};
