#include "browserprocess.h"
#include "logruntime.h"

#include "browserinstancebase.h"
#include "systemvars.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
// A unit that never completes must not make the buffer grow without end.
constexpr int kMaxUnitBytes = 8 * 1024 * 1024;
// sun_path holds 108 bytes including the terminating zero.
constexpr int kMaxSocketPath = 107;
constexpr int kMaxStderrTail = 64 * 1024;
const char* const kStderrTail = "zarvoStderrTail";
} // namespace

BrowserProcess::BrowserProcess(BrowserInstanceBase* owner)
    : QObject(owner)
    , m_owner(owner)
{
}

BrowserProcess::~BrowserProcess()
{
    // The children were asked to close by destroy(); objects still tracked
    // are only released here, their programs keep their own course.
    for (const QPointer<QProcess>& p : qAsConst(m_retired)) {
        if (p) {
            p->disconnect(this);
            if (p->state() == QProcess::NotRunning)
                delete p.data();
        }
    }
    if (m_process) {
        m_process->disconnect(this);
        if (m_process->state() == QProcess::NotRunning)
            delete m_process;
    }
}

QString BrowserProcess::crc() const
{
    return m_owner ? m_owner->crc() : QString();
}

QString BrowserProcess::safeServerName(const QString& prefix, const QString& instanceName)
{
    QString name = prefix + instanceName;
    // Without "/" the name stays a plain file name inside the socket folder;
    // ".." alone cannot occur as the prefix is never empty in use.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\0'), QLatin1Char('_'));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_") + name;
    const QString full = QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name;
    if (full.toUtf8().size() > kMaxSocketPath) {
        const QByteArray digest =
            QCryptographicHash::hash((prefix + instanceName).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        name = QStringLiteral("zarvo-") + QString::fromLatin1(digest);
    }
    return name;
}

QString BrowserProcess::browserProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/browser");
}

int BrowserProcess::closeGraceMs()
{
    return 5000;
}

void BrowserProcess::StartServer(const QString& prefix)
{
    if (m_server) {
        closeServer();
        m_socket = nullptr;
    }
    m_buffers.clear();
    m_serverName = safeServerName(prefix, m_instanceName);

    // A socket left by an earlier run lies where Qt puts sockets.
    const QString stale = QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + m_serverName;
    if (QFile::exists(stale))
        QLocalServer::removeServer(m_serverName);

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_serverName)) {
        connect(m_server, &QLocalServer::newConnection, this, &BrowserProcess::processNewConnection);
    } else {
        qCDebug(lcRuntime).noquote() << tr("Unable to start the server: %1.").arg(m_server->errorString());
    }
}

bool BrowserProcess::isListening() const
{
    return m_server && m_server->isListening();
}

bool BrowserProcess::isConnected() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

void BrowserProcess::start(QProcessEnvironment& env)
{
    start(env, m_epoch.load());
}

void BrowserProcess::start(QProcessEnvironment& env, quint64 epoch)
{
    if (QThread::currentThread() == thread()) {
        startOnGuiThread(env, epoch);
        return;
    }
    // The caller keeps this object alive for the call; the queued part is
    // guarded because the owner may be deleted before it runs.
    QPointer<BrowserProcess> self(this);
    const QProcessEnvironment copy = env;
    QMetaObject::invokeMethod(
        qApp,
        [self, copy, epoch]() {
            if (self)
                self->startOnGuiThread(copy, epoch);
        },
        Qt::QueuedConnection);
}

void BrowserProcess::startOnGuiThread(const QProcessEnvironment& envIn, quint64 epoch)
{
    if (epoch != m_epoch.load() || !m_server) {
        qCInfo(lcRuntime).noquote() << "BrowserProcess::start dropped: the link of" << m_instanceName
                                    << "was taken down";
        return;
    }
    // A restart replaces a lost child; the old object is released once it ended.
    if (m_process) {
        if (m_process->state() != QProcess::NotRunning)
            m_process->terminate();
        m_retired.append(m_process);
        retireProcess();
        m_process = nullptr;
    }
    m_socket = nullptr;

    QProcessEnvironment env = envIn;
    auto* process = new QProcess();
    connect(process, &QProcess::finished, this, &BrowserProcess::browserFinished);
    connect(process, &QProcess::errorOccurred, this, &BrowserProcess::browserErrorOccurred);
    // Drain both streams so that a talkative child never blocks on a full pipe.
    connect(process, &QProcess::readyReadStandardOutput, process, [process]() {
        const QByteArray out = process->readAllStandardOutput();
        if (!out.isEmpty())
            qCDebug(lcRuntime).noquote() << "browser:" << QString::fromUtf8(out).trimmed();
    });
    // The error stream is kept (its tail) for the log line of a failure.
    connect(process, &QProcess::readyReadStandardError, process, [process]() {
        QByteArray tail = process->property(kStderrTail).toByteArray() + process->readAllStandardError();
        if (tail.size() > kMaxStderrTail)
            tail = tail.right(kMaxStderrTail);
        process->setProperty(kStderrTail, tail);
    });
    m_process = process;
    ++m_startCount;
    m_ended = false;
    m_pid = 0;

    const QString windowNameKey = SystemVars::GetInstance()->keys.windowName;
    qCDebug(lcRuntime).noquote() << windowNameKey << m_instanceName;
    env.insert(windowNameKey, m_instanceName);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);

    const QString program = browserProgram();
    qCDebug(lcRuntime).noquote() << program;
    process->start(program, QStringList{m_instanceName});
    process->waitForStarted(30000);
    m_pid = process->processId();
}

void BrowserProcess::update(const UpdateAction& action)
{
    QString text;
    switch (action) {
    case UpdateData:
        text = QStringLiteral("update");
        break;
    case UpdateBookmarklets:
        text = QStringLiteral("UpdateBookmarklets");
        break;
    case UpdateRegex:
        text = QStringLiteral("UpdateRegex");
        break;
    case UpdateTheme:
        text = QStringLiteral("updateTheme");
        break;
    default:
        qCWarning(lcRuntime).noquote() << QStringLiteral(
                                              "BrowserProcess::update unknown action %1, sent as updateTheme")
                                              .arg(static_cast<int>(action));
        text = QStringLiteral("updateTheme");
        break;
    }
    sendMessage(QJsonObject{{QStringLiteral("action"), text}});
}

QByteArray BrowserProcess::encode(const QJsonObject& message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Indented);
}

bool BrowserProcess::writeRaw(const QByteArray& bytes)
{
    if (isConnected())
        return m_socket->write(bytes) == bytes.size();
    if (!isListening())
        return false;
    // The child is still starting: keep the latest message of each kind for
    // the moment it connects (a theme switch made now must still reach it).
    const QString kind = QJsonDocument::fromJson(bytes).object().value(QStringLiteral("action")).toString();
    for (int i = 0; i < m_pending.size(); ++i)
        if (m_pending.at(i).first == kind) {
            m_pending.removeAt(i);
            break;
        }
    m_pending.append(qMakePair(kind, bytes));
    return true;
}

bool BrowserProcess::sendMessage(const QJsonObject& message)
{
    return writeRaw(encode(message));
}

void BrowserProcess::destroy()
{
    ++m_epoch;
    const bool wasConnected = isConnected();
    if (m_socket) {
        if (wasConnected) {
            sendMessage(QJsonObject{{QStringLiteral("action"), QStringLiteral("close")}});
            m_socket->flush();
        }
        m_socket = nullptr;
    }
    if (m_process) {
        // A child that never connected cannot be told to close: end it here.
        if (!wasConnected && m_process->state() != QProcess::NotRunning)
            m_process->terminate();
        m_retired.append(m_process);
        m_process = nullptr;
        retireProcess();
    }
    m_pid = 0;
    m_ended = false;
    if (m_server)
        closeServer();
    m_buffers.clear();
    m_pending.clear();
}

void BrowserProcess::closeServer()
{
    // Deferred: this may run inside a socket's own read handler (a
    // "close_workspace" message). The old sockets are cut off now.
    const QList<QLocalSocket*> sockets = m_server->findChildren<QLocalSocket*>();
    for (QLocalSocket* s : sockets)
        disconnect(s, nullptr, this, nullptr);
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
}

void BrowserProcess::retireProcess()
{
    for (const QPointer<QProcess>& guarded : qAsConst(m_retired)) {
        QProcess* p = guarded.data();
        if (!p || p->property("zarvoRetired").toBool())
            continue;
        p->setProperty("zarvoRetired", true);
        disconnect(p, nullptr, this, nullptr);
        if (p->state() == QProcess::NotRunning) {
            p->deleteLater();
            continue;
        }
        connect(p, &QProcess::finished, p, &QObject::deleteLater);
        // Bound the wait: a child that ignores "close" is ended by force.
        QPointer<QProcess> weak(p);
        QTimer::singleShot(closeGraceMs(), Qt::PreciseTimer, p, [weak]() {
            if (weak && weak->state() != QProcess::NotRunning) {
                qCWarning(lcRuntime).noquote()
                    << "BrowserProcess::destroy browser" << weak->processId() << "did not close, killing it";
                weak->kill();
            }
        });
    }
    m_retired.erase(
        std::remove_if(m_retired.begin(), m_retired.end(), [](const QPointer<QProcess>& p) { return p.isNull(); }),
        m_retired.end());
}

void BrowserProcess::whenEnded(QObject* context, std::function<void()> fn)
{
    QList<QProcess*> running;
    for (const QPointer<QProcess>& p : qAsConst(m_retired)) {
        if (p && p->state() != QProcess::NotRunning)
            running.append(p.data());
    }
    if (running.isEmpty()) {
        fn();
        return;
    }
    // Shared between the waits: runs fn once the last of them has ended.
    auto remaining = std::make_shared<int>(running.size());
    auto shared = std::make_shared<std::function<void()>>(std::move(fn));
    QPointer<QObject> ctx(context);
    for (QProcess* p : running) {
        connect(p, &QProcess::finished, context, [remaining, shared, ctx]() {
            if (--*remaining == 0 && ctx && *shared) {
                auto f = std::move(*shared);
                *shared = nullptr;
                f();
            }
        });
    }
}

bool BrowserProcess::MemUsage(quint64& bytes) const
{
    bytes = 0;
    if (!m_process)
        return true;
    // Qt reports pid 0 once a child has finished: that is a lost child, not
    // one still starting.
    if (m_ended || (m_pid != 0 && m_process->state() == QProcess::NotRunning))
        return false;
    if (m_pid == 0)
        return m_process->state() != QProcess::NotRunning;
    QFile statm(QStringLiteral("/proc/%1/statm").arg(m_pid));
    if (!statm.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    if (fields.size() < 2)
        return false;
    bool ok = false;
    const quint64 pages = fields.at(1).toULongLong(&ok);
    if (!ok)
        return false;
    bytes = pages * quint64(sysconf(_SC_PAGESIZE));
    return true;
}

void BrowserProcess::browserFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (sender() && sender() != m_process)
        return;
    m_ended = true;
    qCInfo(lcRuntime) << "Browser finished";
    qCInfo(lcRuntime).noquote() << "exitCode: " + QString::number(exitCode) + " exitStatus: "
                                       + (exitStatus == QProcess::NormalExit ? QStringLiteral("NormalExit")
                                                                             : QStringLiteral("CrashExit"));
    emit exited();
}

void BrowserProcess::browserErrorOccurred(QProcess::ProcessError error)
{
    if (sender() && sender() != m_process)
        return;
    if (error == QProcess::FailedToStart || (m_process && m_process->state() == QProcess::NotRunning))
        m_ended = true;
    qCInfo(lcRuntime) << "Browser finished with error";
    qCCritical(lcRuntime) << error;
    if (m_process)
        qCCritical(lcRuntime).noquote() << QString::fromUtf8(m_process->property(kStderrTail).toByteArray()
                                                             + m_process->readAllStandardError());
    emit exited();
}

bool BrowserProcess::peerAllowed(QLocalSocket* socket) const
{
    const int fd = int(socket->socketDescriptor());
    if (fd < 0)
        return false;
    struct ucred cred
    {};
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    if (cred.uid != geteuid())
        return false;
    return m_pid != 0 && qint64(cred.pid) == m_pid;
}

void BrowserProcess::processNewConnection()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!peerAllowed(socket)) {
            qCWarning(lcRuntime).noquote()
                << "BrowserProcess::processNewConnection refused a peer that is not the browser of" << m_instanceName;
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_socket = socket;
        const QList<QPair<QString, QByteArray>> pending = m_pending;
        m_pending.clear();
        for (const auto& message : pending)
            socket->write(message.second);
        connect(socket, &QLocalSocket::readyRead, this, &BrowserProcess::proceessData);
        connect(socket, &QObject::destroyed, this, [this, socket]() {
            m_buffers.remove(socket);
            m_splitStates.remove(socket);
            if (m_socket == socket)
                m_socket = nullptr;
        });
        // Bytes that arrived with the connection are read at once.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, "proceessData", Qt::QueuedConnection);
    }
}

QList<BrowserProcess::Unit> BrowserProcess::readUnits(QLocalSocket* socket)
{
    QByteArray& buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    int skipped = 0;
    QList<Unit> units = splitUnits(buffer, &skipped, &m_splitStates[socket]);
    // Each message once, when it is whole, and only its head: a large one
    // arrives in many pieces.
    for (const Unit& unit : qAsConst(units)) {
        if (unit.kind != Unit::Json) {
            qCDebug(lcRuntime).noquote() << "BrowserProcess::proceessData" << m_instanceName
                                         << (unit.kind == Unit::Plus ? "+" : "-");
            continue;
        }
        constexpr int kLoggedBytes = 512;
        if (unit.bytes.size() <= kLoggedBytes)
            qCDebug(lcRuntime).noquote() << "BrowserProcess::proceessData" << m_instanceName << unit.bytes;
        else
            qCDebug(lcRuntime).noquote() << "BrowserProcess::proceessData" << m_instanceName
                                         << unit.bytes.left(kLoggedBytes) << "... (" << unit.bytes.size() << "bytes)";
    }
    if (skipped > 0)
        qCWarning(lcRuntime).noquote() << "BrowserProcess::proceessData skipped" << skipped
                                       << "bytes that are not valid JSON from" << m_instanceName;
    return units;
}

QList<BrowserProcess::Unit> BrowserProcess::splitUnits(QByteArray& buffer, int* skipped, SplitState* state)
{
    QList<Unit> units;
    int pos = 0;
    const int n = buffer.size();
    const char* d = buffer.constData();
    int consumed = 0;
    // The state only describes an unfinished object at the head of this buffer.
    SplitState resume;
    if (state) {
        if (state->scanned > 0 && state->scanned <= n && n > 0 && d[0] == '{')
            resume = *state;
        *state = SplitState();
    }
    while (pos < n) {
        const char c = d[pos];
        if (c == '+' || c == '-') {
            units.append(Unit{c == '+' ? Unit::Plus : Unit::Minus, QByteArray(), QJsonObject()});
            consumed = ++pos;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            consumed = ++pos;
            continue;
        }
        if (c != '{') {
            ++*skipped;
            consumed = ++pos;
            continue;
        }
        // Scan one object; strings may hold braces. A line that begins with
        // "{" starts a new top-level message and one that begins with "}"
        // ends one (indented JSON never puts a nested brace at column 0), so
        // a broken message shows itself without waiting for more bytes.
        int depth = 0;
        bool inString = false;
        bool escape = false;
        int end = -1;
        bool broken = false;
        int from = pos;
        if (pos == 0 && resume.scanned > 0) {
            depth = resume.depth;
            inString = resume.inString;
            escape = resume.escape;
            from = resume.scanned;
        }
        resume = SplitState();
        for (int i = from; i < n; ++i) {
            const char ch = d[i];
            if (i > pos && d[i - 1] == '\n' && (ch == '{' || (ch == '}' && depth != 1))) {
                broken = true;
                break;
            }
            if (inString) {
                if (escape)
                    escape = false;
                else if (ch == '\\')
                    escape = true;
                else if (ch == '"')
                    inString = false;
                else if (ch == '\n')
                    inString = false; // raw line feeds never occur inside a JSON text
                continue;
            }
            if (ch == '"')
                inString = true;
            else if (ch == '{' || ch == '[')
                ++depth;
            else if (ch == '}' || ch == ']') {
                if (--depth == 0) {
                    end = i + 1;
                    break;
                }
            }
        }
        if (broken) {
            // Only its first brace is dropped: a good message may begin
            // anywhere inside it (a broken one without a line end before it).
            ++*skipped;
            consumed = ++pos;
            continue;
        }
        if (end < 0) {
            if (n - pos > kMaxUnitBytes) {
                *skipped += n - pos;
                consumed = pos = n;
            } else if (state) {
                // The object starts the buffer once the bytes before it are removed.
                state->scanned = n - pos;
                state->depth = depth;
                state->inString = inString;
                state->escape = escape;
            }
            break; // unfinished: wait for more bytes
        }
        const QByteArray text = buffer.mid(pos, end - pos);
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            ++*skipped;
            consumed = ++pos;
            continue;
        }
        units.append(Unit{Unit::Json, text, doc.object()});
        consumed = pos = end;
    }
    buffer.remove(0, consumed);
    return units;
}
