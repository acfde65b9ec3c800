#pragma once
// MD5, SHA2-256 and SHA3-256 of one file, as lower-case hexadecimal.
#include <QFileInfo>
#include <QObject>
#include <QString>

class HashInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString sha2_256 READ sha2_256 WRITE setSha2_256 NOTIFY sha2_256Changed)
    Q_PROPERTY(QString sha3_256 READ sha3_256 WRITE setSha3_256 NOTIFY sha3_256Changed)
    Q_PROPERTY(QString md5 READ md5 WRITE setMd5 NOTIFY md5Changed)
    Q_PROPERTY(
        QString sha2_256Truncated READ sha2_256Truncated WRITE setSha2_256Truncated NOTIFY sha2_256TruncatedChanged)
public:
    explicit HashInfo(QObject* parent = nullptr);

    // Reads the file once and feeds the three digests in parallel. A file that
    // cannot be opened or read to its end leaves the digests as they were.
    bool load(const QFileInfo& file);

    // The three digests of a file in one read: md5, sha2-256, sha3-256.
    static bool digestFile(const QString& path, QString& md5, QString& sha2_256, QString& sha3_256);

    QString sha2_256() const { return m_sha2_256; }
    QString sha3_256() const { return m_sha3_256; }
    QString md5() const { return m_md5; }
    QString sha2_256Truncated() const;

    void setSha2_256(const QString& value);
    void setSha3_256(const QString& value);
    void setMd5(const QString& value);
    void setSha2_256Truncated(const QString& value);

signals:
    void sha2_256Changed();
    void sha3_256Changed();
    void md5Changed();
    void sha2_256TruncatedChanged();

private:
    QString m_sha2_256;
    QString m_sha3_256;
    QString m_md5;
};
