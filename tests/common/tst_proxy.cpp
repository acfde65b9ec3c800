#include "networkutil.h"
#include "password.h"
#include "proxy.h"
#include "replytimeout.h"
#include "standinhttpserver.h"
#include "systemvars.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;
void collectMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_messages << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// A port nothing listens on.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

bool waitForPort(quint16 port, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        QTcpSocket s;
        s.setProxy(QNetworkProxy::NoProxy);
        s.connectToHost(QHostAddress::LocalHost, port);
        if (s.waitForConnected(200))
            return true;
        QTest::qWait(50);
    }
    return false;
}

// A real proxy program on a free loopback port, its output kept as its log.
class ProxyProgram
{
public:
    ~ProxyProgram()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    bool startSocks(const QString& user, const QString& password)
    {
        m_port = closedPort();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start("microsocks", {"-i", "127.0.0.1", "-p", QString::number(m_port), "-u", user, "-P", password});
        return m_process.waitForStarted(5000) && waitForPort(m_port, 5000);
    }
    bool startHttp(const QString& dir)
    {
        m_port = closedPort();
        m_logPath = dir + "/tinyproxy.log";
        QFile conf(dir + "/tinyproxy.conf");
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        conf.write("Port " + QByteArray::number(m_port)
                   + "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\n"
                     "LogLevel Info\nLogFile \""
                   + m_logPath.toUtf8() + "\"\n");
        conf.close();
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start("tinyproxy", {"-d", "-c", conf.fileName()});
        return m_process.waitForStarted(5000) && waitForPort(m_port, 5000);
    }
    quint16 port() const { return m_port; }
    // What the proxy wrote about its connections so far.
    QString log()
    {
        m_output += m_process.readAll();
        QString text = QString::fromUtf8(m_output);
        if (!m_logPath.isEmpty()) {
            QFile f(m_logPath);
            if (f.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(f.readAll());
        }
        return text;
    }

private:
    QProcess m_process;
    QByteArray m_output;
    QString m_logPath;
    quint16 m_port = 0;
};
} // namespace

class TestProxy : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<StandInHttpServer> m_direct; // on 127.0.0.1: asked directly
    std::unique_ptr<StandInHttpServer> m_behind; // on the host name's address: asked through proxies
    QString m_hostName;                          // resolved only by the proxies, never bypassed by Qt
    std::unique_ptr<QTemporaryDir> m_dir;
    ProxyProgram m_socks;
    ProxyProgram m_http;
    bool m_haveProxies = false;

    static void addRoutes(StandInHttpServer& s)
    {
        s.route("/ip", [](const StandInRequest& r) {
            // Tells apart the route a request took: the HTTP proxy adds "Via".
            const QByteArray ip = r.header("Via").isEmpty() ? "203.0.113.9" : "198.51.100.1";
            return StandInResponse::json("{\"ip\":\"" + ip + "\",\"ciso2\":\"NL\"}");
        });
        s.route("/hang", [](const StandInRequest&) { return StandInResponse::never(); });
        s.route("/plain", [](const StandInRequest&) { return StandInResponse::bytes("no json here", "text/plain"); });
        s.route("/slow", [](const StandInRequest&) {
            StandInResponse r = StandInResponse::json("{\"ip\":\"192.0.2.99\",\"ciso2\":\"XX\"}");
            r.delayMs = 1500;
            return r;
        });
    }
    QString direct(const QString& path) const { return m_direct->baseUrl() + path; }
    QString behind(const QString& path) const
    {
        return QStringLiteral("http://%1:%2%3").arg(m_hostName).arg(m_behind->port()).arg(path);
    }
    static void setEndpoints(const QStringList& list) { SystemVars::GetInstance()->ipEndpoints = list; }

    // Runs one look-up and checks it ends with exactly one signal.
    static bool lookUp(Proxy& proxy, const std::function<void()>& start, bool& success, int timeoutMs = 20000)
    {
        QSignalSpy spy(&proxy, &Proxy::exitNodeAcquired);
        start();
        if (spy.count() != 0) {
            qWarning("the look-up answered before its start returned");
            return false;
        }
        if (!spy.wait(timeoutMs))
            return false;
        QTest::qWait(50);
        if (spy.count() != 1)
            return false;
        success = spy.at(0).at(0).toBool();
        return true;
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_direct = std::make_unique<StandInHttpServer>();
        QVERIFY(m_direct->listen(0, QHostAddress::LocalHost));
        addRoutes(*m_direct);

        // Qt never sends loopback names or addresses through a proxy, so what must
        // pass a proxy is addressed by this machine's own name, served on the
        // local address that name stands for.
        m_hostName = QHostInfo::localHostName();
        QHostAddress local;
        for (const QHostAddress& a : QHostInfo::fromName(m_hostName).addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol
                && (a.isLoopback() || QNetworkInterface::allAddresses().contains(a))) {
                local = a;
                break;
            }
        const bool programs = !QStandardPaths::findExecutable("microsocks").isEmpty()
                              && !QStandardPaths::findExecutable("tinyproxy").isEmpty();
        if (!local.isNull() && programs && m_hostName != "localhost") {
            m_behind = std::make_unique<StandInHttpServer>();
            QVERIFY(m_behind->listen(0, local));
            addRoutes(*m_behind);
            QVERIFY(m_socks.startSocks("alice", "s3cret"));
            QVERIFY(m_http.startHttp(m_dir->path()));
            m_haveProxies = true;
        }
    }

    void cleanup()
    {
        NetworkUtil::RemoveProxy();
        setEndpoints({});
        m_direct->clearRequests();
        if (m_behind)
            m_behind->clearRequests();
    }

    // A reply's bound never ends it early, wherever in the clock's second it
    // starts (a coarse timer may fire 5 % before its time).
    void replyBoundIsNeverShort()
    {
        QNetworkAccessManager manager;
        const int boundMs = 1100;
        QList<qint64> early;
        int finished = 0;
        QList<std::shared_ptr<QElapsedTimer>> clocks;
        for (int i = 0; i < 8; ++i) {
            QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(direct("/hang"))));
            new ReplyTimeout(reply, boundMs, ReplyTimeout::Abort);
            auto clock = std::make_shared<QElapsedTimer>();
            clock->start();
            clocks << clock;
            connect(reply, &QNetworkReply::finished, this, [&, reply, clock] {
                if (clock->elapsed() < boundMs)
                    early << clock->elapsed();
                ++finished;
                reply->deleteLater();
            });
            QTest::qWait(137);
        }
        QTRY_COMPARE_WITH_TIMEOUT(finished, 8, 10000);
        QVERIFY2(early.isEmpty(), qPrintable(QStringLiteral("ended after %1 ms").arg(early.value(0))));
    }

    // A dead first endpoint, a hanging second (aborted after 5 s), a good third:
    // asked strictly in list order, the third one answers.
    void endpointsInTurn()
    {
        setEndpoints({QStringLiteral("http://127.0.0.1:%1/ip").arg(closedPort()), direct("/hang"), direct("/ip")});
        Proxy proxy{QJsonObject()};
        QElapsedTimer timer;
        timer.start();
        bool success = false;
        QVERIFY(lookUp(
            proxy, [&] { proxy.retrieveExitNode(); }, success));
        QVERIFY(success);
        QVERIFY2(timer.elapsed() >= Proxy::requestTimeoutMs, "the hanging endpoint was not waited for");
        QVERIFY2(timer.elapsed() < 9000, "the hanging endpoint was not aborted");
        QCOMPARE(proxy.publicIP(), QStringLiteral("203.0.113.9"));
        QCOMPARE(proxy.country(), QStringLiteral("NL"));
        QVERIFY(proxy.isExitNodeAcquired());
        QVERIFY(proxy.locationData().contains("203.0.113.9"));
        const auto& seen = m_direct->requests();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].path, QStringLiteral("/hang"));
        QCOMPARE(seen[1].path, QStringLiteral("/ip"));
        QCOMPARE(seen[1].header("User-Agent"), QByteArray("ZARVOBROWSER-1.0"));
    }

    void allFail_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("empty list") << QStringList();
        QTest::newRow("refused") << QStringList{"closed"};
        QTest::newRow("not found, then refused") << QStringList{"/missing", "closed"};
        QTest::newRow("invalid address") << QStringList{"http://"};
    }
    void allFail()
    {
        QFETCH(QStringList, paths);
        QStringList endpoints;
        for (const QString& p : paths)
            endpoints << (p == "closed"       ? QStringLiteral("http://127.0.0.1:%1/ip").arg(closedPort())
                          : p.startsWith('/') ? direct(p)
                                              : p);
        setEndpoints(endpoints);
        Proxy proxy{QJsonObject()};
        bool success = true;
        QVERIFY(lookUp(
            proxy, [&] { proxy.retrieveExitNode(); }, success));
        QVERIFY(!success);
        QCOMPARE(proxy.publicIP(), QStringLiteral("Not reachable"));
        QCOMPARE(proxy.country(), QStringLiteral("Unknown"));
        QVERIFY(!proxy.isExitNodeAcquired());
    }

    // A caller that waits in its own event loop after starting the look-up
    // still gets the answer of an empty endpoint list.
    void emptyListReachesNestedLoop()
    {
        Proxy proxy{QJsonObject()};
        QEventLoop loop;
        bool answered = false;
        connect(&proxy, &Proxy::exitNodeAcquired, &loop, [&](bool) {
            answered = true;
            loop.quit();
        });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        proxy.retrieveExitNode();
        loop.exec();
        QVERIFY(answered);
    }

    void notJsonIsSuccess()
    {
        setEndpoints({direct("/plain")});
        Proxy proxy{QJsonObject()};
        bool success = false;
        QVERIFY(lookUp(
            proxy, [&] { proxy.retrieveExitNode(); }, success));
        QVERIFY(success);
        QCOMPARE(proxy.publicIP(), QString());
        QCOMPARE(proxy.country(), QString());
        QCOMPARE(proxy.locationData(), QStringLiteral("no json here"));
    }

    // A new look-up abandons the running one: the late answer of the first is dropped.
    void abandonedAnswerDropped()
    {
        Proxy proxy{QJsonObject()};
        QSignalSpy spy(&proxy, &Proxy::exitNodeAcquired);
        setEndpoints({direct("/slow")});
        proxy.retrieveExitNode();
        QTRY_COMPARE_WITH_TIMEOUT(m_direct->requests().size(), 1, 3000);
        setEndpoints({direct("/ip")});
        proxy.retrieveExitNode();
        QVERIFY(spy.wait(5000));
        QTest::qWait(2000);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(proxy.publicIP(), QStringLiteral("203.0.113.9"));
    }

    void throughRealProxy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("port"); // "" the proxy's own, "closed", "wrapped" (own + 65536) or a text
        QTest::addColumn<bool>("success");
        QTest::newRow("socks5 with user and password") << "SOCKS"
                                                       << "s3cret"
                                                       << "" << true;
        QTest::newRow("socks5 wrong password") << "SOCKS"
                                               << "wrong"
                                               << "" << false;
        QTest::newRow("http") << "HTTP"
                              << ""
                              << "" << true;
        QTest::newRow("closed port") << "HTTP"
                                     << ""
                                     << "closed" << false;
        QTest::newRow("port beyond 16 bits") << "SOCKS"
                                             << "s3cret"
                                             << "wrapped" << false;
        QTest::newRow("port zero") << "SOCKS"
                                   << "s3cret"
                                   << "0" << false;
        QTest::newRow("port not a number") << "HTTP"
                                           << ""
                                           << "abc" << false;
    }
    void throughRealProxy()
    {
        if (!m_haveProxies)
            QSKIP("needs microsocks, tinyproxy and a host name of this machine");
        QFETCH(QString, kind);
        QFETCH(QString, password);
        QFETCH(QString, port);
        QFETCH(bool, success);
        ProxyProgram& program = kind == "HTTP" ? m_http : m_socks;
        QString portText = QString::number(program.port());
        if (port == "closed")
            portText = QString::number(closedPort());
        else if (port == "wrapped")
            portText = QString::number(program.port() + 65536);
        else if (!port.isEmpty())
            portText = port;

        Proxy proxy("127.0.0.1", portText);
        proxy.setType(kind);
        if (kind == "SOCKS") {
            proxy.setUserName("alice");
            proxy.password()->setPlainPassword(password);
        }
        setEndpoints({behind("/ip")});
        const int logBefore = program.log().size();
        g_messages.clear();
        g_previousHandler = qInstallMessageHandler(collectMessages);
        bool ok = !success;
        // The program's own way: the application proxy around the look-up.
        QVERIFY(lookUp(
            proxy,
            [&] {
                NetworkUtil::SetProxy(&proxy, true);
                proxy.retrieveExitNode();
            },
            ok));
        NetworkUtil::RemoveProxy();
        qInstallMessageHandler(g_previousHandler);
        QVERIFY(g_messages.join('\n').contains("setting proxy")); // the log was seen
        QVERIFY2(password.isEmpty() || !g_messages.join('\n').contains(password), "a proxy password reached the log");
        QCOMPARE(ok, success);
        const QString proxyLog = program.log().mid(logBefore);
        if (success) {
            QCOMPARE(m_behind->requests().size(), 1);
            QVERIFY2(proxyLog.contains(m_hostName), qPrintable(proxyLog));
            QCOMPARE(proxy.publicIP(), QString(kind == "HTTP" ? "198.51.100.1" : "203.0.113.9"));
            QCOMPARE(proxy.country(), QStringLiteral("NL"));
        } else {
            QCOMPARE(m_behind->requests().size(), 0);
            QCOMPARE(proxy.publicIP(), QStringLiteral("Not reachable"));
            QCOMPARE(proxy.country(), QStringLiteral("Unknown"));
            if (port == "wrapped")
                QVERIFY2(!proxyLog.contains("connected"), qPrintable(proxyLog));
        }
        QVERIFY(!proxyLog.contains("s3cret"));
    }

    // Two look-ups at once, one through the HTTP proxy and one direct, the first
    // needing a second endpoint after the application proxy was removed: each
    // keeps its own route and its own answer.
    void overlappingLookUpsKeepTheirRoute()
    {
        if (!m_haveProxies)
            QSKIP("needs tinyproxy and a host name of this machine");
        setEndpoints({QStringLiteral("http://%1:%2/ip").arg(m_hostName).arg(closedPort()), behind("/ip")});
        Proxy viaProxy("127.0.0.1", QString::number(m_http.port()));
        viaProxy.setType("HTTP");
        Proxy plain{QJsonObject()};
        QSignalSpy a(&viaProxy, &Proxy::exitNodeAcquired);
        QSignalSpy b(&plain, &Proxy::exitNodeAcquired);
        NetworkUtil::SetProxy(&viaProxy, true);
        viaProxy.retrieveExitNode();
        NetworkUtil::RemoveProxy();
        plain.retrieveExitNode();
        QTRY_VERIFY_WITH_TIMEOUT(a.count() == 1 && b.count() == 1, 15000);
        QVERIFY(a.at(0).at(0).toBool() && b.at(0).at(0).toBool());
        QCOMPARE(viaProxy.publicIP(), QStringLiteral("198.51.100.1"));
        QCOMPARE(plain.publicIP(), QStringLiteral("203.0.113.9"));
    }

    // The explicit route leaves the application proxy alone.
    void explicitRouteLeavesApplicationProxy()
    {
        if (!m_haveProxies)
            QSKIP("needs tinyproxy and a host name of this machine");
        setEndpoints({behind("/ip")});
        Proxy proxy("127.0.0.1", QString::number(m_http.port()));
        proxy.setType("HTTP");
        const QNetworkProxy::ProxyType before = QNetworkProxy::applicationProxy().type();
        bool success = false;
        QVERIFY(lookUp(
            proxy, [&] { proxy.retrieveExitNode(NetworkUtil::toNetworkProxy(&proxy)); }, success));
        QVERIFY(success);
        QCOMPARE(proxy.publicIP(), QStringLiteral("198.51.100.1"));
        QCOMPARE(QNetworkProxy::applicationProxy().type(), before);
    }

    void jsonForm()
    {
        Proxy empty{QJsonObject()};
        QVERIFY(!empty.enabled());
        QCOMPARE(empty.type(), QStringLiteral("SOCKS"));
        QCOMPARE(empty.password()->plainPassword(), QString());
        QCOMPARE(empty.publicIP(), QStringLiteral("Not connected"));
        QCOMPARE(empty.country(), QStringLiteral("Not connected"));

        Proxy proxy("10.0.0.1", "1080");
        proxy.setName("office");
        proxy.setUserName("bob");
        proxy.setType("HTTP");
        proxy.password()->setPlainPassword("pa55word");
        const QJsonObject saved = proxy.Save();
        QVERIFY(!QJsonDocument(saved).toJson().contains("pa55word"));
        QCOMPARE(saved.value("password").toString(), proxy.password()->encryptedPassword());
        QCOMPARE(saved.value("type").toString(), QStringLiteral("HTTP"));

        Proxy back(saved);
        QCOMPARE(back.id(), proxy.id());
        QCOMPARE(back.name(), QStringLiteral("office"));
        QCOMPARE(back.ip(), QStringLiteral("10.0.0.1"));
        QCOMPARE(back.port(), QStringLiteral("1080"));
        QCOMPARE(back.userName(), QStringLiteral("bob"));
        QCOMPARE(back.type(), QStringLiteral("HTTP"));
        QVERIFY(back.enabled());
        QCOMPARE(back.password()->plainPassword(), QStringLiteral("pa55word"));
    }

    void setType_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::newRow("HTTP") << "HTTP"
                              << "HTTP";
        QTest::newRow("lower case") << "http"
                                    << "SOCKS";
        QTest::newRow("SOCKS") << "SOCKS"
                               << "SOCKS";
        QTest::newRow("empty") << ""
                               << "SOCKS";
    }
    void setType()
    {
        QFETCH(QString, text);
        QFETCH(QString, type);
        Proxy proxy{QJsonObject()};
        QSignalSpy spy(&proxy, &Proxy::typeChanged);
        proxy.setType(text);
        QCOMPARE(proxy.type(), type);
        QCOMPARE(spy.count(), 1); // also when nothing changed
    }

    void password()
    {
        Password first;
        QSignalSpy spy(&first, &Password::plainPasswordChanged);
        first.setPlainPassword("s3cret");
        const QString cipher = first.encryptedPassword();
        QVERIFY(!cipher.isEmpty() && !cipher.contains("s3cret"));
        first.setPassword("s3cret");
        QCOMPARE(spy.count(), 2);
        QVERIFY(first.encryptedPassword() != cipher);

        QCOMPARE(Password(cipher).plainPassword(), QStringLiteral("s3cret"));
        QCOMPARE(Password("not a cipher text").plainPassword(), QString());
        Password loaded;
        QSignalSpy quiet(&loaded, &Password::plainPasswordChanged);
        loaded.setEncryptedPassword(cipher);
        QCOMPARE(loaded.plainPassword(), QStringLiteral("s3cret"));
        QCOMPARE(quiet.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProxy)
#include "tst_proxy.moc"
