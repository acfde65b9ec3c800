#include "workspaceops.h"
#include "logworkspaces.h"

#include "browserinstance.h"
#include "databasewrapper.h"
#include "enum.h"
#include "filesystemutil.h"
#include "modelhost.h"
#include "networkutil.h"
#include "proxy.h"
#include "resource.h"
#include "systemvars.h"
#include "util.h"
#include "workspace.h"

#include <QDebug>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {

template<class T> T* objectOf(const QVariant& v)
{
    return qobject_cast<T*>(v.value<QObject*>());
}

// The look-up ends on its own after its endpoints answered or timed out;
// this only keeps a look-up that never reports from holding the interface.
constexpr int kProxyProbeBoundMs = 120000;

} // namespace

WorkspaceOps::WorkspaceOps(DatabaseWrapper* database, ModelHost* host, QObject* owner, ListLookup proxies,
                           WindowLookup mainWindow, StoreNotice::Check check, QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_host(host)
    , m_owner(owner)
    , m_proxies(std::move(proxies))
    , m_mainWindow(std::move(mainWindow))
    , m_check(std::move(check))
{
}

void WorkspaceOps::load(const QVariantList& proxies)
{
    m_workspaces = m_database->loadWorkspaces(m_owner, proxies);
    sortByRating();
}

// ---- The list

void WorkspaceOps::setWorkspaces(const QVariantList& workspaces)
{
    if (Util::sameObjects(m_workspaces, workspaces))
        return;
    m_workspaces = workspaces;
    emit workspacesChanged();
}

void WorkspaceOps::addWorkspaces(const QVariantList& list)
{
    if (list.isEmpty())
        return;
    m_workspaces.append(list);
    sortByRating();
    emitWorkspacesChangedLater();
}

void WorkspaceOps::sortByRating()
{
    Util::sortVariantListByRating(m_workspaces);
    emitWorkspacesChangedLater();
}

void WorkspaceOps::emitWorkspacesChangedLater()
{
    QTimer::singleShot(delayedSignalMs, this, [this] { emit workspacesChanged(); });
}

void WorkspaceOps::updateAll(BrowserProcess::UpdateAction action)
{
    Workspace::updateAll(m_workspaces, action);
}

void WorkspaceOps::setIsBusy(bool isBusy)
{
    if (m_isBusy == isBusy)
        return;
    m_isBusy = isBusy;
    emit isBusyChanged();
}

// ---- Workspaces

void WorkspaceOps::showProxyUnreachable()
{
    QMessageBox box(QMessageBox::Information, tr("Error"), tr("Proxy of this workspace is not reachable"),
                    QMessageBox::Ok);
    box.exec();
}

void WorkspaceOps::storeResourceOrder(WorkspaceBase* workspace)
{
    if (m_database)
        m_check(m_database->updateResourceSequence(workspace->resources()),
                tr("order of the resources of %1").arg(workspace->name()));
}

void WorkspaceOps::openWorkspace(const QVariant& object)
{
    Workspace* workspace = objectOf<Workspace>(object);
    if (!workspace)
        return;
    // A proxy test of another open is still waiting in its nested loop.
    if (m_isBusy) {
        qCWarning(lcWorkspaces).noquote() << "WorkspaceOps::openWorkspace refused while busy:" << workspace->name();
        return;
    }
    QPointer<Workspace> guard(workspace);
    if (workspace->proxyEnabled()) {
        Proxy* proxy = workspace->proxy();
        if (!proxy) {
            // Opening it without its proxy would show the sites the
            // investigator's own address.
            qCWarning(lcWorkspaces).noquote()
                << "WorkspaceOps::openWorkspace" << workspace->name() << "has proxy use on but no proxy; not opened";
            showProxyUnreachable();
            return;
        } else {
            setIsBusy(true);
            QEventLoop loop;
            connect(proxy, &Proxy::exitNodeAcquired, &loop, &QEventLoop::quit);
            QTimer bound;
            bound.setSingleShot(true);
            bound.setTimerType(Qt::PreciseTimer);
            connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
            // The probe carries its own route, so nothing else the program
            // sends meanwhile goes out through this workspace's proxy.
            proxy->retrieveExitNode(NetworkUtil::toNetworkProxy(proxy));
            bound.start(kProxyProbeBoundMs);
            QPointer<Proxy> proxyGuard(proxy);
            loop.exec();
            setIsBusy(false);
            const bool reached = proxyGuard && bound.isActive() && proxyGuard->isExitNodeAcquired();
            if (!reached) {
                showProxyUnreachable();
                return;
            }
            // The probe spun the event loop: the workspace may be gone.
            if (!guard)
                return;
        }
    }
    QRect geometry;
    if (QWindow* window = m_mainWindow())
        geometry = window->geometry();
    workspace->Show(geometry.x(), geometry.y(), geometry.width(), geometry.height(), 0);
}

void WorkspaceOps::sleepWorkspace(const QVariant& object)
{
    if (Workspace* workspace = objectOf<Workspace>(object))
        workspace->Destroy(Enum::None);
}

void WorkspaceOps::closeWorkspace(const QVariant& object)
{
    if (Workspace* workspace = objectOf<Workspace>(object))
        workspace->Destroy(Enum::Destroy);
}

void WorkspaceOps::openLogsFolder(const QVariant& obj)
{
    Workspace* workspace = objectOf<Workspace>(obj);
    if (!workspace)
        return;
    const QString path =
        QStringLiteral("%1%2%3%2w%2%4%2log")
            .arg(FileSystemUtil::AppDataDir, QStringLiteral("/"), SystemVars::GetInstance()->domain, workspace->crc());
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void WorkspaceOps::addWorkspace(const QString& name, bool proxyEnabled, const QVariant& proxy, const QString& image,
                                int logoType, bool addLocationFingerprint, bool overrideFingerprint, bool autoRegex,
                                bool overrideLocation, double lat, double lon, bool isCustomPasswordManager,
                                const QString& passwordManager)
{
    auto* workspace = new Workspace(m_host, m_owner);
    workspace->setProxy(objectOf<Proxy>(proxy));
    workspace->setProxyEnabled(proxyEnabled);
    workspace->setName(name);
    workspace->setImage(image);
    workspace->setAddLocationFingerprint(addLocationFingerprint);
    workspace->setOverrideFingerprint(overrideFingerprint);
    workspace->resetOverrideFingerprintSeed();
    workspace->setLogoType(logoType);
    workspace->setAutoRegex(autoRegex);
    workspace->setIsLocalPasswordManager(!isCustomPasswordManager);
    workspace->setPasswordManager(passwordManager);
    workspace->setOverrideLocation(overrideLocation);
    workspace->setOverrideLat(lat);
    workspace->setOverrideLon(lon);
    m_workspaces.append(QVariant::fromValue(workspace));
    if (m_database)
        m_check(m_database->updateWorkspace(workspace), tr("workspace %1").arg(workspace->name()));
    emit workspacesChanged();
    updateAll(BrowserProcess::UpdateData);
}

void WorkspaceOps::deleteWorkspace(const QVariant& object)
{
    Workspace* workspace = objectOf<Workspace>(object);
    if (!workspace)
        return;
    // The open waiting for its proxy test may hold this very workspace.
    if (m_isBusy) {
        qCWarning(lcWorkspaces).noquote() << "WorkspaceOps::deleteWorkspace refused while busy:" << workspace->name();
        return;
    }
    const QVariantList resources = workspace->resources();
    for (const QVariant& entry : resources) {
        m_host->resourceGone(objectOf<Resource>(entry));
    }
    workspace->Destroy(Enum::Destroy);
    for (int i = 0; i < m_workspaces.size(); ++i) {
        if (objectOf<Workspace>(m_workspaces.at(i)) == workspace) {
            m_workspaces.removeAt(i);
            break;
        }
    }
    if (m_database)
        m_check(m_database->deleteWorkspace(workspace->id()), tr("removal of workspace %1").arg(workspace->name()));
    // The lists let go of it now; delegates still bound to it are gone
    // before the object is.
    emit workspacesChanged();
    workspace->deleteLater();
    updateAll(BrowserProcess::UpdateData);
}

QVariant WorkspaceOps::createResource(const QVariant& parent, bool isGroup)
{
    auto* resource = new Resource(m_owner);
    resource->setIsGroup(isGroup);
    resource->setWorkspace(objectOf<WorkspaceBase>(parent));
    return QVariant::fromValue(resource);
}

bool WorkspaceOps::saveResource(const QVariant& resourceObject, const QVariantMap& fields, const QVariantList& headers)
{
    Resource* resource = objectOf<Resource>(resourceObject);
    if (!resource || !m_database)
        return false;
    WorkspaceBase* workspace = resource->workspace();
    // Nothing is edited from a list that could not be read: its stored
    // entries would be taken for missing ones.
    if ((workspace && !workspace->resourcesRead()) || !resource->headersRead()) {
        qCWarning(lcWorkspaces) << "WorkspaceOps::saveResource the stored entries of" << resource->id()
                                << "could not be read; nothing is stored";
        return false;
    }
    const bool listed = workspace && workspace->resources().contains(QVariant::fromValue(resource));
    if (!m_database->beginTransaction()) {
        qCWarning(lcWorkspaces) << "WorkspaceOps::saveResource could not begin a transaction for" << resource->id();
        return false;
    }
    // A listed entry was stored; when its row is gone, something else (its
    // browser writes the same file) removed it, and the edit must not bring
    // it back. The reload lets every holder go of it.
    bool stored = true;
    if (listed && (!m_database->isResourceStored(resource->id(), stored) || !stored)) {
        m_database->rollbackTransaction();
        qCWarning(lcWorkspaces) << "WorkspaceOps::saveResource" << resource->id()
                                << (stored ? "could not be looked up" : "was removed elsewhere; not stored again");
        if (!stored)
            m_database->loadWorkspace(workspace, m_proxies(), m_owner);
        return false;
    }

    if (fields.contains(QStringLiteral("name")))
        resource->setName(fields.value(QStringLiteral("name")).toString());
    if (fields.contains(QStringLiteral("value")))
        resource->setValue(fields.value(QStringLiteral("value")).toString());
    if (fields.contains(QStringLiteral("userAgent")))
        resource->setUserAgent(fields.value(QStringLiteral("userAgent")).toString());
    if (fields.contains(QStringLiteral("initialScript")))
        resource->setInitialScript(fields.value(QStringLiteral("initialScript")).toString());
    if (fields.contains(QStringLiteral("executeInitialScript")))
        resource->setExecuteInitialScript(fields.value(QStringLiteral("executeInitialScript")).toBool());

    QList<ObjectBase*> kept;
    for (const QVariant& entry : headers) {
        const QVariantMap map = entry.toMap();
        const QString id = map.value(QStringLiteral("id")).toString();
        ObjectBase* header = nullptr;
        for (const QVariant& h : resource->headers()) {
            ObjectBase* existing = h.value<ObjectBase*>();
            if (existing && !id.isEmpty() && existing->id() == id)
                header = existing;
        }
        if (!header)
            header = new ObjectBase(resource);
        header->setName(map.value(QStringLiteral("name")).toString());
        header->setValue(map.value(QStringLiteral("value")).toString());
        kept.append(header);
    }
    bool ok = true;
    for (const QVariant& h : resource->headers()) {
        ObjectBase* existing = h.value<ObjectBase*>();
        if (existing && !kept.contains(existing))
            ok = m_database->deleteHeader(existing->id()) && ok;
    }
    resource->replaceHeaders(kept);
    emit resource->headersChanged();
    ok = ok && m_database->updateResource(resource);
    if (ok)
        ok = m_database->commitTransaction();
    if (!ok) {
        m_database->rollbackTransaction();
        qCWarning(lcWorkspaces) << "WorkspaceOps::saveResource could not store" << resource->id();
        // Memory goes back to what is stored, so nothing shows as saved that is not.
        if (listed)
            m_database->loadResource(resource);
        else
            resource->replaceHeaders({});
        emit resource->headersChanged();
    }
    return ok;
}

void WorkspaceOps::insertResource(Resource* resource, Resource* group, int offset)
{
    if (!resource)
        return;
    WorkspaceBase* workspace = nullptr;
    int index = 1;
    if (group) {
        workspace = group->workspace();
        if (!workspace)
            return;
        const int position = workspace->resources().indexOf(QVariant::fromValue(group));
        index = position + offset;
    } else {
        workspace = resource->workspace();
        if (!workspace)
            return;
    }
    index = qBound(0, index, int(workspace->resources().size()));
    workspace->insertResource(index, resource);
}

void WorkspaceOps::addResource(const QVariant& workspaceObject, const QVariant& resourceObject,
                               const QVariant& groupObject)
{
    Workspace* workspace = objectOf<Workspace>(workspaceObject);
    Resource* resource = objectOf<Resource>(resourceObject);
    if (!workspace || !resource)
        return;
    if (resource->isGroup()) {
        workspace->addResource(resource);
    } else if (Resource* group = objectOf<Resource>(groupObject)) {
        insertResource(resource, group, 1);
    } else {
        // Inserted at position 1 of the given workspace, under the placeholder.
        resource->setWorkspace(workspace);
        insertResource(resource, nullptr, 1);
    }
    // An import stores the order once, when all its entries are in.
    if (!workspace->isImporting())
        storeResourceOrder(workspace);
    if (!workspace->isImporting())
        workspace->update(BrowserProcess::UpdateData);
}

void WorkspaceOps::addGroup(const QVariant& workspaceObject, const QVariant& resourceObject)
{
    addResource(workspaceObject, resourceObject, QVariant());
}

void WorkspaceOps::changeResourceGroup(Resource* resource, Resource* group)
{
    if (!resource || !resource->workspace())
        return;
    WorkspaceBase* workspace = resource->workspace();
    workspace->removeResource(resource);
    insertResource(resource, group, 1);
    storeResourceOrder(workspace);
}

void WorkspaceOps::changeResourceGroup(const QVariant& resourceObject, const QVariant& groupObject)
{
    Resource* resource = objectOf<Resource>(resourceObject);
    if (!resource)
        return;
    changeResourceGroup(resource, objectOf<Resource>(groupObject));
    if (Workspace* workspace = qobject_cast<Workspace*>(resource->workspace()))
        workspace->update(BrowserProcess::UpdateData);
}

void WorkspaceOps::removeResource(Resource* delResource, bool doDelete, bool notify)
{
    if (!delResource)
        return;
    WorkspaceBase* workspace = delResource->workspace();
    if (workspace) {
        workspace->removeResource(delResource);
        if (notify) {
            if (auto* ws = qobject_cast<Workspace*>(workspace))
                ws->update(BrowserProcess::UpdateData);
        }
        storeResourceOrder(workspace);
    }
    if (doDelete)
        deleteResource(delResource);
}

void WorkspaceOps::deleteResource(Resource* resource)
{
    if (!resource)
        return;
    m_host->resourceGone(resource);
    if (m_database)
        m_check(m_database->deleteResource(resource->id()), tr("removal of resource %1").arg(resource->name()));
    // Its list has already signalled the removal; rows still bound to it
    // go before the object does.
    resource->deleteLater();
}

void WorkspaceOps::addObject(const QString& name, const QString& value, QVariantList& list)
{
    auto* object = new ObjectBase();
    object->setName(name);
    object->setValue(value);
    list.append(QVariant::fromValue(object));
}

void WorkspaceOps::regroupResource(const QVariant& regroupObject, const QVariant& positionObject)
{
    // The drop runs 100 ms later; anything deleted meanwhile makes it a no-op.
    QPointer<Resource> dragged(objectOf<Resource>(regroupObject));
    QPointer<Resource> target(objectOf<Resource>(positionObject));
    QPointer<Workspace> targetWorkspace(objectOf<Workspace>(positionObject));
    const bool toResource = !target.isNull();
    const QVariant positionCopy = positionObject;
    QPointer<WorkspaceOps> self(this);
    QTimer::singleShot(100, [self, dragged, target, targetWorkspace, toResource, positionCopy]() {
        Q_UNUSED(positionCopy);
        if (!self || !dragged)
            return;
        WorkspaceOps* c = self.data();
        if ((toResource && !target) || (!toResource && !targetWorkspace))
            return;
        if (toResource && dragged.data() == target.data())
            return;
        WorkspaceBase* source = dragged->workspace();
        WorkspaceBase* destination = toResource ? target->workspace() : targetWorkspace.data();
        if (!source || !destination)
            return;
        // Moved only between lists that hold what is stored.
        if (!source->resourcesRead() || !destination->resourcesRead()) {
            qCWarning(lcWorkspaces) << "WorkspaceOps::regroupResource refused: a list could not be read";
            return;
        }
        QList<Resource*> members;
        if (dragged->isGroup())
            members = source->collectResourcesOfGroup(dragged);
        // A group dropped onto one of its own members has nowhere to go.
        if (toResource && members.contains(target.data()))
            return;
        source->setIsImporting(true);
        c->removeResource(dragged, false, false);
        for (Resource* m : qAsConst(members))
            c->removeResource(m, false, false);

        auto notify = [](WorkspaceBase* w) {
            if (auto* ws = qobject_cast<Workspace*>(w))
                ws->update(BrowserProcess::UpdateData);
        };
        destination->setIsImporting(true);
        if (toResource) {
            c->insertResource(dragged, target, 0);
            Resource* previous = dragged;
            for (Resource* m : qAsConst(members)) {
                c->insertResource(m, previous, 1);
                previous = m;
            }
        } else {
            destination->addResource(dragged);
            for (Resource* m : qAsConst(members))
                destination->addResource(m);
        }
        c->storeResourceOrder(source);
        notify(source);
        if (destination->id() != source->id()) {
            c->storeResourceOrder(destination);
            notify(destination);
        }
        destination->setIsImporting(false);
        source->setIsImporting(false);
    });
}

int WorkspaceOps::getResourceGroupId(const QVariant& workspaceObject, const QVariant& resourceObject)
{
    WorkspaceBase* workspace = objectOf<WorkspaceBase>(workspaceObject);
    Resource* resource = objectOf<Resource>(resourceObject);
    if (!workspace)
        return -1;
    int groups = 0;
    for (const QVariant& entry : workspace->resources()) {
        Resource* r = objectOf<Resource>(entry);
        if (r == resource)
            break;
        if (r && r->isGroup())
            ++groups;
    }
    return groups - 1;
}

namespace {
WorkspaceBase* targetWorkspaceOf(const QVariant& positionObject)
{
    if (Resource* r = objectOf<Resource>(positionObject))
        return r->workspace();
    return objectOf<WorkspaceBase>(positionObject);
}
} // namespace

bool WorkspaceOps::areResourcesOfSameWorkspace(const QVariant& regroupObject, const QVariant& positionObject)
{
    QObject* a = regroupObject.value<QObject*>();
    QObject* b = positionObject.value<QObject*>();
    if (a && a == b)
        return true;
    Resource* dragged = objectOf<Resource>(regroupObject);
    WorkspaceBase* target = targetWorkspaceOf(positionObject);
    return dragged && target && dragged->workspace() == target;
}

bool WorkspaceOps::hasDuplicateResource(const QVariant& regroupObject, const QVariant& resource)
{
    QObject* a = regroupObject.value<QObject*>();
    QObject* b = resource.value<QObject*>();
    if (!a || a == b)
        return false;
    Resource* dragged = objectOf<Resource>(regroupObject);
    WorkspaceBase* target = targetWorkspaceOf(resource);
    if (!dragged || !target || dragged->workspace() == target)
        return false;
    const QVariantList names = target->collectNonGroupResources();
    if (!dragged->isGroup())
        return Util::hasDuplicate(names, dragged->name()) != nullptr;
    if (dragged->workspace()) {
        for (Resource* member : dragged->workspace()->collectResourcesOfGroup(dragged)) {
            if (Util::hasDuplicate(names, member->name()))
                return true;
        }
    }
    return Util::hasDuplicate(target->resourceGroups(), dragged->name()) != nullptr;
}

// ---- What the model objects and the browsers ask

Workspace* WorkspaceOps::findWorkspace(const QString& id) const
{
    return qobject_cast<Workspace*>(Util::findObjectById(id, m_workspaces));
}

Resource* WorkspaceOps::findResource(const QString& id) const
{
    return Util::findResourceById(id, m_workspaces);
}

Resource* WorkspaceOps::findShownResource(const QString& id) const
{
    return Util::findResourceById(id, m_workspaces, true);
}

void WorkspaceOps::workspaceRated(Workspace* workspace)
{
    if (m_database)
        m_database->updateWorkspaceRating(workspace);
    sortByRating();
}

void WorkspaceOps::openWorkspaceFromBrowser(const QString& id, const QByteArray& message, int x, int y, int width,
                                            int height)
{
    Workspace* workspace = findWorkspace(id);
    if (!workspace)
        return;
    if (workspace->isRunning()) {
        BrowserInstance* target = workspace->browserInstance();
        if (target && target->isConnected())
            target->writeRaw(message);
    } else {
        workspace->Show(x, y, width, height, 1);
    }
}

void WorkspaceOps::setWorkspaceAcquiring(const QString& id, bool acquiring)
{
    if (Workspace* workspace = findWorkspace(id))
        workspace->setIsAcquiring(acquiring);
}

void WorkspaceOps::sleepWorkspaceOf(const QString& id)
{
    if (Workspace* workspace = findWorkspace(id))
        sleepWorkspace(QVariant::fromValue(workspace));
}

void WorkspaceOps::reloadWorkspace(const QString& id)
{
    Workspace* workspace = findWorkspace(id);
    if (workspace && m_database)
        m_database->loadWorkspace(workspace, m_proxies(), m_owner);
}

// ---- Shut-down

void WorkspaceOps::sleepAll()
{
    for (const QVariant& v : QVariantList(m_workspaces))
        if (Workspace* workspace = qobject_cast<Workspace*>(v.value<QObject*>()))
            workspace->Destroy(Enum::None);
}

void WorkspaceOps::releaseProxies()
{
    for (const QVariant& v : QVariantList(m_workspaces))
        if (WorkspaceBase* workspace = qobject_cast<WorkspaceBase*>(v.value<QObject*>()))
            if (workspace->proxy())
                workspace->setProxy(nullptr);
}
