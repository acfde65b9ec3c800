/*
 * Runs NetworkUtil against HTTP servers that the test process itself provides. initTestCase starts
 * a shared server whose routes answer, fail, hang or redirect; it runs before the data methods,
 * which build their URLs from the server's address. The application proxy, SystemVars and PATH
 * belong to the whole process, so a test that changes them can affect later ones: cleanup resets
 * the proxy after each row, trustedEndpoints restores the domain through a scope guard, and
 * dnsServers puts PATH back before it compares.
 */
#include "networkutil.h"
#include "password.h"
#include "proxy.h"
#include "standinhttpserver.h"
#include "systemvars.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QtTest>

namespace {
// A port that refuses connections: bound once, then closed.
quint16 closedPort()
{
    QTcpServer s;
    // Port 0 lets the system choose a free port. The number must be read before close(), since
    // serverPort() returns 0 once the server no longer listens.
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

// Qt stores an application proxy of type DefaultProxy as NoProxy.
bool noApplicationProxy()
{
    const QNetworkProxy::ProxyType type = QNetworkProxy::applicationProxy().type();
    return type == QNetworkProxy::DefaultProxy || type == QNetworkProxy::NoProxy;
}
} // namespace

class TestNetworkUtil : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void getResponse_data();
    void getResponse();
    void getResponseThroughGivenProxy();
    void trustedEndpoints_data();
    void trustedEndpoints();
    void refusedRedirectNamesItsTarget_data();
    void refusedRedirectNamesItsTarget();
    void connectivity_data();
    void connectivity();
    void connectivityUsesSetting();
    void setProxy();
    void portOutOfRange_data();
    void portOutOfRange();
    void ipFromUrl_data();
    void ipFromUrl();
    void dnsServers_data();
    void dnsServers();

private:
    TestEnv m_env;
    StandInHttpServer m_server;
    QString m_binDir;
};

void TestNetworkUtil::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.route("/ok", [](const StandInRequest&) { return StandInResponse::bytes("body bytes", "text/plain"); });
    m_server.route("/missing", [](const StandInRequest&) { return StandInResponse::bytes("gone", "text/plain", 404); });
    // No answer comes at all, so a request to this route ends only through the caller's own time
    // limit.
    m_server.route("/hang", [](const StandInRequest&) { return StandInResponse::never(); });
    // A redirect to the address the request's "to" query names.
    m_server.route("/moved", [](const StandInRequest& r) {
        StandInResponse moved = StandInResponse::bytes("", "text/plain", 302);
        moved.extraHeaders.append({"Location", r.query.queryItemValue("to", QUrl::FullyDecoded).toUtf8()});
        return moved;
    });
    m_server.route("/", [](const StandInRequest& r) {
        // The handler looks at the path itself, so that another path reaching it gets a 404 and
        // not the answer of a working site.
        return r.path == "/" ? StandInResponse::bytes("up", "text/plain")
                             : StandInResponse::bytes("", "text/plain", 404);
    });
    m_binDir = m_env.root() + "/bin";
    QDir().mkpath(m_binDir);
}

void TestNetworkUtil::cleanup()
{
    // Runs after each test function and each data row, failed ones included, so a proxy set by
    // setProxy or portOutOfRange does not carry the requests of a later test.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::DefaultProxy));
}

void TestNetworkUtil::getResponse_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("body");
    const QString base = m_server.baseUrl();
    QTest::newRow("ok") << base + "/ok" << int(QNetworkReply::NoError) << QByteArray("body bytes");
    // The server sends "gone" along with the 404, yet the expected body is empty: GetResponse
    // hands back no error page as content.
    QTest::newRow("404") << base + "/missing" << int(QNetworkReply::ContentNotFoundError) << QByteArray();
    // An expired limit must be told apart from an aborted request, which Qt reports as
    // OperationCanceledError.
    QTest::newRow("never answers") << base + "/hang" << int(QNetworkReply::TimeoutError) << QByteArray();
    QTest::newRow("closed port") << QString("http://127.0.0.1:%1/").arg(closedPort())
                                 << int(QNetworkReply::ConnectionRefusedError) << QByteArray();
}

void TestNetworkUtil::getResponse()
{
    QFETCH(QString, url);
    QFETCH(int, error);
    QFETCH(QByteArray, body);
    // Starts as an error that no row expects, so the "ok" row passes only if GetResponse writes
    // NoError itself.
    QNetworkReply::NetworkError got = QNetworkReply::UnknownNetworkError;
    QElapsedTimer clock;
    clock.start();
    const QByteArray result = NetworkUtil::GetResponse(url, got, QNetworkProxy(QNetworkProxy::DefaultProxy), 800);
    QCOMPARE(int(got), error);
    QCOMPARE(result, body);
    // The limit given is 800 ms. Five seconds leaves room for a slow machine and still catches a
    // call that waits for /hang without end.
    QVERIFY2(clock.elapsed() < 5000, "the bound did not hold");
}

void TestNetworkUtil::getResponseThroughGivenProxy()
{
    // A name only the proxy knows: the request reaches it as an absolute URL.
    StandInHttpServer proxy;
    QVERIFY(proxy.listen());
    proxy.setFallback([](const StandInRequest&) { return StandInResponse::json("{\"ip\": \"203.0.113.9\"}"); });
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    // Names under .invalid never resolve, so an answer without error shows that the host name was
    // passed on to the proxy and not looked up here first.
    const QByteArray body = NetworkUtil::GetResponse("http://exit-node.invalid/ip", error,
                                                     QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.port()),
                                                     3000, {{"User-Agent", "ZARVOBROWSER-1.0"}});
    QCOMPARE(error, QNetworkReply::NoError);
    QCOMPARE(body, QByteArray("{\"ip\": \"203.0.113.9\"}"));
    QCOMPARE(proxy.requests().size(), 1);
    // A request sent straight to a server would have only "/ip" as its target.
    QCOMPARE(proxy.requests().first().target, QByteArray("http://exit-node.invalid/ip"));
    QCOMPARE(proxy.requests().first().header("User-Agent"), QByteArray("ZARVOBROWSER-1.0"));

    // The application proxy is not touched by it.
    QVERIFY(noApplicationProxy());
}

// An endpoint is trusted in two cases: https on the configured domain or a sub-domain of it, or
// http and https on a loopback host, whatever the domain. The port plays no part in either case.
void TestNetworkUtil::trustedEndpoints_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("https on the domain") << "zarvo.test"
                                         << "https://zarvo.test/ts" << true;
    QTest::newRow("https on a sub-domain, any case") << "zarvo.test"
                                                     << "https://telemetry.ZARVO.test:8443/t" << true;
    QTest::newRow("plain http on the domain") << "zarvo.test"
                                              << "http://telemetry.zarvo.test/t" << false;
    QTest::newRow("https elsewhere") << "zarvo.test"
                                     << "https://collector.example.invalid/t" << false;
    // "evilzarvo.test" ends with "zarvo.test", so a bare suffix comparison would accept it; a
    // sub-domain needs a dot before the domain.
    QTest::newRow("https on a look-alike") << "zarvo.test"
                                           << "https://evilzarvo.test/t" << false;
    QTest::newRow("domain as a left part") << "zarvo.test"
                                           << "https://zarvo.test.example.invalid/t" << false;
    // Every host name ends with an empty text, so an unset domain has to match nothing rather than
    // everything.
    QTest::newRow("https with no domain set") << ""
                                              << "https://zarvo.test/t" << false;
    QTest::newRow("http on loopback, any port") << "zarvo.test"
                                                << "http://127.0.0.1:41234/t" << true;
    QTest::newRow("https on IPv6 loopback") << "zarvo.test"
                                            << "https://[::1]:8443/t" << true;
    // Loopback is accepted even with no domain set.
    QTest::newRow("localhost") << ""
                               << "http://localhost:9/t" << true;
    QTest::newRow("http on another address") << "zarvo.test"
                                             << "http://192.0.2.2:8080/t" << false;
    QTest::newRow("another scheme") << "zarvo.test"
                                    << "ftp://zarvo.test/t" << false;
    QTest::newRow("no address") << "zarvo.test"
                                << "" << false;
    // Without a scheme this parses as a relative path, which has neither a scheme nor a host to
    // check.
    QTest::newRow("a path alone") << "zarvo.test"
                                  << "telemetry" << false;
}

void TestNetworkUtil::trustedEndpoints()
{
    QFETCH(QString, domain);
    QFETCH(QString, url);
    QFETCH(bool, trusted);
    SystemVars* vars = SystemVars::GetInstance();
    // Put back also when a row fails: the later tests use the domain.
    const auto restore = qScopeGuard([vars, before = vars->domain] { vars->domain = before; });
    vars->domain = domain;
    QCOMPARE(NetworkUtil::isTrustedEndpoint(QUrl(url, QUrl::TolerantMode)), trusted);
    // The gate logs a refusal with the origin alone, never the request's path.
    QNetworkRequest request(QUrl(url + "?key=secret", QUrl::TolerantMode));
    // Must be registered before the call that logs. The test also fails if the message never
    // comes, and [^?]* rejects a line that shows the query before the colon.
    if (!trusted)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^tst refused [^?]*: not an https address of"));
    QCOMPARE(NetworkUtil::trustRequest(request, "tst"), trusted);
    // An accepted request must also be bound to its origin, or a redirect could lead it from a
    // trusted address to one that was never checked.
    if (trusted)
        QCOMPARE(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                 int(QNetworkRequest::SameOriginRedirectPolicy));
}

void TestNetworkUtil::refusedRedirectNamesItsTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("origin"); // as the log line names it
    QTest::newRow("IPv6 loopback") << "http://[::1]:42727/next"
                                   << "http://[::1]:42727";
    // The address has no explicit port, so the logged origin has none either; path and query are
    // dropped.
    QTest::newRow("IPv6 address, no port") << "https://[2001:db8::7]/x?key=1"
                                           << "https://[2001:db8::7]";
    QTest::newRow("IPv4 loopback") << "http://127.0.0.1:42727/next"
                                   << "http://127.0.0.1:42727";
    QTest::newRow("name, user information left out") << "http://user:pw@other.example:8080/p"
                                                     << "http://other.example:8080";
}

// A redirect to another origin is refused and logged with the two origins,
// written as addresses (an IPv6 host in brackets, no user information).
void TestNetworkUtil::refusedRedirectNamesItsTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, origin);
    const QString from = m_server.baseUrl();
    // This is the whole expected text, not a pattern, so any extra part of the target, such as
    // "user:pw@" or "/next", would leave the message unmatched and fail the row.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("NetworkUtil::GetResponse refused a redirect from " + from + " to "
                                                  + origin + " (status 302)"));
    // Starts as NoError, so the last comparison holds only if the refusal is written to it.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // The target is encoded as a whole, so that its own "?" and "=" stay inside the value of "to".
    const QString address = from + "/moved?to=" + QString::fromLatin1(QUrl::toPercentEncoding(target));
    QCOMPARE(NetworkUtil::GetResponse(address, error), QByteArray());
    QCOMPARE(error, QNetworkReply::InsecureRedirectError);
}

void TestNetworkUtil::connectivity_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("up");
    const QString base = m_server.baseUrl();
    QTest::newRow("200") << base + "/" << true;
    // A server that answers with 404 can be reached, but still counts as no connection.
    QTest::newRow("404") << base + "/missing" << false;
    QTest::newRow("never answers") << base + "/hang" << false;
    QTest::newRow("closed port") << QString("http://127.0.0.1:%1/").arg(closedPort()) << false;
}

void TestNetworkUtil::connectivity()
{
    QFETCH(QString, url);
    QFETCH(bool, up);
    QCOMPARE(NetworkUtil::CheckInternetConnection(url, 800), up);
}

void TestNetworkUtil::connectivityUsesSetting()
{
    SystemVars::GetInstance()->connectivityUrl = m_server.baseUrl() + "/";
    // The server is shared and has already served other tests, so only the growth of its request
    // list tells what this call did.
    const int before = m_server.requests().size();
    QVERIFY(NetworkUtil::CheckInternetConnection());
    QCOMPARE(m_server.requests().size(), before + 1);
    QCOMPARE(m_server.requests().last().path, QStringLiteral("/"));
    // The second address takes effect at once, which shows that the setting is read on each call
    // and not kept from the first one.
    SystemVars::GetInstance()->connectivityUrl = QString("http://127.0.0.1:%1/").arg(closedPort());
    QVERIFY(!NetworkUtil::CheckInternetConnection());
}

void TestNetworkUtil::setProxy()
{
    Proxy proxy("10.1.2.3", "1080");
    proxy.setUserName("agent");
    proxy.password()->setPlainPassword("pw");
    proxy.setEnabled(false);

    // The second argument overrides the enabled flag: with false a disabled proxy is not applied,
    // with true the same disabled proxy is.
    NetworkUtil::SetProxy(&proxy, false);
    QVERIFY(noApplicationProxy());

    NetworkUtil::SetProxy(&proxy, true);
    QNetworkProxy applied = QNetworkProxy::applicationProxy();
    // No type has been set so far, so this is also the check that a new Proxy is taken as SOCKS5.
    QCOMPARE(applied.type(), QNetworkProxy::Socks5Proxy);
    QCOMPARE(applied.hostName(), QStringLiteral("10.1.2.3"));
    QCOMPARE(applied.port(), quint16(1080));
    QCOMPARE(applied.user(), QStringLiteral("agent"));
    QCOMPARE(applied.password(), QStringLiteral("pw"));

    proxy.setType("HTTP");
    proxy.setEnabled(true);
    proxy.setPort("3128");
    NetworkUtil::SetProxy(&proxy, false);
    // applicationProxy() returns a copy, so it has to be fetched again after each change.
    applied = QNetworkProxy::applicationProxy();
    QCOMPARE(applied.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(applied.port(), quint16(3128));

    NetworkUtil::RemoveProxy();
    QVERIFY(noApplicationProxy());
    NetworkUtil::SetProxy(nullptr, true); // no crash, no change
    QVERIFY(noApplicationProxy());
}

void TestNetworkUtil::portOutOfRange_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("expected");
    QTest::newRow("text") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("65535") << "65535" << 65535;
    QTest::newRow("65536 is not wrapped to 0") << "65536" << 0;
    // Cut to 16 bits, 70000 would become 70000 - 65536 = 4464 and -1 would become 65535. The 65536
    // row gives 0 either way, so these two rows are the ones that tell a range check from a cut.
    QTest::newRow("70000 is not wrapped to 4464") << "70000" << 0;
    QTest::newRow("negative") << "-1" << 0;
}

void TestNetworkUtil::portOutOfRange()
{
    QFETCH(QString, port);
    QFETCH(int, expected);
    Proxy proxy("127.0.0.1", port);
    // The conversion is checked by itself and then through SetProxy, so that both ways to a
    // QNetworkProxy keep the same range rule.
    QCOMPARE(int(NetworkUtil::toNetworkProxy(&proxy).port()), expected);
    NetworkUtil::SetProxy(&proxy, true);
    QCOMPARE(int(QNetworkProxy::applicationProxy().port()), expected);
}

void TestNetworkUtil::ipFromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("ip"); // "null": a null text
    QTest::newRow("loopback with port and path") << "http://127.0.0.1:8080/p?q=1"
                                                 << "127.0.0.1";
    QTest::newRow("no host") << "file:///etc/hosts"
                             << "null";
    // Without "//" the text "host1" is the first part of a path, not a host.
    QTest::newRow("no authority") << "host1/p"
                                  << "null";
    QTest::newRow("unknown host") << "https://no-such-host.invalid/"
                                  << "null";
}

void TestNetworkUtil::ipFromUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, ip);
    const QString result = NetworkUtil::GetIPFromUrl(QUrl(url));
    // A null and an empty QString compare as equal, so QCOMPARE could not tell them apart;
    // isNull() can.
    if (ip == "null")
        QVERIFY2(result.isNull(), qPrintable(result));
    else
        QCOMPARE(result, ip);
}

void TestNetworkUtil::dnsServers_data()
{
    QTest::addColumn<QByteArray>("script"); // body of the stand-in tool; empty: no tool at all
    QTest::addColumn<QStringList>("servers");

    // Expected are the current server first, then the text after "DNS Servers:" as one entry with
    // both its addresses. The indented line below it adds no entry.
    QTest::newRow("current and list") << QByteArray("cat <<'OUT'\nGlobal\n       Protocols: +LLMNR\n"
                                                    "Link 2 (eth0)\n  Current DNS Server: 192.0.2.53\n"
                                                    "         DNS Servers: 192.0.2.53 198.51.100.1\n"
                                                    "                      203.0.113.7\nOUT\n")
                                      << QStringList{"192.0.2.53", "192.0.2.53 198.51.100.1"};
    QTest::newRow("nothing configured") << QByteArray("echo 'Global'\necho '  Protocols: -mDNS'\n") << QStringList{};
    // The output holds a line that could be parsed, but exit code 1 makes the whole result empty.
    QTest::newRow("tool fails") << QByteArray("echo 'DNS Servers: 192.0.2.1'\nexit 1\n") << QStringList{};
    QTest::newRow("tool missing") << QByteArray() << QStringList{};
}

void TestNetworkUtil::dnsServers()
{
    QFETCH(QByteArray, script);
    QFETCH(QStringList, servers);
    const QString tool = m_binDir + "/resolvectl";
    // An earlier row may have left its script here, and the "tool missing" row writes none of its
    // own.
    QFile::remove(tool);
    if (!script.isEmpty()) {
        QFile f(tool);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script exits with 2 unless its first argument is "status", so a call with another
        // argument looks like a failing tool.
        f.write("#!/bin/sh\n[ \"$1\" = status ] || exit 2\n" + script);
        // Closing writes the script out, and Linux refuses to execute a file that is still open
        // for writing.
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", m_binDir.toUtf8() + ":/usr/bin:/bin");
    const QStringList result = NetworkUtil::getNetworkParams();
    // Restored before the comparison, because a failing QCOMPARE returns from the function at
    // once.
    qputenv("PATH", oldPath);
    QCOMPARE(result, servers);
}

QTEST_GUILESS_MAIN(TestNetworkUtil)
#include "tst_networkutil.moc"
