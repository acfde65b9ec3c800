// The real program as a user meets it: the launcher started on an X server of
// the test's own, the window at its opening size, driven only by pointer and
// key events; outcomes read from pictures of the screen, the program's log
// and its stored rows.
#include "programcopy.h"
#include "roadsupport.h"
#include "servicesprocess.h"
#include "testfiles.h"
#include "xdriver.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

using Road::share;
using testfiles::readAll;

namespace {

const QSize kScreen(1600, 1000);
const QSize kWindow(1170, 700);

struct Home
{
    std::unique_ptr<QTemporaryDir> dir;
    QString root() const { return dir->path(); }
    QString home() const { return root() + "/home"; }
    QString tmp() const { return root() + "/tmp"; }
};

} // namespace

#define ROAD_STEP()                                                                                                    \
    do {                                                                                                               \
        if (m_broken)                                                                                                  \
            QSKIP("the road broke at an earlier step");                                                                \
        m_broken = true;                                                                                               \
    } while (0)
#define ROAD_DONE() m_broken = false

class TestRoad : public QObject
{
    Q_OBJECT

    Road::XServer m_x;
    XDriver m_input;
    ServicesProcess m_services;
    Road::SocksProxy m_socks;
    StandInHttpServer m_pages;
    std::unique_ptr<QTemporaryDir> m_root;
    ProgramCopy m_program;
    QString m_domain;
    Home m_first;
    Home m_second;
    const Home* m_current = nullptr;
    std::unique_ptr<QProcess> m_launcher;
    QString m_pictures;
    int m_pictureCount = 0;
    bool m_broken = false;
    QRect m_window; // the main window's client area on the screen
    QString m_logPath;
    QString m_exportFile;
    QStringList m_storedBeforeClose;
    static inline const QList<QPair<QString, QString>> kResources{
        {"Red", "c83232"}, {"Green", "32a852"}, {"Blue", "3264c8"}, {"Yellow", "d8c020"}};
    QString pageUrl(const QString& colour) const { return m_pages.baseUrl() + "/page/" + colour; }
    // A workspace's stored entries in their order; groups in brackets.
    QString entries(const QString& workspace) const
    {
        return Road::query1(
            dbPath(), QString("SELECT group_concat(CASE WHEN r.is_group THEN '[' || r.name || ']' ELSE r.name END, "
                              "',') FROM (SELECT * FROM resource ORDER BY sequence) r JOIN workspace w ON "
                              "r.workspace_id = w.uid WHERE w.name = '%1'")
                          .arg(workspace));
    }
    // The cells of the "four" preview in the right half of the editor:
    // 0 above 1 on the left, 2 above 3 on the right.
    QRect fourCell(int cell) const
    {
        const QRect panel(at(695, 210), QSize(465, 480));
        const int w = panel.width() / 2, h = panel.height() / 2;
        return QRect(panel.x() + (cell / 2) * w, panel.y() + (cell % 2) * h, w, h);
    }
    // A filled cell shows its resource's workspace logo: orange for
    // "Proxied", teal and purple for "Direct".
    void checkFourCells(bool filled)
    {
        const QImage image = look(QRect(QPoint(0, 0), kScreen));
        const QList<QColor> logos{QColor("#e07020"), QColor("#20a0a0"), QColor("#20a0a0"), QColor("#20a0a0")};
        for (int cell = 0; cell < 4; ++cell) {
            const double s = share(image, fourCell(cell).adjusted(2, 2, -2, -2), logos.at(cell), 30);
            if (filled)
                QVERIFY2(s > 0.003, qPrintable(QString("cell %1 shows no logo of its workspace").arg(cell)));
            else
                QVERIFY2(s < 0.0005, qPrintable(QString("cell %1 still shows a logo").arg(cell)));
        }
    }
    // The resource names in the cells of one layout of a stored screen.
    QString cells(const QString& screen, const QString& layout, int count) const
    {
        QStringList parts;
        for (int i = 0; i < count; ++i)
            parts << QString("ifnull((SELECT r.name FROM resource r WHERE r.uid = s.resource_%1_%2_id), '-')")
                         .arg(layout)
                         .arg(i);
        return Road::query1(
            dbPath(), QString("SELECT %1 FROM screen s WHERE s.name = '%2'").arg(parts.join(" || ',' || "), screen));
    }
    QString userConfig() const { return m_current->home() + "/Documents/" + m_domain + "/config.json"; }
    // A colour of a set of the installed light theme, as the program reads it.
    QColor lightColour(const QString& set, const QString& key) const
    {
        const QJsonObject design = QJsonDocument::fromJson(readAll(m_program.folder() + "/jsons/theme-light.json"))
                                       .object()["design"]
                                       .toObject();
        return QColor(design[set].toObject()["color"].toObject()[key].toString());
    }
    // A close request on the main window (the window manager's Alt+F4, or
    // without one the same message a window manager sends), then Yes in the
    // question, and the program ends.
    void closeProgram(const QString& picture)
    {
        if (m_x.hasWindowManager()) {
            m_input.click(at(585, -10));
            m_input.key("F4", {"alt"});
        } else {
            QVERIFY(m_input.requestClose(QStringLiteral(" - Ver. ")));
        }
        XDriver::Window question;
        QVERIFY2(waitForWindow(QStringLiteral("Attention"), &question, 10000), "no close question");
        QTest::qWait(500);
        shot(picture, question.geometry.adjusted(-40, -60, 40, 40));
        const QPoint off = question.geometry.center() - m_window.center();
        QVERIFY2(off.manhattanLength() <= 30,
                 qPrintable(QString("the question is %1,%2 px off the window's centre").arg(off.x()).arg(off.y())));
        // Yes is the left of the two buttons at the bottom right.
        m_input.click(question.geometry.bottomRight() - QPoint(137, 24));
        QVERIFY2(waitForProgramEnd(60000), "the program did not end after Yes");
        checkNoQmlComplaints();
    }
    // The left half of the screen editor's row under the strip holds the
    // layout buttons: icons on a plain panel, where the previews would be a
    // plain area.
    bool editorColumnShown() const
    {
        const QImage buttons = look(QRect(at(232, 225), QSize(95, 50)));
        return 1.0 - share(buttons, buttons.rect(), QColor(buttons.pixel(2, 2)), 4) > 0.02;
    }
    void ensureEditorColumn()
    {
        QVERIFY2(editorColumnShown(), "no layout buttons or workspace tiles beside the previews");
    }
    QString m_logoOrange;
    QString m_logoTwoColour;
    QString m_logoScreen;

    // Picks a file in the program's file dialog as a user does: the path
    // typed into its name field, then Return. Nothing of the dialog stays:
    // the next click reaches the program.
    void pickFile(const QString& path, const QString& picture)
    {
        XDriver::Window dialog;
        QVERIFY2(waitForWindow(QStringLiteral("File"), &dialog, 10000), "no file dialog");
        QTest::qWait(500);
        // The dialog keeps the last name typed: replace it.
        m_input.key("a", {"ctrl"});
        m_input.type(path);
        shot(picture, dialog.geometry.adjusted(-5, -30, 5, 5));
        // The first Return may only take the name completer's choice.
        m_input.key("Return");
        if (!windowGone(dialog.title, 1500))
            m_input.key("Return");
        QVERIFY2(windowGone(dialog.title, 10000), "the file dialog stayed");
    }

    // The workspace dialog from the status page's add button.
    void createWorkspace(const QString& name, bool withProxy, const QString& logo)
    {
        m_input.click(at(404, 30));
        m_input.type(name);
        if (withProxy)
            m_input.click(at(410, 314));
        m_input.click(at(830, 275));
        m_input.click(at(880, 360));
        pickFile(logo, "workspace-logo-" + name.toLower());
        shot("workspace-dialog-" + name.toLower());
        m_input.click(at(745, 505));
    }

    // --- places on the main window, from its layout at the opening size ---
    QPoint at(int x, int y) const { return m_window.topLeft() + QPoint(x, y); }
    QPoint at(QPoint p) const { return m_window.topLeft() + p; }
    // Side-menu entry k (1 Home ... 5 Screen Editor), 30 px high with 5 px
    // margins under the 80 px logo; Settings and About sit at the bottom.
    QPoint menuEntry(int k) const { return at(100, 100 + 40 * (k - 1)); }
    QPoint settingsEntry() const { return at(100, kWindow.height() - 80); }
    QPoint aboutEntry() const { return at(100, kWindow.height() - 40); }
    // A popup of the given size centred on the main window.
    QRect windowPopup(QSize size) const
    {
        return QRect(m_window.center().x() - size.width() / 2 + 1, m_window.center().y() - size.height() / 2 + 1,
                     size.width(), size.height());
    }

    QString dbPath(const Home& h) const { return h.home() + "/Documents/" + m_domain + "/db.sqlite"; }
    QString dbPath() const { return dbPath(*m_current); }

    // --- pictures ---
    QImage shot(const QString& name, const QRect& area = QRect())
    {
        QTest::qWait(250);
        const QImage image = m_input.grab(area.isNull() ? m_window.adjusted(-10, -30, 10, 10) : area);
        const QString file =
            QStringLiteral("%1/%2-%3.png").arg(m_pictures).arg(++m_pictureCount, 2, 10, QLatin1Char('0')).arg(name);
        image.save(file);
        return image;
    }
    QImage look(const QRect& area = QRect()) const { return m_input.grab(area); }

    // Waits until the area of the screen shows the colour over at least `min`.
    bool waitForColour(const QRect& area, const QColor& colour, double min, int timeoutMs, int tolerance = 24)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (share(look(area), QRect(QPoint(0, 0), area.size()), colour, tolerance) >= min)
                return true;
            QTest::qWait(200);
        }
        return false;
    }

    // --- the program's log ---
    QString logDir(const Home& h) const { return h.home() + "/" + m_domain + "/log"; }
    QString newestLog(const Home& h) const
    {
        const QStringList logs =
            QDir(logDir(h)).entryList({"*-main-log.txt"}, QDir::Files, QDir::Time | QDir::Reversed);
        return logs.isEmpty() ? QString() : logDir(h) + "/" + logs.last();
    }
    QByteArray logText() const { return readAll(m_logPath); }
    // QML warnings and errors: the engine's messages name a qrc: file or a
    // script error.
    QStringList qmlComplaints(const QByteArray& log) const
    {
        QStringList out;
        static const QRegularExpression qml(
            QStringLiteral("qrc:/|\\.qml|TypeError|ReferenceError|SyntaxError|Binding loop|QML "));
        for (const QByteArray& line : log.split('\n')) {
            if (!(line.startsWith("Warning:") || line.startsWith("Critical:") || line.startsWith("Fatal:")))
                continue;
            // Qt WebEngine 6.4 registers some of its value types with this
            // notice; it is no message of the program's own files.
            if (line.contains("is neither a QObject, nor default- and copy-constructible"))
                continue;
            const QString text = QString::fromLocal8Bit(line);
            if (qml.match(text).hasMatch())
                out << text;
        }
        return out;
    }

    // --- the program's runs ---
    QProcessEnvironment environmentFor(const Home& h) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", h.home());
        env.insert("TMPDIR", h.tmp());
        env.insert("XDG_DOCUMENTS_DIR", h.home() + "/Documents");
        env.insert("XDG_CONFIG_HOME", h.home() + "/.config");
        env.insert("XDG_DATA_HOME", h.home() + "/.local/share");
        env.insert("XDG_CACHE_HOME", h.home() + "/.cache");
        env.insert("XDG_RUNTIME_DIR", h.tmp());
        env.insert("DISPLAY", m_x.display());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_SCALE_FACTOR");
        env.insert("MOVAN_LOG", "1");
        env.insert("ZARVO_STANDIN_LOG", h.root() + "/browser.log");
        if (::geteuid() == 0)
            env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return env;
    }

    static Home makeHome()
    {
        Home h;
        h.dir = std::make_unique<QTemporaryDir>();
        h.dir->setAutoRemove(qEnvironmentVariableIsEmpty("ZARVO_ROAD_KEEP"));
        QDir().mkpath(h.home() + "/Documents");
        QDir().mkpath(h.tmp());
        return h;
    }

    QList<qint64> programPids() const
    {
        QList<qint64> out;
        QStringList exes;
        for (const char* program : {"zarvo", "gadrell"})
            exes << QFileInfo(m_program.folder() + "/" + program).canonicalFilePath();
        for (const QString& p : QDir("/proc").entryList(QDir::Dirs)) {
            bool ok = false;
            const qint64 pid = p.toLongLong(&ok);
            if (ok && exes.contains(QFileInfo("/proc/" + p + "/exe").symLinkTarget()))
                out << pid;
        }
        return out;
    }

    // Browser processes alive with this instance name as their argument
    // (the web engine may add one of its own under the same name).
    int browsersOf(const QString& instance) const
    {
        int count = 0;
        for (const QString& p : QDir("/proc").entryList(QDir::Dirs)) {
            const QList<QByteArray> args = readAll("/proc/" + p + "/cmdline").split('\0');
            count += args.size() >= 2 && args.at(0).endsWith("/browser") && args.at(1) == instance.toUtf8();
        }
        return count;
    }
    // The stand-in browsers' log of this home: events of one kind and instance.
    int browserEvents(const QString& event, const QString& instance) const
    {
        int count = 0;
        for (const QByteArray& line : readAll(m_current->root() + "/browser.log").split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            count += o.value("event").toString() == event && o.value("instance").toString() == instance;
        }
        return count;
    }
    int telemetryActions(const QString& action) const
    {
        int count = 0;
        for (const QJsonObject& e : m_services.logEntries("telemetry"))
            for (const auto& h : ServicesProcess::headers(e))
                count += h.first == "X-Action_type" && h.second == action;
        return count;
    }

    // The program's main window, found by its title as a window list shows it.
    bool waitForWindow(const QString& titlePart, XDriver::Window* found, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            for (const XDriver::Window& w : m_input.windows())
                if (w.title.contains(titlePart) && w.geometry.width() > 50) {
                    *found = w;
                    return true;
                }
            QTest::qWait(200);
        }
        return false;
    }
    bool windowGone(const QString& titlePart, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            bool seen = false;
            for (const XDriver::Window& w : m_input.windows())
                seen = seen || w.title.contains(titlePart);
            if (!seen)
                return true;
            QTest::qWait(200);
        }
        return false;
    }

    bool startProgram(const Home& h, const QStringList& launcherArgs = {})
    {
        m_current = &h;
        m_launcher = std::make_unique<QProcess>();
        m_launcher->setProcessEnvironment(environmentFor(h));
        m_launcher->setWorkingDirectory(h.home());
        // The program is started detached and keeps these as its own streams.
        m_launcher->setStandardOutputFile(h.root() + "/program.out", QIODevice::Append);
        m_launcher->setStandardErrorFile(h.root() + "/program.out", QIODevice::Append);
        m_launcher->start(m_program.folder() + "/launcher", launcherArgs);
        if (!m_launcher->waitForFinished(30000) || m_launcher->exitCode() != 0)
            return false;
        XDriver::Window main;
        if (!waitForWindow(QStringLiteral(" - Ver. "), &main, 120000))
            return false;
        m_logPath = newestLog(h);
        // The home page is drawn once its web view has loaded.
        QTest::qWait(3000);
        // The window manager may still move the window after it first maps:
        // every click and picture is relative to where it settles.
        return settledGeometry(QStringLiteral(" - Ver. "), &m_window, 10000);
    }

    // The window's geometry once two readings half a second apart agree.
    bool settledGeometry(const QString& titlePart, QRect* geometry, int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        QRect last;
        while (t.elapsed() < timeoutMs) {
            XDriver::Window w;
            if (!waitForWindow(titlePart, &w, 1000))
                return false;
            if (w.geometry == last) {
                *geometry = last;
                return true;
            }
            last = w.geometry;
            QTest::qWait(500);
        }
        return false;
    }

    bool waitForProgramEnd(int timeoutMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (programPids().isEmpty())
                return true;
            QTest::qWait(200);
        }
        return false;
    }

    void killProgram()
    {
        for (qint64 pid : programPids())
            ::kill(pid_t(pid), SIGKILL);
        waitForProgramEnd(10000);
    }

    // Every stored row that a road leaves, for comparing runs (the rating
    // columns move with every opening and are left out).
    QStringList storedRows(const Home& h) const
    {
        QStringList out;
        for (const char* table : {"workspace", "resource", "screen", "proxy"})
            for (const QString& row : Road::tableRows(dbPath(h), table, {"rating"}))
                out << QString(table) + ": " + row;
        return out;
    }

    QStringList complaints() const
    {
        QStringList out = qmlComplaints(logText()) + qmlComplaints(readAll(m_current->root() + "/program.out"));
        out.removeDuplicates();
        return out;
    }

    void checkNoQmlComplaints()
    {
        const QStringList found = complaints();
        QVERIFY2(found.isEmpty(), qPrintable(found.join('\n')));
    }

    // --- the keyboard's way ---
    // The focus ring's colour in the light and the dark theme.
    static inline const QColor kRingLight{"#a04a00"};
    static inline const QColor kRingDark{"#ffd24d"};
    // Where the focus ring is on the main window (screen coordinates), or
    // an empty rectangle when none shows.
    QRect ringBox(const QColor& ring) const
    {
        const QRect area = m_window.adjusted(-5, -5, 5, 5);
        const QImage image = look(area);
        int left = image.width(), top = image.height(), right = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c(image.pixel(x, y));
                if (qAbs(c.red() - ring.red()) <= 12 && qAbs(c.green() - ring.green()) <= 12
                    && qAbs(c.blue() - ring.blue()) <= 12) {
                    left = qMin(left, x);
                    top = qMin(top, y);
                    right = qMax(right, x);
                    bottom = qMax(bottom, y);
                }
            }
        return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom)).translated(area.topLeft());
    }
    // Tab (or Shift+Tab) until the focus ring stands around `place` (a
    // point on the screen); false after `most` presses.
    bool tabTo(QPoint place, const QColor& ring, bool back = false, int most = 60)
    {
        for (int i = 0; i < most; ++i) {
            m_input.key("Tab", back ? QStringList{"shift"} : QStringList{});
            QTest::qWait(150);
            const QRect box = ringBox(ring);
            if (box.isValid() && box.contains(place))
                return true;
        }
        return false;
    }
    // Space on the focused theme choice of the settings: the dialog (its
    // area `dialog`) turns `popup`, the user configuration names the theme's
    // file, and the focus ring shows in the theme's colour.
    void chooseTheme(const QRect& dialog, const QColor& popup, const char* file, const QColor& ring,
                     const QString& picture)
    {
        m_input.key("space");
        QVERIFY2(waitForColour(dialog, popup, 0.95, 5000, 2),
                 qPrintable("the settings dialog did not turn " + popup.name()));
        QTRY_VERIFY_WITH_TIMEOUT(readAll(userConfig()).contains(file), 5000);
        QVERIFY2(ringBox(ring).isValid(), qPrintable("no focus ring in " + QString(file)));
        shot(picture);
    }
    // Whether the area shows the logo of "Proxied" or of "Direct".
    bool showsALogo(const QRect& area) const
    {
        const QImage image = look(area);
        for (const QColor& logo : {QColor("#e07020"), QColor("#20a0a0"), QColor("#8030c0")})
            if (share(image, image.rect(), logo, 30) > 0.002)
                return true;
        return false;
    }
    // Right from tile to tile until the focused one is the one without a
    // logo ("Keys"); `tileOf` gives the tile's area from the ring's box.
    bool focusTileWithoutLogo(const std::function<QRect(const QRect&)>& tileOf)
    {
        for (int i = 0; i < 4; ++i) {
            const QRect box = ringBox(kRingLight);
            if (box.isValid() && !showsALogo(tileOf(box)))
                return true;
            m_input.key("Right");
            QTest::qWait(300);
        }
        return false;
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void opensAtItsSize();
    void createsProxyInSettings();
    void createsTwoWorkspaces();
    void addsGroupAndResources();
    void dragsResources();
    void createsScreensWithEachLogoType();
    void composesScreenInEditor();
    void opensScreenWithFourPanes();
    void opensWorkspaceWindow();
    void closesWorkspaceWindowByItsButton();
    void drivesByKeysAlone();
    void switchesTheme();
    void exportsEverything();
    void closesWithTheQuestion();
    void importsIntoSecondHome();
    void restartsAsItWas();
    void startsGadrellVariant();
    void deletesProxyInUse();
    void makesRegexAndBookmarklet();
    void addsHeaderToResource();
    void gadrellShowsThemAfterRestart();
};

void TestRoad::initTestCase()
{
    if (QThread::idealThreadCount() < 4)
        QSKIP("this machine is below the program's minimum of 4 threads");
    const QString bin = QStringLiteral(ZARVO_BIN_DIR);
    for (const char* p : {"zarvo", "gadrell", "launcher", "browser", "zarvo-services"})
        if (!QFile::exists(bin + "/" + p))
            QSKIP("the program is not built");
    for (const char* tool : {"Xvfb", "openbox", "microsocks"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QFAIL(qPrintable(QString("%1 is missing (scripts/deps.sh installs it)").arg(tool)));

    m_pictures = QStringLiteral(ZARVO_ROAD_PICTURES);
    QDir(m_pictures).removeRecursively();
    QVERIFY(QDir().mkpath(m_pictures));

    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_root->setAutoRemove(qEnvironmentVariableIsEmpty("ZARVO_ROAD_KEEP"));
    QVERIFY(m_program.create(m_root->path() + "/app", {"zarvo", "gadrell", "launcher", "browser", "maintenancetool"}));
    QVERIFY2(m_services.start(), qPrintable(m_services.error()));
    QVERIFY(m_program.pointAt(m_services));
    m_domain = m_program.domain();

    m_pages.setFallback(&Road::colourPage);
    QVERIFY(m_pages.listen());
    QVERIFY(m_socks.start(m_root->path() + "/microsocks.log"));

    QVERIFY2(m_x.start(kScreen), "Xvfb did not start");
    QVERIFY(m_input.open(m_x.display()));
    QVERIFY2(m_x.startWindowManager(m_root->path() + "/openbox.log"), "openbox did not start");
    QTest::qWait(1000);
    m_input.moveTo(QPoint(kScreen.width() / 2, kScreen.height() / 2), 400);

    m_first = makeHome();
    m_second = makeHome();
    m_exportFile = m_root->path() + "/everything.bex";

    // Logos: a full-colour one, a two-colour one stored with a 1-bit palette
    // (as small paint programs write them), and one for a screen.
    QImage orange(80, 80, QImage::Format_RGB32);
    orange.fill(QColor("#e07020"));
    m_logoOrange = m_root->path() + "/orange.png";
    QVERIFY(orange.save(m_logoOrange));
    QImage two(80, 80, QImage::Format_Mono);
    two.setColorTable({QColor("#20a0a0").rgb(), QColor("#8030c0").rgb()});
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            two.setPixel(x, y, x < 40 ? 0 : 1);
    m_logoTwoColour = m_root->path() + "/twocolour.png";
    QVERIFY(two.save(m_logoTwoColour));
    QImage magenta(80, 80, QImage::Format_RGB32);
    magenta.fill(QColor("#c02080"));
    m_logoScreen = m_root->path() + "/magenta.png";
    QVERIFY(magenta.save(m_logoScreen));
}

void TestRoad::cleanup()
{
    if (QTest::currentTestFailed())
        shot(QStringLiteral("failed-%1").arg(QTest::currentTestFunction()));
}

void TestRoad::cleanupTestCase()
{
    killProgram();
    m_input.close();
    m_x.stop();
    m_socks.stop();
    ProgramCopy::clearLockSegment();
}

void TestRoad::opensAtItsSize()
{
    ROAD_STEP();
    QVERIFY2(startProgram(m_first), "the main window did not show");
    shot("opened");
    QCOMPARE(m_window.size(), kWindow);
    // Placed in the middle of the screen by the program itself; a window
    // manager may add a frame above it.
    QVERIFY2(qAbs(m_window.center().x() - kScreen.width() / 2) <= 2, qPrintable(QString::number(m_window.x())));
    QVERIFY2(qAbs(m_window.center().y() - kScreen.height() / 2) <= 40, qPrintable(QString::number(m_window.y())));
    ROAD_DONE();
}

void TestRoad::createsProxyInSettings()
{
    ROAD_STEP();
    m_input.click(settingsEntry());
    shot("settings");
    const QRect box = windowPopup(QSize(520, 480));
    m_input.click(box.topLeft() + QPoint(158, 16));
    shot("proxytab");
    m_input.click(box.topLeft() + QPoint(66, 42));
    const QRect dialog = windowPopup(QSize(600, 500));
    m_input.click(dialog.topLeft() + QPoint(250, 45));
    m_input.type("Loopback SOCKS");
    m_input.click(dialog.topLeft() + QPoint(250, 78));
    m_input.type("127.0.0.1");
    m_input.click(dialog.topLeft() + QPoint(250, 111));
    m_input.type(QString::number(m_socks.port()));
    m_input.click(dialog.topLeft() + QPoint(300, 210));
    m_input.click(dialog.topLeft() + QPoint(137, 265));
    m_input.click(dialog.topLeft() + QPoint(55, 317));
    // The test looks the exit address up through the proxy: the services'
    // address endpoint, reached by way of microsocks.
    const QByteArray reached = QString("connected to 127.0.0.1:%1").arg(m_services.port()).toUtf8();
    QTRY_VERIFY2_WITH_TIMEOUT(readAll(m_root->path() + "/microsocks.log").contains(reached),
                              "the connection test did not go through the proxy", 10000);
    QTest::qWait(500);
    shot("proxy-tested");
    m_input.click(dialog.topLeft() + QPoint(360, 478));
    shot("proxy-listed");
    m_input.click(box.topLeft() + QPoint(58, 457));
    QTRY_COMPARE_WITH_TIMEOUT(
        Road::query1(dbPath(), "SELECT name || ' ' || ip || ':' || port || ' ' || type FROM proxy"),
        QString("Loopback SOCKS 127.0.0.1:%1 SOCKS").arg(m_socks.port()), 5000);
    ROAD_DONE();
}

void TestRoad::createsTwoWorkspaces()
{
    ROAD_STEP();
    m_input.click(menuEntry(2));
    createWorkspace("Proxied", true, m_logoOrange);
    createWorkspace("Direct", false, m_logoTwoColour);
    shot("workspace-status");
    QTRY_COMPARE_WITH_TIMEOUT(
        Road::query1(dbPath(), "SELECT group_concat(name || ':' || proxy_enabled || ':' || logo_type || ':' || "
                               "(proxy_id IS NOT NULL) || ':' || (length(logo) > 0), ' ') FROM "
                               "(SELECT * FROM workspace ORDER BY name)"),
        QString("Direct:0:1:0:1 Proxied:1:1:1:1"), 5000);
    ROAD_DONE();
}
void TestRoad::addsGroupAndResources()
{
    ROAD_STEP();
    m_input.click(menuEntry(3));
    shot("workspace-editor");
    // On the tile of "Direct": a group, then four resources, each put
    // first under "Ungrouped".
    m_input.click(at(688, 165));
    m_input.type("Group A");
    shot("group-dialog");
    m_input.key("Return");
    for (const auto& [name, colour] : kResources) {
        m_input.click(at(567, 165));
        m_input.type(name);
        m_input.click(at(450, 233));
        m_input.type(pageUrl(colour));
        if (name == kResources[0].first)
            shot("resource-dialog");
        m_input.key("Return");
        QTest::qWait(300);
    }
    shot("resources-added");
    QTRY_COMPARE_WITH_TIMEOUT(entries("Direct"), QString("Yellow,Blue,Green,Red,[Group A]"), 5000);
    QCOMPARE(Road::query1(dbPath(), "SELECT url FROM resource WHERE name = 'Red'"), pageUrl("c83232"));
    ROAD_DONE();
}
void TestRoad::dragsResources()
{
    ROAD_STEP();
    // A row is let go with the pointer on the middle of the drop strip: the
    // drop lands under the pointer. Rows are 34 px apart, the first row
    // rectangle at y 224, 245 px wide from x 249 (first tile) or 509; the
    // end strip lies in the 3 px under the last row's rectangle.
    auto rowCentre = [](int tile, int row) { return QPoint(tile == 0 ? 370 : 630, 236 + 34 * row); };
    auto endStrip = [](int tile, int lastRow) { return QPoint(tile == 0 ? 371 : 631, 252 + 34 * lastRow); };
    // "Red" into "Group A": onto the strip under the last row of its list.
    // While the tile is over it, the lit strip shows above the tile.
    const QPoint strip = at(endStrip(1, 5));
    double lit = 0;
    m_input.drag(at(rowCentre(1, 4)), strip, 300, [&] {
        const QImage around = shot("dragging-over-a-strip", QRect(strip - QPoint(150, 40), QSize(300, 80)));
        // The 3 px strip in the middle of 5 rows across the tile.
        lit = share(around, QRect(30, 38, 240, 5), lightColour("workspaceeditor", "tile.drop"), 30);
    });
    QVERIFY2(lit > 0.4, qPrintable(QString("the lit strip covers %1 of its rows").arg(lit)));
    QTRY_COMPARE_WITH_TIMEOUT(entries("Direct"), QString("Yellow,Blue,Green,[Group A],Red"), 5000);
    shot("dragged-into-group");
    // "Green" into the other workspace, under its "Ungrouped".
    m_input.drag(at(rowCentre(1, 3)), at(endStrip(0, 0)));
    QTRY_COMPARE_WITH_TIMEOUT(entries("Proxied"), QString("Green"), 5000);
    QCOMPARE(entries("Direct"), QString("Yellow,Blue,[Group A],Red"));
    shot("dragged-into-workspace");
    ROAD_DONE();
}
void TestRoad::createsScreensWithEachLogoType()
{
    ROAD_STEP();
    m_input.click(menuEntry(5));
    // The screen dialog, 300 x 250 on the editor page: the name takes the
    // keys; the logo types are radio buttons under it.
    const QList<std::tuple<QString, int, QPoint>> screens{
        {"Plain", 0, QPoint(560, 325)}, {"Mosaic", 2, QPoint(560, 368)}, {"Custom", 1, QPoint(560, 411)}};
    for (const auto& [name, logoType, radio] : screens) {
        m_input.click(at(382, 30));
        m_input.type(name);
        m_input.click(at(radio));
        if (logoType == 1) {
            m_input.click(at(750, 370));
            pickFile(m_logoScreen, "screen-logo-file");
        }
        shot("screen-dialog-" + name.toLower());
        m_input.click(at(745, 453));
        QTest::qWait(300);
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        Road::query1(dbPath(),
                     "SELECT group_concat(name || ':' || logo_type || ':' || (ifnull(length(logo), 0) > 0), ' ') FROM "
                     "(SELECT * FROM screen ORDER BY name)"),
        QString("Custom:1:1 Mosaic:2:0 Plain:0:0"), 5000);
    shot("screens-created");
    ROAD_DONE();
}
void TestRoad::composesScreenInEditor()
{
    ROAD_STEP();
    // Select "Mosaic" in the strip.
    m_input.click(at(513, 130));
    QTest::qWait(500);
    shot("editor-selected");
    ensureEditorColumn();
    shot("editor-column");

    // Layout "four", then a resource into each cell from the workspace tiles
    // under the layout buttons (their lists start at y 494, 34 px a row).
    m_input.click(at(290, 248));
    QTRY_COMPARE_WITH_TIMEOUT(Road::query1(dbPath(), "SELECT type FROM screen WHERE name = 'Mosaic'"), QString("four"),
                              5000);
    // Each row is taken where a user would and let go with the pointer on
    // the middle of its cell, which lights in the theme's drop colour.
    struct Drop
    {
        QPoint press; // on the row
        int cell;
    };
    const QList<Drop> drops{{{370, 528}, 0}, {{590, 528}, 1}, {{590, 562}, 2}, {{590, 630}, 3}};
    const QColor drop = lightColour("screeneditor", "tile.drop");
    for (const Drop& d : drops) {
        const QRect cell = fourCell(d.cell);
        double lit = 0;
        m_input.drag(at(d.press), cell.center(), 300, [&] {
            const QImage over = d.cell == 0 ? shot("dragging-over-a-cell", cell) : look(cell);
            lit = share(over, QRect(QPoint(0, 0), cell.size()), drop, 30);
        });
        QVERIFY2(lit > 0.3, qPrintable(QString("cell %1 lit over %2 of its area").arg(d.cell).arg(lit)));
        QTest::qWait(300);
    }
    QTRY_COMPARE_WITH_TIMEOUT(cells("Mosaic", "four", 4), QString("Green,Yellow,Blue,Red"), 5000);
    shot("editor-four");
    checkFourCells(true);

    // "twoh" shows two empty cells; back on "four" the four come back.
    m_input.click(at(340, 248));
    QTRY_COMPARE_WITH_TIMEOUT(Road::query1(dbPath(), "SELECT type FROM screen WHERE name = 'Mosaic'"), QString("twoh"),
                              5000);
    shot("editor-twoh");
    checkFourCells(false);
    m_input.click(at(290, 248));
    QTRY_COMPARE_WITH_TIMEOUT(Road::query1(dbPath(), "SELECT type FROM screen WHERE name = 'Mosaic'"), QString("four"),
                              5000);
    shot("editor-four-again");
    checkFourCells(true);
    QCOMPARE(cells("Mosaic", "four", 4), QString("Green,Yellow,Blue,Red"));

    // The mosaic on the screen's tile (four logos of 25 px) keeps the
    // colours of the two-colour logo.
    const QImage mosaic = look(QRect(at(488, 75), QSize(50, 50)));
    shot("mosaic-logo", QRect(at(423, 60), QSize(180, 120)));
    QVERIFY2(share(mosaic, mosaic.rect(), QColor("#20a0a0"), 30) > 0.05, "the two-colour logo lost its colours");
    ROAD_DONE();
}
void TestRoad::opensScreenWithFourPanes()
{
    ROAD_STEP();
    m_input.click(at(1085, 235));
    XDriver::Window screen;
    QVERIFY2(waitForWindow(QStringLiteral("Mosaic"), &screen, 30000), "no screen window");
    // Under the top bar (60 px) and over the footer (20 px), the panes in
    // the cells of "four": 0 above 1 on the left, 2 above 3 on the right.
    const QRect panes = screen.geometry.adjusted(0, 60, 0, -20);
    const QList<QColor> colours{QColor("#32a852"), QColor("#d8c020"), QColor("#3264c8"), QColor("#c83232")};
    auto paneArea = [&](int cell) {
        const int w = panes.width() / 2, h = panes.height() / 2;
        const QPoint centre(panes.x() + (cell / 2) * w + w / 2, panes.y() + (cell % 2) * h + h / 2);
        return QRect(centre - QPoint(60, 40), QSize(120, 80));
    };
    for (int cell = 0; cell < 4; ++cell) {
        const bool shown = waitForColour(paneArea(cell), colours.at(cell), 0.9, 60000, 12);
        if (!shown)
            qWarning().noquote() << "The windows of the display:\n" + m_input.describeTree();
        QVERIFY2(shown, qPrintable(QString("pane %1 does not show its page").arg(cell)));
    }
    shot("screen-window", screen.geometry.adjusted(-2, -25, 2, 2));
    // Each pane is a browser's window, embedded in the screen window.
    int embedded = 0;
    for (const XDriver::Window& w : m_input.windows())
        embedded += w.id != screen.id && screen.geometry.contains(w.geometry) && w.geometry.width() > 300;
    QCOMPARE(embedded, 4);
    QCOMPARE(Road::query1(dbPath(), "SELECT count(*) FROM screen WHERE name = 'Mosaic'"), QString("1"));
    ROAD_DONE();
}
void TestRoad::opensWorkspaceWindow()
{
    ROAD_STEP();
    // The main window to the front again: a click on its title bar.
    m_input.click(at(585, -10));
    m_input.click(menuEntry(2));
    shot("workspace-status-before");
    // The tile of "Direct", second on the page.
    m_input.click(at(675, 100));
    XDriver::Window browser;
    QVERIFY2(waitForWindow(QStringLiteral("Direct"), &browser, 30000), "no workspace window");
    // It opens on the workspace's first resource, "Yellow".
    QVERIFY2(waitForColour(browser.geometry.adjusted(100, 100, -100, -100), QColor("#d8c020"), 0.9, 60000, 12),
             "the workspace window does not show its first resource");
    shot("workspace-window", browser.geometry.adjusted(-10, -30, 10, 10));
    // Back to the main window, as a window manager offers it.
    m_input.key("Tab", {"alt"});
    QTest::qWait(1000);
    shot("back-to-main");
    ROAD_DONE();
}
void TestRoad::closesWorkspaceWindowByItsButton()
{
    ROAD_STEP();
    const QString instance = QStringLiteral("ws: Direct");
    const int starts = browserEvents("start", instance);
    const int crashes = telemetryActions("TabCrash");
    QVERIFY(browsersOf(instance) > 0);
    // The workspace window to the front, as the window manager offers it.
    m_input.key("Tab", {"alt"});
    XDriver::Window browser;
    QVERIFY2(waitForWindow(instance, &browser, 5000), "no workspace window");
    QVERIFY2(waitForColour(browser.geometry.adjusted(100, 100, -100, -100), QColor("#d8c020"), 0.9, 5000, 12),
             "the workspace window did not come to the front");
    // The close button at the right end of its title bar.
    m_input.click(browser.geometry.topRight() + QPoint(-10, -11));
    QVERIFY2(windowGone(instance, 10000), "the workspace window stayed");
    QTRY_COMPARE_WITH_TIMEOUT(browsersOf(instance), 0, 15000);
    // Several memory polls later nothing has come back.
    QTest::qWait(3000);
    QCOMPARE(browsersOf(instance), 0);
    QCOMPARE(browserEvents("window_closed", instance), 1);
    QCOMPARE(browserEvents("start", instance), starts);
    QCOMPARE(telemetryActions("TabCrash"), crashes);
    // Asleep on its tile: no memory figures in its top-left corner.
    m_input.click(at(585, -10));
    m_input.click(menuEntry(2));
    QTest::qWait(500);
    shot("workspace-closed-by-button");
    const QImage screen = look(QRect(QPoint(0, 0), kScreen));
    const QColor tile = screen.pixelColor(at(400, 230));
    QVERIFY2(share(screen, QRect(at(218, 63), QSize(94, 44)), tile, 8) > 0.97, "the tile still shows it running");
    ROAD_DONE();
}

void TestRoad::drivesByKeysAlone()
{
    ROAD_STEP();
    // Only keys in this step: the side menu's "Workspace Status", a new
    // workspace "Keys" from the page's add button, opened and put to sleep
    // from its tile, the dark theme in the settings and back; at its end
    // "Keys" goes again from the workspace editor, so the road goes on with
    // the two workspaces it had.
    QVERIFY2(tabTo(menuEntry(2), kRingLight), "Tab never reached Workspace Status");
    shot("keys-workspace-status");
    m_input.key("Return");
    QVERIFY2(tabTo(at(404, 30), kRingLight), "Tab never reached the add button");
    shot("keys-add-button");
    m_input.key("Return");
    QTest::qWait(500);
    // The dialog opens with the keys in its name field; Return is OK.
    m_input.type("Keys");
    shot("keys-workspace-dialog");
    m_input.key("Return");
    QTRY_COMPARE_WITH_TIMEOUT(Road::query1(dbPath(), "SELECT count(*) FROM workspace WHERE name = 'Keys'"),
                              QString("1"), 5000);

    // Tab reaches the grid's current tile, the arrows the one of "Keys" (the
    // tile without a logo), Return opens it.
    const auto statusTile = [](const QRect& ring) { return ring.adjusted(3, 3, -3, -3); };
    QVERIFY2(tabTo(at(365, 160), kRingLight), "Tab never reached the first tile");
    QVERIFY2(focusTileWithoutLogo(statusTile), "the arrows never reached the tile of Keys");
    shot("keys-tile");
    m_input.key("Return");
    XDriver::Window browser;
    QVERIFY2(waitForWindow(QStringLiteral("Keys"), &browser, 30000), "no window of the workspace opened by keys");
    QTest::qWait(1000);
    // Back to the main window as a window manager offers it: the focus is
    // still on the tile of "Keys", which moved up with the opening. Its
    // sleep button is the second of its corners while it runs.
    m_input.key("Tab", {"alt"});
    QTest::qWait(1000);
    m_input.key("Tab");
    m_input.key("Tab");
    QTest::qWait(300);
    const QRect sleep = ringBox(kRingLight);
    shot("keys-sleep-button");
    QVERIFY2(sleep.isValid() && sleep.width() < 70 && sleep.height() < 70, "the focus is on no corner button");
    QVERIFY2(!showsALogo(QRect(sleep.left(), sleep.bottom() - 200, 300, 200)), "the focus is on another tile");
    m_input.key("Return");
    QVERIFY2(windowGone(QStringLiteral("Keys"), 30000), "the workspace window stayed after its sleep button");

    // The dark theme and back: Shift+Tab back to the side menu's Settings,
    // Tab through the dialog's tabs to the theme choices, Space on each.
    QVERIFY2(tabTo(settingsEntry(), kRingLight, true), "Tab never reached Settings");
    m_input.key("Return");
    const QRect box = windowPopup(QSize(520, 480));
    const QRect dialogArea(box.topLeft() + QPoint(20, 300), QSize(400, 150));
    QVERIFY2(tabTo(box.topLeft() + QPoint(73, 72), kRingLight), "Tab never reached the dark theme");
    chooseTheme(dialogArea, QColor("#2f3136"), "theme-dark.json", kRingDark, "keys-dark");
    if (QTest::currentTestFailed())
        return;
    // The next choice is the light theme.
    m_input.key("Tab");
    QTest::qWait(200);
    chooseTheme(dialogArea, QColor("#ffffff"), "theme-light.json", kRingLight, "keys-light-again");
    if (QTest::currentTestFailed())
        return;
    m_input.key("Escape");
    QTest::qWait(500);

    // "Keys" goes from its tile in the workspace editor: its name bar's
    // edit button, then its delete button, Return, and OK in the question.
    QVERIFY2(tabTo(menuEntry(3), kRingLight, true), "Tab never reached Workspace Editor");
    m_input.key("Return");
    QTest::qWait(500);
    const auto editorTile = [](const QRect& ring) { return QRect(ring.topLeft(), QSize(ring.width(), 140)); };
    QVERIFY2(tabTo(at(370, 120), kRingLight), "Tab never reached the first workspace tile");
    QVERIFY2(focusTileWithoutLogo(editorTile), "the arrows never reached the editor tile of Keys");
    m_input.key("Tab");
    m_input.key("Tab");
    QTest::qWait(300);
    shot("keys-delete-button");
    m_input.key("Return");
    QTest::qWait(500);
    shot("keys-delete-question");
    m_input.key("Return");
    QTRY_COMPARE_WITH_TIMEOUT(
        Road::query1(dbPath(), "SELECT group_concat(name, ',') FROM (SELECT name FROM workspace ORDER BY name)"),
        QString("Direct,Proxied"), 10000);
    // Back on the page the road goes on from.
    QVERIFY2(tabTo(menuEntry(2), kRingLight, true), "Tab never reached Workspace Status again");
    m_input.key("Return");
    QTest::qWait(500);
    shot("keys-done");
    ROAD_DONE();
}
void TestRoad::switchesTheme()
{
    ROAD_STEP();
    const QRect menu(at(20, 460), QSize(160, 100));
    QVERIFY2(waitForColour(menu, QColor("#ffffff"), 0.95, 5000, 2), "the side menu is not light");
    m_input.click(settingsEntry());
    const QRect box = windowPopup(QSize(520, 480));
    m_input.click(box.topLeft() + QPoint(73, 72));
    // The dialog itself in the dark popup colour, then the window behind it.
    QVERIFY2(waitForColour(QRect(box.topLeft() + QPoint(20, 300), QSize(400, 150)), QColor("#2f3136"), 0.95, 5000, 2),
             "the settings dialog did not turn dark");
    shot("theme-dark");
    m_input.click(box.topLeft() + QPoint(58, 457));
    QVERIFY2(waitForColour(menu, QColor("#2b2d31"), 0.95, 5000, 2), "the side menu did not turn dark");
    QVERIFY2(readAll(userConfig()).contains("theme-dark.json"), readAll(userConfig()).constData());

    // A tooltip in the dark theme: hover the page's add button.
    // The tooltip is what appears after the hover has settled.
    // Above the tiles, whose memory figures change every second.
    const QRect around(at(205, 0), QSize(600, 54));
    m_input.moveTo(at(404, 30));
    m_input.moveTo(at(406, 31), 1, 50);
    QTest::qWait(150);
    const QImage hovered = look(around);
    QTest::qWait(1800);
    const QImage tipShown = look(around);
    const QRect tipBox = Road::difference(hovered, tipShown);
    QVERIFY2(tipBox.width() > 40 && tipBox.height() > 12, "no tooltip on the add button");
    shot("tooltip-dark", tipBox.translated(around.topLeft()).adjusted(-10, -10, 10, 10));
    // Inside its edge: the box and its text.
    const double contrast = Road::textContrast(tipShown.copy(tipBox.adjusted(3, 3, -3, -3)));
    QVERIFY2(contrast >= 4.5, qPrintable(QString("tooltip contrast %1:1").arg(contrast, 0, 'f', 2)));
    m_input.moveTo(at(700, 400));
    ROAD_DONE();
}
void TestRoad::exportsEverything()
{
    ROAD_STEP();
    m_input.click(settingsEntry());
    const QRect box = windowPopup(QSize(520, 480));
    m_input.click(box.topLeft() + QPoint(260, 16));
    m_input.click(box.topLeft() + QPoint(159, 457)); // Select All
    shot("import-export-all");
    // Where the message will show, before it does.
    const QRect message(at(360, 285), QSize(450, 130));
    const QImage untold = look(message);
    m_input.click(box.topLeft() + QPoint(361, 457)); // Export
    QTest::qWait(500);
    shot("export-question");
    m_input.click(at(645, 393)); // OK: workspaces and proxies go along
    pickFile(m_exportFile, "export-file");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_exportFile).size() > 100, 10000);
    // Outside the homes, under the run's umask: the owner's alone.
    QCOMPARE(QFileInfo(m_exportFile).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QTest::qWait(500);
    // The message names the file it wrote; its OK takes it away.
    const QImage told = look(message);
    shot("exported");
    QVERIFY2(!Road::difference(untold, told).isEmpty(), "no message after the export");
    m_input.click(at(585, 393)); // OK of the message
    QTest::qWait(500);
    QVERIFY2(!Road::difference(told, look(message)).isEmpty(), "the export's message stayed");
    m_input.click(box.topLeft() + QPoint(58, 457)); // OK: the dialog closes
    ROAD_DONE();
}
void TestRoad::closesWithTheQuestion()
{
    ROAD_STEP();
    m_storedBeforeClose = storedRows(m_first);
    QVERIFY(!m_storedBeforeClose.isEmpty());
    closeProgram("close-question");
    ROAD_DONE();
}
void TestRoad::importsIntoSecondHome()
{
    ROAD_STEP();
    // From here on without a window manager.
    m_x.stopWindowManager();
    QTest::qWait(500);
    QVERIFY2(startProgram(m_second), "the main window did not show on the second home");
    shot("second-home");
    QCOMPARE(m_window.size(), kWindow);
    QVERIFY((m_window.center() - QPoint(kScreen.width() / 2, kScreen.height() / 2)).manhattanLength() <= 2);
    QCOMPARE(Road::query1(dbPath(), "SELECT count(*) FROM workspace"), QString("0"));

    m_input.click(settingsEntry());
    const QRect box = windowPopup(QSize(520, 480));
    m_input.click(box.topLeft() + QPoint(260, 16));
    m_input.click(box.topLeft() + QPoint(462, 457)); // Import
    pickFile(m_exportFile, "import-file");
    QTest::qWait(1000);
    shot("import-finished");
    // One proxy, two workspaces, three screens, with their resources and cells.
    QTRY_COMPARE_WITH_TIMEOUT(Road::query1(dbPath(), "SELECT (SELECT count(*) FROM proxy) || ' ' || (SELECT count(*) "
                                                     "FROM workspace) || ' ' || (SELECT count(*) FROM screen)"),
                              QString("1 2 3"), 5000);
    QCOMPARE(entries("Direct"), QString("Yellow,Blue,[Group A],Red"));
    QCOMPARE(entries("Proxied"), QString("Green"));
    QCOMPARE(cells("Mosaic", "four", 4), QString("Green,Yellow,Blue,Red"));
    QCOMPARE(Road::query1(dbPath(), "SELECT p.name FROM workspace w JOIN proxy p ON w.proxy_id = p.uid WHERE "
                                    "w.name = 'Proxied' AND w.proxy_enabled"),
             QString("Loopback SOCKS"));
    m_input.click(at(585, 393));                    // OK of the message
    m_input.click(box.topLeft() + QPoint(58, 457)); // OK of the dialog
    m_input.click(menuEntry(4));
    QTest::qWait(500);
    shot("second-home-screens");

    // Closed with the About dialog open.
    m_input.click(aboutEntry());
    QTest::qWait(1000);
    shot("second-home-about");
    closeProgram("second-close-question");
    ROAD_DONE();
}
void TestRoad::restartsAsItWas()
{
    ROAD_STEP();
    QVERIFY2(startProgram(m_first), "the main window did not show again");
    shot("restarted");
    QCOMPARE(storedRows(m_first), m_storedBeforeClose);
    // Still dark.
    QVERIFY2(waitForColour(QRect(at(20, 460), QSize(160, 100)), QColor("#2b2d31"), 0.95, 5000, 2),
             "the theme was not kept");
    // Both workspaces with their logos on the status page.
    m_input.click(menuEntry(2));
    QTest::qWait(500);
    const QImage status = shot("restarted-workspaces");
    const QRect tiles(QPoint(10, 30) + QPoint(215, 60), QSize(610, 200));
    QVERIFY2(share(status, tiles, QColor("#e07020"), 30) > 0.005, "no tile with the orange logo");
    QVERIFY2(share(status, tiles, QColor("#20a0a0"), 30) > 0.005, "no tile with the two-colour logo");
    // The screen in the editor: its four cells as they were.
    m_input.click(menuEntry(5));
    QTest::qWait(500);
    shot("restarted-editor");
    // "Mosaic" was opened, so it leads the strip now.
    m_input.click(at(328, 130));
    QTest::qWait(500);
    ensureEditorColumn();
    shot("restarted-mosaic");
    checkFourCells(true);
    closeProgram("restarted-close-question");
    ROAD_DONE();
}

// The Gadrell variant on the first home, from the launcher: its side menu
// has one more entry, the OSINT editor, so "Support" is eighth.
void TestRoad::startsGadrellVariant()
{
    ROAD_STEP();
    QVERIFY2(startProgram(m_first, {"gadrell"}), "the Gadrell variant did not show");
    QTRY_VERIFY_WITH_TIMEOUT(!programPids().isEmpty(), 5000);
    QCOMPARE(QFileInfo("/proc/" + QString::number(programPids().first()) + "/exe").symLinkTarget(),
             QFileInfo(m_program.folder() + "/gadrell").canonicalFilePath());
    shot("gadrell-opened");
    QCOMPARE(m_window.size(), kWindow);
    QVERIFY2(Road::textLines(look(QRect(menuEntry(8) - QPoint(30, 10), QSize(120, 20)))) == 1,
             "no eighth entry in the side menu");
    ROAD_DONE();
}

// The proxy that "Proxied" goes out through: the question names both and
// says the workspace then connects without a proxy; after OK it does.
void TestRoad::deletesProxyInUse()
{
    ROAD_STEP();
    m_input.click(settingsEntry());
    const QRect box = windowPopup(QSize(520, 480));
    m_input.click(box.topLeft() + QPoint(158, 16));
    m_input.click(box.topLeft() + QPoint(494, 85)); // the bin on the proxy's row
    QTest::qWait(500);
    const QImage question = shot("proxy-delete-question");
    // The question's text, between its title and its buttons, in more than
    // the one line of a bare "delete selected proxy?".
    const QRect text =
        windowPopup(QSize(450, 130)).adjusted(10, 30, -10, -45).translated(-m_window.topLeft() + QPoint(10, 30));
    QVERIFY2(Road::textLines(question.copy(text)) >= 2, "the question is one line");
    m_input.click(at(645, 393)); // OK
    QTRY_COMPARE_WITH_TIMEOUT(Road::query1(dbPath(), "SELECT count(*) FROM proxy"), QString("0"), 5000);
    QCOMPARE(Road::query1(dbPath(), "SELECT proxy_enabled || ':' || ifnull(proxy_id, '-') FROM workspace WHERE "
                                    "name = 'Proxied'"),
             QString("0:-"));
    shot("proxy-deleted");
    m_input.click(box.topLeft() + QPoint(58, 457)); // OK of the dialog
    ROAD_DONE();
}

// In the OSINT editor (the side menu's seventh entry here): a regular
// expression, then a JavaScript bookmarklet in the user's scripts.
void TestRoad::makesRegexAndBookmarklet()
{
    ROAD_STEP();
    m_input.click(menuEntry(7));
    QTest::qWait(500);
    shot("osint-editor");
    m_input.click(at(297, 47)); // "+" of "User Regexes"
    QTest::qWait(300);
    m_input.click(at(585, 235));
    m_input.type("Case id");
    m_input.click(at(585, 345));
    m_input.type("CASE-[0-9]{4}");
    shot("regex-dialog");
    m_input.click(at(645, 503)); // OK
    QTRY_COMPARE_WITH_TIMEOUT(Road::query1(dbPath(), "SELECT name || ' ' || value || ' ' || enabled FROM regex "
                                                     "WHERE name = 'Case id'"),
                              QString("Case id CASE-[0-9]{4} 1"), 5000);
    shot("regex-added");

    m_input.click(at(360, 18)); // SCRIPT
    QTest::qWait(300);
    m_input.click(at(473, 50)); // "Add Script"
    QTest::qWait(300);
    m_input.click(at(585, 210));
    m_input.type("Mark links");
    m_input.click(at(585, 380));
    m_input.type("document.title = 'marked';");
    shot("bookmarklet-dialog");
    m_input.click(at(645, 528)); // OK
    const QString script = m_first.home() + "/Documents/" + m_domain + "/User Scripts/Mark links.js";
    QTRY_COMPARE_WITH_TIMEOUT(readAll(script), QByteArray("document.title = 'marked';"), 5000);
    QTest::qWait(300);
    shot("bookmarklet-added");
    ROAD_DONE();
}

// On the first resource of "Direct" in the workspace editor: one header.
void TestRoad::addsHeaderToResource()
{
    ROAD_STEP();
    m_input.click(menuEntry(3));
    QTest::qWait(500);
    m_input.moveTo(at(380, 270));
    m_input.click(at(262, 270)); // the row's edit button
    QTest::qWait(500);
    shot("resource-dialog-gadrell");
    // Centred on the editor page, right of the side menu.
    const QRect dialog(at(385, 25), QSize(600, 650));
    m_input.click(dialog.topLeft() + QPoint(73, 360)); // "+" of the headers
    m_input.click(dialog.topLeft() + QPoint(100, 404));
    m_input.type("X-Case");
    m_input.click(dialog.topLeft() + QPoint(380, 404));
    m_input.type("C-1");
    shot("resource-header-typed");
    m_input.click(dialog.topLeft() + QPoint(360, 628)); // OK
    QTRY_COMPARE_WITH_TIMEOUT(Road::query1(dbPath(), "SELECT h.name || '=' || h.header FROM header h JOIN resource r "
                                                     "ON h.resource_id = r.uid WHERE r.name = 'Yellow'"),
                              QString("X-Case=C-1"), 5000);
    ROAD_DONE();
}

// Closed and started again, the variant shows what was made.
void TestRoad::gadrellShowsThemAfterRestart()
{
    ROAD_STEP();
    closeProgram("gadrell-close-question");
    QVERIFY2(startProgram(m_first, {"gadrell"}), "the Gadrell variant did not show again");
    auto shows = [this](const QRect& area) { return Road::textLines(look(area)) >= 1; };
    m_input.click(menuEntry(7));
    QTest::qWait(500);
    shot("osint-after-restart");
    QVERIFY2(shows(QRect(at(265, 106), QSize(200, 20))), "no regular expression in the user's list");
    m_input.click(at(360, 18));
    QTest::qWait(500);
    m_input.click(at(267, 74)); // the script, first in the user's tree
    QTest::qWait(500);
    shot("scripts-after-restart");
    QVERIFY2(shows(QRect(at(515, 68), QSize(600, 20))), "the script's text is not shown");
    m_input.click(menuEntry(3));
    QTest::qWait(500);
    m_input.moveTo(at(380, 270));
    m_input.click(at(262, 270));
    QTest::qWait(500);
    shot("resource-header-after-restart");
    QVERIFY2(shows(QRect(at(395, 418), QSize(190, 20))), "the header is not listed");
    const QRect dialog(at(385, 25), QSize(600, 650));
    m_input.click(dialog.topLeft() + QPoint(240, 628)); // CANCEL
    closeProgram("gadrell-second-close-question");
    ROAD_DONE();
}

QTEST_GUILESS_MAIN(TestRoad)
#include "tst_road.moc"
