#include "controller.h"
#include "logapp.h"

#include "contentsync.h"
#include "databasewrapper.h"
#include "design.h"
#include "enum.h"
#include "filesystemutil.h"
#include "networkutil.h"
#include "regex.h"
#include "screen.h"
#include "systemvars.h"
#include "telemetry.h"
#include "usagecounters.h"
#include "userconfig.h"
#include "util.h"
#include "workspace.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QScreen>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <algorithm>

const QString Controller::versionText = QStringLiteral("2.1.0.6");
const int Controller::delayedSignalMs = 100;
const int Controller::closePromptDelayMs = 500;

namespace {
const QString kSlash = QStringLiteral("/");

QString appDataFolder()
{
    return QStringLiteral("%1%2%3").arg(FileSystemUtil::AppDataDir, kSlash, SystemVars::GetInstance()->domain);
}

BrowserInstanceBase* instanceOf(const QVariant& v)
{
    return qobject_cast<BrowserInstanceBase*>(v.value<QObject*>());
}

void sortByRating(QVariantList& list)
{
    // Each rating is read once, not twice per comparison; the same sort on
    // the same keys leaves equal ratings in the order they had before.
    QVector<QPair<int, QVariant>> keyed;
    keyed.reserve(list.size());
    for (const QVariant& entry : qAsConst(list)) {
        const BrowserInstanceBase* instance = instanceOf(entry);
        keyed.append({instance ? instance->rating() : 0, entry});
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const QPair<int, QVariant>& a, const QPair<int, QVariant>& b) { return a.first > b.first; });
    for (int i = 0; i < keyed.size(); ++i)
        list[i] = keyed.at(i).second;
}

bool sameList(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).value<QObject*>() != b.at(i).value<QObject*>())
            return false;
    return true;
}
} // namespace

Controller::Controller(Telemetry* telemetry, QObject* parent)
    : QObject(parent)
    , m_telemetry(telemetry)
{
    // The content downloads and the configuration merge.
    const QJsonObject config = ContentSync::syncFiles();
    m_counters = new UsageCounters([this] { return m_workspaces; }, [this] { return screens(); }, this);
    connect(m_counters, &UsageCounters::memoryCounted, this, [this](const QString& workspaces, const QString& screens) {
        emit timeNowChanged();
        setWorkspaceMemoryStatus(workspaces);
        setScreenMemoryStatus(screens);
    });

    // What the pages read of the configuration.
    for (const QJsonValue& v : config.value(QStringLiteral("password.managers")).toArray())
        m_passwordManagers.append(v.toString());
    for (const QJsonValue& v : config.value(QStringLiteral("search.engines")).toArray())
        m_searchEngines.append(v.toString());

    // The cache folder and the settings database.
    setCache(FileSystemUtil::CreateCacheDirectory());
    m_database = new DatabaseWrapper(FileSystemUtil::getUserFileName(FileSystemUtil::DatabaseFileName), this);
    // Thousands of workspaces start in about the time of none: each reads
    // its resources when first shown, exported or stored.
    m_database->setDeferResources(true);

    // The areas' operations, each told only what it works on.
    const StoreNotice::Check check = [this](bool ok, const QString& what) { return checkStored(ok, what); };
    const auto workspaceList = [this] { return m_workspaces; };
    m_settings = std::make_unique<SettingsOps>(m_database, this, workspaceList, check);
    connect(m_settings.get(), &SettingsOps::proxiesChanged, this, &Controller::proxiesChanged);
    connect(m_settings.get(), &SettingsOps::regexesBuildInChanged, this, &Controller::regexesBuildInChanged);
    connect(m_settings.get(), &SettingsOps::regexesUserChanged, this, &Controller::regexesUserChanged);
    connect(m_settings.get(), &SettingsOps::workspacesChanged, this, &Controller::workspacesChanged);
    connect(m_settings.get(), &SettingsOps::connectionStatusChanged, this, &Controller::connectionStatusChanged);
    connect(m_settings.get(), &SettingsOps::defaultUrlChanged, this, &Controller::defaultUrlChanged);
    connect(m_settings.get(), &SettingsOps::pythonDirectoryChanged, this, &Controller::pythonDirectoryChanged);
    m_screenOps = std::make_unique<ScreenOps>(m_database, this, check);
    connect(m_screenOps.get(), &ScreenOps::screensChanged, this, &Controller::screensChanged);
    m_settings->setDefaultUrl(config.value(QStringLiteral("defaulturl")).toString());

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
    m_settings->resetConnectionStatus();
    m_screenMemoryStatus = QStringLiteral("SCREENS OCCUPIED MEMORY /");
    m_workspaceMemoryStatus = QStringLiteral("WORKSPACES OCCUPIED MEMORY /");

    m_design = QSharedPointer<Design>(Design::Create(), &QObject::deleteLater);
    m_settings->makeStandingProxies();
    m_exportImport.reset(new ExportImport(this, nullptr));
    connect(proxy(), &Proxy::exitNodeAcquired, this, &Controller::exitNodeAcquired);
    noproxy()->retrieveExitNode();

    m_settings->load();
    m_workspaces = m_database->loadWorkspaces(this, proxies());
    sortWspacesByRating();
    m_screenOps->load(m_workspaces);

    m_counters->start();

    m_settings->readPythonDirectory();
}

QObject* Controller::databaseObject() const
{
    return m_database;
}

// ---- Lists

void Controller::addWorkspaces(const QVariantList& list)
{
    if (list.isEmpty())
        return;
    m_workspaces.append(list);
    sortWspacesByRating();
    emitWorkspacesChangedLater();
}

void Controller::sortWspacesByRating()
{
    sortByRating(m_workspaces);
    emitWorkspacesChangedLater();
}

void Controller::emitWorkspacesChangedLater()
{
    QTimer::singleShot(delayedSignalMs, this, [this] { emit workspacesChanged(); });
}

void Controller::updateWorkspaces(BrowserProcess::UpdateAction action)
{
    for (const QVariant& v : m_workspaces)
        if (Workspace* workspace = qobject_cast<Workspace*>(v.value<QObject*>()))
            workspace->update(action);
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
    QJsonObject config = UserConfig::read();
    const QString name = theme == 0   ? FileSystemUtil::ThemeDarkFileName
                         : theme == 1 ? FileSystemUtil::ThemeLightFileName
                                      : FileSystemUtil::ThemeBlueFileName;
    config.insert(QStringLiteral("theme"), name);
    UserConfig::write(config);

    // The old theme is released later: bindings still hold its colour sets
    // until they have re-read the new one.
    m_design = QSharedPointer<Design>(Design::Create(), &QObject::deleteLater);
    emit designChanged();

    updateWorkspaces(BrowserProcess::UpdateTheme);
    m_screenOps->updateAll(BrowserProcess::UpdateTheme);
}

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
    if (m_quitOnUpdate)
        QCoreApplication::exit(0);
}

// ---- Close prompt and shut-down

bool Controller::eventFilter(QObject* watched, QEvent* event)
{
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
    const QString notice = m_storeNotice.record(what, m_database && m_database->isValid());
    if (!notice.isEmpty()) {
        emit storeFailed(notice);
        m_storeNotice.show(notice);
    }
    return false;
}

void Controller::showClosePrompt()
{
    if (m_closeConfirmed)
        return;
    if (!m_closePrompt.ask(m_mainWindow))
        return;
    m_closeConfirmed = true;
    if (m_mainWindow)
        m_mainWindow->close();
}

void Controller::closeWithoutPrompt()
{
    m_closeConfirmed = true;
    if (m_mainWindow)
        m_mainWindow->close(); // its close event shuts down (Destroy)
    Destroy();
    QCoreApplication::quit();
}

void Controller::Destroy()
{
    // A close after update() or a second close event must not stop twice.
    if (m_destroyed)
        return;
    m_destroyed = true;
    FileSystemUtil::backup();
    try {
        for (const QVariant& v : QVariantList(m_workspaces))
            if (Workspace* workspace = qobject_cast<Workspace*>(v.value<QObject*>()))
                workspace->Destroy(Enum::None);
        m_screenOps->sleepAll();
        // The workspaces outlive this: they must not keep freed proxies.
        for (const QVariant& v : QVariantList(m_workspaces))
            if (WorkspaceBase* workspace = qobject_cast<WorkspaceBase*>(v.value<QObject*>()))
                if (workspace->proxy())
                    workspace->setProxy(nullptr);
        m_settings->freeProxies();
    } catch (...) {
        qCDebug(lcApp) << "Handling exception not caught in slot.";
    }
}

// ---- Properties

QString Controller::loader() const
{
    return QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/loader.gif")).toString();
}

double Controller::x() const
{
    if (!m_mainWindow)
        return 0;
    return m_mainWindow->x() + m_mainWindow->width() / 2.0 - 400;
}

double Controller::y() const
{
    if (!m_mainWindow)
        return 0;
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
    if (logo.prefix.isEmpty() && !logo.data.isEmpty())
        return QStringLiteral("data:image/svg+xml;base64,") + logo.data;
    return logo.prefix + logo.data;
}

void Controller::setCache(const QString& cache)
{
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
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm:ss"));
}

void Controller::setIsBusy(bool isBusy)
{
    if (m_isBusy == isBusy)
        return;
    m_isBusy = isBusy;
    emit isBusyChanged();
}

void Controller::setWorkspaces(const QVariantList& workspaces)
{
    if (sameList(m_workspaces, workspaces))
        return;
    m_workspaces = workspaces;
    emit workspacesChanged();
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

// ---- Slots of this file

void Controller::setWindow(QVariant obj)
{
    QWindow* window = qobject_cast<QWindow*>(obj.value<QObject*>());
    if (!window) {
        qCWarning(lcApp) << "Controller::setWindow the argument is no window";
        return;
    }
    if (m_mainWindow)
        m_mainWindow->removeEventFilter(this);
    m_mainWindow = window;
    window->installEventFilter(this);
    qCDebug(lcApp) << "Controller::setWindow main window registered";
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
    m_mainWindow->setFlags(m_mainWindow->flags() | Qt::WindowStaysOnTopHint);
    m_mainWindow->setFlags(m_mainWindow->flags() & ~Qt::WindowStaysOnTopHint);
}
