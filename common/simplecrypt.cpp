/*
 * Turns bytes or text into a keyed block and back, in memory or for whole files. Encryption
 * compresses, computes the integrity block over the result, puts a random byte in front and
 * enciphers it all; decryption undoes this in reverse and follows the flags in the block, not the
 * object's own settings. The string forms wrap the block in Base64, and the file forms add a
 * length prefix inside it. Key, policies and last error live in the object, so threads must not
 * share one without a lock.
 */
#include "simplecrypt.h"
#include "logcommon.h"

#include "filesystemutil.h"
#include "systemvars.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QtDebug>
#include <QtEndian>
#include <cstdlib>
#include <zlib.h>

namespace {
const char Version = 0x03;
const char FlagCompressed = 0x01;
const char FlagChecksum = 0x02;
const char FlagHash = 0x04;

// qUncompress grows its buffer for as long as the stream gives: a few bytes
// can claim gigabytes. This inflates at most the size the block declares (and
// at most `limit` when one is set), in steps, and refuses anything beyond it.
bool boundedUncompress(const QByteArray& data, qint64 limit, QByteArray* out)
{
    out->clear();
    if (data.size() < 4)
        return false;
    // qCompress puts the uncompressed size in front of the zlib stream as four big-endian bytes:
    // 00 00 01 00 announces 256.
    const quint32 declared = qFromBigEndian<quint32>(data.constData());
    if (data.size() == 4)
        return declared == 0; // what qCompress makes of nothing
    if (limit > 0 && qint64(declared) > limit)
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData() + 4));
    stream.avail_in = uInt(data.size() - 4);
    // Growing by at most 1 MiB a round ties memory to what the stream really delivers. A declared
    // 2,500,000 bytes is taken in rounds of 1,048,576, 1,048,576 and 402,848.
    const qsizetype step = 1 << 20;
    int status = Z_OK;
    while (status == Z_OK) {
        const qsizetype done = out->size();
        const qsizetype room = qMin<qsizetype>(step, qsizetype(declared) - done);
        if (room <= 0) {
            // Full: only the end of the stream may follow.
            char probe = 0;
            // One spare output byte tells the cases apart: still untouched at Z_STREAM_END, the
            // data fitted exactly; a byte written or any other status means refusal.
            stream.next_out = reinterpret_cast<Bytef*>(&probe);
            stream.avail_out = 1;
            status = inflate(&stream, Z_NO_FLUSH);
            if (status == Z_STREAM_END && stream.avail_out == 1)
                break;
            status = Z_DATA_ERROR;
            break;
        }
        out->resize(done + room);
        stream.next_out = reinterpret_cast<Bytef*>(out->data() + done);
        stream.avail_out = uInt(room);
        status = inflate(&stream, Z_NO_FLUSH);
        out->resize(done + room - qsizetype(stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            status = Z_DATA_ERROR; // the stream ends early
    }
    inflateEnd(&stream);
    // The declared size is an upper bound: a stream that ends properly with fewer bytes passes,
    // while one that breaks off loses its partial output.
    if (status != Z_STREAM_END) {
        out->clear();
        return false;
    }
    return true;
}
// Qt 5.13 stream format: a byte array is a 32-bit big-endian length and its bytes.
const int StreamVersion = 19;

void reseed()
{
    std::srand(static_cast<unsigned>(QDateTime::currentMSecsSinceEpoch() & 0xFFFF));
}

quint16 checksum(const QByteArray& data)
{
    return qChecksum(QByteArrayView(data), Qt::ChecksumIso3309);
}
} // namespace

// The key is copied at construction. SystemVars::loadSettings has to run first, since an object
// made earlier keeps the key it started with.
SimpleCrypt::SimpleCrypt()
    : SimpleCrypt(SystemVars::GetInstance()->cipherKey)
{
}

SimpleCrypt::SimpleCrypt(quint64 key)
    : m_key(key)
{
    reseed();
    splitKey();
}

// Blocks made with these settings carry the flags 0x01 | 0x04 = 0x05. An instance with other
// policies but the same key can still decipher them.
SimpleCrypt SimpleCrypt::CreateForBinary()
{
    SimpleCrypt crypt;
    crypt.setCompressionPolicy(CompressAlways);
    crypt.setIntegrityCheck(Sha1Digest);
    return crypt;
}

void SimpleCrypt::setKey(quint64 key)
{
    m_key = key;
    splitKey();
}

void SimpleCrypt::splitKey()
{
    // Least significant byte first, whatever the machine: key 0x0102030405060708 becomes 08 07 06
    // 05 04 03 02 01. Another order would make existing blocks unreadable.
    m_keyBytes.resize(8);
    for (int i = 0; i < 8; ++i)
        m_keyBytes[i] = static_cast<char>((m_key >> (8 * i)) & 0xFF);
}

QByteArray SimpleCrypt::encryptToByteArray(const QString& text)
{
    return encryptToByteArray(text.toUtf8());
}

QByteArray SimpleCrypt::encryptToByteArray(QByteArray plain)
{
    if (m_keyBytes.isEmpty()) {
        qCWarning(lcCommon) << "No key set.";
        m_errorState = KeyMissing;
        return QByteArray();
    }

    QByteArray data = plain;
    char flags = 0;
    if (m_compressionPolicy == CompressAlways) {
        data = qCompress(plain, 9);
        flags |= FlagCompressed;
    } else if (m_compressionPolicy == CompressIfSmaller) {
        // Short or dense input grows under qCompress, which adds its size field and zlib framing.
        // The flag is set only when the compressed form is kept.
        const QByteArray compressed = qCompress(plain, 9);
        if (compressed.size() < plain.size()) {
            data = compressed;
            flags |= FlagCompressed;
        }
    }

    QByteArray block;
    if (m_integrityCheck == Checksum16) {
        flags |= FlagChecksum;
        // Taken over the bytes as they are stored, after compression, so that decryption can
        // reject damage before it inflates anything.
        const quint16 sum = checksum(data);
        block.append(static_cast<char>(sum >> 8));
        block.append(static_cast<char>(sum & 0xFF));
    } else if (m_integrityCheck == Sha1Digest) {
        flags |= FlagHash;
        block = QCryptographicHash::hash(data, QCryptographicHash::Sha1);
    }

    QByteArray payload;
    payload.reserve(1 + block.size() + data.size());
    // Through the chaining this byte affects every byte after it, so equal texts can give
    // different blocks.
    payload.append(static_cast<char>(std::rand() & 0xFF));
    payload.append(block);
    payload.append(data);

    char last = 0;
    for (qsizetype i = 0; i < payload.size(); ++i) {
        // Each output byte mixes in the previous one. With key bytes 08 07 and payload 41 42
        // (hex), 41^08 gives 49 and 42^07^49 gives 0C.
        payload[i] = static_cast<char>(payload.at(i) ^ m_keyBytes.at(i % 8) ^ last);
        last = payload.at(i);
    }

    QByteArray result;
    result.reserve(payload.size() + 2);
    result.append(Version);
    result.append(flags);
    result.append(payload);
    m_errorState = NoError;
    return result;
}

// Expects Base64, as encryptToString returns it, whereas encryptToByteArray with a QString takes
// plain text and returns raw bytes.
QByteArray SimpleCrypt::decryptToByteArray(const QString& text)
{
    return decryptToByteArray(QByteArray::fromBase64(text.toLatin1()));
}

QByteArray SimpleCrypt::decryptToByteArray(QByteArray cipher)
{
    if (m_keyBytes.isEmpty()) {
        qCWarning(lcCommon) << "No key set.";
        m_errorState = KeyMissing;
        return QByteArray();
    }
    // Version, flags and the random byte are the least a block can hold; the steps below count on
    // all three.
    if (cipher.size() < 3)
        return QByteArray();
    if (cipher.at(0) != Version) {
        m_errorState = VersionMismatch;
        qCWarning(lcCommon) << "Invalid version or not a cyphertext.";
        return QByteArray();
    }

    const char flags = cipher.at(1);
    QByteArray data = cipher.mid(2);
    char last = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        // Saved before the overwrite because the next byte is chained to the cipher byte, not the
        // plain one: 0C^49^07 gives back 42.
        const char current = data.at(i);
        data[i] = static_cast<char>(current ^ last ^ m_keyBytes.at(i % 8));
        last = current;
    }
    data.remove(0, 1); // the random byte

    bool intact = true;
    if (flags & FlagChecksum) {
        if (data.size() < 2) {
            m_errorState = IntegrityMismatch;
            return QByteArray();
        }
        // Without the quint8 casts a low byte 0x9A held in a signed char would widen to 0xFFFFFF9A
        // and swamp the high byte.
        const quint16 stored =
            static_cast<quint16>((static_cast<quint8>(data.at(0)) << 8) | static_cast<quint8>(data.at(1)));
        data.remove(0, 2);
        intact = checksum(data) == stored;
    } else if (flags & FlagHash) {
        if (data.size() < 20) {
            m_errorState = IntegrityMismatch;
            return QByteArray();
        }
        const QByteArray stored = data.left(20);
        data.remove(0, 20);
        intact = QCryptographicHash::hash(data, QCryptographicHash::Sha1) == stored;
    }
    if (!intact) {
        m_errorState = IntegrityMismatch;
        return QByteArray();
    }

    if (flags & FlagCompressed) {
        QByteArray plain;
        if (!boundedUncompress(data, m_maxPlainSize, &plain)) {
            qCWarning(lcCommon)
                << "SimpleCrypt::decryptToByteArray the compressed block is damaged or larger than allowed";
            m_errorState = IntegrityMismatch;
            return QByteArray();
        }
        data = plain;
    }

    m_errorState = NoError;
    return data;
}

QString SimpleCrypt::encryptToString(const QString& text)
{
    return QString::fromLatin1(encryptToByteArray(text.toUtf8()).toBase64());
}

QString SimpleCrypt::encryptToString(QByteArray plain)
{
    return QString::fromLatin1(encryptToByteArray(plain).toBase64());
}

QString SimpleCrypt::decryptToString(const QString& text)
{
    return QString::fromUtf8(decryptToByteArray(QByteArray::fromBase64(text.toLatin1())));
}

QString SimpleCrypt::decryptToString(QByteArray cipher)
{
    return QString::fromUtf8(decryptToByteArray(cipher));
}

bool SimpleCrypt::encryptFile(const QString& source, const QString& target)
{
    QByteArray content;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        // Nothing is written: a block of nothing would pass for an export.
        qCWarning(lcCommon) << "SimpleCrypt::encryptFile cannot read" << source;
        return false;
    }
    content = in.readAll();
    in.close();

    // The length prefix keeps an empty file apart from a failed decipherment: 61 62 63 becomes 00
    // 00 00 03 61 62 63, and an empty file still gives four bytes.
    QByteArray serialised;
    {
        QBuffer buffer(&serialised);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        stream.setVersion(StreamVersion);
        stream << content;
    }
    const QByteArray block = encryptToByteArray(serialised);

    if (!FileSystemUtil::writeWhole(target, block)) {
        qCWarning(lcCommon) << "SimpleCrypt::encryptFile cannot write" << target;
        return false;
    }
    return true;
}

bool SimpleCrypt::decryptFile(const QString& source, const QString& target)
{
    QByteArray cipher;
    QFile in(source);
    if (in.open(QIODevice::ReadOnly)) {
        cipher = in.readAll();
        in.close();
    } else {
        // No return is needed here: the empty cipher gives an empty plain text, which the check
        // below refuses.
        qCWarning(lcCommon) << "SimpleCrypt::decryptFile cannot read" << source;
    }

    const QByteArray plain = decryptToByteArray(cipher);
    QByteArray content;
    bool readable = !plain.isEmpty();
    if (readable) {
        QDataStream stream(plain);
        stream.setVersion(StreamVersion);
        stream >> content;
        // When fewer bytes follow than the length prefix announces, the status becomes ReadPastEnd
        // and the cut content is not written.
        readable = stream.status() == QDataStream::Ok;
    }

    // A failed decipherment leaves the target as it was.
    if (!readable) {
        qCWarning(lcCommon) << "SimpleCrypt::decryptFile cannot decipher" << source;
        return false;
    }
    if (!FileSystemUtil::writeWhole(target, content)) {
        qCWarning(lcCommon) << "SimpleCrypt::decryptFile cannot write" << target;
        return false;
    }
    return true;
}
