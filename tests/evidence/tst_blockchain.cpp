// Time-stamp submissions against a loopback service: the request, the
// stored receipt, and every way the service can fail.
#include <QFile>
#include <QtTest>

#include "blockchain.h"
#include "blockchaininfo.h"
#include "servicesprocess.h"
#include "standinhttpserver.h"
#include "systemvars.h"
#include "evidencetestfiles.h"
#include "testenv.h"

using namespace evidencetest;

namespace {
// The member "z" stands before "a" to tell text order from key order, and "Extra" is a field the
// reader must tolerate.
const QByteArray Receipt =
    R"({"z":{"BlockchainName":"Ethereum","TransactionID":"0xe","ExplorerUrl":"https://e/x","SubmittedHash":"h1","Extra":1},)"
    R"("a":{"BlockchainName":"Bitcoin","TransactionID":"0xb","ExplorerUrl":"https://b/x","SubmittedHash":"h1"}})";

} // namespace

// One server and one folder serve all the tests, so init() has to undo whatever an earlier test
// changed in them and in the settings.
class TestBlockChain : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void submissionSendsHeadersAndStoresReceipt();
    void keyFollowsApplicationType();
    void secondSubmissionAppends();
    void failureKeepsGoodReceipt_data();
    void failureKeepsGoodReceipt();
    void failureWithoutReceiptWritesNothing();
    void keysGoOnlyToTheDomain_data();
    void keysGoOnlyToTheDomain();
    void readerHandlesOddMembers();
    void againstStandInServices();

private:
    TestEnv m_env;
    QTemporaryDir m_dir;
    StandInHttpServer m_server;
    StandInResponse m_next;
    QString m_file;
};

void TestBlockChain::initTestCase()
{
    // Nothing is built in: the keys are the settings' (here the test's).
    QCOMPARE(BlockChain::apiKeyDefault(), QString());
    QCOMPARE(BlockChain::apiKeyNorvalin(), QString());
    BlockChain::setApiKeys("nv-ts:test-key-of-23-chr", "zv-ts:test-key16");
    QVERIFY(m_server.listen());
    // The handler reads m_next when a request arrives, not when the route is set, so a test
    // changes the answer by assigning m_next between submissions.
    m_server.route("/ts", [this](const StandInRequest&) { return m_next; });
    m_file = m_dir.filePath("A-20240102-030405678UTC-summary.json");
    QFile f(m_file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Ten bytes, which is where the "X-Filesize: 10" expected further down comes from.
    f.write("0123456789");
}

void TestBlockChain::init()
{
    m_server.clearRequests();
    m_next = StandInResponse::json(Receipt);
    SystemVars::GetInstance()->timestampUrl = m_server.baseUrl() + "/ts";
    SystemVars::GetInstance()->appType = Enums::ZarvoBrowser;
    // failureKeepsGoodReceipt() lowers this limit for the whole class, so it is raised again here
    // for the tests that follow.
    BlockChain::setTimeoutMs(30000);
    // The folder outlives the single test, and a receipt left in it would spoil the check that a
    // failure writes no file.
    QFile::remove(m_dir.filePath("base") + BlockChain::RawFileSuffix);
}

void TestBlockChain::submissionSendsHeadersAndStoresReceipt()
{
    BlockChain chain;
    QSignalSpy changed(&chain, &BlockChain::transactionsChanged);
    const QString base = m_dir.filePath("base");
    QVERIFY(chain.submitBlockchain("A-20240102-030405678UTC", "h1", base, QFileInfo(m_file), nullptr, "label"));

    QCOMPARE(m_server.requests().size(), 1);
    const StandInRequest& r = m_server.requests().first();
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.body, QByteArray());
    QList<QByteArray> ours;
    // Headers that the network library adds by itself are passed over. Those of the program are
    // compared with their order, not only their values.
    for (const auto& h : r.headers)
        if (h.first.startsWith("X-"))
            ours << h.first + ": " + h.second;
    QCOMPARE(ours, QList<QByteArray>({"X-Hash: h1", "X-Timestamp-Api: " + BlockChain::apiKeyDefault().toUtf8(),
                                      "X-Filename: A-20240102-030405678UTC-summary.json", "X-Filesize: 10",
                                      "X-RequestID: A-20240102-030405678UTC"}));

    // The receipt is kept byte for byte as received. The ending is spelled out here, while other
    // tests use RawFileSuffix, so a change of that constant is noticed.
    QCOMPARE(readAll(base + "-summary-json-timestamp.json"), Receipt);
    QVERIFY(chain.isTransactionDone());
    QCOMPARE(changed.count(), 1);
    // Members in key order, not text order.
    QCOMPARE(chain.transactions().size(), 2);
    auto* first = chain.transactions().at(0).value<BlockChainInfo*>();
    QCOMPARE(first->name(), QString("Bitcoin"));
    QCOMPARE(first->id(), QString("0xb"));
    QCOMPARE(first->url(), QString("https://b/x"));
    QCOMPARE(first->submittedHash(), QString("h1"));
    QCOMPARE(chain.getByName("Ethereum")->id(), QString("0xe"));
    // Names are matched with their letter case, and an unknown one gives null.
    QVERIFY(!chain.getByName("ethereum"));
}

// The same request must carry the other key once the application type changes; init() sets the
// type back for the next test.
void TestBlockChain::keyFollowsApplicationType()
{
    SystemVars::GetInstance()->appType = Enums::Norvalin;
    BlockChain chain;
    QVERIFY(chain.submitBlockchain("r", "h", m_dir.filePath("base"), QFileInfo(m_file), nullptr, "t"));
    QCOMPARE(m_server.requests().first().header("X-Timestamp-Api"), BlockChain::apiKeyNorvalin().toUtf8());
}

void TestBlockChain::secondSubmissionAppends()
{
    BlockChain chain;
    const QString base = m_dir.filePath("base");
    QVERIFY(chain.submitBlockchain("r", "h1", base, QFileInfo(m_file), nullptr, "t"));
    const QByteArray second = R"({"only":{"BlockchainName":"Polygon","TransactionID":"0xp"}})";
    m_next = StandInResponse::json(second);
    QVERIFY(chain.submitBlockchain("r", "h2", base, QFileInfo(m_file), nullptr, "t"));
    // The list in memory grows, two from the first receipt and one from the second, but the file
    // holds the last answer alone.
    QCOMPARE(chain.transactions().size(), 3);
    QCOMPARE(readAll(base + BlockChain::RawFileSuffix), second);
}

// A mode is a keyword, a status code or the body to send. The last four are valid JSON served as a
// normal answer, yet hold no usable transaction and must count as failures.
void TestBlockChain::failureKeepsGoodReceipt_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("server error") << "500";
    QTest::newRow("refused key") << "403";
    QTest::newRow("no answer") << "hang";
    QTest::newRow("service gone") << "down";
    QTest::newRow("captive portal") << "portal";
    QTest::newRow("empty object") << "{}";
    QTest::newRow("transaction without id") << R"({"only":{"BlockchainName":"Polygon"}})";
    QTest::newRow("member not an object") << R"({"a":"text"})";
    QTest::newRow("a list") << "[1]";
}

// A good receipt is stored first, then a second object fails over the same base name. The failure
// must leave the file, the signal count and the new object's list untouched.
void TestBlockChain::failureKeepsGoodReceipt()
{
    QFETCH(QString, mode);
    const QString base = m_dir.filePath("base");
    BlockChain chain;
    QVERIFY(chain.submitBlockchain("r", "h1", base, QFileInfo(m_file), nullptr, "t"));

    BlockChain again;
    if (mode == "hang")
        m_next = StandInResponse::never();
    else if (mode == "down")
        SystemVars::GetInstance()->timestampUrl = "http://127.0.0.1:1/ts";
    else if (mode == "portal")
        m_next = StandInResponse::bytes("<html>captive portal</html>", "text/html", 200);
    else if (!mode.front().isDigit())
        m_next = StandInResponse::json(mode.toUtf8());
    else
        m_next = StandInResponse::bytes("failure", "text/plain", mode.toInt());
    // Lowered only after the good submission, so that one keeps its full time. An unanswered
    // request now ends after 700 ms, well under the 10 seconds allowed below.
    BlockChain::setTimeoutMs(700);
    QSignalSpy changed(&again, &BlockChain::transactionsChanged);
    QElapsedTimer timer;
    timer.start();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^BlockChain::submitBlockchain failed"));
    QVERIFY(!again.submitBlockchain("r", "h2", base, QFileInfo(m_file), nullptr, "t"));
    QVERIFY(timer.elapsed() < 10000);
    QVERIFY(!again.isTransactionDone());
    QVERIFY(!again.lastError().isEmpty());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(again.transactions().size(), 0);
    QCOMPARE(readAll(base + BlockChain::RawFileSuffix), Receipt);
}

void TestBlockChain::failureWithoutReceiptWritesNothing()
{
    m_next = StandInResponse::bytes("failure", "text/plain", 503);
    const QString base = m_dir.filePath("base");
    BlockChain chain;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^BlockChain::submitBlockchain failed.*Service Unavailable"));
    QVERIFY(!chain.submitBlockchain("r", "h", base, QFileInfo(m_file), nullptr, "t"));
    QVERIFY(chain.lastError().contains("Service Unavailable"));
    // init() removed any earlier receipt, so a file found here could only come from the failed
    // submission.
    QVERIFY(!QFileInfo::exists(base + BlockChain::RawFileSuffix));
}

void TestBlockChain::keysGoOnlyToTheDomain_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("url");
    // Being on the right domain is not enough: outside the loopback address, plain http is refused
    // before a key is sent.
    QTest::newRow("plain http elsewhere") << "zarvo.test"
                                          << "http://timestamp.zarvo.test/ts";
    QTest::newRow("https elsewhere") << "zarvo.test"
                                     << "https://collector.example.invalid/ts";
    // The name ends with "zarvo.test" but is a different host, so a comparison of endings has to
    // respect the dot between labels.
    QTest::newRow("https on a look-alike") << "zarvo.test"
                                           << "https://evilzarvo.test/ts";
    // Every host name ends with an empty string, so an unset domain must be treated as matching
    // nothing.
    QTest::newRow("https with no domain set") << ""
                                              << "https://timestamp.zarvo.test/ts";
}

void TestBlockChain::keysGoOnlyToTheDomain()
{
    QFETCH(QString, domain);
    QFETCH(QString, url);
    SystemVars* vars = SystemVars::GetInstance();
    // init() resets the address and the application type but not the domain, so this test keeps
    // the old value and puts it back itself.
    const QString before = vars->domain;
    vars->domain = domain;
    vars->timestampUrl = url;
    BlockChain chain;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^BlockChain::submitBlockchain failed"));
    QVERIFY(!chain.submitBlockchain("r", "h", m_dir.filePath("base"), QFileInfo(m_file), nullptr, "t"));
    vars->domain = before;
    QVERIFY(chain.lastError().contains("not https"));
    // The message may be logged or shown, so it must not repeat the key.
    QVERIFY(!chain.lastError().contains(BlockChain::apiKeyDefault()));
    QCOMPARE(m_server.requests().size(), 0);
}

void TestBlockChain::readerHandlesOddMembers()
{
    BlockChain chain;
    chain.fromRaw(R"({"b":"text","a":12,"c":{"BlockchainName":"X"}})");
    // Members are taken in key order, a, b, c. The number and the text still give an entry each,
    // with an empty name, whereas a submission that receives such a member fails.
    QCOMPARE(chain.transactions().size(), 3);
    QCOMPARE(chain.transactions().at(0).value<BlockChainInfo*>()->name(), QString());
    QCOMPARE(chain.transactions().at(2).value<BlockChainInfo*>()->name(), QString("X"));
    chain.fromRaw("not json");
    // Unreadable text adds nothing and leaves the three earlier entries in place.
    QCOMPARE(chain.transactions().size(), 3);
    QTest::ignoreMessage(QtCriticalMsg, "BlockChain::setTransactions is implemented");
    chain.setTransactions({});
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^BlockChain::fromRawFile not found "));
    chain.fromRawFile(m_dir.filePath("missing"));
}

// Repeats the main path against a separate process, whose own log shows which headers arrived and
// in what order.
void TestBlockChain::againstStandInServices()
{
    ServicesProcess services;
    QVERIFY2(services.start(), qPrintable(services.error()));
    SystemVars::GetInstance()->timestampUrl = services.url("/timestamp");
    const QString base = m_dir.filePath("base");
    BlockChain chain;
    QVERIFY(chain.submitBlockchain("A-20240102-030405678UTC", "abc", base, QFileInfo(m_file), nullptr, "t"));
    QCOMPARE(chain.transactions().size(), 2);
    QCOMPARE(chain.transactions().at(0).value<BlockChainInfo*>()->submittedHash(), QString("abc"));
    const QList<QJsonObject> log = services.logEntries("timestamp");
    QCOMPARE(log.size(), 1);
    QStringList names;
    for (const auto& h : ServicesProcess::headers(log.first()))
        if (h.first.startsWith("X-"))
            names << h.first;
    QCOMPARE(names, QStringList({"X-Hash", "X-Timestamp-Api", "X-Filename", "X-Filesize", "X-RequestID"}));

    QVERIFY(services.set("timestamp", "error"));
    BlockChain failing;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^BlockChain::submitBlockchain failed"));
    QVERIFY(!failing.submitBlockchain("r", "abc", base, QFileInfo(m_file), nullptr, "t"));
    BlockChain reread;
    // fromRawFile() takes the base name without the ending. Two transactions show that the receipt
    // stored before the failure is still whole and can be read by a new object.
    reread.fromRawFile(base);
    QCOMPARE(reread.transactions().size(), 2);
}

QTEST_GUILESS_MAIN(TestBlockChain)
#include "tst_blockchain.moc"
