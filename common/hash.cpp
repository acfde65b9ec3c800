/*
 * Turns texts into short CRC-32 strings and files into hex digests. FileChecksum reads in blocks,
 * through OpenSSL for SHA-256 and through QCryptographicHash for other algorithms or when OpenSSL
 * cannot be set up.
 */
#include "hash.h"
#include "logcommon.h"

#include <QDebug>
#include <QFile>
#include <zlib.h>
#include <openssl/evp.h>

QString Hash::crc(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // A null buffer yields zlib's starting value, 0, which is also the result for an empty text.
    uLong value = crc32(0L, nullptr, 0);
    value = crc32(value, reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uInt>(bytes.size()));
    QString out;
    // setNum does not pad, so a value of 0x1f gives "1f". Padding it would change the identity
    // texts of stored objects.
    out.setNum(static_cast<quint32>(value), 16);
    return out;
}

QString Hash::FileChecksum(const QString& path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Large blocks: the executables hashed at start-up are tens of MiB.
    QByteArray block(1 << 20, Qt::Uninitialized);
    // The same digest several times faster where the processor has SHA
    // instructions; the executables' hashes hold up the start otherwise.
    if (algorithm == QCryptographicHash::Sha256) {
        EVP_MD_CTX* context = EVP_MD_CTX_new();
        // If this fails, nothing has been read yet, so the general path below still starts at the
        // first byte.
        if (context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1) {
            bool ok = true;
            for (;;) {
                const qint64 got = file.read(block.data(), block.size());
                if (got <= 0) {
                    // 0 is the end of the file; a negative count is a read error, and the digest
                    // of a partly read file must not be returned.
                    ok = got == 0;
                    break;
                }
                if (EVP_DigestUpdate(context, block.constData(), size_t(got)) != 1) {
                    qCWarning(lcCommon) << "Hash::FileChecksum digest update failed" << path;
                    ok = false;
                    break;
                }
            }
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int length = 0;
            ok = ok && EVP_DigestFinal_ex(context, digest, &length) == 1;
            EVP_MD_CTX_free(context);
            if (!ok)
                return QString();
            return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
        }
        // Also reached with a null context, which EVP_MD_CTX_free accepts.
        EVP_MD_CTX_free(context);
    }
    QCryptographicHash hash(algorithm);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            return QString();
        if (got == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), got));
    }
    return QString::fromLatin1(hash.result().toHex());
}
