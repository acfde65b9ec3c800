/*
 * Plays the browser's side of the link to the main program over a local socket. init opens the
 * logs, loads the script, shows a window and starts connecting, with retries; once linked, the
 * window's ID is reported and runStep plays the script. In the other direction onReadyRead cuts
 * the byte stream into JSON objects and handle acts on each. Delays are single-shot timers that
 * return to the event loop, so m_step, m_buffer and m_closing carry the state from one call to the
 * next.
 */
#include "standinbrowser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>
#include <unistd.h>

namespace {
// An unset variable and an empty one both give an empty string, so the switches tested with
// isEmpty need some text to count as on.
QString env(const char* name)
{
    return QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(name));
}
} // namespace

StandInBrowser::StandInBrowser(const QString& instanceName, bool withWeb, QObject* parent)
    : QObject(parent)
    , m_instanceName(instanceName)
    , m_withWeb(withWeb)
{
    connect(&m_socket, &QLocalSocket::connected, this, &StandInBrowser::onConnected);
    connect(&m_socket, &QLocalSocket::readyRead, this, &StandInBrowser::onReadyRead);
    connect(&m_socket, &QLocalSocket::disconnected, this, [this]() {
        log({{"event", "disconnected"}});
        // The main program is gone: nothing left to serve (unless playing a
        // browser that hangs).
        if (env("ZARVO_STANDIN_IGNORE_CLOSE").isEmpty())
            QCoreApplication::exit(0);
    });
    // The main program may not be listening yet, so a failed attempt is repeated after 100 ms. The
    // counter is 2 after the first attempt and retries stop at 300, which makes 299 attempts in
    // about 30 seconds.
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this](QLocalSocket::LocalSocketError) {
        if (m_socket.state() == QLocalSocket::UnconnectedState && m_connectAttempts > 0 && m_connectAttempts < 300)
            QTimer::singleShot(100, this, &StandInBrowser::connectToServer);
    });
}

// The window is created without a parent, so nothing else deletes it.
StandInBrowser::~StandInBrowser()
{
    delete m_window;
}

// Builds the socket name, which must equal the one the main program listens on, so any change here
// has to be made on both sides.
QString StandInBrowser::serverName(const QString& prefix, const QString& instanceName)
{
    QString name = prefix + instanceName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\0'), QLatin1Char('_'));
    // These names would denote no file or a folder: an empty name becomes "_" and ".." becomes
    // "_..".
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("_") + name;
    // The length of a Unix socket path is limited, and it is counted in UTF-8 bytes with the temp
    // folder included. Under /tmp the folder and slash take 5 bytes, so a name of 103 bytes is
    // already replaced by a 22-character one. The digest is made from the text before the
    // replacements above.
    const QString full = QDir::cleanPath(QDir::tempPath()) + QLatin1Char('/') + name;
    if (full.toUtf8().size() > 107) {
        const QByteArray digest =
            QCryptographicHash::hash((prefix + instanceName).toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
        name = QStringLiteral("zarvo-") + QString::fromLatin1(digest);
    }
    return name;
}

// Does nothing without a log file. The instance name tells lines apart when several browsers
// append to one file, and the flush matters because the exit and crash steps end the process
// without closing it.
void StandInBrowser::log(const QJsonObject& event)
{
    if (!m_log.isOpen())
        return;
    QJsonObject tagged = event;
    tagged.insert(QStringLiteral("instance"), m_instanceName);
    m_log.write(QJsonDocument(tagged).toJson(QJsonDocument::Compact) + '\n');
    m_log.flush();
}

QByteArray StandInBrowser::encode(const QJsonObject& o) const
{
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QString StandInBrowser::startUrl() const
{
    const QString given = env("ZARVO_STANDIN_URL");
    if (!given.isEmpty())
        return given;
    // The workspace's first resource, or the pane's resource, from the
    // settings database of the domain; a blank page when none is found.
    const QString domain = env("MOVAN_DOMAIN_NAME");
    const QString dbPath =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/" + domain + "/db.sqlite";
    if (domain.isEmpty() || !QFile::exists(dbPath))
        return QStringLiteral("about:blank");
    // Kept outside the inner block, which ends the lives of the connection and query objects
    // before removeDatabase; Qt warns of a connection still in use otherwise.
    QString url;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("standin"));
        db.setDatabaseName(dbPath);
        // As a browser does, it waits while the main program writes the file.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            const QString resourceId = env("MOVAN_RESOURCE_ID");
            // A resource ID means a pane and names the page directly; without one, the workspace's
            // first entry by sequence that is not a group is taken.
            if (!resourceId.isEmpty()) {
                q.prepare(QStringLiteral("SELECT url FROM resource WHERE uid = :uid"));
                q.bindValue(QStringLiteral(":uid"), resourceId);
            } else {
                q.prepare(QStringLiteral("SELECT url FROM resource WHERE workspace_id = :ws AND is_group = 0 "
                                         "ORDER BY sequence LIMIT 1"));
                q.bindValue(QStringLiteral(":ws"), env("MOVAN_WORKSPACE_ID"));
            }
            if (q.exec() && q.next())
                url = q.value(0).toString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("standin"));
    return url.isEmpty() ? QStringLiteral("about:blank") : url;
}

// The order matters: the log is open before the start line is written, and the script and window
// are ready before the connection whose signals use them.
bool StandInBrowser::init()
{
    const QString logPath = env("ZARVO_STANDIN_LOG");
    if (!logPath.isEmpty()) {
        m_log.setFileName(logPath);
        m_log.open(QIODevice::WriteOnly | QIODevice::Append);
        m_raw.setFileName(logPath + ".raw");
        m_raw.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    QJsonObject environment;
    const QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    for (const QString& key : pe.keys()) {
        if (key.startsWith(QLatin1String("MOVAN_")))
            environment.insert(key, pe.value(key));
    }
    QJsonArray args;
    for (const QString& a : QCoreApplication::arguments().mid(1))
        args.append(a);
    log({{"event", "start"},
         {"pid", qint64(::getpid())},
         {"args", args},
         {"env", environment},
         {"cwd", QDir::currentPath()}});

    const QString scriptPath = env("ZARVO_STANDIN_SCRIPT");
    if (!scriptPath.isEmpty()) {
        // A file that cannot be read or holds no JSON array leaves the script empty, and runStep
        // then has nothing to do.
        QFile f(scriptPath);
        if (f.open(QIODevice::ReadOnly))
            m_script = QJsonDocument::fromJson(f.readAll()).array();
    }

    const int x = env("MOVAN_X").toInt();
    const int y = env("MOVAN_Y").toInt();
    const int w = env("MOVAN_WIDTH").toInt();
    const int h = env("MOVAN_HEIGHT").toInt();
    if (m_withWeb) {
        auto* view = new QQuickView();
        // Context properties are set before setSource so that the QML finds them when it is
        // loaded.
        view->rootContext()->setContextProperty(QStringLiteral("standinUrl"), QUrl(startUrl()));
        view->rootContext()->setContextProperty(QStringLiteral("standinUserAgent"), env("MOVAN_USAER_AGENT"));
        view->rootContext()->setContextProperty(QStringLiteral("standinAppData"), env("MOVAN_APPDATA"));
        view->rootContext()->setContextProperty(QStringLiteral("standin"), this);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->setSource(QUrl(QStringLiteral("qrc:/standin/BrowserView.qml")));
        // Null when the QML could not be loaded, which is why handle tests it before a reload.
        m_webRoot = view->rootObject();
        m_window = view;
    } else {
        m_window = new QWindow();
    }
    m_window->setTitle(m_instanceName);
    m_window->installEventFilter(this);
    // Unset variables read as 0. Unless both width and height are positive, the given position is
    // ignored too.
    if (w > 0 && h > 0)
        m_window->setGeometry(x, y, w, h);
    else
        m_window->resize(800, 600);
    m_window->show();

    m_connectAttempts = 1;
    connectToServer();
    return true;
}

bool StandInBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        // A workspace's own window: the program puts the workspace to
        // sleep. A pane's window is the screen's to close, and a browser not
        // yet linked has nobody to tell: those simply end.
        const bool workspace = !env("MOVAN_WORKSPACE_ID").isEmpty() && env("MOVAN_RESOURCE_ID").isEmpty();
        // m_closing is tested as well, so that a second close is still held back if the link has
        // dropped in the meantime. Ignoring the event and returning true keeps the window from
        // closing before the main program has answered.
        if (workspace && (m_closing || m_socket.state() == QLocalSocket::ConnectedState)) {
            event->ignore();
            closeWorkspaceWindow();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Asks the main program to close the workspace, once only: m_closing makes further calls return at
// once. The window is merely hidden, since the process stays until it is answered.
void StandInBrowser::closeWorkspaceWindow()
{
    if (m_closing)
        return;
    m_closing = true;
    log({{"event", "window_closed"}});
    m_window->hide();
    m_socket.write(encode({{"action", "close_workspace"}, {"id", env("MOVAN_WORKSPACE_ID")}}));
    m_socket.flush();
    // The answer is "close", or the link going down; a program that says
    // neither does not keep a hidden browser alive.
    QTimer::singleShot(10000, this, [this]() {
        log({{"event", "close_unanswered"}});
        QCoreApplication::exit(0);
    });
}

void StandInBrowser::connectToServer()
{
    // A retry timer can fire while an attempt is under way or the link is up; such a call is not
    // counted.
    if (m_socket.state() != QLocalSocket::UnconnectedState)
        return;
    ++m_connectAttempts;
    m_socket.connectToServer(serverName(env("MOVAN_DOMAIN_NAME"), m_instanceName));
}

void StandInBrowser::onConnected()
{
    log({{"event", "connected"}});
    // Without the report the script starts at once, so a test can send its own first message.
    if (!env("ZARVO_STANDIN_NOINJECT").isEmpty()) {
        QTimer::singleShot(0, this, &StandInBrowser::runStep);
        return;
    }
    reportWindowWhenShown(0);
}

void StandInBrowser::reportWindowWhenShown(int waitedMs)
{
    // As a browser does: its window is reported once it is on screen. A
    // window manager that has not yet taken the new window in would take it
    // back out of the screen window that embeds it meanwhile.
    constexpr int stepMs = 20, boundMs = 3000;
    // Looks again every 20 ms, at most 150 times; after 3000 ms of such waits the window is
    // reported even if it is not exposed.
    if (!m_window->isExposed() && waitedMs < boundMs) {
        QTimer::singleShot(stepMs, this, [this, waitedMs]() { reportWindowWhenShown(waitedMs + stepMs); });
        return;
    }
    log({{"event", "inject"}, {"window", qint64(m_window->winId())}, {"exposed", m_window->isExposed()}});
    m_socket.write(encode({{"action", "inject"}, {"id", qint64(m_window->winId())}}));
    m_socket.flush();
    // Queued after the write, so the script's first message follows the window report on the
    // socket.
    QTimer::singleShot(0, this, &StandInBrowser::runStep);
}

// Only logs the page's state; the main program is not told.
void StandInBrowser::pageEvent(const QString& url, int status)
{
    log({{"event", "page"}, {"url", url}, {"status", status}});
}

// Plays steps from m_step until one has to wait, then returns and is called again by a timer. A
// step with several keys is taken by the first one tested here, so "wait" wins over "send".
void StandInBrowser::runStep()
{
    while (m_step < m_script.size()) {
        const QJsonObject step = m_script.at(m_step).toObject();
        if (step.contains("wait")) {
            // Advanced before the return, or the timer would come back to the same wait for ever.
            ++m_step;
            QTimer::singleShot(step.value("wait").toInt(), this, &StandInBrowser::runStep);
            return;
        }
        // A test's cue: go on once the file exists (it is taken away, so the
        // same cue can be given again).
        if (step.contains("await")) {
            const QString cue = step.value("await").toString();
            // m_step stays put here, so each call after 20 ms tests the same cue again.
            if (!QFile::exists(cue)) {
                QTimer::singleShot(20, this, &StandInBrowser::runStep);
                return;
            }
            QFile::remove(cue);
            ++m_step;
            continue;
        }
        if (step.contains("exit")) {
            // _exit runs no destructors and no event loop, so bytes still buffered in the socket
            // would be lost.
            m_socket.flush();
            ::_exit(step.value("exit").toInt());
        }
        if (step.contains("crash"))
            std::abort();
        // As the window's close button does.
        if (step.contains("closeWindow")) {
            ++m_step;
            // Passes through eventFilter, which for a linked workspace window hides it and sends
            // "close_workspace".
            m_window->close();
            continue;
        }
        QByteArray bytes;
        if (step.contains("json"))
            bytes = encode(step.value("json").toObject());
        else
            bytes = step.value("send").toString().toUtf8();
        // Missing, zero and negative counts all send once.
        const int repeat = qMax(1, step.value("repeat").toInt(1));
        for (int i = 0; i < repeat; ++i) {
            m_socket.write(bytes);
            // One write per unit: let each reach the socket on its own.
            m_socket.waitForBytesWritten(1000);
        }
        ++m_step;
    }
}

// A read may hold part of a message or several, so bytes gather in m_buffer and each complete
// object is cut off and handled in order.
void StandInBrowser::onReadyRead()
{
    const QByteArray chunk = m_socket.readAll();
    if (m_raw.isOpen()) {
        m_raw.write(chunk);
        m_raw.flush();
    }
    m_buffer.append(chunk);
    // Messages are indented JSON objects; take each complete one.
    for (;;) {
        // Bytes before the first brace, such as line ends between messages, are skipped; with no
        // brace at all the buffer is dropped.
        int start = m_buffer.indexOf('{');
        if (start < 0) {
            m_buffer.clear();
            return;
        }
        // Braces inside strings must not count: in {"a":"}"} the first closing brace is passed
        // over, the last one brings depth to 0, and end is 9. The escape flag keeps \" from ending
        // a string.
        int depth = 0;
        bool inString = false, escape = false;
        int end = -1;
        for (int i = start; i < m_buffer.size(); ++i) {
            const char c = m_buffer.at(i);
            if (inString) {
                if (escape)
                    escape = false;
                else if (c == '\\')
                    escape = true;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (c == '"')
                inString = true;
            else if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0) {
                end = i + 1;
                break;
            }
        }
        // Incomplete object: it is kept from its opening brace, and the next read scans it again
        // from there.
        if (end < 0) {
            m_buffer.remove(0, start);
            return;
        }
        QByteArray raw = m_buffer.mid(start, end - start);
        if (end < m_buffer.size() && m_buffer.at(end) == '\n')
            ++end;
        // Removed before handling, so the buffer already starts at the next message.
        m_buffer.remove(0, end);
        // Text that does not parse gives an empty object, which is logged and matches no action.
        handle(QJsonDocument::fromJson(raw).object(), raw);
    }
}

// Logs each message before acting, so unknown actions and an ignored "close" are recorded too.
void StandInBrowser::handle(const QJsonObject& message, const QByteArray& raw)
{
    log({{"event", "message"}, {"message", message}, {"raw", QString::fromUtf8(raw)}});
    const QString action = message.value("action").toString();
    if (action == QLatin1String("close")) {
        if (!env("ZARVO_STANDIN_IGNORE_CLOSE").isEmpty())
            return;
        m_socket.flush();
        // exit only asks the event loop to stop, so messages left in the buffer are still handled
        // first.
        QCoreApplication::exit(0);
    } else if (action == QLatin1String("activate")) {
        m_window->show();
        m_window->raise();
        m_window->requestActivate();
    } else if (action == QLatin1String("update") && m_webRoot) {
        // The method is looked up by name at run time, so the QML root must keep a function called
        // reload. A plain window has no root and ignores "update".
        QMetaObject::invokeMethod(m_webRoot, "reload");
    }
}
