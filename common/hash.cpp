#include "hash.h"

#include <QFile>
#include <zlib.h>

QString Hash::crc(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    uLong value = crc32(0L, nullptr, 0);
    value = crc32(value, reinterpret_cast<const Bytef *>(bytes.constData()), static_cast<uInt>(bytes.size()));
    QString out;
    out.setNum(static_cast<quint32>(value), 16);
    return out;
}

QString Hash::FileChecksum(const QString &path, QCryptographicHash::Algorithm algorithm)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // Large blocks: the executables hashed at start-up are tens of MiB.
    QCryptographicHash hash(algorithm);
    QByteArray block(1 << 20, Qt::Uninitialized);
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
