/*
 * Drives a child process that prints the port it chose, takes commands over HTTP and leaves one
 * log file per area in its data folder. start() has to succeed before set(), control() or the URL
 * methods are of use, because they all build on m_port, which stays 0 until the port line is read.
 * Log reading goes through the data folder and not the socket. That folder outlives stop(), so the
 * logs can still be read after the process has ended, up to the next start() or the destructor.
 */
#pragma once
// Runs bin/zarvo-services on a free loopback port with its own temporary data
// folder for one test, and stops it at the end. The test's .cmake needs
//   add_dependencies(${ZARVO_TEST_TARGET} zarvo-services)
//
//   ServicesProcess services;
//   QVERIFY2(services.start({"selftest=404"}), qPrintable(services.error()));
//   services.set("ip.1", "hang");                     // while running
//   const auto hits = services.logEntries("telemetry"); // one object per request
#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkProxy>
#include <QPair>
#include <QProcess>
#include <QStringList>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

class ServicesProcess
{
public:
    ServicesProcess() = default;
    ServicesProcess(const ServicesProcess&) = delete;
    ServicesProcess& operator=(const ServicesProcess&) = delete;
    ~ServicesProcess() { stop(); }

    // options: "key=value" texts passed as --set. Waits at most 10 s for the port.
    bool start(const QStringList& options = {}, const QString& program = defaultProgram())
    {
        // A second start() first ends the earlier process, since the next line deletes the folder
        // that process was writing to.
        stop();
        m_dataDir = std::make_unique<QTemporaryDir>();
        if (!m_dataDir->isValid())
            return fail(QStringLiteral("no temporary folder"));
        // Port 0 leaves the choice to the process, so the number is known only once its output is
        // read below.
        QStringList args{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                         m_dataDir->path()};
        for (const QString& o : options)
            args << QStringLiteral("--set") << o;
        m_process = std::make_unique<QProcess>();
        // Standard error stays out of the stream searched for the port line and is read only for
        // the failure text.
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(program, args);
        if (!m_process->waitForStarted(10000))
            return fail(QStringLiteral("cannot start ") + program + ": " + m_process->errorString());
        QDeadlineTimer deadline(10000);
        QByteArray out;
        // The line can arrive in pieces, so output is collected until a newline. One deadline
        // covers all the reads together, and the floor of 1 ms keeps the wait positive if time
        // runs out between the check and the call.
        while (!out.contains('\n') && !deadline.hasExpired()) {
            if (!m_process->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            out += m_process->readAllStandardOutput();
        }
        // Without a newline indexOf() gives -1 and left(-1) is empty, so a timeout or an early
        // exit ends in the failure branch below.
        const QByteArray line = out.left(out.indexOf('\n')).trimmed();
        if (!line.startsWith("PORT "))
            return fail(QStringLiteral("no port from the services: ") + QString::fromUtf8(out)
                        + QString::fromUtf8(m_process->readAllStandardError()));
        // "PORT 41873" gives 41873. Text that is no number gives 0, which makes start() return
        // false.
        m_port = quint16(line.mid(5).toUInt());
        return m_port != 0;
    }

    // Can be called at any time and more than once. It leaves m_dataDir alone, so the logs stay
    // readable.
    void stop()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            // The process should be gone before its QProcess is destroyed by the reset below.
            m_process->waitForFinished(5000);
        }
        m_process.reset();
        m_port = 0;
    }

    bool isRunning() const { return m_process && m_process->state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT", no trailing "/".
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString url(const QString& path) const { return baseUrl() + path; }
    // Empty until the first start().
    QString dataDir() const { return m_dataDir ? m_dataDir->path() : QString(); }
    QString logPath(const QString& area) const { return QDir(dataDir()).filePath(area + ".log"); }
    QString error() const { return m_error; }

    // Each logged request of an area as {"method","path","target","headers","body","time"}.
    QList<QJsonObject> logEntries(const QString& area) const
    {
        // A log that cannot be opened gives an empty list, the same as an area without requests.
        QList<QJsonObject> out;
        QFile f(logPath(area));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n')) {
            // The empty piece after the last newline, or a line only half written, does not parse
            // to an object and is skipped.
            const QJsonDocument doc = QJsonDocument::fromJson(line);
            if (doc.isObject())
                out.append(doc.object());
        }
        return out;
    }

    // The headers of one logged request, in arrival order.
    static QList<QPair<QString, QString>> headers(const QJsonObject& entry)
    {
        // A list of pairs and not a map, so repeated header names are all kept.
        QList<QPair<QString, QString>> out;
        for (const QJsonValue& h : entry.value("headers").toArray())
            out.append({h.toArray().at(0).toString(), h.toArray().at(1).toString()});
        return out;
    }

    // Switches a behaviour of the running services (empty value removes it).
    bool set(const QString& key, const QString& value) { return control(key + "=" + value); }

    // One POST /_control with "key=value" lines; a plain socket with no proxy,
    // so a test that set an application proxy still reaches the services.
    bool control(const QString& pairs)
    {
        QByteArray body;
        for (const QString& p : pairs.split('\n', Qt::SkipEmptyParts)) {
            // Only the first "=" separates key and value: "a=b=c" is sent as "a=b%3Dc".
            const int eq = p.indexOf('=');
            body += QUrl::toPercentEncoding(p.left(eq)) + "=" + QUrl::toPercentEncoding(p.mid(eq + 1)) + "\n";
        }
        QTcpSocket s;
        s.setProxy(QNetworkProxy::NoProxy);
        s.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (!s.waitForConnected(5000))
            return fail(QStringLiteral("control: ") + s.errorString());
        // "Connection: close" asks the server to end the connection after its answer, which is how
        // the loop below knows the answer is complete.
        s.write("POST /_control HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\nConnection: close\r\n\r\n" + body);
        QByteArray answer;
        QDeadlineTimer deadline(5000);
        while (s.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            s.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
            answer += s.readAll();
        }
        // Takes what is still buffered if the loop ended early or never ran because the peer had
        // already closed.
        answer += s.readAll();
        if (!answer.startsWith("HTTP/1.1 200"))
            return fail(QStringLiteral("control refused: ") + QString::fromUtf8(answer));
        return true;
    }

    // The environment variable, read at run time, wins over the folder compiled in.
    static QString defaultProgram()
    {
        const QByteArray env = qgetenv("ZARVO_BIN_DIR");
#ifdef ZARVO_BIN_DIR
        const QString bin = env.isEmpty() ? QStringLiteral(ZARVO_BIN_DIR) : QString::fromLocal8Bit(env);
#else
        const QString bin = QString::fromLocal8Bit(env);
#endif
        return QDir(bin).filePath(QStringLiteral("zarvo-services"));
    }

private:
    // Returns false so that callers can store the reason and leave in one statement. A later
    // success does not clear the text, so it is meaningful only after a failure.
    bool fail(const QString& why)
    {
        m_error = why;
        return false;
    }

    // Declared before m_process, so the folder is destroyed after it.
    std::unique_ptr<QTemporaryDir> m_dataDir;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
};
