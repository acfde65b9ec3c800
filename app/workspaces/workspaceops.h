#pragma once
// The operations on workspaces and on their resources and groups: open
// (with its proxy test), sleep, close, add, delete, the resource dialogs'
// store, placement and drags, and their order by rating. It owns the
// workspace list and the busy flag of an open waiting for its proxy test;
// the proxies it only reads, to hand a workspace read again its own.
#include "browserprocess.h"
#include "storenotice.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class DatabaseWrapper;
class ModelHost;
class QWindow;
class Resource;
class Workspace;
class WorkspaceBase;

class WorkspaceOps : public QObject
{
    Q_OBJECT
public:
    using ListLookup = std::function<QVariantList()>;
    using WindowLookup = std::function<QWindow*()>;
    // How long after a change its delayed list signal comes.
    static constexpr int delayedSignalMs = 100;

    // Workspaces and resources made or loaded here get owner as their parent
    // and host as what they ask; an open takes the main window's place;
    // every store is reported to check.
    WorkspaceOps(DatabaseWrapper* database, ModelHost* host, QObject* owner, ListLookup proxies,
                 WindowLookup mainWindow, StoreNotice::Check check, QObject* parent = nullptr);

    // Reads the workspaces, their proxies taken from these.
    void load(const QVariantList& proxies);

    // ---- The list
    QVariantList workspaces() const { return m_workspaces; }
    void setWorkspaces(const QVariantList& workspaces);
    // Imported workspaces join the list.
    void addWorkspaces(const QVariantList& list);
    void sortByRating();
    void emitWorkspacesChangedLater();
    // Tells every workspace's browser what changed.
    void updateAll(BrowserProcess::UpdateAction action);

    // An open is waiting for its proxy test.
    bool isBusy() const { return m_isBusy; }
    void setIsBusy(bool isBusy);

    // ---- Workspaces
    void openWorkspace(const QVariant& object);
    void sleepWorkspace(const QVariant& object);
    void closeWorkspace(const QVariant& object);
    void openLogsFolder(const QVariant& object);
    void addWorkspace(const QString& name, bool proxyEnabled, const QVariant& proxy, const QString& image, int logoType,
                      bool addLocationFingerprint, bool overrideFingerprint, bool autoRegex, bool overrideLocation,
                      double lat, double lon, bool isCustomPasswordManager, const QString& passwordManager);
    void deleteWorkspace(const QVariant& object);
    // Stores what the workspace dialog edited: the fields by their property
    // names ("image" a file address or the stored data URI, "proxy" the
    // proxy object or none). False, with the workspace as it was before and
    // the failed-store notice, when the file refuses.
    bool saveWorkspace(const QVariant& object, const QVariantMap& fields);

    // ---- Resources and groups
    QVariant createResource(const QVariant& parent, bool isGroup);
    // Stores what a resource or group dialog changed, in one short
    // transaction, and nothing else. fields: "name", "value", "userAgent",
    // "initialScript", "executeInitialScript" as the dialog holds them, and
    // "opened" with those it showed when it opened: only fields that differ
    // from it are written (all given ones without it). headers: the rows the
    // dialog shows, maps of "id", "name", "value" and "openedName",
    // "openedValue" likewise (an empty id adds a header), and {"id",
    // "removed": true} for a row the user deleted; a header the dialog never
    // saw is not touched, and one no longer stored is not made again. A new
    // entry is stored whole. False, with the objects as they were before,
    // when the transaction fails.
    bool saveResource(const QVariant& resourceObject, const QVariantMap& fields, const QVariantList& headers);
    // Places the resource in the list only; the caller stores the sequence
    // once its placements are done.
    void insertResource(Resource* resource, Resource* group, int offset);
    void addResource(const QVariant& workspaceObject, const QVariant& resourceObject, const QVariant& groupObject);
    void addGroup(const QVariant& workspaceObject, const QVariant& resourceObject);
    void changeResourceGroup(Resource* resource, Resource* group);
    void changeResourceGroup(const QVariant& resourceObject, const QVariant& groupObject);
    void removeResource(Resource* delResource, bool doDelete, bool notify);
    void deleteResource(Resource* resource);
    // The drop of a drag, 100 ms later.
    void regroupResource(const QVariant& regroupObject, const QVariant& positionObject);
    static void addObject(const QString& name, const QString& value, QVariantList& list);
    static int getResourceGroupId(const QVariant& workspaceObject, const QVariant& resourceObject);
    static bool areResourcesOfSameWorkspace(const QVariant& regroupObject, const QVariant& positionObject);
    static bool hasDuplicateResource(const QVariant& regroupObject, const QVariant& resource);

    // ---- What the model objects and the browsers ask
    Workspace* findWorkspace(const QString& id) const;
    Resource* findResource(const QString& id) const;
    Resource* findShownResource(const QString& id) const;
    void workspaceRated(Workspace* workspace);
    void openWorkspaceFromBrowser(const QString& id, const QByteArray& message, int x, int y, int width, int height);
    void setWorkspaceAcquiring(const QString& id, bool acquiring);
    void sleepWorkspaceOf(const QString& id);
    void reloadWorkspace(const QString& id);

    // ---- Shut-down
    // Every workspace put to sleep.
    void sleepAll();
    // The workspaces outlive the proxies: they let go of theirs.
    void releaseProxies();

signals:
    void workspacesChanged();
    void isBusyChanged();

private:
    // Stores a workspace's resource order, telling the user once on failure.
    void storeResourceOrder(WorkspaceBase* workspace);
    // The notice of an open that its proxy stops.
    void showProxyUnreachable();

    DatabaseWrapper* m_database = nullptr;
    ModelHost* m_host = nullptr;
    QObject* m_owner = nullptr;
    ListLookup m_proxies;
    WindowLookup m_mainWindow;
    StoreNotice::Check m_check;
    QVariantList m_workspaces;
    bool m_isBusy = false;
};
