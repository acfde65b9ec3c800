// The loopback HTTP server that the stand-in services and the tests share:
// every connection is read on its own, whatever an earlier one left behind.
#include "standinhttpserver.h"

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QtTest>

namespace {
// Runs the event loop until `done` holds or the bound passes.
template<typename F> bool waitFor(F done, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QTest::qWait(5);
    return done();
}
} // namespace

class TestStandInHttpServer : public QObject
{
    Q_OBJECT

    StandInHttpServer m_server;

private slots:
    void initTestCase()
    {
        m_server.route("/full", [](const StandInRequest&) { return StandInResponse::bytes("full", "text/plain"); });
        QVERIFY(m_server.listen());
    }

    void unfinishedRequestIsDroppedWithItsConnection_data()
    {
        QTest::addColumn<QByteArray>("unfinished");
        QTest::newRow("headers cut short") << QByteArray("GET /half HTTP/1.1\r\nHost: 127.0.0.1\r\n");
        QTest::newRow("body cut short") << QByteArray("POST /half HTTP/1.1\r\nContent-Length: 50\r\n\r\n{\"a\":");
        // What an https client sends first to a plain-http port: binary, its
        // random part here with a byte that reads as a blank.
        QTest::newRow("TLS hello") << QByteArray::fromHex("160301020001000200fc0303a1b220c3d4e5f60718293a4b5c6d7e8f90");
    }
    // A client that goes away in the middle of a request, then a whole
    // request on a new connection: the second is answered as sent. Several
    // rounds, so that a new connection's socket is made where an old one was.
    void unfinishedRequestIsDroppedWithItsConnection()
    {
        QFETCH(QByteArray, unfinished);
        m_server.clearRequests();
        for (int round = 0; round < 8; ++round) {
            {
                QTcpSocket half;
                half.connectToHost(QHostAddress::LocalHost, m_server.port());
                QVERIFY(waitFor([&] { return half.state() == QAbstractSocket::ConnectedState; }));
                half.write(unfinished);
                QVERIFY(waitFor([&] { return half.bytesToWrite() == 0; }));
                QTest::qWait(30);
                half.disconnectFromHost();
                QVERIFY(waitFor([&] { return half.state() == QAbstractSocket::UnconnectedState; }));
                QTest::qWait(30);
            }
            QTcpSocket full;
            QByteArray answer;
            connect(&full, &QTcpSocket::readyRead, this, [&] { answer += full.readAll(); });
            full.connectToHost(QHostAddress::LocalHost, m_server.port());
            QVERIFY(waitFor([&] { return full.state() == QAbstractSocket::ConnectedState; }));
            full.write("GET /full HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
            QVERIFY2(waitFor([&] { return full.state() == QAbstractSocket::UnconnectedState; }),
                     "the whole request was never answered");
            QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
            QVERIFY2(answer.endsWith("\r\n\r\nfull"), answer.constData());
        }
        QCOMPARE(m_server.requests().size(), 8);
        for (const StandInRequest& r : m_server.requests())
            QCOMPARE(r.path, QStringLiteral("/full"));
    }
};

QTEST_GUILESS_MAIN(TestStandInHttpServer)
#include "tst_standinhttpserver.moc"
