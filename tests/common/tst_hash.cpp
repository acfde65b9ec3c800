/*
 * Checks that Hash::crc and Hash::FileChecksum return fixed lower-case hex texts: the first once
 * per row of a data table, the second on files in a temporary folder, compared with known digests
 * or with QCryptographicHash over the same bytes.
 */
#include "hash.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestHash : public QObject
{
    Q_OBJECT
private slots:
    void crc_data();
    void crc();
    void fileChecksum();
};

void TestHash::crc_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("abc") << "abc"
                         << "352441c2";
    // Leading zeros are dropped, so this checksum has six digits, not 0012d20a.
    QTest::newRow("no zero padding") << "62"
                                     << "12d20a";
    QTest::newRow("empty") << ""
                           << "0";
    QTest::newRow("braced uuid") << "{00000000-0000-0000-0000-000000000000}"
                                 << "900c42f5";
    // In UTF-8 this letter is the two bytes C3 A9; in UTF-16 it would be the single unit 00E9.
    QTest::newRow("utf-8 bytes, not utf-16") << QString::fromUtf8("\xc3\xa9") << "e048d3e";
}

void TestHash::crc()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(Hash::crc(text), expected);
}

void TestHash::fileChecksum()
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty");
    const QString abc = dir.filePath("abc");
    QFile(empty).open(QIODevice::WriteOnly);
    {
        // The inner scope closes the file, so its bytes are written out before the checksum reads
        // them.
        QFile f(abc);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    QCOMPARE(Hash::FileChecksum(empty, QCryptographicHash::Sha256),
             QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    QCOMPARE(Hash::FileChecksum(abc, QCryptographicHash::Md5), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // Several read blocks and a part block, for each way of digesting.
    const QString big = dir.filePath("big");
    QByteArray bigBytes((5 << 20) + 777, Qt::Uninitialized);
    // i * 31 alone repeats after 256 bytes; the shifted term adds one per 4096 bytes, so that
    // neighbouring 4096-byte blocks differ.
    for (int i = 0; i < bigBytes.size(); ++i)
        bigBytes[i] = char(i * 31 + (i >> 12));
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bigBytes);
    }
    for (const auto algorithm : {QCryptographicHash::Sha256, QCryptographicHash::Sha1, QCryptographicHash::Md5})
        QCOMPARE(Hash::FileChecksum(big, algorithm),
                 QString::fromLatin1(QCryptographicHash::hash(bigBytes, algorithm).toHex()));
    const QString missing = Hash::FileChecksum(dir.filePath("missing"), QCryptographicHash::Sha256);
    // Failure is a null text, which cannot be mistaken for a digest.
    QVERIFY(missing.isNull());
    QVERIFY(Hash::FileChecksum(dir.path(), QCryptographicHash::Sha256).isNull()); // a folder cannot be read
}

QTEST_GUILESS_MAIN(TestHash)
#include "tst_hash.moc"
