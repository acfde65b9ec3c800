#pragma once
// The one symmetric cipher of the system (stored passwords, export files): a
// chained XOR keyed by 64 bits with optional compression and an integrity
// block. Not a standard cipher; its byte format is fixed because stored
// passwords and exported files must stay readable.
//
// Block: 0x03, flags (0x01 compressed, 0x02 CRC-16, 0x04 SHA-1), then the
// enciphered payload: random byte, integrity block, data.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class SimpleCrypt
{
public:
    enum CompressionPolicy {
        CompressIfSmaller = 0,
        CompressAlways = 1,
        CompressNever = 2
    };
    enum IntegrityCheck {
        NoCheck = 0,
        Checksum16 = 1,
        Sha1Digest = 2
    };
    enum ErrorState {
        NoError = 0,
        KeyMissing = 1,
        VersionMismatch = 2,
        IntegrityMismatch = 3
    };

    // Keyed with the "cipher_key" setting (SystemVars::cipherKey).
    SimpleCrypt();
    explicit SimpleCrypt(quint64 key);
    static SimpleCrypt CreateForBinary();

    void setKey(quint64 key);
    quint64 key() const { return m_key; }
    void splitKey();

    CompressionPolicy compressionPolicy() const { return m_compressionPolicy; }
    void setCompressionPolicy(CompressionPolicy policy) { m_compressionPolicy = policy; }
    IntegrityCheck integrityCheck() const { return m_integrityCheck; }
    void setIntegrityCheck(IntegrityCheck check) { m_integrityCheck = check; }
    ErrorState errorState() const { return m_errorState; }
    // Largest deciphered text accepted from a compressed block (bytes); a
    // larger one is refused before it is inflated. 0: as large as it claims.
    qint64 maxPlainSize() const { return m_maxPlainSize; }
    void setMaxPlainSize(qint64 bytes) { m_maxPlainSize = bytes; }

    QByteArray encryptToByteArray(QByteArray plain);
    QByteArray encryptToByteArray(const QString& text);
    QByteArray decryptToByteArray(QByteArray cipher);
    QByteArray decryptToByteArray(const QString& text);

    QString encryptToString(const QString& text);
    QString encryptToString(QByteArray plain);
    QString decryptToString(const QString& text);
    QString decryptToString(QByteArray cipher);

    // Whole-file forms; the target is replaced only once it is complete.
    // encryptFile returns whether the target was written; decryptFile whether
    // it deciphered and wrote it (on failure the target is left empty).
    bool encryptFile(const QString& source, const QString& target);
    bool decryptFile(const QString& source, const QString& target);

private:
    quint64 m_key = 0;
    QByteArray m_keyBytes;
    CompressionPolicy m_compressionPolicy = CompressIfSmaller;
    IntegrityCheck m_integrityCheck = Checksum16;
    ErrorState m_errorState = NoError;
    qint64 m_maxPlainSize = 0;
};
