/*
 * Runs the application's controller in a prepared test environment and gives QML tests the means
 * to steer and inspect it. setUp() starts the services, points the global paths and addresses at
 * them and only then builds the controller; attach() publishes the objects to a QML engine, so it
 * has to follow a successful setUp(). tearDown() takes the controller down before the services.
 * The remaining calls are mostly independent helpers for theme colours, a small web server, files,
 * databases, windows and accessibility. Message capture is the exception: its state is shared by
 * the whole process and guarded by a mutex.
 */
#include "quickharness.h"

#include "accessibilitywalk.h"

#include "controller.h"
#include "databasewrapper.h"
#include "design.h"
#include "designcolor.h"
#include "exportimport.h"
#include "password.h"
#include "proxy.h"
#include "regex.h"
#include "resource.h"
#include "screen.h"
#include "workspace.h"
#include "filesystemutil.h"
#include "sessioninfo.h"
#include "systemvars.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMutex>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>
#include <QApplication>
#include <QPixmap>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QThread>
#include <atomic>
#include <memory>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
// Names both the domain information that setUp() loads and the user's folder below the data
// directory, so the two stay in step.
const QString kDomain = QStringLiteral("zarvo.example");

// The colour sets of a theme file and the names the interface reads them by.
const QList<QPair<QString, QString>> kSets = {
    {QStringLiteral("general"), QStringLiteral("general")},
    {QStringLiteral("allWorkspaces"), QStringLiteral("allworkspaces")},
    {QStringLiteral("workspaceEditor"), QStringLiteral("workspaceeditor")},
    {QStringLiteral("allScreens"), QStringLiteral("allscreens")},
    {QStringLiteral("screenEditor"), QStringLiteral("screeneditor")},
    {QStringLiteral("screen"), QStringLiteral("screen")},
    {QStringLiteral("workspace"), QStringLiteral("workspace")},
};

// Role name and theme key of every colour the interface reads.
const QList<QPair<QString, QString>> kRoles = {
    {"normal", "icon.normal"},
    {"hover", "icon.hover"},
    {"normalInverse", "icon.normalinverse"},
    {"pressed", "icon.pressed"},
    {"active", "icon.active"},
    {"focusRing", "focus.ring"},
    {"arrowNormal", "arrow.normal"},
    {"arrowHover", "arrow.hover"},
    {"arrowNormalInverse", "arrow.normalinverse"},
    {"arrowPressed", "arrow.pressed"},
    {"toolTipBackground", "tooltip.background"},
    {"toolTipText", "tooltip.text"},
    {"background", "background"},
    {"foreground", "foreground"},
    {"backgroundText", "background.text"},
    {"foregroundText", "foreground.text"},
    {"buttonBorder", "button.border"},
    {"tileBackground", "tile.background"},
    {"tileForeground", "tile.foreground"},
    {"tileBorder", "tile.border"},
    {"tileButtonBackground", "tile.button.background"},
    {"tileButtonText", "tile.button.text"},
    {"tileButtonBorder", "tile.button.border"},
    {"tileForegroundText", "tile.foreground.text"},
    {"tileBackgroundText", "tile.background.text"},
    {"tileDrop", "tile.drop"},
    {"popupBackground", "popup.background"},
    {"popupText", "popup.text"},
    {"popupButtonBackground", "popup.button.background"},
    {"popupButtonBorder", "popup.button.border"},
    {"radioOn", "radio.on"},
    {"radioOff", "radio.off"},
    {"inputBackground", "input.background"},
    {"inputText", "input.text"},
    {"inputDisabledBackground", "input.disabled.background"},
    {"inputDisabledText", "input.disabled.text"},
    {"placeholder", "placeholder"},
    {"activeBorder", "active.border"},
    {"divider", "divider"},
    {"successText", "success.text"},
    {"failureText", "failure.text"},
};

// Colour number n of the fixture: well apart in every channel, never grey,
// so neighbouring roles cannot be confused after antialiasing either.
QString fixtureColour(int set, int role)
{
    // Numbers the colours set by set, 41 roles to a set, and keeps each channel between 40 and
    // 239. Set 1, role 0 is n = 41: 53 * 41 = 2173 leaves 173, so red is 213; green is 40 + 177 =
    // 217 and blue 40 + 191 = 231, giving "#d5d9e7". The factors share no divisor with 200, so
    // within one set no channel value occurs twice.
    const int n = set * kRoles.size() + role;
    const int r = 40 + (n * 53) % 200;
    const int g = 40 + (n * 97) % 200;
    const int b = 40 + (n * 151) % 200;
    return QStringLiteral("#%1%2%3")
        .arg(r, 2, 16, QLatin1Char('0'))
        .arg(g, 2, 16, QLatin1Char('0'))
        .arg(b, 2, 16, QLatin1Char('0'));
}

// A one-page PDF, small and valid enough for the PDF viewer.
QByteArray tinyPdf()
{
    QByteArray body;
    QList<int> offsets;
    auto obj = [&](const QByteArray& text) {
        // The offset is taken before the text is added, because the cross-reference table needs
        // the byte where each object starts. The header is 9 bytes long, so object 1 starts at 9
        // and object 2, after 49 more bytes, at 58.
        offsets << body.size();
        body += text;
    };
    body += "%PDF-1.4\n";
    obj("1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n");
    obj("2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n");
    obj("3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n");
    const int xref = body.size();
    body += "xref\n0 4\n0000000000 65535 f \n";
    // A cross-reference entry has to be exactly 20 bytes: ten digits padded with zeros, then the
    // ten characters of the fixed tail. Object 1 becomes "0000000009 00000 n ".
    for (int o : offsets)
        body += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    body += "trailer << /Size 4 /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return body;
}

QByteArray tinyPng()
{
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
}

// Guards g_warnings and g_capturing, since Qt calls a message handler on whichever thread logs.
QMutex g_warningsMutex;
QStringList g_warnings;
bool g_capturing = false;
QtMessageHandler g_previous = nullptr;

void captureHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Warnings and graver messages are recorded while capture is on. The lock ends with this
    // block, so the previous handler runs without it, and it still receives every message,
    // recorded or not.
    if (type != QtDebugMsg && type != QtInfoMsg) {
        QMutexLocker lock(&g_warningsMutex);
        if (g_capturing)
            g_warnings << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}

bool isSqlIdentifier(const QString& name)
{
    // Table and column names cannot be bound as query parameters and go into the SQL text itself,
    // so anything but a plain identifier is refused: "user_2" passes, while "2user", "a b" and an
    // empty name do not.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

// Opens a database file read-only under its own connection name, hands it to
// `use` and drops the connection again, so a test never holds the file open.
template<typename Use> void withReadOnlyDatabase(const QString& path, const QString& connection, Use use)
{
    {
        // The inner block destroys the handle before removeDatabase() runs; a handle still alive
        // there would make Qt warn that the connection is in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // Opened read-only, a missing file fails instead of being created. `use` is then not
        // called and the caller keeps the value it started with.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            use(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
}

// Writes the file whole or not at all, its folder made first.
bool saveBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The result of write() needs no check here: QSaveFile remembers a write error and commit()
    // then returns false, leaving an existing file as it was.
    f.write(bytes);
    return f.commit();
}
} // namespace

QuickHarness::QuickHarness(QObject* parent)
    : QObject(parent)
{
}

QuickHarness::~QuickHarness()
{
    // tearDown() clears m_controller, so the controller is not destroyed twice when a test has
    // called it already.
    tearDown();
}

bool QuickHarness::setUp()
{
    // The order of the steps matters. The environment supplies the folders, the services must be
    // running before their address is read, and the domain information must be loaded before the
    // session and controller are built. Each step that can fail leaves its reason in m_error and
    // ends the set-up, so later members may be missing after a false result.
    m_env = std::make_unique<TestEnv>();
    // Installed themes and the loading picture are read from the program folder.
    if (!QDir::setCurrent(QStringLiteral(ZARVO_BIN_DIR))) {
        m_error = QStringLiteral("no program folder ") + QStringLiteral(ZARVO_BIN_DIR);
        return false;
    }
    if (!m_services.start()) {
        m_error = m_services.error();
        return false;
    }
    // userFolder() is built from this path, so it has to be set before the folder is made further
    // down.
    FileSystemUtil::UserDataDir = m_env->documents();
    FileSystemUtil::AppDataDir = m_env->home();
    SystemVars* vars = SystemVars::GetInstance();
    vars->contentHost = m_services.baseUrl();
    vars->connectivityUrl = m_services.url(QStringLiteral("/"));
    // An unset or non-numeric variable reads as 0, which is then the application type passed on.
    const int appType = qEnvironmentVariableIntValue("ZARVO_QUICK_APPTYPE");
    QString error;
    if (!vars->tryLoad(kDomain, Enums::AppTypes(appType), false, &error)) {
        m_error = QStringLiteral("domain information: ") + error;
        return false;
    }
    // The user's folder is made before the default files are copied.
    QDir().mkpath(userFolder());
    FileSystemUtil::copyDefaultUserFiles();

    m_session = new SessionInfo(QStringLiteral("2.1.0.6"), QStringLiteral("2023.07.02"), this);
    m_controller = new Controller(nullptr, this);
    // The hook reads m_closeAnswer when the prompt comes, not now, so a test can change the answer
    // between two prompts and count them through m_closePrompts.
    m_controller->setClosePromptHook([this] {
        ++m_closePrompts;
        return m_closeAnswer ? QMessageBox::Yes : QMessageBox::No;
    });
    // The maintenance tool stand-in lies in the program folder; an update
    // started by a test runs the shut-down but leaves the test program running.
    m_controller->setMaintenanceToolDir(QStringLiteral(ZARVO_BIN_DIR));
    m_controller->setQuitOnUpdate(false);
    m_controller->Init(nullptr);
    return true;
}

void QuickHarness::attach(QQmlEngine* engine)
{
    // The controller is dereferenced below, so setUp() must have succeeded. The names set here are
    // the ones QML looks up, and changing one breaks each document that uses it.
    QQmlContext* root = engine->rootContext();
    root->setContextProperty(QStringLiteral("loader"), m_controller->loader());
    root->setContextProperty(QStringLiteral("session"), m_session);
    root->setContextProperty(QStringLiteral("controller"), QVariant::fromValue(m_controller));
    root->setContextProperty(QStringLiteral("harness"), this);
}

void QuickHarness::tearDown()
{
    if (m_controller) {
        // Browsers a test opened are asked to close; nothing else stays behind.
        m_controller->Destroy();
        // Deleted here rather than left to the parent, so that it is gone before the services
        // stop. The null pointer turns the theme calls into no-ops afterwards. The session and the
        // fixture design stay until the harness itself is destroyed.
        delete m_controller;
        m_controller = nullptr;
    }
    m_services.stop();
    {
        // Only the flag is cleared. The handler stays installed and keeps forwarding, and
        // startWarningCapture() allows for that.
        QMutexLocker lock(&g_warningsMutex);
        g_capturing = false;
    }
}

QJsonObject QuickHarness::fixtureDocument()
{
    // Written under the theme file's names, the second of each pair, while fixtureColor() looks up
    // by the first. Set 1, role 0 lands at design, "allworkspaces", "color", "icon.normal" with
    // "#d5d9e7", the value fixtureColor("allWorkspaces", "normal") returns.
    QJsonObject design;
    for (int s = 0; s < kSets.size(); ++s) {
        QJsonObject colours;
        for (int r = 0; r < kRoles.size(); ++r)
            colours.insert(kRoles[r].second, fixtureColour(s, r));
        design.insert(kSets[s].second, QJsonObject{{QStringLiteral("color"), colours}});
    }
    return QJsonObject{{QStringLiteral("design"), design}};
}

QStringList QuickHarness::colourRoles()
{
    QStringList roles;
    for (const auto& r : kRoles)
        roles << r.first;
    return roles;
}

QObject* QuickHarness::fixture() const
{
    if (!m_fixture) {
        // Made on first read and owned by the harness, like the rest of its state.
        auto* self = const_cast<QuickHarness*>(this);
        self->m_fixture = new Design(fixtureDocument());
        self->m_fixture->setParent(self);
    }
    return m_fixture;
}

QString QuickHarness::userFolder() const
{
    return FileSystemUtil::UserDataDir + QLatin1Char('/') + kDomain;
}

QString QuickHarness::screenshotDir() const
{
    return qEnvironmentVariable("ZARVO_SCREENSHOT_DIR");
}

QString QuickHarness::fixtureColor(const QString& set, const QString& role) const
{
    // Both names must match exactly, including case. An unknown set or role gives an empty string.
    for (int s = 0; s < kSets.size(); ++s) {
        if (kSets[s].first != set)
            continue;
        for (int r = 0; r < kRoles.size(); ++r)
            if (kRoles[r].first == role)
                return fixtureColour(s, r);
    }
    return QString();
}

void QuickHarness::useFixtureTheme()
{
    if (m_controller)
        m_controller->replaceDesign(new Design(fixtureDocument()));
}

void QuickHarness::useTheme(int theme)
{
    if (m_controller)
        m_controller->switchTheme(theme);
}

int QuickHarness::startServer()
{
    // A port other than 0 means the server is already listening, so a repeated call returns the
    // same port and leaves the routes alone. A result of 0 means that listening failed.
    if (m_server.port() != 0)
        return m_server.port();
    m_server.route(QStringLiteral("/doc.pdf"),
                   [](const StandInRequest&) { return StandInResponse::bytes(tinyPdf(), "application/pdf"); });
    m_server.route(QStringLiteral("/pic.png"),
                   [](const StandInRequest&) { return StandInResponse::bytes(tinyPng(), "image/png"); });
    // Any path without a route of its own gets a small HTML page, so a test may open made-up
    // addresses.
    m_server.setFallback(
        [](const StandInRequest&) { return StandInResponse::bytes("<html><body>page</body></html>", "text/html"); });
    return m_server.listen() ? m_server.port() : 0;
}

QString QuickHarness::serverUrl(const QString& path) const
{
    return m_server.baseUrl() + path;
}

int QuickHarness::requestCount(const QString& path) const
{
    int n = 0;
    for (const StandInRequest& r : m_server.requests())
        if (r.path == path)
            ++n;
    return n;
}

int QuickHarness::requestTotal() const
{
    return m_server.requests().size();
}

void QuickHarness::clearRequests()
{
    m_server.clearRequests();
}

QVariantList QuickHarness::servicesLog(const QString& area) const
{
    QVariantList out;
    // Turned into variant maps so that QML can read the entries as ordinary objects.
    for (const QJsonObject& e : m_services.logEntries(area))
        out << e.toVariantMap();
    return out;
}

void QuickHarness::setService(const QString& key, const QString& value)
{
    m_services.set(key, value);
}

QString QuickHarness::clipboardText() const
{
    return QGuiApplication::clipboard()->text();
}

void QuickHarness::setClipboardText(const QString& text)
{
    // An empty text on the clipboard still counts as text that can be pasted:
    // the empty text empties the clipboard instead.
    if (text.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(text);
}

bool QuickHarness::fileExists(const QString& path) const
{
    return QFileInfo::exists(path);
}

QString QuickHarness::readFile(const QString& path) const
{
    QFile f(path);
    // A file that cannot be opened and an empty file both give an empty text; fileExists() tells a
    // missing file from an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

bool QuickHarness::writeFile(const QString& path, const QString& content) const
{
    return saveBytes(path, content.toUtf8());
}

bool QuickHarness::framesOnTestThread(QObject* window) const
{
    auto* quick = qobject_cast<QQuickWindow*>(window);
    if (!quick)
        return false;
    // Shared with the slot, which may run on another thread: it must not
    // reach into this frame once the function has returned.
    struct Seen
    {
        std::atomic<int> frames{0};
        std::atomic<bool> elsewhere{false};
    };
    const auto seen = std::make_shared<Seen>();
    QThread* const testThread = QThread::currentThread();
    // The direct connection is what makes the check work: the slot runs on the thread that emits
    // the signal, whereas a queued one would be moved to the window's thread and hide the
    // difference.
    const QMetaObject::Connection c = QObject::connect(
        quick, &QQuickWindow::frameSwapped, quick,
        [seen, testThread] {
            if (QThread::currentThread() != testThread)
                seen->elsewhere = true;
            // Counted after the flag is set, so the waiting loop cannot see a frame before it can
            // see where that frame came from.
            ++seen->frames;
        },
        Qt::DirectConnection);
    // Asks for up to three frames, waiting at most 2 seconds for each, so a window that never
    // draws costs about 6 seconds. Round i waits until more than i frames have been seen, and an
    // extra frame shortens the next round.
    for (int i = 0; i < 3; ++i) {
        quick->update();
        // A frame that does not come shows in the count below.
        static_cast<void>(QTest::qWaitFor([&] { return seen->frames > i; }, 2000));
    }
    QObject::disconnect(c);
    // One frame is enough for a yes, but a single frame from another thread makes it a no.
    return seen->frames > 0 && !seen->elsewhere;
}

bool QuickHarness::writeBase64(const QString& path, const QString& base64) const
{
    // fromBase64 skips characters outside the alphabet by default, so a malformed text still
    // writes a file and can return true.
    return saveBytes(path, QByteArray::fromBase64(base64.toLatin1()));
}

QVariantMap QuickHarness::sqlRow(const QString& path, const QString& table, const QString& keyColumn,
                                 const QString& key) const
{
    QVariantMap row;
    // An empty map has several causes: a refused name, a database that does not open, a failed
    // query or no matching row.
    if (!isSqlIdentifier(table) || !isSqlIdentifier(keyColumn))
        return row;
    withReadOnlyDatabase(path, QStringLiteral("harness-sqlrow"), [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = :key").arg(table, keyColumn));
        q.bindValue(QStringLiteral(":key"), key);
        // Only the first matching row is read, so keyColumn should identify a row uniquely.
        if (q.exec() && q.next()) {
            const QSqlRecord record = q.record();
            for (int i = 0; i < record.count(); ++i)
                row.insert(record.fieldName(i), q.value(i));
        }
    });
    return row;
}

bool QuickHarness::sqlExec(const QString& path, const QString& statement, const QVariantList& binds) const
{
    bool ok = false;
    const QString connection = QStringLiteral("harness-sqlexec");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // Waits up to 5000 ms for a lock held by another connection, such as the application's
        // own, before the statement fails.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            // SQLite leaves foreign keys unenforced on a new connection unless told otherwise, so
            // without this line a delete would not cascade or be refused.
            q.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
            q.prepare(statement);
            // Values are bound by position, so their order must follow the placeholders in the
            // statement.
            for (const QVariant& value : binds)
                q.addBindValue(value);
            // True means that the statement ran, even when it changed no row. A failure is logged
            // as a warning and so also shows up in a running capture.
            ok = q.exec();
            if (!ok)
                qWarning() << "QuickHarness::sqlExec" << q.lastError().text() << statement;
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

QVariantList QuickHarness::topLevelWindows() const
{
    QVariantList out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        QVariantList parts;
        for (QWidget* child : window->findChildren<QWidget*>()) {
            if (!child->isVisible())
                continue;
            QVariantMap part;
            if (auto* quick = qobject_cast<QQuickWidget*>(child)) {
                part.insert(QStringLiteral("kind"), QStringLiteral("quick"));
                part.insert(QStringLiteral("source"), quick->source().toString());
            } else if (QLatin1String(child->metaObject()->className()) == QLatin1String("QWindowContainer")) {
                part.insert(QStringLiteral("kind"), QStringLiteral("embedded"));
            } else {
                continue;
            }
            // Parts are placed relative to their window and windows in global coordinates. A part
            // at (10, 20) in a window at (100, 50) therefore lies at (110, 70) globally.
            const QPoint at = child->mapTo(window, QPoint(0, 0));
            part.insert(QStringLiteral("x"), at.x());
            part.insert(QStringLiteral("y"), at.y());
            part.insert(QStringLiteral("width"), child->width());
            part.insert(QStringLiteral("height"), child->height());
            parts.append(part);
        }
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        out.append(QVariantMap{{QStringLiteral("title"), window->windowTitle()},
                               {QStringLiteral("x"), origin.x()},
                               {QStringLiteral("y"), origin.y()},
                               {QStringLiteral("width"), window->width()},
                               {QStringLiteral("height"), window->height()},
                               {QStringLiteral("active"), window->isActiveWindow()},
                               {QStringLiteral("parts"), parts}});
    }
    return out;
}

QStringList QuickHarness::screenPixels(const QVariantList& points) const
{
    QStringList out;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return out;
    // Lets pending paint events run, so the picture is not taken from an outdated window.
    QCoreApplication::processEvents();
    // One grab serves all the points, so the colours belong to the same moment.
    const QImage image = screen->grabWindow(0).toImage();
    for (const QVariant& v : points) {
        const QVariantMap p = v.toMap();
        const QPoint at(p.value(QStringLiteral("x")).toInt(), p.value(QStringLiteral("y")).toInt());
        // A point outside the picture gives an empty string instead of being dropped, so result i
        // belongs to point i.
        out << (image.rect().contains(at) ? image.pixelColor(at).name() : QString());
    }
    return out;
}

bool QuickHarness::raiseWindow(const QString& title) const
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The title must match exactly, and the first visible window that has it is taken.
        if (window->isVisible() && window->windowTitle() == title) {
            window->raise();
            QCoreApplication::processEvents();
            return true;
        }
    }
    return false;
}

bool QuickHarness::saveScreenGrab(int x, int y, int width, int height, const QString& path) const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || path.isEmpty())
        return false;
    QCoreApplication::processEvents();
    return screen->grabWindow(0, x, y, width, height).save(path);
}

bool QuickHarness::clickQuickWidget(const QString& title, const QString& source, int x, int y) const
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowTitle() != title)
            continue;
        // The position is in the Quick widget's own coordinates, not the window's. If the window
        // has no visible widget with this source, the search goes on to the next window of the
        // same title.
        for (QQuickWidget* quick : window->findChildren<QQuickWidget*>()) {
            if (quick->isVisible() && quick->source().toString() == source) {
                QTest::mouseClick(quick, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
                return true;
            }
        }
    }
    return false;
}

QJsonObject QuickHarness::readJson(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    // A missing file, broken JSON and a document whose top level is an array all give an empty
    // object.
    return QJsonDocument::fromJson(f.readAll()).object();
}

QStringList QuickHarness::bundleFiles() const
{
    // Looks only at the root of the resource tree, not into its folders, and returns the names
    // sorted.
    QStringList files;
    for (const QString& name : QDir(QStringLiteral(":/")).entryList(QDir::Files, QDir::Name))
        if (name.endsWith(QLatin1String(".qml")) || name.endsWith(QLatin1String(".js")))
            files << name;
    return files;
}

QStringList QuickHarness::iconNames() const
{
    return QDir(QStringLiteral(":/img")).entryList(QDir::Files, QDir::Name);
}

QVariantList QuickHarness::iconReferences() const
{
    QVariantList out;
    const QString root = QStringLiteral(ZARVO_SOURCE_DIR "/qml");
    // Reads the sources, not the bundle. "qrc:/img/close.svg" in pages/Top.qml gives file
    // "pages/Top.qml" and name "close.svg". A slash ends the name, and an address whose name is
    // joined on at run time does not match, as no character of the name follows the prefix.
    // Repeated uses are listed each time.
    static const QRegularExpression address(QStringLiteral("qrc:/img/([A-Za-z0-9_.-]+)"));
    QDirIterator it(root, {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString text = readFile(path);
        for (auto m = address.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            out << QVariantMap{{QStringLiteral("file"), QDir(root).relativeFilePath(path)},
                               {QStringLiteral("name"), name}};
        }
    }
    return out;
}

QStringList QuickHarness::unresolvedPointerTypes() const
{
    const QList<const QMetaObject*> classes = {
        &Controller::staticMetaObject,    &DatabaseWrapper::staticMetaObject, &ExportImport::staticMetaObject,
        &Design::staticMetaObject,        &DesignColor::staticMetaObject,     &Workspace::staticMetaObject,
        &WorkspaceBase::staticMetaObject, &Resource::staticMetaObject,        &Screen::staticMetaObject,
        &Proxy::staticMetaObject,         &Password::staticMetaObject,        &Regex::staticMetaObject,
        &ObjectBase::staticMetaObject,    &SessionInfo::staticMetaObject,
    };
    QStringList out;
    for (const QMetaObject* mo : classes) {
        // Starting at the offset leaves out inherited members, which are reported only for a class
        // in the list that declares them.
        for (int m = mo->methodOffset(); m < mo->methodCount(); ++m) {
            const QMetaMethod method = mo->method(m);
            if (method.access() != QMetaMethod::Public)
                continue;
            // The types and the names below share one index: 0 is the return value, then come the
            // parameters in order.
            QList<QMetaType> types{method.returnMetaType()};
            for (int p = 0; p < method.parameterCount(); ++p)
                types << method.parameterMetaType(p);
            const QList<QByteArray> names = QList<QByteArray>{method.typeName()} + method.parameterTypes();
            for (int i = 0; i < names.size(); ++i)
                if (names[i].endsWith('*') && (!types[i].isValid() || !types[i].metaObject()))
                    out << QString::fromLatin1(QByteArray(mo->className()) + "::" + method.methodSignature());
        }
        for (int p = mo->propertyOffset(); p < mo->propertyCount(); ++p) {
            const QMetaProperty property = mo->property(p);
            if (QByteArray(property.typeName()).endsWith('*')
                && (!property.metaType().isValid() || !property.metaType().metaObject()))
                out << QString::fromLatin1(QByteArray(mo->className()) + "::" + property.name());
        }
    }
    // A method with two such types is added twice above, once for each.
    out.removeDuplicates();
    return out;
}

QString QuickHarness::screenshotPath(const QString& name) const
{
    const QString dir = screenshotDir();
    // Without a screenshot folder the result is an empty path, and no folder is made.
    if (dir.isEmpty())
        return QString();
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

void QuickHarness::startWarningCapture()
{
    QMutexLocker lock(&g_warningsMutex);
    // Each start begins with an empty list, even when capture is already running.
    g_warnings.clear();
    if (!g_capturing) {
        g_capturing = true;
        QtMessageHandler previous = qInstallMessageHandler(captureHandler);
        // After a tearDown() our handler is still installed and comes back as the previous one.
        // Storing it would make captureHandler call itself without end.
        if (previous != captureHandler)
            g_previous = previous;
    }
}

QStringList QuickHarness::capturedWarnings() const
{
    QMutexLocker lock(&g_warningsMutex);
    // Returns a copy made under the lock; capture goes on, and later warnings do not change the
    // list returned.
    return g_warnings;
}

// ---- Process environment and row counts (what a test hands the stand-in
// browser, and what a dialog left in the settings database).
void QuickHarness::setEnvironment(const QString& name, const QString& value)
{
    // An empty value removes the variable, so a test cannot set one that exists but is empty.
    if (value.isEmpty())
        qunsetenv(name.toUtf8().constData());
    else
        qputenv(name.toUtf8().constData(), value.toUtf8());
}

int QuickHarness::sqlCount(const QString& path, const QString& table) const
{
    if (!isSqlIdentifier(table))
        return -1;
    // Stays -1 when the name is refused, the file does not open or the table does not exist, so 0
    // means a table that was read and holds no rows.
    int count = -1;
    withReadOnlyDatabase(path, QStringLiteral("harness-sqlcount"), [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table)) && q.next())
            count = q.value(0).toInt();
    });
    return count;
}

QStringList QuickHarness::accessibilityProblems(QObject* root) const
{
    // A null root gives one entry rather than an empty list, so an empty result means that the
    // walk took place.
    return AccessibilityWalk::problems(root);
}

QVariantMap QuickHarness::accessibleInfo(QObject* item) const
{
    return AccessibilityWalk::describe(item);
}

bool QuickHarness::accessiblePress(QObject* item) const
{
    // False also covers a null object and one that is no Qt Quick item.
    return AccessibilityWalk::press(item);
}
