#include "standinhttpserver.h"
#include "systemvars.h"
#include "telemetry.h"
#include "testenv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkProxy>
#include <QtTest>

namespace {
// Keeps the headers whose name starts with "X-", in arrival order, so that the ones the HTTP
// client adds itself, such as Content-Type, do not disturb an exact list comparison. The match is
// case-sensitive.
QList<QPair<QByteArray, QByteArray>> telemetryHeaders(const StandInRequest& r)
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (const auto& h : r.headers)
        if (h.first.startsWith("X-"))
            out.append(h);
    return out;
}
} // namespace

class TestTelemetry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void headersAndBody_data();
    void headersAndBody();
    void asyncSend();
    void actionWithoutKeyIsNotSent();
    void sessionIds();
    void domainCodes_data();
    void domainCodes();
    void neverThroughApplicationProxy();
    void boundedWhenUnanswered();

private:
    TestEnv m_env;
    StandInHttpServer m_server;
    // Read by the route handler for each request, so a test can switch the server to silence after
    // the route is installed.
    bool m_hang = false;
};

void TestTelemetry::initTestCase()
{
    QVERIFY(m_server.listen());
    // The handler captures this and looks at m_hang when a request comes in, not when the route is
    // registered.
    m_server.route("/telemetry", [this](const StandInRequest&) {
        return m_hang ? StandInResponse::never() : StandInResponse::json("{}");
    });
    SystemVars* vars = SystemVars::GetInstance();
    vars->telemetryUrl = m_server.baseUrl() + "/telemetry";
    vars->telemetryApiKey = "abcdefghijklmnopqrstuvw";
    vars->appType = Enums::ZarvoBrowser;
}

// Runs before each test function and each data row, so a request count starts from zero and a
// server left silent by an earlier test answers again.
void TestTelemetry::init()
{
    m_server.clearRequests();
    m_hang = false;
}

// QtTest also runs this after a failed check, which leaves the test function early. Restoring the
// proxy and the address here keeps one failure from spreading to the tests that follow.
void TestTelemetry::cleanup()
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
    SystemVars::GetInstance()->telemetryUrl = m_server.baseUrl() + "/telemetry";
}

void TestTelemetry::headersAndBody_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("actionDetails");
    QTest::addColumn<QString>("crashDetails");
    QTest::addColumn<QString>("abuseDetails");
    QTest::addColumn<QStringList>("headers"); // "name: value" in arrival order
    QTest::addColumn<QByteArray>("body");

    // These three headers open the list in each row below. The domain code ZBCOM follows from the
    // appType set in initTestCase().
    const QStringList head{"X-apiauthkey: abcdefghijklmnopqrstuvw", "X-domain: ZBCOM", "X-uhwid: machine-1"};
    // Start is the only row here with the version and the three hashes. Without details the body
    // is still an indented, empty JSON object.
    QTest::newRow("Start") << int(Enums::Start) << ""
                           << ""
                           << ""
                           << head + QStringList{"X-SessionID: {run-1}", "X-version: 2.1.0.6", "X-Hash_Launcher: hl",
                                                 "X-Hash_Browser: hb",   "X-Hash_Main: hm",    "X-Action_type: Start"}
                           << QByteArray("{\n}\n");
    // Close carries the session id but neither version nor hashes.
    QTest::newRow("Close") << int(Enums::Close) << ""
                           << ""
                           << "" << head + QStringList{"X-SessionID: {run-1}", "X-Action_type: Close"}
                           << QByteArray("{\n}\n");
    QTest::newRow("TabCrash") << int(Enums::TabCrash) << ""
                              << "resource"
                              << "" << head + QStringList{"X-Action_type: TabCrash"}
                              << QByteArray("{\n    \"X-Crash_Details\": \"resource\"\n}\n");
    // The body keys arrive in alphabetical order (Abuse, Action, Crash) because QJsonObject sorts
    // its keys, whatever the argument order of send().
    QTest::newRow("all details") << int(Enums::NewTimestamp) << "stamp"
                                 << "crash"
                                 << "abuse" << head + QStringList{"X-Action_type: NewTimestamp"}
                                 << QByteArray("{\n    \"X-Abuse_details\": \"abuse\",\n    \"X-Action_Details\": "
                                               "\"stamp\",\n    \"X-Crash_Details\": \"crash\"\n}\n");
}

void TestTelemetry::headersAndBody()
{
    QFETCH(int, action);
    QFETCH(QString, actionDetails);
    QFETCH(QString, crashDetails);
    QFETCH(QString, abuseDetails);
    QFETCH(QStringList, headers);
    QFETCH(QByteArray, body);

    const Telemetry telemetry("hm", "hb", "hl", "2.1.0.6", "machine-1", "{run-1}");
    // With false the request has been recorded by the time send() returns, so the count is
    // compared without waiting.
    telemetry.send(Enums::TelemetryActionTypes(action), actionDetails, crashDetails, abuseDetails, false);
    QCOMPARE(m_server.requests().size(), 1);
    const StandInRequest r = m_server.requests().first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QStringLiteral("/telemetry"));
    QStringList got;
    for (const auto& h : telemetryHeaders(r))
        got << QString::fromUtf8(h.first + ": " + h.second);
    QCOMPARE(got, headers);
    QCOMPARE(r.body, body);
}

void TestTelemetry::asyncSend()
{
    const Telemetry telemetry("hm", "hb", "hl", "2.1.0.6", "machine-1", "{run-1}");
    telemetry.send(Enums::AppCrash, QString(), "Unhandled exception", QString(), true);
    // An asynchronous send needs the event loop. QTRY_COMPARE keeps it running until the request
    // shows up, while the Telemetry object is still in scope.
    QTRY_COMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().header("X-Action_type"), QByteArray("AppCrash"));
    const QJsonObject body = QJsonDocument::fromJson(m_server.requests().first().body).object();
    QCOMPARE(body.value("X-Crash_Details").toString(), QStringLiteral("Unhandled exception"));
}

// A retired or unknown number would go out with an empty action type.
void TestTelemetry::actionWithoutKeyIsNotSent()
{
    const Telemetry telemetry("hm", "hb", "hl", "2.1.0.6", "machine-1", "{run-1}");
    for (const int action : {3, 11, -1}) {
        // QtTest fails the test if an announced message does not appear, so each of the three
        // numbers must be refused with exactly this text, for example "action 3 has no key name".
        QTest::ignoreMessage(
            QtCriticalMsg,
            qPrintable(QStringLiteral("Telemetry::send refused: action %1 has no key name").arg(action)));
        telemetry.send(Enums::TelemetryActionTypes(action), {}, {}, {}, false);
    }
    // A valid action last shows that sending works at all. The total of 1 then covers the three
    // refused calls as well.
    telemetry.send(Enums::NewEvidence, {}, {}, {}, false);
    QCOMPARE(m_server.requests().size(), 1);
    QCOMPARE(m_server.requests().first().header("X-Action_type"), QByteArray("NewEvidence"));
}

void TestTelemetry::sessionIds()
{
    const Telemetry a("", "", "", "v", "m", "given");
    const Telemetry b("", "", "", "v", "m", "given");
    QCOMPARE(a.sessionId(), QStringLiteral("given"));
    QCOMPARE(b.sessionId(), QStringLiteral("given"));
    // An empty session id makes the object generate its own, a different one per object. A given
    // id is used as it stands, even by two objects.
    const Telemetry c("", "", "", "v", "m", "");
    const Telemetry d("", "", "", "v", "m", "");
    QVERIFY(c.sessionId() != d.sessionId());
    // The braces are tested on their own because QUuid::fromString() also accepts an id without
    // them.
    QVERIFY(c.sessionId().startsWith('{') && c.sessionId().endsWith('}'));
    QVERIFY(!QUuid::fromString(c.sessionId()).isNull());

    c.send(Enums::Start, {}, {}, {}, false);
    QCOMPARE(m_server.requests().last().header("X-SessionID"), c.sessionId().toUtf8());
}

void TestTelemetry::domainCodes_data()
{
    QTest::addColumn<int>("appType");
    QTest::addColumn<QString>("code");
    QTest::newRow("ZarvoBrowser") << 0 << "ZBCOM";
    QTest::newRow("Gadrell") << 1 << "GDCOM";
    QTest::newRow("Norvalin") << 2 << "NLCOM";
    // A number outside the known types falls back to the same code as type 1.
    QTest::newRow("unknown") << 9 << "GDCOM";
}

void TestTelemetry::domainCodes()
{
    QFETCH(int, appType);
    QFETCH(QString, code);
    SystemVars::GetInstance()->appType = Enums::AppTypes(appType);
    const Telemetry telemetry("", "", "", "v", "m", "s");
    // Set back before the comparison for two reasons: a failing QCOMPARE leaves the function at
    // once, and the code must have been fixed at construction. In the row for type 1, GDCOM is
    // still expected although appType is ZarvoBrowser again.
    SystemVars::GetInstance()->appType = Enums::ZarvoBrowser;
    QCOMPARE(telemetry.domainCode(), code);
}

void TestTelemetry::neverThroughApplicationProxy()
{
    // While a proxy is probed the application proxy is set. A telemetry host
    // that only the proxy could reach shows whether the event went through it.
    StandInHttpServer trap;
    QVERIFY(trap.listen());
    trap.setFallback([](const StandInRequest&) { return StandInResponse::json("{}"); });
    // The trap plays the HTTP proxy and records whatever is sent to it.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", trap.port()));
    SystemVars* vars = SystemVars::GetInstance();
    const QString domain = vars->domain;
    vars->domain = "zarvo.invalid";
    // Names under .invalid are reserved and never resolve, so a direct connection has to fail.
    vars->telemetryUrl = "https://telemetry.zarvo.invalid/telemetry";

    const Telemetry telemetry("hm", "hb", "hl", "v", "machine-1", "s");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Telemetry error "));
    telemetry.send(Enums::Start, {}, {}, {}, false);
    // cleanup() does not restore the domain, so it is put back here, before the comparison can end
    // the test.
    vars->domain = domain;
    QCOMPARE(trap.requests().size(), 0);
}

void TestTelemetry::boundedWhenUnanswered()
{
    m_hang = true;
    const Telemetry telemetry("", "", "", "v", "m", "s");
    QElapsedTimer clock;
    clock.start();
    QTest::ignoreMessage(QtCriticalMsg, "Telemetry error TimeoutError");
    telemetry.send(Enums::Close, {}, {}, {}, false);
    // The blocking send has to give up by itself. The 5000 ms on top of its own limit leave room
    // for a slow machine.
    QVERIFY(clock.elapsed() < Telemetry::SendTimeoutMs + 5000);
    // One request, so the event was not sent again after the timeout.
    QCOMPARE(m_server.requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestTelemetry)
#include "tst_telemetry.moc"
