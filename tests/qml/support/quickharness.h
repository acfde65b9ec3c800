#pragma once
// What the Qt Quick tests get besides the program's own context properties:
// the real Controller on a private user folder, driven against the stand-in
// services, plus the context property `harness` with helpers that QML cannot
// do itself (fixture theme, loopback server, files, clipboard, screenshots).
#include "servicesprocess.h"
#include "standinhttpserver.h"
#include "testenv.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

class Controller;
class Design;
class QQmlEngine;
class SessionInfo;

class QuickHarness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* fixture READ fixture CONSTANT)
    Q_PROPERTY(QString userFolder READ userFolder CONSTANT)
    Q_PROPERTY(QString servicesUrl READ servicesUrl CONSTANT)
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    explicit QuickHarness(QObject* parent = nullptr);
    ~QuickHarness() override;

    // Starts the services, loads the domain information and makes the
    // controller. False with error() when any of it fails.
    bool setUp();
    // Sets `controller`, `session`, `loader` and `harness` on an engine.
    void attach(QQmlEngine* engine);
    QString error() const { return m_error; }
    void tearDown();

    // The fixture theme: every colour role of every colour set has its own
    // colour, so a wrong role or a wrong set shows in one compare.
    static QJsonObject fixtureDocument();
    static QStringList colourRoles();
    QObject* fixture() const;

    QString userFolder() const;
    QString servicesUrl() const { return m_services.baseUrl(); }
    QString screenshotDir() const;

public slots:
    // The fixture colour of a role in one colour set ("general", "allWorkspaces", ...).
    QString fixtureColor(const QString& set, const QString& role) const;
    // Puts the fixture theme in place of the controller's current one.
    void useFixtureTheme();
    // One of the three installed themes, as the settings dialog switches it.
    void useTheme(int theme);

    // A loopback HTTP server of the test's own, counting requests by path.
    // "/doc.pdf" answers a small PDF, "/pic.png" a PNG, anything else a page.
    int startServer();
    QString serverUrl(const QString& path) const;
    int requestCount(const QString& path) const;
    int requestTotal() const;
    void clearRequests();

    // Requests the stand-in services logged for one area ("content", "ip", ...).
    QVariantList servicesLog(const QString& area) const;
    void setService(const QString& key, const QString& value);

    // The close question of the main window is answered here instead of in a
    // box: No unless a test says Yes; closePrompts() counts the questions.
    void setCloseAnswer(bool yes) { m_closeAnswer = yes; }
    int closePrompts() const { return m_closePrompts; }

    QString clipboardText() const;
    void setClipboardText(const QString& text);

    bool fileExists(const QString& path) const;
    QString readFile(const QString& path) const;
    bool writeFile(const QString& path, const QString& content) const;
    // Writes the bytes given as Base64 text (pictures and other binary fixtures).
    bool writeBase64(const QString& path, const QString& base64) const;
    QJsonObject readJson(const QString& path) const;
    // One row of an SQLite file as column -> value (empty when none), read on
    // a connection of its own; table and column are plain identifiers.
    QVariantMap sqlRow(const QString& path, const QString& table, const QString& keyColumn, const QString& key) const;
    // Runs one statement with its values bound on a connection of its own
    // that waits 5 s for the file, as a browser writes the settings database;
    // false when it fails.
    bool sqlExec(const QString& path, const QString& statement, const QVariantList& binds) const;

    // Every file the bundle serves at its root ("X.qml", "jsutil.js") and
    // every icon name under "img/".
    QStringList bundleFiles() const;
    QStringList iconNames() const;
    // Every "qrc:/img/<name>" address written in the interface's source files,
    // as "file: name" pairs ({file, name} maps).
    QVariantList iconReferences() const;

    // "Class::signature" of every method and property of the objects the
    // interface reaches whose pointer types the meta-object system cannot
    // resolve on its own (Qt Quick then refuses the call or reads undefined).
    QStringList unresolvedPointerTypes() const;

    // Where a screenshot named `name` goes (the folder is made); empty when
    // this run takes none. Tests save `grabImage(item)` there.
    QString screenshotPath(const QString& name) const;

    // The program's visible top-level widget windows (screen windows):
    // {title, x, y, width, height, active, parts}, where parts lists every
    // Qt Quick widget ({kind "quick", source}) and embedded foreign window
    // ({kind "embedded"}) inside, each with x, y, width, height in the window.
    QVariantList topLevelWindows() const;
    // Colour names ("#rrggbb") of the X screen at global points [{x, y}],
    // read from one grab of the root window, so embedded windows show too.
    QStringList screenPixels(const QVariantList& points) const;
    // Puts the top-level window titled `title` above the others (there is no
    // window manager on the test's X server); false when there is none.
    bool raiseWindow(const QString& title) const;
    // Saves that area of the X screen (global coordinates) as a picture.
    bool saveScreenGrab(int x, int y, int width, int height, const QString& path) const;
    // A left click at (x, y) inside the Qt Quick widget showing `source` in
    // the top-level window titled `title`; false when there is none.
    bool clickQuickWidget(const QString& title, const QString& source, int x, int y) const;

    // Sets (or, with an empty value, removes) a variable of this process's
    // environment, which the browsers it starts inherit.
    void setEnvironment(const QString& name, const QString& value);
    // The number of rows of a table of an SQLite file; -1 when it cannot be read.
    int sqlCount(const QString& path, const QString& table) const;

    // Whether `window` (a Qt Quick window) reports its finished frames on the
    // thread the tests run on. Quick Test's waitForRendering() counts those
    // reports in an unguarded signal spy: from a render thread of its own it
    // fills the spy while the test reads and destroys it.
    bool framesOnTestThread(QObject* window) const;

    // The accessibility tree as a screen reader gets it (accessibilitywalk.h):
    // every interactive item under `root` whose control has no role or name
    // there; one item's accessible role, name, description and actions; its
    // press action run as a reader runs it.
    QStringList accessibilityProblems(QObject* root) const;
    QVariantMap accessibleInfo(QObject* item) const;
    bool accessiblePress(QObject* item) const;

    // Registers a counting Qt message handler, so a test can assert that
    // nothing warned ("QML ... TypeError", "ReferenceError", binding loops).
    void startWarningCapture();
    QStringList capturedWarnings() const;

private:
    std::unique_ptr<TestEnv> m_env;
    ServicesProcess m_services;
    StandInHttpServer m_server;
    Controller* m_controller = nullptr;
    SessionInfo* m_session = nullptr;
    QPointer<Design> m_fixture;
    QString m_error;
    bool m_closeAnswer = false;
    int m_closePrompts = 0;
};
