#include "hashinfo.h"

#include <QDebug>
#include <QFile>

#include <array>
#include <memory>
#include <thread>
#include <vector>

#ifdef ZARVO_HAVE_OPENSSL
#include <openssl/evp.h>
#else
#include <QCryptographicHash>
#endif

namespace {

// One running digest; OpenSSL's EVP when available (several times faster
// than Qt's on large evidence files), Qt's otherwise.
class Digest {
public:
    enum Kind { Md5, Sha2_256, Sha3_256 };
    explicit Digest(Kind kind)
    {
#ifdef ZARVO_HAVE_OPENSSL
        m_ctx = EVP_MD_CTX_new();
        const EVP_MD* md = kind == Md5 ? EVP_md5() : kind == Sha2_256 ? EVP_sha256() : EVP_sha3_256();
        m_ok = m_ctx && EVP_DigestInit_ex(m_ctx, md, nullptr) == 1;
#else
        m_hash = std::make_unique<QCryptographicHash>(kind == Md5 ? QCryptographicHash::Md5
                : kind == Sha2_256 ? QCryptographicHash::Sha256 : QCryptographicHash::Sha3_256);
#endif
    }
    ~Digest()
    {
#ifdef ZARVO_HAVE_OPENSSL
        EVP_MD_CTX_free(m_ctx);
#endif
    }
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void add(const char* data, qint64 size)
    {
#ifdef ZARVO_HAVE_OPENSSL
        if (m_ok && size > 0)
            m_ok = EVP_DigestUpdate(m_ctx, data, static_cast<size_t>(size)) == 1;
#else
        m_hash->addData(QByteArrayView(data, size));
#endif
    }
    QString hex()
    {
#ifdef ZARVO_HAVE_OPENSSL
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_ctx, out, &len) != 1)
            return QString();
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), int(len)).toHex());
#else
        return QString::fromLatin1(m_hash->result().toHex());
#endif
    }

private:
#ifdef ZARVO_HAVE_OPENSSL
    EVP_MD_CTX* m_ctx = nullptr;
    bool m_ok = false;
#else
    std::unique_ptr<QCryptographicHash> m_hash;
#endif
};

constexpr qint64 BlockSize = 8 * 1024 * 1024;

} // namespace

HashInfo::HashInfo(QObject* parent)
    : QObject(parent)
{
}

bool HashInfo::digestFile(const QString& path, QString& md5, QString& sha2_256, QString& sha3_256)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;

    std::array<std::unique_ptr<Digest>, 3> digests = {
        std::make_unique<Digest>(Digest::Md5),
        std::make_unique<Digest>(Digest::Sha2_256),
        std::make_unique<Digest>(Digest::Sha3_256)};

    // Two buffers: the next block is read while the three digests work on the
    // current one, so the file is read once and no digest waits for the disk.
    std::array<std::vector<char>, 2> buffers = {std::vector<char>(BlockSize), std::vector<char>(BlockSize)};
    std::vector<std::thread> workers;
    auto joinAll = [&workers] {
        for (auto& w : workers)
            w.join();
        workers.clear();
    };

    bool ok = true;
    int current = 0;
    for (;;) {
        const qint64 n = file.read(buffers[current].data(), BlockSize);
        if (n < 0) {
            ok = false;
            break;
        }
        joinAll();
        if (n == 0)
            break;
        const char* data = buffers[current].data();
        for (auto& d : digests) {
            Digest* digest = d.get();
            workers.emplace_back([digest, data, n] { digest->add(data, n); });
        }
        current ^= 1;
    }
    joinAll();
    if (!ok || !file.atEnd())
        return false;

    md5 = digests[0]->hex();
    sha2_256 = digests[1]->hex();
    sha3_256 = digests[2]->hex();
    return !md5.isEmpty() && !sha2_256.isEmpty() && !sha3_256.isEmpty();
}

bool HashInfo::load(const QFileInfo& file)
{
    QString md5, sha2, sha3;
    if (!digestFile(file.filePath(), md5, sha2, sha3))
        return false;
    setMd5(md5);
    setSha3_256(sha3);
    setSha2_256(sha2);
    return true;
}

QString HashInfo::sha2_256Truncated() const
{
    if (m_sha2_256.size() > 8)
        return m_sha2_256.left(4) + QStringLiteral("...") + m_sha2_256.right(4);
    return m_sha2_256;
}

void HashInfo::setSha2_256(const QString& value)
{
    if (m_sha2_256 == value)
        return;
    m_sha2_256 = value;
    emit sha2_256TruncatedChanged();
    emit sha2_256Changed();
}

void HashInfo::setSha3_256(const QString& value)
{
    if (m_sha3_256 == value)
        return;
    m_sha3_256 = value;
    emit sha3_256Changed();
}

void HashInfo::setMd5(const QString& value)
{
    if (m_md5 == value)
        return;
    m_md5 = value;
    emit md5Changed();
}

void HashInfo::setSha2_256Truncated(const QString&)
{
    qCritical() << "HashInfo::setSha2_256Truncated use setSha2_256";
}
