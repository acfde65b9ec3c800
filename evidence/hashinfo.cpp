/*
 * Computes three digests of a file in a single read and keeps them as hexadecimal text. load()
 * calls digestFile(), where the calling thread reads blocks into a ring and three worker threads
 * each feed one Digest from it. A single mutex and condition variable guard the shared counters,
 * while the block data itself is read and written outside the lock. The call blocks until the
 * workers are joined, and load() stores the results only when all three digests came out.
 */
#include "hashinfo.h"
#include "logevidence.h"

#include <QDebug>
#include <QFile>

#include <array>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <thread>
#include <vector>

#include <openssl/evp.h>

namespace {

// One running digest on OpenSSL's EVP (several times faster than Qt's on
// large evidence files).
class Digest
{
public:
    enum Kind {
        Md5,
        Sha2_256,
        Sha3_256
    };
    explicit Digest(Kind kind)
    {
        m_ctx = EVP_MD_CTX_new();
        const EVP_MD* md = kind == Md5 ? EVP_md5() : kind == Sha2_256 ? EVP_sha256() : EVP_sha3_256();
        // m_ok remembers any failure from here on: add() then does nothing and hex() returns an
        // empty string, which digestFile() treats as failure.
        m_ok = m_ctx && EVP_DigestInit_ex(m_ctx, md, nullptr) == 1;
    }
    ~Digest() { EVP_MD_CTX_free(m_ctx); }
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void add(const char* data, qint64 size)
    {
        if (m_ok && size > 0)
            m_ok = EVP_DigestUpdate(m_ctx, data, static_cast<size_t>(size)) == 1;
    }
    // Finishes the digest, so it may be called once, after the last add().
    QString hex()
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (!m_ok || EVP_DigestFinal_ex(m_ctx, out, &len) != 1)
            return QString();
        return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(out), int(len)).toHex());
    }

private:
    EVP_MD_CTX* m_ctx = nullptr;
    bool m_ok = false;
};

// With eight slots the ring takes 16 MiB for each running digestFile() call.
constexpr qint64 BlockSize = 2 * 1024 * 1024;
constexpr int SlotCount = 8;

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

    std::array<std::unique_ptr<Digest>, 3> digests = {std::make_unique<Digest>(Digest::Md5),
                                                      std::make_unique<Digest>(Digest::Sha2_256),
                                                      std::make_unique<Digest>(Digest::Sha3_256)};

    // The file is read once into a ring of blocks; each digest runs on its
    // own thread and walks the ring at its own pace, so the slowest digest
    // alone sets the time and a block is reused once all three are done.
    struct Slot
    {
        std::vector<char> data;
        qint64 size = 0;
        // How many digests still need this block; the reader may refill the slot only at 0.
        int pending = 0;
        // Marks the end of the data: such a slot holds nothing to digest and tells the workers to
        // stop.
        bool last = false;
    };
    std::array<Slot, SlotCount> ring;
    for (Slot& slot : ring)
        slot.data.resize(BlockSize);
    std::mutex mutex;
    std::condition_variable changed;
    // Number of blocks published so far; block k may be looked at once this exceeds k.
    qint64 produced = 0;

    std::vector<std::thread> workers;
    for (auto& d : digests) {
        // The plain pointer is captured by value, so the thread does not depend on the loop
        // variable, which moves on to the next digest.
        Digest* digest = d.get();
        workers.emplace_back([&, digest] {
            for (qint64 k = 0;; ++k) {
                Slot* slot = nullptr;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    changed.wait(lock, [&] { return produced > k; });
                    // Block k lives in slot k modulo 8, so block 8 reuses slot 0 once all three
                    // digests are through with block 0.
                    slot = &ring[size_t(k % SlotCount)];
                    if (slot->last)
                        return;
                }
                // Runs without the lock so that the digests work in parallel. The slot cannot
                // change meanwhile, because this worker's share of pending is still outstanding.
                digest->add(slot->data.data(), slot->size);
                std::lock_guard<std::mutex> lock(mutex);
                if (--slot->pending == 0)
                    changed.notify_all();
            }
        });
    }

    bool ok = true;
    for (qint64 k = 0;; ++k) {
        Slot& slot = ring[size_t(k % SlotCount)];
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Waits for the slowest digest when the ring is full. On the first round pending is 0
            // from the start, so nothing waits.
            changed.wait(lock, [&] { return slot.pending == 0; });
        }
        // No lock is needed for the read: the slot is free, and workers do not touch block k until
        // produced passes it.
        const qint64 n = file.read(slot.data.data(), BlockSize);
        std::lock_guard<std::mutex> lock(mutex);
        slot.size = n;
        // Both end of file (0) and a read error (-1) end the ring, so the workers stop in either
        // case. A 5 MiB file gives blocks of 2, 2 and 1 MiB, then a fourth, empty slot marked
        // last.
        slot.last = n <= 0;
        slot.pending = slot.last ? 0 : int(digests.size());
        if (n < 0)
            ok = false;
        produced = k + 1;
        // Reader and workers wait on the same condition variable, so all are woken and each checks
        // its own condition.
        changed.notify_all();
        if (slot.last)
            break;
    }
    // The workers use the ring, the mutex and the digests by reference, so they must have ended
    // before any result is taken or this function returns.
    for (auto& w : workers)
        w.join();
    if (!ok || !file.atEnd())
        return false;

    // The indexes follow the order in which the digests array was filled above.
    md5 = digests[0]->hex();
    sha2_256 = digests[1]->hex();
    sha3_256 = digests[2]->hex();
    return !md5.isEmpty() && !sha2_256.isEmpty() && !sha3_256.isEmpty();
}

bool HashInfo::load(const QFileInfo& file)
{
    // Local strings take the results, so a failure leaves the stored digests untouched.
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
    // A full digest of 64 digits shrinks to 11 characters; "0123456789" would give "0123...6789".
    // Eight characters or fewer are returned whole.
    if (m_sha2_256.size() > 8)
        return m_sha2_256.left(4) + QStringLiteral("...") + m_sha2_256.right(4);
    return m_sha2_256;
}

void HashInfo::setSha2_256(const QString& value)
{
    if (m_sha2_256 == value)
        return;
    m_sha2_256 = value;
    // The short form is derived from the same value, so both properties have to be announced.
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

// The short form cannot be turned back into a digest, so a write is only logged.
void HashInfo::setSha2_256Truncated(const QString&)
{
    qCCritical(lcEvidence) << "HashInfo::setSha2_256Truncated use setSha2_256";
}
