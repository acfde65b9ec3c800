// Workspace, resource and group operations of the controller.
#include "controller.h"
#include "logworkspaces.h"

#include "browserinstance.h"
#include "databasewrapper.h"
#include "filesystemutil.h"
#include "networkutil.h"
#include "proxy.h"
#include "resource.h"
#include "screen.h"
#include "screenview.h"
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

// Null for an empty variant and for an object of another class, so callers test the result and
// need not test the variant first.
template<class T> T* objectOf(const QVariant& v)
{
    return qobject_cast<T*>(v.value<QObject*>());
}

// The look-up ends on its own after its endpoints answered or timed out;
// this only keeps a look-up that never reports from holding the interface.
constexpr int kProxyProbeBoundMs = 120000;

} // namespace

void Controller::showProxyUnreachable()
{
    QMessageBox box(QMessageBox::Information, tr("Error"), tr("Proxy of this workspace is not reachable"),
                    QMessageBox::Ok);
    // exec runs a nested event loop, so objects can go while the box is open; openWorkspace
    // returns right after it and touches none.
    box.exec();
}

// Stores the order of the list as it stands in memory, so it has to be called after the list was
// changed. Without a database it does nothing.
void Controller::storeResourceOrder(WorkspaceBase* workspace)
{
    if (m_database)
        checkStored(m_database->updateResourceSequence(workspace->resources()),
                    tr("order of the resources of %1").arg(workspace->name()));
}

// A workspace with proxy use on is shown only after its proxy has answered. The wait is a nested
// event loop, so this call returns late and other slots can run meanwhile; m_isBusy is the lock
// that keeps a second open and deleteWorkspace out during that time. With proxy use off the
// workspace is shown at once.
void Controller::openWorkspace(QVariant object)
{
    Workspace* workspace = objectOf<Workspace>(object);
    if (!workspace)
        return;
    // A proxy test of another open is still waiting in its nested loop.
    if (m_isBusy) {
        qCWarning(lcWorkspaces).noquote() << "Controller::openWorkspace refused while busy:" << workspace->name();
        return;
    }
    // Becomes null by itself when the workspace is destroyed during the wait, where the plain
    // pointer would dangle.
    QPointer<Workspace> guard(workspace);
    if (workspace->proxyEnabled()) {
        Proxy* proxy = workspace->proxy();
        if (!proxy) {
            // Opening it without its proxy would show the sites the
            // investigator's own address.
            qCWarning(lcWorkspaces).noquote()
                << "Controller::openWorkspace" << workspace->name() << "has proxy use on but no proxy; not opened";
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
            // Cleared ahead of the returns below: left on, it would make later opens and deletions
            // refuse to run.
            setIsBusy(false);
            // A single-shot timer is no longer active once it has fired, so isActive tells a
            // report of the proxy from the time limit. proxyGuard stands first because the proxy
            // too can be destroyed during the wait, and only a live one may be asked for its
            // result.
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
    // Without a main window the default rectangle stays, and Show gets 0 for the position and for
    // the size.
    QRect geometry;
    if (QWindow* window = mainWindow())
        geometry = window->geometry();
    workspace->Show(geometry.x(), geometry.y(), geometry.width(), geometry.height(), 0);
}

// Shares Destroy with closeWorkspace and differs only in the argument. Neither takes the workspace
// out of m_workspaces or the database; deleteWorkspace does that.
void Controller::sleepWorkspace(QVariant object)
{
    if (Workspace* workspace = objectOf<Workspace>(object))
        workspace->Destroy(Enum::None);
}

void Controller::closeWorkspace(QVariant object)
{
    if (Workspace* workspace = objectOf<Workspace>(object))
        workspace->Destroy(Enum::Destroy);
}

void Controller::openWspaceLogsFolder(QVariant obj)
{
    Workspace* workspace = objectOf<Workspace>(obj);
    if (!workspace)
        return;
    // With the domain "d" and the crc "c" this gives AppDataDir/d/w/c/log. The four values go in
    // with a single arg call, so a percent sign inside one of them is not taken for a placeholder.
    const QString path =
        QStringLiteral("%1%2%3%2w%2%4%2log")
            .arg(FileSystemUtil::AppDataDir, QStringLiteral("/"), SystemVars::GetInstance()->domain, workspace->crc());
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Controller::addWorkspace(QString name, bool proxyEnabled, QVariant proxy, QString image, int logoType,
                              bool addLocationFingerprint, bool overrideFingerprint, bool autoRegex,
                              bool overrideLocation, double lat, double lon, bool isCustomPasswordManager,
                              QString passwordManager)
{
    auto* workspace = new Workspace(this, this);
    workspace->setProxy(objectOf<Proxy>(proxy));
    workspace->setProxyEnabled(proxyEnabled);
    workspace->setName(name);
    workspace->setImage(image);
    workspace->setAddLocationFingerprint(addLocationFingerprint);
    workspace->setOverrideFingerprint(overrideFingerprint);
    workspace->resetOverrideFingerprintSeed();
    workspace->setLogoType(logoType);
    workspace->setAutoRegex(autoRegex);
    // Stored the other way round: the parameter says custom and the property says local, so true
    // here becomes false there.
    workspace->setIsLocalPasswordManager(!isCustomPasswordManager);
    workspace->setPasswordManager(passwordManager);
    workspace->setOverrideLocation(overrideLocation);
    workspace->setOverrideLat(lat);
    workspace->setOverrideLon(lon);
    // The fields are set by now, so the stored row and whoever listens to workspacesChanged get a
    // complete workspace.
    m_workspaces.append(QVariant::fromValue(workspace));
    if (m_database)
        checkStored(m_database->updateWorkspace(workspace), tr("workspace %1").arg(workspace->name()));
    emit workspacesChanged();
    updateWorkspaces(BrowserProcess::UpdateData);
}

void Controller::updateWorkspace(QVariant)
{
    updateWorkspaces(BrowserProcess::UpdateData);
}

void Controller::deleteWorkspace(QVariant object)
{
    Workspace* workspace = objectOf<Workspace>(object);
    if (!workspace)
        return;
    // The open waiting for its proxy test may hold this very workspace.
    if (m_isBusy) {
        qCWarning(lcWorkspaces).noquote() << "Controller::deleteWorkspace refused while busy:" << workspace->name();
        return;
    }
    // The loop walks its own copy, so it stays valid even if resourceGone leads to a change of the
    // workspace's list.
    const QVariantList resources = workspace->resources();
    for (const QVariant& entry : resources) {
        resourceGone(objectOf<Resource>(entry));
    }
    workspace->Destroy(Enum::Destroy);
    // The entry is found by object identity, not by id. removeAt shifts the entries behind it, so
    // the loop ends at once. The object itself lives on until deleteLater, which is why its id and
    // name can still be used below.
    for (int i = 0; i < m_workspaces.size(); ++i) {
        if (objectOf<Workspace>(m_workspaces.at(i)) == workspace) {
            m_workspaces.removeAt(i);
            break;
        }
    }
    if (m_database)
        checkStored(m_database->deleteWorkspace(workspace->id()), tr("removal of workspace %1").arg(workspace->name()));
    // The lists let go of it now; delegates still bound to it are gone
    // before the object is.
    emit workspacesChanged();
    workspace->deleteLater();
    updateWorkspaces(BrowserProcess::UpdateData);
}

// The new resource knows its workspace but is not in that workspace's list and has no row yet;
// saveResource and addResource see to those.
QVariant Controller::createResource(QVariant parent, bool isGroup)
{
    auto* resource = new Resource(this);
    resource->setIsGroup(isGroup);
    resource->setWorkspace(objectOf<WorkspaceBase>(parent));
    return QVariant::fromValue(resource);
}

// Copies an edit into the resource and stores it in one transaction, so the row and its headers
// change together or not at all. True is returned only after the commit. The early refusals come
// before the first setter, so they leave the edited fields out of the resource.
bool Controller::saveResource(QVariant resourceObject, QVariantMap fields, QVariantList headers)
{
    Resource* resource = objectOf<Resource>(resourceObject);
    if (!resource || !m_database)
        return false;
    WorkspaceBase* workspace = resource->workspace();
    // Nothing is edited from a list that could not be read: its stored
    // entries would be taken for missing ones.
    if ((workspace && !workspace->resourcesRead()) || !resource->headersRead()) {
        qCWarning(lcWorkspaces) << "Controller::saveResource the stored entries of" << resource->id()
                                << "could not be read; nothing is stored";
        return false;
    }
    // A resource fresh from createResource has a workspace but is not in its list. It counts as
    // new: its row is not looked up first, and after a failure it is not reloaded.
    const bool listed = workspace && workspace->resources().contains(QVariant::fromValue(resource));
    if (!m_database->beginTransaction()) {
        qCWarning(lcWorkspaces) << "Controller::saveResource could not begin a transaction for" << resource->id();
        return false;
    }
    // A listed entry was stored; when its row is gone, something else (its
    // browser writes the same file) removed it, and the edit must not bring
    // it back. The reload lets every holder go of it.
    bool stored = true;
    if (listed && (!m_database->isResourceStored(resource->id(), stored) || !stored)) {
        // Rolled back ahead of the reload below, so loadWorkspace does not run inside the
        // transaction that is being given up.
        m_database->rollbackTransaction();
        qCWarning(lcWorkspaces) << "Controller::saveResource" << resource->id()
                                << (stored ? "could not be looked up" : "was removed elsewhere; not stored again");
        if (!stored)
            m_database->loadWorkspace(workspace, proxies(), this);
        return false;
    }

    // A key missing from fields leaves its property alone, while a key with an empty value clears
    // it: a map with only "name" changes nothing but the name.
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

    // The header list is built anew in the order of the entries. An entry whose id matches an
    // existing header reuses that object, and one with an empty or unknown id gets a new object.
    // With the headers a and b and the entries a and "", kept holds a and a new header, and b is
    // deleted below.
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
    // Has to run before replaceHeaders, since it finds the dropped headers by going through the
    // old list.
    for (const QVariant& h : resource->headers()) {
        ObjectBase* existing = h.value<ObjectBase*>();
        // deleteHeader stands to the left of &&, so it is called for each dropped header even
        // after one has failed.
        if (existing && !kept.contains(existing))
            ok = m_database->deleteHeader(existing->id()) && ok;
    }
    resource->replaceHeaders(kept);
    emit resource->headersChanged();
    // Here ok stands first: after a failed deletion the resource is not written, and no commit is
    // tried.
    ok = ok && m_database->updateResource(resource);
    if (ok)
        ok = m_database->commitTransaction();
    // A failed commit lands here too, so the transaction ends either committed or rolled back. An
    // unlisted resource has its headers emptied, and the next try builds them again from the
    // entries.
    if (!ok) {
        m_database->rollbackTransaction();
        qCWarning(lcWorkspaces) << "Controller::saveResource could not store" << resource->id();
        // Memory goes back to what is stored, so nothing shows as saved that is not.
        if (listed)
            m_database->loadResource(resource);
        else
            resource->replaceHeaders({});
        emit resource->headersChanged();
    }
    return ok;
}

// Deletes at once instead of with deleteLater, so nothing may use the object any more. Unlike
// deleteResource it touches neither a row nor resourceGone. An empty variant gives null, and
// deleting null does nothing.
void Controller::destroyObject(QVariant var)
{
    delete var.value<QObject*>();
}

// Places resource relative to group, which may be any listed resource: offset 1 puts it right
// below, offset 0 takes that place and pushes group down. Without a group it goes to position 1 of
// its own workspace. Only the list in memory changes; callers store the order afterwards.
void Controller::insertResource(Resource* resource, Resource* group, int offset)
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
    // Keeps the index inside the list; an index equal to the size appends. In an empty list the
    // default 1 becomes 0, and a group that is not found has position -1, which with offset 0 is
    // raised to 0.
    index = qBound(0, index, int(workspace->resources().size()));
    workspace->insertResource(index, resource);
}

void Controller::addResource(QVariant workspaceObject, QVariant resourceObject, QVariant groupObject)
{
    Workspace* workspace = objectOf<Workspace>(workspaceObject);
    Resource* resource = objectOf<Resource>(resourceObject);
    if (!workspace || !resource)
        return;
    if (resource->isGroup()) {
        workspace->addResource(resource);
    } else if (Resource* group = objectOf<Resource>(groupObject)) {
        // The entry goes into the group's own workspace, while the order below is stored for the
        // given one, so the two have to be the same.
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

// addResource recognises a group by isGroup and then ignores the third argument; a plain resource
// passed here would land at position 1.
void Controller::addGroup(QVariant workspaceObject, QVariant resourceObject)
{
    addResource(workspaceObject, resourceObject, QVariant());
}

// The order is stored only for the workspace the resource was in at the start, so group has to
// belong to that same workspace.
void Controller::changeResourceGroup(Resource* resource, Resource* group)
{
    if (!resource || !resource->workspace())
        return;
    WorkspaceBase* workspace = resource->workspace();
    // Taken out first, so that the group's position is counted without it. With the list P, R, G
    // and R moving under G, the removal leaves P, G; G is at 1 and R goes in at 2.
    workspace->removeResource(resource);
    insertResource(resource, group, 1);
    storeResourceOrder(workspace);
}

void Controller::changeResourceGroup(QVariant resourceObject, QVariant groupObject)
{
    Resource* resource = objectOf<Resource>(resourceObject);
    if (!resource)
        return;
    changeResourceGroup(resource, objectOf<Resource>(groupObject));
    // Only a Workspace is updated; another kind of WorkspaceBase has its order stored and nothing
    // more.
    if (Workspace* workspace = qobject_cast<Workspace*>(resource->workspace()))
        workspace->update(BrowserProcess::UpdateData);
}

// With doDelete off the resource only leaves its list and lives on, which regroupResource needs to
// insert it elsewhere. With notify off the workspace is not updated here, so a move of many
// entries can end with one update.
void Controller::removeResource(Resource* delResource, bool doDelete, bool notify)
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

// Does not take the resource out of its list: removeResource has to do that first, or the list
// keeps an entry whose object is about to go.
void Controller::deleteResource(Resource* resource)
{
    if (!resource)
        return;
    // Called while the object still exists and its row has not been removed yet.
    resourceGone(resource);
    if (m_database)
        checkStored(m_database->deleteResource(resource->id()), tr("removal of resource %1").arg(resource->name()));
    // Its list has already signalled the removal; rows still bound to it
    // go before the object does.
    resource->deleteLater();
}

// The object is made without a parent, so whoever holds the list has to see to its deletion.
void Controller::addObject(QString name, QString value, QVariantList& list)
{
    auto* object = new ObjectBase();
    object->setName(name);
    object->setValue(value);
    list.append(QVariant::fromValue(object));
}

// Moves a resource, or a group with its members, to where it was dropped: onto another resource or
// onto a workspace. The work is done in a timer callback, so this returns before anything has
// moved and the caller gets no result.
void Controller::regroupResource(QVariant regroupObject, QVariant positionObject)
{
    // The drop runs 100 ms later; anything deleted meanwhile makes it a no-op.
    QPointer<Resource> dragged(objectOf<Resource>(regroupObject));
    QPointer<Resource> target(objectOf<Resource>(positionObject));
    QPointer<Workspace> targetWorkspace(objectOf<Workspace>(positionObject));
    // Remembered now, because a target deleted during the delay leaves target null, which would
    // then look like a drop onto a workspace.
    const bool toResource = !target.isNull();
    const QVariant positionCopy = positionObject;
    QPointer<Controller> self(this);
    QTimer::singleShot(100, [self, dragged, target, targetWorkspace, toResource, positionCopy]() {
        Q_UNUSED(positionCopy);
        if (!self || !dragged)
            return;
        Controller* c = self.data();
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
            qCWarning(lcWorkspaces) << "Controller::regroupResource refused: a list could not be read";
            return;
        }
        QList<Resource*> members;
        // Collected while the group is still in its list; the removals below take the group and
        // its members out one by one.
        if (dragged->isGroup())
            members = source->collectResourcesOfGroup(dragged);
        // A group dropped onto one of its own members has nowhere to go.
        if (toResource && members.contains(target.data()))
            return;
        // While this is set, addResource neither stores the order nor updates the workspace. The
        // flag is cleared at the end, after the return checks, so no early return leaves it on.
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
            // Offset 0 gives the dragged entry the target's place, and each member then goes right
            // below the one before it, which keeps their order. For the list P, T, U and the group
            // G with m1 and m2 dropped on T, the indexes are 1, 2 and 3 and the result is P, G,
            // m1, m2, T, U.
            c->insertResource(dragged, target, 0);
            Resource* previous = dragged;
            for (Resource* m : qAsConst(members)) {
                c->insertResource(m, previous, 1);
                previous = m;
            }
        } else {
            // Calls the workspace directly and not the controller's addResource, so the
            // destination's order is stored below, once the entries are in.
            destination->addResource(dragged);
            for (Resource* m : qAsConst(members))
                destination->addResource(m);
        }
        c->storeResourceOrder(source);
        notify(source);
        // A move inside one workspace was stored and reported just above; the test keeps that from
        // happening twice.
        if (destination->id() != source->id()) {
            c->storeResourceOrder(destination);
            notify(destination);
        }
        destination->setIsImporting(false);
        source->setIsImporting(false);
    });
}

// Counts the groups above the resource and subtracts one, which gives the zero-based index of the
// group it lies in. In the list G0, a, G1, b the result is 0 for a and 1 for b. A resource above
// the first group gives -1, as does a missing workspace; one that is not in the list gives the
// index of the last group.
int Controller::getResourceGroupId(QVariant workspaceObject, QVariant resourceObject)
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
// A drop position is either a resource, which stands for its workspace, or a workspace itself.
// Null comes back for anything else and for a resource without a workspace.
WorkspaceBase* targetWorkspaceOf(const QVariant& positionObject)
{
    if (Resource* r = objectOf<Resource>(positionObject))
        return r->workspace();
    return objectOf<WorkspaceBase>(positionObject);
}
} // namespace

bool Controller::areResourcesOfSameWorkspace(QVariant regroupObject, QVariant positionObject)
{
    QObject* a = regroupObject.value<QObject*>();
    QObject* b = positionObject.value<QObject*>();
    // Needed for a workspace compared with itself: it is no Resource, so dragged would be null and
    // the test below would say false.
    if (a && a == b)
        return true;
    Resource* dragged = objectOf<Resource>(regroupObject);
    WorkspaceBase* target = targetWorkspaceOf(positionObject);
    return dragged && target && dragged->workspace() == target;
}

// Tells whether a move into another workspace would repeat a name there. Within one workspace the
// answer is false, since the move brings no new name.
bool Controller::hasDuplicateResource(QVariant regroupObject, QVariant resource)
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
        // Members are compared with the target's plain resources and the group's own name only
        // with its groups. Dragging the group "News" with the member "a" is a duplicate when the
        // target has a resource "a" or a group "News", but not for a plain resource "News".
        for (Resource* member : dragged->workspace()->collectResourcesOfGroup(dragged)) {
            if (Util::hasDuplicate(names, member->name()))
                return true;
        }
    }
    return Util::hasDuplicate(target->resourceGroups(), dragged->name()) != nullptr;
}

// ---- What workspaces and their browsers ask of the controller

Workspace* Controller::findWorkspace(const QString& id) const
{
    // An unknown id gives null, which the callers below test before they use the result.
    return qobject_cast<Workspace*>(Util::findObjectById(id, m_workspaces));
}

Resource* Controller::findResource(const QString& id) const
{
    return Util::findResourceById(id, m_workspaces);
}

Resource* Controller::findShownResource(const QString& id) const
{
    return Util::findResourceById(id, m_workspaces, true);
}

void Controller::workspaceRated(Workspace* workspace)
{
    if (m_database)
        m_database->updateWorkspaceRating(workspace);
    // Runs without a database as well; only the storing of the rating needs one.
    sortWspacesByRating();
}

// A running workspace gets the message unchanged, provided its browser is connected. One that is
// not running is shown at the given place instead, and the message takes no part in that.
void Controller::openWorkspaceFromBrowser(const QString& id, const QByteArray& message, int x, int y, int width,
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

void Controller::setWorkspaceAcquiring(const QString& id, bool acquiring)
{
    if (Workspace* workspace = findWorkspace(id))
        workspace->setIsAcquiring(acquiring);
}

void Controller::sleepWorkspaceOf(const QString& id)
{
    if (Workspace* workspace = findWorkspace(id))
        sleepWorkspace(QVariant::fromValue(workspace));
}

// Loads the stored state into the existing object; m_workspaces keeps the same pointer.
void Controller::reloadWorkspace(const QString& id)
{
    Workspace* workspace = findWorkspace(id);
    if (workspace && m_database)
        m_database->loadWorkspace(workspace, proxies(), this);
}

// ---- What export and import reach

void Controller::addImported(const QVariantList& proxies, const QVariantList& workspaces, const QVariantList& screens)
{
    // Proxies come first because a workspace can refer to one, so those are added by the time the
    // workspaces arrive.
    addProxies(proxies);
    addWorkspaces(workspaces);
    addScreens(screens);
}

// addResource casts to Workspace, so a WorkspaceBase of another class makes this call do nothing.
void Controller::addGroupTo(WorkspaceBase* workspace, Resource* group)
{
    addGroup(QVariant::fromValue(workspace), QVariant::fromValue(group));
}

// Without a group each call inserts at position 1, so a later resource ends up above an earlier
// one: adding a and then b below P gives P, b, a.
void Controller::addResourceTo(WorkspaceBase* workspace, Resource* resource, Resource* group)
{
    addResource(QVariant::fromValue(workspace), QVariant::fromValue(resource),
                group ? QVariant::fromValue(group) : QVariant());
}
