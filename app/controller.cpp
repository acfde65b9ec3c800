/*
 * Builds the three operation objects around one settings database, relays their change signals to
 * the interface and carries the program from start-up to shut-down. The constructor makes the
 * objects, Init then loads their lists in order of dependence, and setWindow registers the window
 * whose close event leads to the end. An unconfirmed close is refused and asked about a moment
 * later; once m_closeConfirmed is set, the next close goes through and runs Destroy, which does
 * its work once. Store results from the operation objects come back through checkStored.
 */
#include "controller.h"
#include "logapp.h"

#include "contentsync.h"
#include "databasewrapper.h"
#include "design.h"
#include "filesystemutil.h"
#include "passwordfieldaccessible.h"
#include "systemvars.h"
#include "telemetry.h"
#include "usagecounters.h"
#include "userconfig.h"
#include "util.h"
#include "resource.h"
#include "workspacebase.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QScreen>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

const QString Controller::versionText = QStringLiteral("2.1.0.6");
const int Controller::delayedSignalMs = 100;
const int Controller::closePromptDelayMs = 500;

namespace {
const QString kSlash = QStringLiteral("/");

QString appDataFolder()
{
    return QStringLiteral("%1%2%3").arg(FileSystemUtil::AppDataDir, kSlash, SystemVars::GetInstance()->domain);
}
} // namespace

Controller::Controller(Telemetry* telemetry, QObject* parent)
    : QObject(parent)
    , m_telemetry(telemetry)
{
    // The content downloads and the configuration merge.
    const QJsonObject config = ContentSync::syncFiles();
    // The two callbacks dereference m_workspaceOps and m_screenOps, which are still null here, so
    // nothing may be counted until both are made. Init starts the counting after the lists are
    // loaded.
    m_counters = new UsageCounters([this] { return workspaces(); }, [this] { return screens(); }, this);
    // timeNow is computed on every read and has no stored value, so this signal is what makes the
    // pages read the clock again.
    connect(m_counters, &UsageCounters::memoryCounted, this, [this](const QString& workspaces, const QString& screens) {
        emit timeNowChanged();
        setWorkspaceMemoryStatus(workspaces);
        setScreenMemoryStatus(screens);
    });

    // What the pages read of the configuration.
    for (const QJsonValue& v : config.value(QStringLiteral("password.managers")).toArray())
        m_passwordManagers.append(v.toString());
    // A missing key gives an empty array and so an empty list; an entry that is not a string is
    // added as an empty string.
    for (const QJsonValue& v : config.value(QStringLiteral("search.engines")).toArray())
        m_searchEngines.append(v.toString());

    // The cache folder and the settings database.
    setCache(FileSystemUtil::CreateCacheDirectory());
    // A QObject child, so it is freed after the unique_ptr members, whose objects hold or were
    // given this pointer.
    m_database = new DatabaseWrapper(FileSystemUtil::getUserFileName(FileSystemUtil::DatabaseFileName), this);
    // Thousands of workspaces start in about the time of none: each reads
    // its resources when first shown, exported or stored.
    m_database->setDeferResources(true);

    // The areas' operations, each told only what it works on.
    const StoreNotice::Check check = [this](bool ok, const QString& what) { return checkStored(ok, what); };
    // The operation objects get callbacks instead of copies of the lists, so each call sees the
    // current state. The one for the proxies reads m_settingsOps, which is made just below, and
    // must not run before that.
    m_workspaceOps = std::make_unique<WorkspaceOps>(
        m_database, this, this, [this] { return proxies(); }, [this] { return mainWindow(); }, check);
    connect(m_workspaceOps.get(), &WorkspaceOps::workspacesChanged, this, &Controller::workspacesChanged);
    connect(m_workspaceOps.get(), &WorkspaceOps::isBusyChanged, this, &Controller::isBusyChanged);
    m_settingsOps = std::make_unique<SettingsOps>(
        m_database, this, [this] { return workspaces(); }, check);
    connect(m_settingsOps.get(), &SettingsOps::proxiesChanged, this, &Controller::proxiesChanged);
    connect(m_settingsOps.get(), &SettingsOps::regexesBuildInChanged, this, &Controller::regexesBuildInChanged);
    connect(m_settingsOps.get(), &SettingsOps::regexesUserChanged, this, &Controller::regexesUserChanged);
    // Workspace changes have two sources, WorkspaceOps and SettingsOps; both end in the same
    // signal for the pages.
    connect(m_settingsOps.get(), &SettingsOps::workspacesChanged, this, &Controller::workspacesChanged);
    connect(m_settingsOps.get(), &SettingsOps::connectionStatusChanged, this, &Controller::connectionStatusChanged);
    connect(m_settingsOps.get(), &SettingsOps::defaultUrlChanged, this, &Controller::defaultUrlChanged);
    connect(m_settingsOps.get(), &SettingsOps::pythonDirectoryChanged, this, &Controller::pythonDirectoryChanged);
    m_screenOps = std::make_unique<ScreenOps>(m_database, this, check);
    connect(m_screenOps.get(), &ScreenOps::screensChanged, this, &Controller::screensChanged);
    m_settingsOps->setDefaultUrl(config.value(QStringLiteral("defaulturl")).toString());

    // Placed ahead of the load in Init, with failures reported through the same check as the
    // operations' own stores.
    ContentSync::syncRegexes(m_database, check);
}

Controller::~Controller()
{
    // Screens have no QObject parent: their list frees them, first, while
    // all they may ask of this is still there.
    m_screenOps.reset();
}

void Controller::Init(QQmlApplicationEngine* engine)
{
    m_engine = engine;
    m_settingsOps->resetConnectionStatus();
    m_screenMemoryStatus = QStringLiteral("SCREENS OCCUPIED MEMORY /");
    m_workspaceMemoryStatus = QStringLiteral("WORKSPACES OCCUPIED MEMORY /");

    m_design = QSharedPointer<Design>(Design::Create(), &QObject::deleteLater);
    m_settingsOps->makeStandingProxies();
    m_exportImport.reset(new ExportImport(this, nullptr));
    connect(proxy(), &Proxy::exitNodeAcquired, this, &Controller::exitNodeAcquired);
    noproxy()->retrieveExitNode();

    // The order matters: the workspaces are loaded with the proxies at hand, and the screens with
    // the workspaces. Loading a list earlier would hand it an incomplete one to refer to.
    m_settingsOps->load();
    m_workspaceOps->load(proxies());
    m_screenOps->load(workspaces());

    m_counters->start();

    m_settingsOps->readPythonDirectory();
}

// Defined here because turning the pointer into a QObject needs the full DatabaseWrapper type,
// which the header only declares.
QObject* Controller::databaseObject() const
{
    return m_database;
}

// ---- Counters

void Controller::updateMemoryCounters()
{
    m_counters->countMemory();
}

void Controller::updateStorageCounters()
{
    m_counters->countStorage();
}

// ---- Theme

void Controller::switchTheme(int theme)
{
    // The whole configuration is read, one key replaced and everything written back, so the other
    // entries survive the switch.
    QJsonObject config = UserConfig::read();
    // 0 is dark and 1 is light; every other number, 2 or -1 alike, gives blue.
    const QString name = theme == 0   ? FileSystemUtil::ThemeDarkFileName
                         : theme == 1 ? FileSystemUtil::ThemeLightFileName
                                      : FileSystemUtil::ThemeBlueFileName;
    config.insert(QStringLiteral("theme"), name);
    UserConfig::write(config);

    // The old theme is released later: bindings still hold its colour sets
    // until they have re-read the new one.
    m_design = QSharedPointer<Design>(Design::Create(), &QObject::deleteLater);
    emit designChanged();

    // Sent after m_design is replaced, so an update that asks designObject() gets the new theme.
    updateWorkspaces(BrowserProcess::UpdateTheme);
    m_screenOps->updateAll(BrowserProcess::UpdateTheme);
}

// Takes ownership: the design is released with deleteLater when the next one replaces it. Unlike
// switchTheme, this does not tell the browsers.
void Controller::replaceDesign(Design* design)
{
    m_design = QSharedPointer<Design>(design, &QObject::deleteLater);
    emit designChanged();
}

QObject* Controller::design() const
{
    return m_design.data();
}

// ---- Update check and update

QString Controller::checkUpdate()
{
    return m_updateCheck.check();
}

void Controller::update()
{
    // The tool replaces the installation: everything is shut down as on a
    // confirmed close first (browsers asked to close, backup written).
    m_closeConfirmed = true;
    Destroy();
    m_updateCheck.startUpdate();
    // When the event loop is kept, m_closeConfirmed stays set, so a later close passes without the
    // question.
    if (m_quitOnUpdate)
        QCoreApplication::exit(0);
}

// ---- Close prompt and shut-down

bool Controller::eventFilter(QObject* watched, QEvent* event)
{
    // The base class answers false, so the window still receives the close event, here in its
    // ignored state. Ignoring keeps the window open while the question is put from a timer,
    // outside the event's delivery.
    if (event->type() == QEvent::Close && m_mainWindow && watched == m_mainWindow.data()) {
        if (m_closeConfirmed) {
            Destroy();
        } else {
            event->ignore();
            QTimer::singleShot(closePromptDelayMs, this, &Controller::showClosePrompt);
        }
    }
    return QObject::eventFilter(watched, event);
}

QString Controller::databaseProblem() const
{
    if (m_database && m_database->isValid())
        return QString();
    return tr("The settings database %1 cannot be used. The program runs on, but nothing you change will be saved.")
        .arg(QDir::toNativeSeparators(FileSystemUtil::getUserFileName(FileSystemUtil::DatabaseFileName)));
}

bool Controller::checkStored(bool ok, const QString& what)
{
    if (ok)
        return true;
    const bool usable = m_database && m_database->isValid();
    // The failure text is read just when the database is usable, since the pointer may otherwise
    // be null. An empty notice means that there is nothing to tell the user this time; the store
    // still counts as failed for the caller.
    const QString notice = m_storeNotice.record(what, usable, usable ? m_database->lastFailureText() : QString());
    if (!notice.isEmpty()) {
        emit storeFailed(notice);
        m_storeNotice.show(notice);
    }
    return false;
}

void Controller::showClosePrompt()
{
    // The close may have been confirmed during the delay, by update() for example; the question is
    // then dropped.
    if (m_closeConfirmed)
        return;
    if (!m_closePrompt.ask(m_mainWindow))
        return;
    // Set before close(), whose close event comes back to eventFilter: with the flag still false
    // that event would be refused and the question asked again. A refusal above leaves the flag
    // unset, so the next close asks anew.
    m_closeConfirmed = true;
    if (m_mainWindow)
        m_mainWindow->close();
}

void Controller::closeWithoutPrompt()
{
    m_closeConfirmed = true;
    if (m_mainWindow)
        m_mainWindow->close(); // its close event shuts down (Destroy)
    // Covers the case of no window, or one whose close() sent no close event. After a close event
    // that did shut down, this call returns at once.
    Destroy();
    QCoreApplication::quit();
}

void Controller::backUpSettings()
{
    // The database goes in as one consistent copy, the part in its
    // write-ahead log included, whatever a browser writes meanwhile; one
    // that cannot be copied stays out rather than go in half.
    QTemporaryDir temp(FileSystemUtil::CreateTempDirectory() + QStringLiteral("/backup-XXXXXX"));
    const QString copy = temp.path() + QLatin1Char('/') + FileSystemUtil::DatabaseFileName;
    if (!temp.isValid() || !m_database || !m_database->copyTo(copy))
        qCWarning(lcApp).noquote() << "Controller::Destroy the settings database could not be copied for the backup";
    // Called even after a failed copy, because the user configuration is backed up too. It has to
    // be done before temp goes out of scope, which deletes the folder and the copy in it.
    FileSystemUtil::backup(copy);
}

void Controller::Destroy()
{
    // A close after update() or a second close event must not stop twice.
    if (m_destroyed)
        return;
    // Set before the work starts, so a call that arrives while the browsers are being closed
    // returns at once.
    m_destroyed = true;
    // Done ahead of the steps below, so an exception from them cannot cost the backup.
    backUpSettings();
    try {
        m_workspaceOps->sleepAll();
        m_screenOps->sleepAll();
        // The workspaces outlive this: they must not keep freed proxies.
        m_workspaceOps->releaseProxies();
        m_settingsOps->freeProxies();
    } catch (...) {
        // An exception skips the remaining steps of the block but goes no further, so the caller
        // can finish closing.
        qCDebug(lcApp) << "Handling exception not caught in slot.";
    }
}

// ---- Properties

QString Controller::loader() const
{
    // The path follows the process's working directory at the time of the read.
    return QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/loader.gif")).toString();
}

double Controller::x() const
{
    if (!m_mainWindow)
        return 0;
    // The point 400 to the left of the window's horizontal centre: a window at 100 with width 1200
    // gives 100 + 600 - 400 = 300. Dividing by 2.0 keeps the half of an odd width.
    return m_mainWindow->x() + m_mainWindow->width() / 2.0 - 400;
}

double Controller::y() const
{
    if (!m_mainWindow)
        return 0;
    // Likewise 300 above the vertical centre: a window at 50 with height 800 gives 50 + 400 - 300
    // = 150.
    return m_mainWindow->y() + m_mainWindow->height() / 2.0 - 300;
}

QString Controller::welcomeUrl() const
{
    return SystemVars::GetInstance()->myportalPage;
}
QString Controller::supportPage() const
{
    return SystemVars::GetInstance()->supportPage;
}
QString Controller::parties() const
{
    // No slash is put in between, so contentUrl has to end with one.
    return SystemVars::GetInstance()->contentUrl + QStringLiteral("policies/3rdparties.pdf");
}
QString Controller::homepage() const
{
    return SystemVars::GetInstance()->newsPage;
}
QString Controller::title() const
{
    return SystemVars::GetInstance()->appTitle;
}
bool Controller::isGadrell() const
{
    return SystemVars::GetInstance()->appType == Enums::Gadrell;
}

QString Controller::logoMini() const
{
    const SystemVars::LogosEntryStruct& logo = SystemVars::GetInstance()->appLogo;
    // Data without a prefix is taken as a base64 SVG and made into a data URL. With a prefix the
    // two parts are simply joined, and if both are empty the result is an empty string.
    if (logo.prefix.isEmpty() && !logo.data.isEmpty())
        return QStringLiteral("data:image/svg+xml;base64,") + logo.data;
    return logo.prefix + logo.data;
}

void Controller::setCache(const QString& cache)
{
    // An equal value is dropped without a signal, which keeps bindings from being evaluated again
    // for nothing; the setters below follow the same rule.
    if (m_cache == cache)
        return;
    m_cache = cache;
    emit cacheChanged();
}

QString Controller::resolution() const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return QString();
    // The first screen is the primary one. Its geometry is in device-independent pixels, so a
    // 3840x2160 display scaled to 200% reads 1920x1080.
    const QRect g = screens.first()->geometry();
    return QStringLiteral("%1x%2").arg(g.width()).arg(g.height());
}

QString Controller::machineUniqueId() const
{
    return FileSystemUtil::machineUniqueId();
}
QString Controller::operatingSystem() const
{
    return QSysInfo::prettyProductName();
}

QString Controller::timeNow() const
{
    // Without an AM/PM mark in the format, hh counts 24 hours: five past two in the afternoon
    // starts with 14:05.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
}

void Controller::setPasswordManagers(const QStringList& passwordManagers)
{
    if (m_passwordManagers == passwordManagers)
        return;
    m_passwordManagers = passwordManagers;
    emit passwordManagersChanged();
}

void Controller::setSearchEngines(const QStringList& searchEngines)
{
    if (m_searchEngines == searchEngines)
        return;
    m_searchEngines = searchEngines;
    emit searchEnginesChanged();
}

void Controller::setScreenMemoryStatus(const QString& status)
{
    if (m_screenMemoryStatus == status)
        return;
    m_screenMemoryStatus = status;
    emit screenMemoryStatusChanged();
}

void Controller::setWorkspaceMemoryStatus(const QString& status)
{
    if (m_workspaceMemoryStatus == status)
        return;
    m_workspaceMemoryStatus = status;
    emit workspaceMemoryStatusChanged();
}

// ---- Window, clipboard, folders

void Controller::setWindow(QVariant obj)
{
    // A variant that holds no QObject, or an object that is no window, ends as null here, and the
    // window registered before stays in place.
    QWindow* window = qobject_cast<QWindow*>(obj.value<QObject*>());
    if (!window) {
        qCWarning(lcApp) << "Controller::setWindow the argument is no window";
        return;
    }
    // Without this, closing a window registered earlier would still pass through eventFilter.
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    window->installEventFilter(this);
    qCDebug(lcApp) << "Controller::setWindow main window registered";
}

void Controller::describePasswordField(QObject* field)
{
    PasswordFieldAccessible::describe(field);
}

void Controller::copyToClipboard(QString data)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(data);
}

bool Controller::hasDuplicateObject(QVariantList objects, QVariant compare)
{
    return Util::hasDuplicateObject(objects, compare) != nullptr;
}

bool Controller::hasDuplicate(QString name, QVariantList objects)
{
    // Util takes the list first and the name second, the reverse of this slot's parameters.
    return Util::hasDuplicate(objects, name) != nullptr;
}

void Controller::openDataFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(appDataFolder()));
}

void Controller::openLogsFolder()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(appDataFolder() + QStringLiteral("/log")));
}

void Controller::showMainScreen()
{
    if (!m_mainWindow)
        return;
    m_mainWindow->show();
    if (m_mainWindow->windowState() & Qt::WindowMinimized)
        m_mainWindow->setWindowStates(Qt::WindowActive);
    m_mainWindow->requestActivate();
    m_mainWindow->raise();
    // Pinning the window on top and unpinning it at once lifts it above other programs' windows
    // where raise() alone may not; the second call keeps it from staying there.
    m_mainWindow->setFlags(m_mainWindow->flags() | Qt::WindowStaysOnTopHint);
    m_mainWindow->setFlags(m_mainWindow->flags() & ~Qt::WindowStaysOnTopHint);
}

// ---- What export and import reach

void Controller::addImported(const QVariantList& proxies, const QVariantList& workspaces, const QVariantList& screens)
{
    // Same order as the loading in Init: proxies before the workspaces that may use them,
    // workspaces before the screens that may show their resources.
    addProxies(proxies);
    addWorkspaces(workspaces);
    addScreens(screens);
}

void Controller::addGroupTo(WorkspaceBase* workspace, Resource* group)
{
    addGroup(QVariant::fromValue(workspace), QVariant::fromValue(group));
}

void Controller::addResourceTo(WorkspaceBase* workspace, Resource* resource, Resource* group)
{
    // A null group goes on as an invalid variant, not as a variant that holds a null pointer.
    addResource(QVariant::fromValue(workspace), QVariant::fromValue(resource),
                group ? QVariant::fromValue(group) : QVariant());
}
