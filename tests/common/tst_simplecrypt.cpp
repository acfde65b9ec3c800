// Known-answer vectors were worked out apart from this code (Python with the
// C library's rand, zlib level 9 and CRC-16/X-25) from the byte format: 0x03,
// flags, then the chained XOR of random byte + integrity block + data.
#include "simplecrypt.h"
#include "systemvars.h"
#include "testenv.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdlib>

namespace {
// Its eight bytes all differ, so key bytes taken in another order would give other ciphertexts,
// and the fixed vectors would show it.
const quint64 Key = Q_UINT64_C(0x0123456789ABCDEF);
}

// QtTest runs the private slots in the order declared here, and a slot whose name ends in _data
// fills the table for the slot it is named after. The tests build their own SimpleCrypt objects.
// What they share is the C library's rand() state and, from fileForm on, the cipherKey that it
// sets in SystemVars.
class TestSimpleCrypt : public QObject
{
    Q_OBJECT
private slots:
    void knownAnswers_data();
    void knownAnswers();
    void textForm();
    void emptyInputBlock();
    void roundTripVariesButDeciphers();
    void failures_data();
    void failures();
    void shortInputKeepsErrorState();
    void wrongKeyFails();
    void fileForm();
    void fileFormFailureLeavesTargetAsItWas();
    void damagedCompressedBlockIsAnError();

private:
    TestEnv m_env;
};

void TestSimpleCrypt::knownAnswers_data()
{
    QTest::addColumn<QByteArray>("plain");
    // Enum values travel as int because a column type has to be known to Qt's meta-type system;
    // knownAnswers() casts them back.
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("check");
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<QByteArray>("cipherHex");

    // Two header bytes, one random byte and three data bytes make the six bytes here. The flag
    // byte 00 says that the payload is neither compressed nor checked.
    QTest::newRow("no compression, no check") << QByteArray("abc") << int(SimpleCrypt::CompressNever)
                                              << int(SimpleCrypt::NoCheck) << 1u << QByteArray("03008824ed07");
    // Flag 02 marks the CRC-16, which adds two bytes: 2 + 1 + 2 + 3 = 8. The compression flag 01
    // is absent because three bytes do not get smaller. The seed is that of the row above, so the
    // third byte is 88 again.
    QTest::newRow("short input stays uncompressed, crc16")
        << QByteArray("abc") << int(SimpleCrypt::CompressIfSmaller) << int(SimpleCrypt::Checksum16) << 1u
        << QByteArray("030288db55bdb89e");
    // Flag 04 marks the SHA-1 digest, which takes 20 bytes: 2 + 1 + 20 + 3 = 26.
    QTest::newRow("sha1 block") << QByteArray("abc") << int(SimpleCrypt::CompressNever) << int(SimpleCrypt::Sha1Digest)
                                << 7u << QByteArray("03041a7e4cfbaaa88d0d88ff6ac6d0ed9e5dde8ff4a55f7b3a58");
    // The 64 equal bytes shrink to 16, so the whole block is 2 + 1 + 16 = 19 bytes.
    QTest::newRow("always compressed") << QByteArray(64, 'a') << int(SimpleCrypt::CompressAlways)
                                       << int(SimpleCrypt::NoCheck) << 3u
                                       << QByteArray("0301d518b33a1d20d9933059fe771041eff658");
    // Flags 01 and 02 combine to 03. With the CRC the block is 2 + 1 + 2 + 16 = 21 bytes, where
    // uncompressed data would need 69.
    QTest::newRow("compressed when smaller, crc over compressed")
        << QByteArray(64, 'a') << int(SimpleCrypt::CompressIfSmaller) << int(SimpleCrypt::Checksum16) << 3u
        << QByteArray("0303d5f4b33a5d187b0237b1567b1055766301d43e");
    // The literal is split before the "e" because a \x escape takes in every hex digit that
    // follows; unsplit, \x9fe would be read as one character.
    QTest::newRow("utf-8 text") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                              "e \xf0\x9f\x99\x82")
                                << int(SimpleCrypt::CompressIfSmaller) << int(SimpleCrypt::Checksum16) << 5u
                                << QByteArray("0302f45208c6d355ca0878d05b22da06a7");
}

void TestSimpleCrypt::knownAnswers()
{
    QFETCH(QByteArray, plain);
    QFETCH(int, policy);
    QFETCH(int, check);
    QFETCH(unsigned, seed);
    QFETCH(QByteArray, cipherHex);

    SimpleCrypt crypt(Key);
    crypt.setCompressionPolicy(SimpleCrypt::CompressionPolicy(policy));
    crypt.setIntegrityCheck(SimpleCrypt::IntegrityCheck(check));
    // Seeding comes right before the encryption so that nothing in between draws from rand(). On a
    // C library with another rand() sequence the same seeds would not give these vectors.
    std::srand(seed); // fixes the random first byte
    QCOMPARE(crypt.encryptToByteArray(plain).toHex(), cipherHex);
    QCOMPARE(crypt.errorState(), SimpleCrypt::NoError);

    // Deciphering does not depend on the instance's policies.
    SimpleCrypt reader(Key);
    QCOMPARE(reader.decryptToByteArray(QByteArray::fromHex(cipherHex)), plain);
    QCOMPARE(reader.errorState(), SimpleCrypt::NoError);
}

void TestSimpleCrypt::textForm()
{
    SimpleCrypt crypt(Key);
    std::srand(1);
    // The text form is the Base64 of the binary block: these characters stand for the bytes
    // 030288db55bdb89e of the crc16 row in knownAnswers_data(), which uses the same seed.
    QCOMPARE(crypt.encryptToString(QStringLiteral("abc")), QStringLiteral("AwKI21W9uJ4="));
    QCOMPARE(crypt.decryptToString(QStringLiteral("AwKI21W9uJ4=")), QStringLiteral("abc"));
    // Lenient Base64: characters outside the alphabet are skipped.
    QCOMPARE(crypt.decryptToString(QStringLiteral("AwKI\n21W9 uJ4=")), QStringLiteral("abc"));
    // Base64 of the "utf-8 text" vector, so the two forms must agree that a QString is ciphered as
    // its UTF-8 bytes.
    QCOMPARE(crypt.decryptToString(QStringLiteral("AwL0UgjG01XKCHjQWyLaBqc=")),
             QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                               "e \xf0\x9f\x99\x82"));
}

void TestSimpleCrypt::emptyInputBlock()
{
    SimpleCrypt crypt(Key);
    const QByteArray block = crypt.encryptToByteArray(QByteArray());
    // Empty input still yields a full block: version, flags, one random byte and two CRC bytes. It
    // can therefore be told apart from no ciphertext at all.
    QCOMPARE(block.size(), 5);
    QCOMPARE(block.at(0), char(0x03));
    QCOMPARE(block.at(1), char(0x02));
    QCOMPARE(crypt.decryptToByteArray(block), QByteArray());
    QCOMPARE(crypt.errorState(), SimpleCrypt::NoError);

    // The binary form compresses even when nothing is gained, so the flag byte is 05 (01
    // compressed, 04 SHA-1) for 0, 1 and 1000 bytes alike. The header is not ciphered, so whatever
    // key CreateForBinary() picks up does not matter here.
    SimpleCrypt binary = SimpleCrypt::CreateForBinary();
    for (const QByteArray& plain : {QByteArray(), QByteArray("x"), QByteArray(1000, 'z')})
        QCOMPARE(binary.encryptToByteArray(plain).at(1), char(0x05));
}

void TestSimpleCrypt::roundTripVariesButDeciphers()
{
    SimpleCrypt crypt(Key);
    // With a fixed seed the two random bytes are the same pair on every run. Unseeded, two equal
    // random bytes would now and then give equal texts and fail the comparison below.
    std::srand(11);
    const QString a = crypt.encryptToString(QStringLiteral("secret password"));
    const QString b = crypt.encryptToString(QStringLiteral("secret password"));
    QVERIFY(a != b);
    QCOMPARE(crypt.decryptToString(a), QStringLiteral("secret password"));
    QCOMPARE(crypt.decryptToString(b), QStringLiteral("secret password"));
}

void TestSimpleCrypt::failures_data()
{
    QTest::addColumn<QByteArray>("cipherHex");
    QTest::addColumn<int>("error");

    // This is the crc16 vector with only its first byte changed, so the version alone causes the
    // error.
    QTest::newRow("version 2") << QByteArray("020288db55bdb89e") << int(SimpleCrypt::VersionMismatch);
    // After the random byte only one of the two CRC bytes is left. The row below likewise keeps 5
    // of the 20 digest bytes; both must be refused without reading past the end.
    QTest::newRow("crc block cut short") << QByteArray("030288db") << int(SimpleCrypt::IntegrityMismatch);
    QTest::newRow("sha1 block cut short") << QByteArray("03041a7e4cfbaaa8") << int(SimpleCrypt::IntegrityMismatch);
    // The last byte goes from 9e to 9f. No later byte is chained to it, so only the last data byte
    // deciphers wrongly and the stored CRC stays intact.
    QTest::newRow("flipped data byte") << QByteArray("030288db55bdb89f") << int(SimpleCrypt::IntegrityMismatch);
    QTest::newRow("flipped sha1 data") << QByteArray("03041a7e4cfbaaa88d0d88ff6ac6d0ed9e5dde8ff4a55f7b3a59")
                                       << int(SimpleCrypt::IntegrityMismatch);
}

void TestSimpleCrypt::failures()
{
    QFETCH(QByteArray, cipherHex);
    QFETCH(int, error);
    SimpleCrypt crypt(Key);
    // The message is announced for the version row only, because QtTest fails a test when an
    // announced message does not come.
    if (error == SimpleCrypt::VersionMismatch)
        QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QCOMPARE(crypt.decryptToByteArray(QByteArray::fromHex(cipherHex)), QByteArray());
    QCOMPARE(int(crypt.errorState()), error);
}

void TestSimpleCrypt::shortInputKeepsErrorState()
{
    SimpleCrypt crypt(Key);
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    // Three bytes are enough to reach the version check, which sets the state that the next call
    // must leave alone.
    crypt.decryptToByteArray(QByteArray::fromHex("0100ff"));
    QCOMPARE(crypt.errorState(), SimpleCrypt::VersionMismatch);
    // Two bytes are too few for a block. The result is empty but errorState() still speaks of the
    // call before, so a caller cannot use it to judge input this short.
    QCOMPARE(crypt.decryptToByteArray(QByteArray::fromHex("0302")), QByteArray());
    QCOMPARE(crypt.errorState(), SimpleCrypt::VersionMismatch);
}

void TestSimpleCrypt::wrongKeyFails()
{
    SimpleCrypt writer(Key);
    SimpleCrypt binaryWriter = SimpleCrypt::CreateForBinary();
    // CreateForBinary() takes its key from SystemVars, as fileForm() shows, so the writer needs
    // the test key set explicitly.
    binaryWriter.setKey(Key);
    // A key that differs in every byte (a change in key byte 0 alone touches only
    // payload bytes 0, 8, 16... and can leave a short payload intact).
    SimpleCrypt reader(Key ^ Q_UINT64_C(0x1111111111111111));
    // SHA-1 form: a wrong key never passes.
    QCOMPARE(reader.decryptToByteArray(binaryWriter.encryptToByteArray(QByteArray("export body"))), QByteArray());
    QCOMPARE(reader.errorState(), SimpleCrypt::IntegrityMismatch);
    // CRC-16 form with a fixed random byte so the 1-in-65536 collision cannot strike.
    std::srand(1);
    QCOMPARE(reader.decryptToByteArray(writer.encryptToByteArray(QByteArray("abc"))), QByteArray());
    QCOMPARE(reader.errorState(), SimpleCrypt::IntegrityMismatch);
}

void TestSimpleCrypt::fileForm()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("plain.txt");
    const QString target = dir.filePath("out.bex");
    const QString back = dir.filePath("back.txt");
    {
        // The inner scope destroys the QFile, which flushes and closes it before encryptFile()
        // reads the source.
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("hello file\n");
    }
    // This has to come before CreateForBinary(), which picks up the key when it builds the
    // instance.
    SystemVars::GetInstance()->cipherKey = Key;
    SimpleCrypt crypt = SimpleCrypt::CreateForBinary();
    QCOMPARE(crypt.key(), Key);
    std::srand(9);
    QVERIFY(crypt.encryptFile(source, target));
    QFile out(target);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll().toHex(),
             QByteArray("0305ec010849349455475c418e884e96093258a1ab62d396b5b454e1907a7d589b54f3f391d1e1ec04c96f47ee67"
                        "19f0d03b"));
    QVERIFY(crypt.decryptFile(target, back));
    QFile b(back);
    QVERIFY(b.open(QIODevice::ReadOnly));
    QCOMPARE(b.readAll(), QByteArray("hello file\n"));

    // A missing source fails and writes nothing.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SimpleCrypt::encryptFile cannot read"));
    QVERIFY(!crypt.encryptFile(dir.filePath("missing"), dir.filePath("none.bex")));
    QVERIFY(!QFileInfo::exists(dir.filePath("none.bex")));
}

void TestSimpleCrypt::fileFormFailureLeavesTargetAsItWas()
{
    QTemporaryDir dir;
    const QString source = dir.filePath("not-a-cipher.bex");
    const QString target = dir.filePath("target.zip");
    for (const QString& path : {source, target}) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first byte is "P", not 0x03, so as ciphertext the file fails at the version check.
        // The text is 28 bytes long, the size checked below.
        f.write("PK\x03\x04 something else entirely");
    }
    SimpleCrypt crypt(Key);
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SimpleCrypt::decryptFile cannot decipher"));
    QVERIFY(!crypt.decryptFile(source, target));
    QCOMPARE(QFileInfo(target).size(), qint64(28));

    // Same file read with another key: integrity fails, target as it was.
    SimpleCrypt writer = SimpleCrypt::CreateForBinary();
    writer.setKey(Key);
    QVERIFY(writer.encryptFile(source, dir.filePath("good.bex")));
    SimpleCrypt other = SimpleCrypt::CreateForBinary();
    // Adding 1 turns the lowest key byte from EF into F0 and carries no further, so payload bytes
    // 0, 8, 16 and so on decipher wrongly. The digest fills payload bytes 1 to 20, so 8 and 16 lie
    // inside it and the check has to fail.
    other.setKey(Key + 1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^SimpleCrypt::decryptFile cannot decipher"));
    QVERIFY(!other.decryptFile(dir.filePath("good.bex"), target));
    QCOMPARE(other.errorState(), SimpleCrypt::IntegrityMismatch);
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("PK\x03\x04 something else entirely"));
}

void TestSimpleCrypt::damagedCompressedBlockIsAnError()
{
    SimpleCrypt crypt(Key);
    crypt.setCompressionPolicy(SimpleCrypt::CompressAlways);
    // With no integrity block, the decompression step is the only one left that can notice the
    // damage.
    crypt.setIntegrityCheck(SimpleCrypt::NoCheck);
    QByteArray cipher = crypt.encryptToByteArray(QByteArray(64, 'a'));
    // The block deciphers before it is changed, so the failure below comes from the altered byte.
    QCOMPARE(crypt.decryptToByteArray(cipher), QByteArray(64, 'a'));
    // The last byte lies in the zlib trailer and touches nothing else.
    cipher[cipher.size() - 1] = char(cipher.at(cipher.size() - 1) ^ 0x5a);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^SimpleCrypt::decryptToByteArray the compressed block is damaged"));
    QCOMPARE(crypt.decryptToByteArray(cipher), QByteArray());
    QCOMPARE(crypt.errorState(), SimpleCrypt::IntegrityMismatch);
    // An empty content compressed is not damage.
    QCOMPARE(crypt.decryptToByteArray(crypt.encryptToByteArray(QByteArray())), QByteArray());
    // The state is back to NoError after the mismatch above. An empty result is thus no sign of
    // failure by itself; errorState() decides.
    QCOMPARE(crypt.errorState(), SimpleCrypt::NoError);
}

QTEST_GUILESS_MAIN(TestSimpleCrypt)
#include "tst_simplecrypt.moc"
