/*
 * Answers HTTPS requests inside the test process, one per connection. A test calls trustTestCa()
 * before its client connects, sets a handler and calls listen(); read() then collects each request
 * up to the end of its headers, records it in seen and lets the handler's HttpsAnswer decide the
 * reply. All of this is driven by Qt signals, so the event loop of the server's thread has to run
 * while a client waits.
 */
#pragma once
// A small HTTPS server on 127.0.0.1 for the special-page tests, with the test
// certificate of tests/data/workspacedata (CN and SAN localhost, 127.0.0.1).
// Its CA is added to the default SSL configuration, in process.
#include <QFile>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <functional>

// What a handler returns. hang wins over delayMs: no reply is sent at all.
struct HttpsAnswer
{
    int status = 200;
    QByteArray body;
    bool hang = false;
    int delayMs = 0;
};

class HttpsLoopback : public QObject
{
public:
    struct Seen
    {
        QString path; // decoded
        QByteArray rawTarget;
        QByteArray host;
        QByteArray userAgent;
    };
    // path, Host header -> answer
    std::function<HttpsAnswer(const QString&, const QByteArray&)> handler;
    QList<Seen> seen;

    static QString dataFile(const char* name) { return QStringLiteral(ZARVO_TEST_DATA_DIR "/workspacedata/") + name; }

    static void trustTestCa()
    {
        QFile ca(dataFile("ca.pem"));
        ca.open(QIODevice::ReadOnly);
        // Extends a copy of the current default, so the authorities already in it stay trusted.
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.addCaCertificates(QSslCertificate::fromData(ca.readAll()));
        QSslConfiguration::setDefaultConfiguration(conf);
    }

    bool listen()
    {
        QFile cert(dataFile("server.pem"));
        QFile key(dataFile("server.key"));
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return false;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        conf.setLocalCertificate(QSslCertificate(cert.readAll()));
        conf.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        m_server.setSslConfiguration(conf);
        // With QSslServer this signal comes after the TLS handshake, so the socket is ready for
        // plain reads and writes.
        connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                // close() finds open connections among this object's children, so the socket must
                // move here from the server.
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        return m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 port() const { return m_server.serverPort(); }
    void close()
    {
        m_server.close();
        // Also ends connections left open by hang. The sockets are deleted later, not inside
        // abort(), so the list stays valid during the loop.
        for (QTcpSocket* s : findChildren<QTcpSocket*>())
            s->abort();
    }

private:
    void read(QTcpSocket* s)
    {
        QByteArray& buf = m_buffers[s];
        buf += s->readAll();
        // A request may come in pieces; the buffer is kept until the blank line that ends the
        // headers.
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        // "GET /a%20b HTTP/1.1" gives rawTarget "/a%20b" and path "/a b". value() gives an empty
        // text when a part is absent.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Seen req;
        req.rawTarget = first.value(1);
        req.path = QUrl::fromPercentEncoding(req.rawTarget);
        for (const QByteArray& line : lines)
            if (line.toLower().startsWith("host:"))
                req.host = line.mid(5).trimmed();
            else if (line.toLower().startsWith("user-agent:"))
                req.userAgent = line.mid(11).trimmed();
        // buf refers into this hash and must not be used from here on; the lines are copies.
        m_buffers.remove(s);
        seen.append(req);
        const HttpsAnswer a = handler ? handler(req.path, req.host) : HttpsAnswer{404, "no handler"};
        if (a.hang)
            return;
        // Captures by value, because a delayed answer runs after read() has returned.
        auto answer = [s, a] {
            QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status)
                             + " X\r\nContent-Type: text/plain\r\n"
                               "Content-Length: "
                             + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" + a.body;
            s->write(out);
            s->flush();
            s->disconnectFromHost();
        };
        // With the socket as context, the timer's call is dropped if the socket is destroyed
        // first.
        if (a.delayMs > 0)
            QTimer::singleShot(a.delayMs, s, answer);
        else
            answer();
    }

    QSslServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};
