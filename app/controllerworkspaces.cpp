// Workspace, resource and group operations of the controller.
#include "controller.h"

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

// Unpacks a variant in two steps, first to QObject*, then by qobject_cast to T. An empty variant
// or an object of another class gives nullptr, so callers test the result instead of the variant.
// The pointer is a bare one: an object already deleted is not noticed here.
template <class T>
T* objectOf(const QVariant& v)
{
    return qobject_cast<T*>(v.value<QObject*>());
}

// The look-up ends on its own after its endpoints answered or timed out;
// this only keeps a look-up that never reports from holding the interface.
constexpr int kProxyProbeBoundMs = 120000;

} // namespace

// Opens a workspace, but with proxy use on it first waits in a local event loop for the proxy's
// exit node. An unreachable proxy ends the call with a message box and the workspace stays
// unopened.
void Controller::openWorkspace(QVariant object)
{
    Workspace* workspace = objectOf<Workspace>(object);
    if (!workspace)
        return;
    QPointer<Workspace> guard(workspace);
    if (workspace->proxyEnabled()) {
        Proxy* proxy = workspace->proxy();
        if (!proxy) {
            qWarning().noquote() << "Controller::openWorkspace" << workspace->name()
                                 << "has proxy use on but no proxy; opening it without one";
        } else {
            setIsBusy(true);
            // The nested loop keeps the interface responding during the wait, which also means
            // that other slots can run and delete objects. That is why the workspace and the proxy
            // are both held by a QPointer across exec().
            QEventLoop loop;
            connect(proxy, &Proxy::exitNodeAcquired, &loop, &QEventLoop::quit);
            QTimer bound;
            bound.setSingleShot(true);
            connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
            // The probe carries its own route, so nothing else the program
            // sends meanwhile goes out through this workspace's proxy.
            proxy->retrieveExitNode(NetworkUtil::toNetworkProxy(proxy));
            bound.start(kProxyProbeBoundMs);
            QPointer<Proxy> proxyGuard(proxy);
            loop.exec();
            setIsBusy(false);
            // Both the signal and the timer quit the same loop, so the timer tells them apart: a
            // single-shot timer is inactive once it has fired. An active timer means the answer
            // came within the 120000 ms.
            const bool reached = proxyGuard && bound.isActive() && proxyGuard->isExitNodeAcquired();
            if (!reached) {
                QMessageBox box(QMessageBox::Information, tr("Error"), tr("Proxy of this workspace is not reachable"),
                                QMessageBox::Ok);
                box.exec();
                return;
            }
            // The probe spun the event loop: the workspace may be gone.
            if (!guard)
                return;
        }
    }
    // Without a main window the rectangle stays null and Show gets 0 for position and size.
    QRect geometry;
    if (QWindow* window = mainWindow())
        geometry = window->geometry();
    workspace->Show(geometry.x(), geometry.y(), geometry.width(), geometry.height(), 0);
}

// Differs from closeWorkspace only in the value handed to Destroy. Neither method takes the
// workspace out of m_workspaces or the database; deleteWorkspace does that.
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
    // With data folder /home/u, domain d and crc c this gives /home/u/d/w/c/log. The single arg
    // call fills the markers in one pass, so a percent sign inside a value is not taken for
    // another marker.
    const QString path = QStringLiteral("%1%2%3%2w%2%4%2log")
                             .arg(FileSystemUtil::AppDataDir, QStringLiteral("/"), SystemVars::GetInstance()->domain,
                                  workspace->crc());
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void Controller::addWorkspace(QString name, bool proxyEnabled, QVariant proxy, QString image, int logoType,
                              bool addLocationFingerprint, bool overrideFingerprint, bool autoRegex,
                              bool overrideLocation, double lat, double lon, bool isCustomPasswordManager,
                              QString passwordManager)
{
    auto* workspace = new Workspace(this);
    // A variant without a Proxy sets null here while proxyEnabled may still be true; openWorkspace
    // copes with that pair by opening without a proxy.
    workspace->setProxy(objectOf<Proxy>(proxy));
    workspace->setProxyEnabled(proxyEnabled);
    workspace->setName(name);
    workspace->setImage(image);
    workspace->setAddLocationFingerprint(addLocationFingerprint);
    workspace->setOverrideFingerprint(overrideFingerprint);
    workspace->resetOverrideFingerprintSeed();
    workspace->setLogoType(logoType);
    workspace->setAutoRegex(autoRegex);
    // The flag is stored inverted: the caller says "custom", the workspace keeps "local".
    workspace->setIsLocalPasswordManager(!isCustomPasswordManager);
    workspace->setPasswordManager(passwordManager);
    workspace->setOverrideLocation(overrideLocation);
    workspace->setOverrideLat(lat);
    workspace->setOverrideLon(lon);
    // The workspace is in the list, with its values set, before workspacesChanged goes out, so a
    // slot that reads the list in answer finds it complete.
    m_workspaces.append(QVariant::fromValue(workspace));
    if (m_database)
        m_database->updateWorkspace(workspace);
    emit workspacesChanged();
    updateWorkspaces(BrowserProcess::UpdateData);
}

void Controller::updateWorkspace(QVariant)
{
    updateWorkspaces(BrowserProcess::UpdateData);
}

// Takes a workspace apart in a fixed order: screens drop its resources, the workspace is
// destroyed, the list and the database lose it, and only then is the object freed. Freeing it
// earlier would leave the list with a dangling pointer and the id unreadable.
void Controller::deleteWorkspace(QVariant object)
{
    Workspace* workspace = objectOf<Workspace>(object);
    if (!workspace)
        return;
    const QVariantList resources = workspace->resources();
    for (const QVariant& entry : resources) {
        Resource* resource = objectOf<Resource>(entry);
        for (const QVariant& s : qAsConst(m_screens)) {
            if (Screen* screen = objectOf<Screen>(s))
                screen->resourceDeleted(resource);
        }
    }
    workspace->Destroy(Enum::Destroy);
    for (int i = 0; i < m_workspaces.size(); ++i) {
        if (objectOf<Workspace>(m_workspaces.at(i)) == workspace) {
            m_workspaces.removeAt(i);
            break;
        }
    }
    if (m_database)
        m_database->deleteWorkspace(workspace->id());
    delete workspace;
    emitWorkspacesChangedLater();
    updateWorkspaces(BrowserProcess::UpdateData);
}

// Only creates the resource and links it to its workspace; it is not yet in the workspace's
// resource list. addResource puts it there.
QVariant Controller::createResource(QVariant parent, bool isGroup)
{
    auto* resource = new Resource(this);
    resource->setIsGroup(isGroup);
    resource->setWorkspace(objectOf<WorkspaceBase>(parent));
    return QVariant::fromValue(resource);
}

// Deletes directly, without the steps deleteResource takes for screens and database. An empty
// variant yields null, on which delete does nothing.
void Controller::destroyObject(QVariant var)
{
    delete var.value<QObject*>();
}

// Works out a position and inserts there; storing the order and notifying are left to the callers.
// The offset counts from the group's own position: with the group at 3, offset 1 gives 4, right
// behind it, and offset 0 gives 3, in front of it.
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
    // Clamping covers the odd cases: the default 1 becomes 0 in an empty list, and a group not
    // found (-1) with offset 0 also becomes 0.
    index = qBound(0, index, int(workspace->resources().size()));
    workspace->insertResource(index, resource);
}

// A group goes through the workspace's own addResource, while an entry with a group lands directly
// behind that group, ahead of its earlier members. The group has to belong to the given workspace,
// because insertResource follows the group's workspace but the order stored below is that of
// workspaceObject.
void Controller::addResource(QVariant workspaceObject, QVariant resourceObject, QVariant groupObject)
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
    if (m_database && !workspace->isImporting())
        m_database->updateResourceSequence(workspace->resources());
    if (!workspace->isImporting())
        workspace->update(BrowserProcess::UpdateData);
}

void Controller::addGroup(QVariant workspaceObject, QVariant resourceObject)
{
    addResource(workspaceObject, resourceObject, QVariant());
}

void Controller::changeResourceGroup(Resource* resource, Resource* group)
{
    if (!resource || !resource->workspace())
        return;
    WorkspaceBase* workspace = resource->workspace();
    // Removal comes first so that the group's position is counted without the resource. In A, r,
    // G, x the group then sits at 1 and r goes to 2, right behind it; a position taken before
    // would give 3, behind x.
    workspace->removeResource(resource);
    insertResource(resource, group, 1);
    if (m_database)
        m_database->updateResourceSequence(workspace->resources());
}

void Controller::changeResourceGroup(QVariant resourceObject, QVariant groupObject)
{
    Resource* resource = objectOf<Resource>(resourceObject);
    if (!resource)
        return;
    changeResourceGroup(resource, objectOf<Resource>(groupObject));
    if (Workspace* workspace = qobject_cast<Workspace*>(resource->workspace()))
        workspace->update(BrowserProcess::UpdateData);
}

// Detaches a resource from its workspace and stores the new order even when notify is false. With
// doDelete false the object lives on, which is what regroupResource needs to insert it elsewhere.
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
        if (m_database)
            m_database->updateResourceSequence(workspace->resources());
    }
    if (doDelete)
        deleteResource(delResource);
}

// Screens let go of the resource and its id is read before the object is freed. The workspace's
// list is not touched here, so a listed resource should come through removeResource, which
// detaches it first.
void Controller::deleteResource(Resource* resource)
{
    if (!resource)
        return;
    for (const QVariant& s : qAsConst(m_screens)) {
        if (Screen* screen = objectOf<Screen>(s))
            screen->resourceDeleted(resource);
    }
    if (m_database)
        m_database->deleteResource(resource->id());
    delete resource;
}

void Controller::addObject(QString name, QString value, QVariantList& list)
{
    // Created without a parent, and the list holds only the pointer, so clearing the list does not
    // free the object.
    auto* object = new ObjectBase();
    object->setName(name);
    object->setValue(value);
    list.append(QVariant::fromValue(object));
}

// Moves a dragged resource, or a group with its members, in front of a target resource or to the
// end of a target workspace.
void Controller::regroupResource(QVariant regroupObject, QVariant positionObject)
{
    // The drop runs 100 ms later; anything deleted meanwhile makes it a no-op.
    QPointer<Resource> dragged(objectOf<Resource>(regroupObject));
    QPointer<Resource> target(objectOf<Resource>(positionObject));
    QPointer<Workspace> targetWorkspace(objectOf<Workspace>(positionObject));
    // Remembered now because later a null target could mean either "dropped on a workspace" or
    // "target deleted since".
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
        if (!source)
            return;
        // Members are collected while the group is still in its source list, before the removals
        // below.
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

        auto store = [c](WorkspaceBase* w) {
            if (c->m_database)
                c->m_database->updateResourceSequence(w->resources());
        };
        auto notify = [](WorkspaceBase* w) {
            if (auto* ws = qobject_cast<Workspace*>(w))
                ws->update(BrowserProcess::UpdateData);
        };
        WorkspaceBase* destination = toResource ? target->workspace() : targetWorkspace.data();
        destination->setIsImporting(true);
        if (toResource) {
            // Offset 0 puts the dragged entry before the target, and each member follows the one
            // before it. Dropping G with m1 and m2 on T in A, T gives A, G, m1, m2, T.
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
        store(source);
        notify(source);
        // Within one workspace the store and notify above already cover the result.
        if (destination->id() != source->id()) {
            store(destination);
            notify(destination);
        }
        destination->setIsImporting(false);
        source->setIsImporting(false);
    });
}

// Gives the zero-based index of the last group ahead of the resource. In G0, a, G1, b the entry b
// has two groups before it and gets 1, and a gets 0. An entry ahead of the first group gets -1, as
// does a missing workspace.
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
// A drop position may be a resource or a workspace; a resource stands for the workspace it is in.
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
    // An object dropped on itself counts as the same workspace; the null test keeps two empty
    // variants from matching.
    if (a && a == b)
        return true;
    Resource* dragged = objectOf<Resource>(regroupObject);
    WorkspaceBase* target = targetWorkspaceOf(positionObject);
    return dragged && target && dragged->workspace() == target;
}

// Tells whether a move to another workspace would bring in a name already there. Moves within one
// workspace return false, since they add no name.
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
    // For a group, member names are compared with the target's plain resources, then the group's
    // own name with the target's groups.
    if (dragged->workspace()) {
        for (Resource* member : dragged->workspace()->collectResourcesOfGroup(dragged)) {
            if (Util::hasDuplicate(names, member->name()))
                return true;
        }
    }
    return Util::hasDuplicate(target->resourceGroups(), dragged->name()) != nullptr;
}
