#pragma once
// The one object that the Qt Quick interface talks to ("controller"): every
// property, signal and slot the pages use. The model objects see it as
// their ModelHost (with BrowserHost, what their browsers' messages reach),
// export and import as their ObjectRegistry. It holds the settings
// database, the theme, the export/import object and the main window, and
// forwards to the classes that own one area each:
//   WorkspaceOps (workspaces/)  the workspace list; workspace, resource and
//                               group operations
//   ScreenOps (screens/)        the screen list; screen operations
//   SettingsOps (settings/)     the proxy and regular expression lists, the
//                               proxy test, scripts, default URL, python folder
//   upkeep/                     the start-up content sync (ContentSync), the
//                               update check (UpdateCheck), the counters
//                               (UsageCounters), the close question (ClosePrompt)
// None of them knows this class; controller.cpp holds the start-up wiring,
// the theme, the shut-down and the properties of its own.
#include "browserprocess.h"
#include "closeprompt.h"
#include "exportimport.h"
#include "modelhost.h"
#include "objectregistry.h"
#include "proxy.h"
#include "screenops.h"
#include "settingsops.h"
#include "storenotice.h"
#include "updatecheck.h"
#include "workspaceops.h"

#include <QFileSystemModel>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// Types that slots take as pointers must be complete wherever the meta-object
// is built, or Qt Quick cannot pass them until something else registers them.
Q_MOC_INCLUDE("resource.h")
Q_MOC_INCLUDE("workspacebase.h")
Q_MOC_INCLUDE("design.h")
#include <QVariant>
#include <QVariantList>
#include <QWindow>
#include <functional>
#include <memory>

class DatabaseWrapper;
class Design;
class QEvent;
class QQmlApplicationEngine;
class Resource;
class Screen;
class Telemetry;
class UsageCounters;
class Workspace;
class WorkspaceBase;

class Controller : public QObject, public ModelHost, public ObjectRegistry
{
    Q_OBJECT
    Q_INTERFACES(ModelHost)
    Q_PROPERTY(QString loader READ loader CONSTANT)
    Q_PROPERTY(double x READ x CONSTANT)
    Q_PROPERTY(double y READ y CONSTANT)
    Q_PROPERTY(QObject* database READ databaseObject CONSTANT)
    Q_PROPERTY(QString welcomeUrl READ welcomeUrl CONSTANT)
    Q_PROPERTY(QString supportPage READ supportPage CONSTANT)
    Q_PROPERTY(QString defaultUrl READ defaultUrl WRITE setDefaultUrl NOTIFY defaultUrlChanged)
    Q_PROPERTY(QString cache READ cache WRITE setCache NOTIFY cacheChanged)
    Q_PROPERTY(QString resolution READ resolution CONSTANT)
    Q_PROPERTY(QString machineUniqueId READ machineUniqueId CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString operatingSystem READ operatingSystem CONSTANT)
    Q_PROPERTY(QString timeNow READ timeNow WRITE setTimeNow NOTIFY timeNowChanged)
    Q_PROPERTY(Proxy* noproxy READ noproxy CONSTANT)
    Q_PROPERTY(Proxy* proxy READ proxy CONSTANT)
    Q_PROPERTY(bool isGadrell READ isGadrell CONSTANT)
    Q_PROPERTY(bool isBusy READ isBusy WRITE setIsBusy NOTIFY isBusyChanged)
    Q_PROPERTY(QString homepage READ homepage CONSTANT)
    Q_PROPERTY(int logoHeight READ logoHeight CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString logoMini READ logoMini CONSTANT)
    Q_PROPERTY(ExportImport* exportImport READ exportImport CONSTANT)
    Q_PROPERTY(QVariantList screens READ screens WRITE setScreens NOTIFY screensChanged)
    Q_PROPERTY(QVariantList workspaces READ workspaces WRITE setWorkspaces NOTIFY workspacesChanged)
    Q_PROPERTY(QVariantList proxies READ proxies WRITE setProxies NOTIFY proxiesChanged)
    Q_PROPERTY(QVariantList regexesBuildIn READ regexesBuildIn WRITE setRegexesBuildIn NOTIFY regexesBuildInChanged)
    Q_PROPERTY(QVariantList regexesUser READ regexesUser WRITE setRegexesUser NOTIFY regexesUserChanged)
    Q_PROPERTY(
        QStringList passwordManagers READ passwordManagers WRITE setPasswordManagers NOTIFY passwordManagersChanged)
    Q_PROPERTY(QStringList searchEngines READ searchEngines WRITE setSearchEngines NOTIFY searchEnginesChanged)
    Q_PROPERTY(int connectionStatus READ connectionStatus WRITE setConnectionStatus NOTIFY connectionStatusChanged)
    Q_PROPERTY(
        QString screenMemoryStatus READ screenMemoryStatus WRITE setScreenMemoryStatus NOTIFY screenMemoryStatusChanged)
    Q_PROPERTY(QString pythonDirectory READ pythonDirectory WRITE setPythonDirectory NOTIFY pythonDirectoryChanged)
    Q_PROPERTY(QString workspaceMemoryStatus READ workspaceMemoryStatus WRITE setWorkspaceMemoryStatus NOTIFY
                   workspaceMemoryStatusChanged)
    Q_PROPERTY(QObject* design READ design WRITE setDesign NOTIFY designChanged)
    Q_PROPERTY(QFileSystemModel* bookmarkletsUser READ bookmarkletsUser WRITE setBookmarkletsUser NOTIFY
                   bookmarkletsUserChanged)
    Q_PROPERTY(QFileSystemModel* bookmarkletsBuildIn READ bookmarkletsBuildIn WRITE setBookmarkletsBuildIn NOTIFY
                   bookmarkletsBuildInChanged)

public:
    static const QString versionText;    // "2.1.0.6"
    static const int delayedSignalMs;    // 100
    static const int closePromptDelayMs; // 500

    Controller(Telemetry* telemetry, QObject* parent);
    ~Controller() override;

    void Init(QQmlApplicationEngine* engine);
    void Destroy();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // ---- Members for the other parts of the application core.
    DatabaseWrapper* database() const override { return m_database; }
    QObject* databaseObject() const;
    Telemetry* telemetry() const override { return m_telemetry; }
    QQmlApplicationEngine* engine() const { return m_engine; }
    QWindow* mainWindow() const { return m_mainWindow; }
    Design* designObject() const override { return m_design.data(); }
    // Puts another colour theme in place, as a theme switch does, without
    // touching the user configuration (the interface tests' fixture theme).
    void replaceDesign(Design* design);

    // ---- What the workspaces, screens and their browsers ask (ModelHost).
    Workspace* findWorkspace(const QString& id) const override { return m_workspaceOps->findWorkspace(id); }
    Resource* findResource(const QString& id) const override { return m_workspaceOps->findResource(id); }
    Resource* findShownResource(const QString& id) const override { return m_workspaceOps->findShownResource(id); }
    QObject* controllerObject() override { return this; }
    void workspaceRated(Workspace* workspace) override { m_workspaceOps->workspaceRated(workspace); }
    void screenRated(Screen* screen) override { m_screenOps->screenRated(screen); }
    void resourceGone(Resource* resource) override { m_screenOps->resourceGone(resource); }

    // ---- What the browsers' messages reach (BrowserHost).
    void raiseMainWindow() override { showMainScreen(); }
    bool hasWorkspace(const QString& id) const override { return findWorkspace(id) != nullptr; }
    void openWorkspaceFromBrowser(const QString& id, const QByteArray& message, int x, int y, int width,
                                  int height) override
    {
        m_workspaceOps->openWorkspaceFromBrowser(id, message, x, y, width, height);
    }
    void setWorkspaceAcquiring(const QString& id, bool acquiring) override
    {
        m_workspaceOps->setWorkspaceAcquiring(id, acquiring);
    }
    void sleepWorkspaceOf(const QString& id) override { m_workspaceOps->sleepWorkspaceOf(id); }
    void reloadWorkspace(const QString& id) override { m_workspaceOps->reloadWorkspace(id); }

    // ---- What export and import reach (ObjectRegistry).
    QObject* objectOwner() override { return this; }
    void addImported(const QVariantList& proxies, const QVariantList& workspaces, const QVariantList& screens) override;
    void addGroupTo(WorkspaceBase* workspace, Resource* group) override;
    void addResourceTo(WorkspaceBase* workspace, Resource* resource, Resource* group) override;

    void addWorkspaces(const QVariantList& list) { m_workspaceOps->addWorkspaces(list); }
    void addScreens(const QVariantList& list) { m_screenOps->addScreens(list); }
    void addProxies(const QVariantList& list) { m_settingsOps->addProxies(list); }
    void sortWspacesByRating() { m_workspaceOps->sortByRating(); }
    void sortScreensByRating() { m_screenOps->sortByRating(); }
    void updateWorkspaces(BrowserProcess::UpdateAction action) { m_workspaceOps->updateAll(action); }

    // Placement of resources and groups.
    // Places the resource in the list only; the caller stores the sequence
    // once its placements are done.
    void insertResource(Resource* resource, Resource* group, int offset)
    {
        m_workspaceOps->insertResource(resource, group, offset);
    }
    void changeResourceGroup(Resource* resource, Resource* group)
    {
        m_workspaceOps->changeResourceGroup(resource, group);
    }
    void deleteResource(Resource* resource) { m_workspaceOps->deleteResource(resource); }
    void addObject(QString name, QString value, QVariantList& list) { WorkspaceOps::addObject(name, value, list); }

    // Emit the list's change signal from a single-shot timer.
    void emitWorkspacesChangedLater() { m_workspaceOps->emitWorkspacesChangedLater(); }
    void emitScreensChangedLater() { m_screenOps->emitScreensChangedLater(); }
    void emitProxiesChangedLater() { m_settingsOps->emitProxiesChangedLater(); }

    // Answers the close prompt without showing a box (tests). Empty: a real box.
    void setClosePromptHook(ClosePrompt::Hook hook) { m_closePrompt.setHook(std::move(hook)); }
    // The close prompt itself (normally from the 500 ms timer).
    void showClosePrompt();
    bool isCloseConfirmed() const { return m_closeConfirmed; }
    // A confirmed close without the question (a termination signal): the
    // browsers are closed, the backup written, and the event loop ends.
    void closeWithoutPrompt();

    // Empty when the settings database is usable; else what the user is told
    // before the main window: nothing would be saved.
    QString databaseProblem() const;
    // The first failed store of this run, told to the user (empty: none yet).
    QString storeError() const { return m_storeNotice.error(); }
    // Shows the failed-store notice in place of the box (tests). Empty: a box
    // that does not wait for an answer.
    void setStoreFailureHook(StoreNotice::Hook hook) { m_storeNotice.setHook(std::move(hook)); }
    // Time-out of checkUpdate (tests shorten it).
    void setUpdateCheckTimeout(int ms) { m_updateCheck.setTimeout(ms); }
    // Folder of the maintenance tool (the program's folder unless set).
    void setMaintenanceToolDir(const QString& dir) { m_updateCheck.setToolDir(dir); }
    QString maintenanceToolDir() const { return m_updateCheck.toolDir(); }
    // Whether update() ends the event loop (tests keep it running).
    void setQuitOnUpdate(bool quit) { m_quitOnUpdate = quit; }

    // ---- QML-facing properties.
    QString loader() const;
    double x() const;
    double y() const;
    QString welcomeUrl() const;
    QString supportPage() const;
    // Called by the About page as a method.
    Q_INVOKABLE QString parties() const;
    QString defaultUrl() const { return m_settingsOps->defaultUrl(); }
    void setDefaultUrl(const QString& defaultUrl) { m_settingsOps->setDefaultUrl(defaultUrl); }
    QString cache() const { return m_cache; }
    void setCache(const QString& cache);
    QString resolution() const;
    QString machineUniqueId() const;
    QString version() const { return versionText; }
    QString operatingSystem() const;
    QString timeNow() const;
    void setTimeNow(const QString&) {}
    Proxy* noproxy() const { return m_settingsOps->noproxy(); }
    Proxy* proxy() const { return m_settingsOps->testProxy(); }
    bool isGadrell() const;
    bool isBusy() const { return m_workspaceOps->isBusy(); }
    void setIsBusy(bool isBusy) { m_workspaceOps->setIsBusy(isBusy); }
    QString homepage() const;
    int logoHeight() const { return 40; }
    QString title() const;
    QString logoMini() const;
    ExportImport* exportImport() const { return m_exportImport.data(); }
    QVariantList screens() const override { return m_screenOps->screens(); }
    void setScreens(const QVariantList& screens) { m_screenOps->setScreens(screens); }
    QVariantList workspaces() const override { return m_workspaceOps->workspaces(); }
    void setWorkspaces(const QVariantList& workspaces) { m_workspaceOps->setWorkspaces(workspaces); }
    QVariantList proxies() const override { return m_settingsOps->proxies(); }
    void setProxies(const QVariantList& proxies) { m_settingsOps->setProxies(proxies); }
    QVariantList regexesBuildIn() const { return m_settingsOps->regexesBuildIn(); }
    void setRegexesBuildIn(const QVariantList& regexes) { m_settingsOps->setRegexesBuildIn(regexes); }
    QVariantList regexesUser() const { return m_settingsOps->regexesUser(); }
    void setRegexesUser(const QVariantList& regexes) { m_settingsOps->setRegexesUser(regexes); }
    QStringList passwordManagers() const { return m_passwordManagers; }
    void setPasswordManagers(const QStringList& passwordManagers);
    QStringList searchEngines() const { return m_searchEngines; }
    void setSearchEngines(const QStringList& searchEngines);
    int connectionStatus() const { return m_settingsOps->connectionStatus(); }
    void setConnectionStatus(int connectionStatus) { m_settingsOps->setConnectionStatus(connectionStatus); }
    QString screenMemoryStatus() const { return m_screenMemoryStatus; }
    void setScreenMemoryStatus(const QString& status);
    QString pythonDirectory() const { return m_settingsOps->pythonDirectory(); }
    void setPythonDirectory(const QString& pythonDirectory) { m_settingsOps->setPythonDirectory(pythonDirectory); }
    QString workspaceMemoryStatus() const { return m_workspaceMemoryStatus; }
    void setWorkspaceMemoryStatus(const QString& status);
    QObject* design() const;
    void setDesign(QObject*) {}
    QFileSystemModel* bookmarkletsUser() { return m_settingsOps->userScripts(); }
    void setBookmarkletsUser(QFileSystemModel*) { emit bookmarkletsUserChanged(); }
    QFileSystemModel* bookmarkletsBuildIn() { return m_settingsOps->builtInScripts(); }
    void setBookmarkletsBuildIn(QFileSystemModel*) { emit bookmarkletsBuildInChanged(); }

signals:
    // A store failed; sent once a run, with the text of the box, so that the
    // interface can show it as well.
    void storeFailed(QString message);
    void passwordManagersChanged();
    void searchEnginesChanged();
    void bookmarkletsUserChanged();
    void bookmarkletsBuildInChanged();
    void isBusyChanged();
    void workspacesChanged();
    void screensChanged();
    void connectionStatusChanged();
    void cacheChanged();
    void proxyChanged();
    void workspaceMemoryStatusChanged();
    void screenMemoryStatusChanged();
    void designChanged();
    void pythonDirectoryChanged();
    void proxiesChanged();
    void countryChanged();
    void publicIPChanged();
    void timeNowChanged();
    void regexesBuildInChanged();
    void regexesUserChanged();
    void defaultUrlChanged();
    void userAgentChanged();

public slots:
    void exitNodeAcquired(bool success) { m_settingsOps->exitNodeAcquired(success); }
    void setWindow(QVariant obj);
    void updateWorkspace(QVariant) { m_workspaceOps->updateAll(BrowserProcess::UpdateData); }
    bool needExpandTree(QString path, QVariant model) { return SettingsOps::needExpandTree(path, model); }
    bool isTreeNodeVisible(QString path, QVariant model) { return SettingsOps::isTreeNodeVisible(path, model); }
    void copyToClipboard(QString data);
    // A password field made by the interface: a screen reader gets its bullets.
    void describePasswordField(QObject* field);
    void deleteRegex(QVariant object) { m_settingsOps->deleteRegex(object); }
    int addBookmarklet(QString path, QString name, bool isFile, int type, QString script)
    {
        return m_settingsOps->addBookmarklet(path, name, isFile, type, script);
    }
    void deleteBookmarklet(QString path) { m_settingsOps->deleteBookmarklet(path); }
    bool addRegex(QString name, QString value, bool enabled, QVariant object)
    {
        return m_settingsOps->addRegex(name, value, enabled, object);
    }
    bool updateRegex(QVariant object) { return m_settingsOps->updateRegex(object); }
    QString fileNameNoExt(QString path) { return m_settingsOps->fileNameNoExt(path); }
    QString fileNameExt(QString path) { return SettingsOps::fileNameExt(path); }
    QString fileContent(QString path) { return m_settingsOps->fileContent(path); }
    bool updateBookmarklet(QString path, QString name, QString content, bool isFile, int type)
    {
        return m_settingsOps->updateBookmarklet(path, name, content, isFile, type);
    }
    void update();
    QString checkUpdate();
    void addScreen() { m_screenOps->addScreen(m_engine); }
    void updateStorageCounters();
    void switchTheme(int theme);
    void clearProxy() { m_settingsOps->clearProxy(); }
    bool hasDuplicateObject(QVariantList objects, QVariant compare);
    bool hasDuplicate(QString name, QVariantList objects);
    bool hasDuplicateResource(QVariant regroupObject, QVariant resource)
    {
        return WorkspaceOps::hasDuplicateResource(regroupObject, resource);
    }
    bool areResourcesOfSameWorkspace(QVariant regroupObject, QVariant positionObject)
    {
        return WorkspaceOps::areResourcesOfSameWorkspace(regroupObject, positionObject);
    }
    void checkConnection(QString proxyIp, QString proxyPort, QString proxyUserName, QString proxyPassword,
                         QString proxyType)
    {
        m_settingsOps->checkConnection(proxyIp, proxyPort, proxyUserName, proxyPassword, proxyType);
    }
    void openDataFolder();
    void openLogsFolder();
    void openWspaceLogsFolder(QVariant obj) { m_workspaceOps->openLogsFolder(obj); }
    void showMainScreen();
    int getScreenToEdit() { return m_screenOps->takeScreenToEdit(); }
    void deleteScreen(QVariant object) { m_screenOps->deleteScreen(object); }
    void deleteWorkspace(QVariant object) { m_workspaceOps->deleteWorkspace(object); }
    // What the workspace and proxy dialogs edited, by property names; false,
    // with the object as it was, when the file refuses.
    bool saveWorkspace(QVariant object, QVariantMap fields) { return m_workspaceOps->saveWorkspace(object, fields); }
    bool saveProxy(QVariant object, QVariantMap fields) { return m_settingsOps->saveProxy(object, fields); }
    // What the screen dialog and the screen editor change, each stored on
    // its own; false, with the screen as it was, when the file refuses.
    bool editScreen(QVariant object, QString name, QString image, int logoType)
    {
        return m_screenOps->editScreen(object, name, image, logoType);
    }
    bool setScreenLayout(QVariant object, QString layout) { return m_screenOps->setScreenLayout(object, layout); }
    bool setScreenCell(QVariant object, int index, QString resourceId)
    {
        return m_screenOps->setScreenCell(object, index, resourceId);
    }
    void updateProxy(QVariant object) { m_settingsOps->updateProxy(object); }
    void closeWorkspace(QVariant object) { m_workspaceOps->closeWorkspace(object); }
    void closeScreen(QVariant object) { m_screenOps->closeScreen(object); }
    void hideScreen(QVariant object) { m_screenOps->hideScreen(object); }
    void sleepWorkspace(QVariant object) { m_workspaceOps->sleepWorkspace(object); }
    void sleepScreen(QVariant object) { m_screenOps->sleepScreen(object); }
    bool openScreen(QVariant object) { return m_screenOps->openScreen(object, QVariant()); }
    void openWorkspace(QVariant object) { m_workspaceOps->openWorkspace(object); }
    bool openScreenFromScreen(QVariant object, QVariant objectFrom)
    {
        return m_screenOps->openScreen(object, objectFrom);
    }
    void addWorkspace(QString name, bool proxyEnabled, QVariant proxy, QString image, int logoType,
                      bool addLocationFingerprint, bool overrideFingerprint, bool autoRegex, bool overrideLocation,
                      double lat, double lon, bool isCustomPasswordManager, QString passwordManager)
    {
        m_workspaceOps->addWorkspace(name, proxyEnabled, proxy, image, logoType, addLocationFingerprint,
                                     overrideFingerprint, autoRegex, overrideLocation, lat, lon,
                                     isCustomPasswordManager, passwordManager);
    }
    int addScreen(QString name, QString image, int logoType) { return m_screenOps->addScreen(name, image, logoType); }
    void regroupResource(QVariant regroupObject, QVariant positionObject)
    {
        m_workspaceOps->regroupResource(regroupObject, positionObject);
    }
    void changeResourceGroup(QVariant resourceObject, QVariant groupObject)
    {
        m_workspaceOps->changeResourceGroup(resourceObject, groupObject);
    }
    int getResourceGroupId(QVariant workspaceObject, QVariant resourceObject)
    {
        return WorkspaceOps::getResourceGroupId(workspaceObject, resourceObject);
    }
    void removeResource(Resource* delResource, bool doDelete, bool notify)
    {
        m_workspaceOps->removeResource(delResource, doDelete, notify);
    }
    void addGroup(QVariant workspaceObject, QVariant resourceObject)
    {
        m_workspaceOps->addGroup(workspaceObject, resourceObject);
    }
    void addResource(QVariant workspaceObject, QVariant resourceObject, QVariant groupObject)
    {
        m_workspaceOps->addResource(workspaceObject, resourceObject, groupObject);
    }
    void deleteProxy(QVariant object) { m_settingsOps->deleteProxy(object); }
    // The question asked before deleteProxy: names the proxy and the
    // workspaces it takes the proxy from.
    QString deleteProxyQuestion(QVariant object) const { return m_settingsOps->deleteProxyQuestion(object); }
    void addProxy(QString name, QString ip, QString port, QString userName, QString password, QString type,
                  QString country, QString publicIp)
    {
        m_settingsOps->addProxy(name, ip, port, userName, password, type, country, publicIp);
    }
    QVariant createResource(QVariant parent, bool isGroup) { return m_workspaceOps->createResource(parent, isGroup); }
    // Stores what a resource or group dialog changed, and nothing else
    // (WorkspaceOps::saveResource tells how the changes are given).
    bool saveResource(QVariant resourceObject, QVariantMap fields, QVariantList headers)
    {
        return m_workspaceOps->saveResource(resourceObject, fields, headers);
    }
    void destroyObject(QVariant var) { delete var.value<QObject*>(); }

    void updateMemoryCounters();

private:
    // Passes `ok` on; a failure is logged with `what` and, the first time,
    // told to the user with where the settings database is.
    bool checkStored(bool ok, const QString& what);
    // The close-time backup of the user configuration and the settings database.
    void backUpSettings();

    Telemetry* m_telemetry = nullptr;
    DatabaseWrapper* m_database = nullptr;
    QQmlApplicationEngine* m_engine = nullptr;
    QStringList m_searchEngines;
    QStringList m_passwordManagers;
    QPointer<QWindow> m_mainWindow;
    QSharedPointer<Design> m_design;
    QSharedPointer<ExportImport> m_exportImport;
    QString m_screenMemoryStatus;
    QString m_workspaceMemoryStatus;
    QString m_cache;
    bool m_closeConfirmed = false;

    UsageCounters* m_counters = nullptr;
    UpdateCheck m_updateCheck;
    ClosePrompt m_closePrompt;
    bool m_destroyed = false;
    bool m_quitOnUpdate = true;
    StoreNotice m_storeNotice;

    // The areas' operations, made with the settings database. The screens
    // go first (see the destructor).
    std::unique_ptr<WorkspaceOps> m_workspaceOps;
    std::unique_ptr<SettingsOps> m_settingsOps;
    std::unique_ptr<ScreenOps> m_screenOps;
};
