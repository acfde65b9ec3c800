/*
 * Accepts connections, gathers bytes per socket until a whole request is there, and answers it
 * from a table of handlers. Data runs from readFrom through parse to find; the chosen handler
 * returns a response value, and a closure writes it at once or after a delay. A parsed request is
 * recorded before its handler runs, so tests also see the ones that get no answer. The work is
 * driven by Qt signals, so the thread that owns the server needs a running event loop.
 */
#pragma once
// A small HTTP/1.1 server on loopback for our stand-in services and for tests.
// It keeps each request's headers in arrival order (the telemetry checks need
// that), can answer later or never (time-out checks), and closes the
// connection after each answer.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

struct StandInRequest
{
    QByteArray method;
    QByteArray target; // as sent: path and query
    QString path;      // decoded path without the query
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // arrival order, names as sent
    QByteArray body;

    // Gives the first match when a name occurs twice, and an empty array when it is missing, so a
    // missing header and an empty one look the same.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& h : headers)
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        return {};
    }
};

struct StandInResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    bool hang = false; // keep the connection open and never answer
    int delayMs = 0;   // answer after this many milliseconds

    static StandInResponse json(const QByteArray& b, int status = 200)
    {
        StandInResponse r;
        r.status = status;
        r.body = b;
        return r;
    }
    static StandInResponse bytes(const QByteArray& b, const QByteArray& type, int status = 200)
    {
        StandInResponse r;
        r.status = status;
        r.contentType = type;
        r.body = b;
        return r;
    }
    static StandInResponse never()
    {
        StandInResponse r;
        r.hang = true;
        return r;
    }
};

class StandInHttpServer : public QObject
{
public:
    using Handler = std::function<StandInResponse(const StandInRequest&)>;

    explicit StandInHttpServer(QObject* parent = nullptr)
        : QObject(parent)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { acceptAll(); });
    }

    // Port 0 picks a free one.
    bool listen(quint16 port = 0, const QHostAddress& address = QHostAddress::LocalHost)
    {
        return m_server.listen(address, port);
    }
    quint16 port() const { return m_server.serverPort(); }
    // The port reads 0 until listen has succeeded, so ask for the address after that.
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

    // Exact path match first, then the longest registered prefix ending in "/".
    void route(const QString& path, Handler handler) { m_routes.insert(path, std::move(handler)); }
    void setFallback(Handler handler) { m_fallback = std::move(handler); }

    // Every request seen, in order (tests read it).
    const QList<StandInRequest>& requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Runs after the request is recorded and before a handler is looked up, so it also sees
    // requests that end in a 404.
    std::function<void(const StandInRequest&)> onRequest;

private:
    struct Conn
    {
        QByteArray buffer;
        bool done = false;
    };

    void acceptAll()
    {
        while (QTcpSocket* s = m_server.nextPendingConnection()) {
            s->setParent(this);
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
            // What a connection left unfinished goes with it: a later socket
            // may be made at the same address and must start empty.
            QObject::connect(s, &QTcpSocket::disconnected, this, [this, s] {
                m_conns.remove(s);
                s->deleteLater();
            });
            // Covers a socket deleted without a disconnect; the pointer serves just as a key here
            // and is not dereferenced.
            QObject::connect(s, &QObject::destroyed, this, [this, s] { m_conns.remove(s); });
        }
    }

    // Returns false when the bytes cannot become a request and true otherwise; true with complete
    // unset means wait for more. It starts from the beginning of the buffer on each call, so
    // nothing but the bytes has to be kept between reads.
    static bool parse(const QByteArray& buf, StandInRequest& req, bool& complete)
    {
        complete = false;
        const int end = buf.indexOf("\r\n\r\n");
        // Headers that have not ended yet may grow to just under 1 MiB; at that size the
        // connection is refused.
        if (end < 0)
            return buf.size() < 1024 * 1024;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        if (first.size() < 2)
            return false;
        req.method = first[0];
        req.target = first[1];
        // For /a%20b?x=1 the path becomes "/a b" and the query x=1. The split comes before the
        // decoding, so an encoded %3F stays part of the path.
        const int q = req.target.indexOf('?');
        req.path = QUrl::fromPercentEncoding(q < 0 ? req.target : req.target.left(q));
        req.query = QUrlQuery(q < 0 ? QString() : QString::fromUtf8(req.target.mid(q + 1)));
        req.headers.clear();
        qsizetype length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            req.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // With end at 50 the body starts at 54, so a Content-Length of 10 needs 64 bytes in the
        // buffer. Bytes past that length are not taken into the body.
        if (buf.size() - (end + 4) < length)
            return true;
        req.body = buf.mid(end + 4, length);
        complete = true;
        return true;
    }

    void readFrom(QTcpSocket* s)
    {
        Conn& c = m_conns[s];
        if (c.done)
            return;
        c.buffer += s->readAll();
        StandInRequest req;
        bool complete = false;
        if (!parse(c.buffer, req, complete)) {
            // The entry stays in the map with done set, so bytes that follow the refusal are
            // ignored until the socket disconnects.
            c.done = true;
            s->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            s->disconnectFromHost();
            return;
        }
        if (!complete)
            return;
        c.done = true;
        // This ends the life of c, which refers into the map; from here on the code works with
        // req, which has its own data.
        m_conns.remove(s);
        m_requests.append(req);
        if (onRequest)
            onRequest(req);
        StandInResponse resp;
        if (const Handler* h = find(req.path))
            resp = (*h)(req);
        else if (m_fallback)
            resp = m_fallback(req);
        else
            resp = StandInResponse::bytes("not found", "text/plain", 404);
        // The socket stays open until the client closes it or the server goes away.
        if (resp.hang)
            return;
        // The client may leave during the delay, and its socket is then deleted; the guard turns
        // null and the answer is dropped.
        QPointer<QTcpSocket> guard(s);
        auto send = [guard, resp] {
            if (!guard)
                return;
            QByteArray out = "HTTP/1.1 " + QByteArray::number(resp.status) + " " + reason(resp.status) + "\r\n";
            out += "Content-Type: " + resp.contentType + "\r\n";
            out += "Content-Length: " + QByteArray::number(resp.body.size()) + "\r\n";
            for (const auto& h : resp.extraHeaders)
                out += h.first + ": " + h.second + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += resp.body;
            guard->write(out);
            guard->disconnectFromHost();
        };
        // Passing this as the timer's context cancels a pending answer if the server is destroyed
        // first.
        if (resp.delayMs > 0)
            QTimer::singleShot(resp.delayMs, this, send);
        else
            send();
    }

    const Handler* find(const QString& path) const
    {
        auto it = m_routes.constFind(path);
        if (it != m_routes.constEnd())
            return &it.value();
        const Handler* best = nullptr;
        // With /a/ and /a/b/ registered, /a/b/c goes to the second, as 5 characters beat 3.
        // Comparing lengths makes the result independent of the hash's order.
        qsizetype bestLen = -1;
        for (auto i = m_routes.constBegin(); i != m_routes.constEnd(); ++i) {
            if (i.key().endsWith('/') && path.startsWith(i.key()) && i.key().size() > bestLen) {
                best = &i.value();
                bestLen = i.key().size();
            }
        }
        return best;
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
        }
    }

    QTcpServer m_server;
    QHash<QString, Handler> m_routes;
    Handler m_fallback;
    QHash<QTcpSocket*, Conn> m_conns;
    QList<StandInRequest> m_requests;
};
