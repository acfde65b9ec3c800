/*
 * Carries out what the page and the browsers ask of the workspace list: opening, closing,
 * creating, editing, deleting and regrouping. Page objects arrive as QVariants and are cast by
 * objectOf, so a wrong type ends as null. Results of stored changes mostly go to m_check with a
 * text naming the change, and edits and moves put the memory back when the file refuses them.
 * Running browsers are told afterwards through update. The proxy test of openWorkspace spins a
 * nested event loop, and m_isBusy keeps a second open or a delete from running inside it.
 */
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

// Null for a variant without an object, for a null object and for one of another class, so callers
// need a single test.
template<class T> T* objectOf(const QVariant& v)
{
    return qobject_cast<T*>(v.value<QObject*>());
}

// The look-up ends on its own after its endpoints answered or timed out;
// this only keeps a look-up that never reports from holding the interface.
constexpr int kProxyProbeBoundMs = 120000;

// The lists of some workspaces as they were before a change, put back when
// the file refused the change: the page shows what is stored.
class ListSnapshot
{
public:
    // A list is taken once; a second call for the same workspace changes nothing. A move inside
    // one workspace can therefore take source and destination without asking whether they are the
    // same.
    void take(WorkspaceBase* workspace)
    {
        for (const auto& [taken, entries] : qAsConst(m_lists))
            if (taken == workspace)
                return;
        QList<Resource*> entries;
        // The placeholder of the ungrouped entries is left out: replaceResources is given only the
        // real entries.
        const Resource* placeholder = workspace->ungroupedGroup();
        for (const QVariant& entry : workspace->resources()) {
            Resource* resource = objectOf<Resource>(entry);
            if (resource && resource != placeholder)
                entries << resource;
        }
        m_lists.append({workspace, entries});
    }
    // In the order taken: an entry moved between two lists goes back to the
    // first, which takes it over from the second.
    void restore() const
    {
        // A workspace deleted since is skipped, as its QPointer is null. The entries are plain
        // pointers, so no resource of a taken list may be freed before restore has run.
        for (const auto& [workspace, entries] : m_lists)
            if (workspace)
                workspace->replaceResources(entries);
    }

private:
    QList<QPair<QPointer<WorkspaceBase>, QList<Resource*>>> m_lists;
};

// The fields of a resource dialog by their property names, as given.
const QStringList kResourceFields = {QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("userAgent"),
                                     QStringLiteral("initialScript"), QStringLiteral("executeInitialScript")};

// A key that is missing leaves its field alone, so a map with only "name" changes only the name.
// The same function writes an edit and, given the full map of resourceFieldsOf, takes it back.
void applyResourceFields(Resource* resource, const QVariantMap& fields)
{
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
}

// Holds each field that applyResourceFields can write; a new field must be added to both and to
// kResourceFields, or an undone edit would leave it changed.
QVariantMap resourceFieldsOf(const Resource* resource)
{
    return {{QStringLiteral("name"), resource->name()},
            {QStringLiteral("value"), resource->value()},
            {QStringLiteral("userAgent"), resource->userAgent()},
            {QStringLiteral("initialScript"), resource->initialScript()},
            {QStringLiteral("executeInitialScript"), resource->executeInitialScript()}};
}

// Null when the resource holds no header of that id; the caller then has no object to bring up to
// date.
ObjectBase* headerById(const Resource* resource, const QString& id)
{
    for (const QVariant& entry : resource->headers())
        if (ObjectBase* header = entry.value<ObjectBase*>(); header && header->id() == id)
            return header;
    return nullptr;
}

} // namespace

// The look-ups are kept as callables and asked at each use, so a reload gets the proxies of that
// moment and an open the window of that moment.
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
    // Setting the same objects again gives no signal, so the page does not rebuild its list for
    // nothing.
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

// The signal comes after the caller has returned and delayedSignalMs have passed. With this as the
// context, a timer still pending when the object is destroyed does not fire. Each call arms its
// own timer; calls are not merged.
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
    // Signals real changes only.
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

// Hands over the whole list in its present order. A refusal is reported but the list stays as it
// is; callers that must go back use updateResourceSequence themselves together with a
// ListSnapshot.
void WorkspaceOps::storeResourceOrder(WorkspaceBase* workspace)
{
    if (m_database)
        m_check(m_database->updateResourceSequence(workspace->resources()),
                tr("order of the resources of %1").arg(workspace->name()));
}

// Shows a workspace, after a test of its proxy when proxy use is on. The test is asynchronous but
// waited for here, so other events are handled before this method returns. It ends without showing
// when the proxy is missing, does not answer in time or reports no exit node.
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
    // Needed after the nested loop below, which may run code that deletes the workspace.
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
            // Set before the loop starts and cleared directly after it, ahead of each return, so
            // no outcome leaves the interface busy.
            setIsBusy(true);
            QEventLoop loop;
            connect(proxy, &Proxy::exitNodeAcquired, &loop, &QEventLoop::quit);
            QTimer bound;
            bound.setSingleShot(true);
            // A coarse timer may be off by five percent, which is 6 seconds of these 120.
            bound.setTimerType(Qt::PreciseTimer);
            connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
            // The probe carries its own route, so nothing else the program
            // sends meanwhile goes out through this workspace's proxy.
            proxy->retrieveExitNode(NetworkUtil::toNetworkProxy(proxy));
            bound.start(kProxyProbeBoundMs);
            // The proxy too may be deleted while the loop runs, so it is read only through this
            // guard afterwards.
            QPointer<Proxy> proxyGuard(proxy);
            loop.exec();
            setIsBusy(false);
            // A single-shot timer is no longer active once it has fired, so a timeout counts as
            // not reached even if the proxy still says its exit node is acquired. The guard comes
            // first, because the last test reads the proxy.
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
    // Stays at 0, 0 with width and height 0 when there is no main window.
    QRect geometry;
    if (QWindow* window = m_mainWindow())
        geometry = window->geometry();
    workspace->Show(geometry.x(), geometry.y(), geometry.width(), geometry.height(), 0);
}

// Enum::None ends browser and view and leaves the saved state untouched, so the workspace can be
// shown again with it.
void WorkspaceOps::sleepWorkspace(const QVariant& object)
{
    if (Workspace* workspace = objectOf<Workspace>(object))
        workspace->Destroy(Enum::None);
}

// Unlike sleeping, this also has the saved state cleaned up, once the browser has ended.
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
    // The second argument is the separator and is used four times: domain "d" and crc "c" give the
    // application data folder followed by "/d/w/c/log". All arguments go in at one pass, so a
    // percent sign inside one of them is not taken for a place marker.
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
    // The owner is the parent from the start, so the object is freed with it unless it is deleted
    // earlier.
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
    // The dialog asks for a custom manager, the workspace stores the opposite: true here becomes
    // false there.
    workspace->setIsLocalPasswordManager(!isCustomPasswordManager);
    workspace->setPasswordManager(passwordManager);
    workspace->setOverrideLocation(overrideLocation);
    workspace->setOverrideLat(lat);
    workspace->setOverrideLon(lon);
    // Listed only once stored: the page shows what the file holds.
    if (m_database && !m_check(m_database->updateWorkspace(workspace), tr("workspace %1").arg(workspace->name()))) {
        // Deleted at once and not later: it was never listed, so no row of the page is bound to
        // it.
        delete workspace;
        return;
    }
    m_workspaces.append(QVariant::fromValue(workspace));
    emit workspacesChanged();
    updateAll(BrowserProcess::UpdateData);
}

// Writes the given fields into the object first, because updateWorkspace stores the object as a
// whole, and takes them back when the file refuses. With the name "A" and the field name "B",
// before holds "A"; after a refusal the workspace is called "A" again and the result is false.
bool WorkspaceOps::saveWorkspace(const QVariant& object, const QVariantMap& fields)
{
    Workspace* workspace = objectOf<Workspace>(object);
    if (!workspace)
        return false;
    // Taken before the edit, so a message names the workspace as the user knew it even when the
    // name is what changes.
    const QString what = tr("workspace %1").arg(workspace->name());
    // What the workspace held before, to put back when the file refuses.
    QVariantMap before;
    // The image is set from a string but kept and put back as bytes, so it needs its own copy
    // beside the property map.
    const QByteArray image = workspace->imageByteArray();
    Proxy* proxy = workspace->proxy();
    // "proxy" and "image" have setters that need a conversion; any other key must be the name of a
    // property. An unknown key is logged and skipped, and the remaining fields are still saved.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (it.key() == QLatin1String("proxy")) {
            workspace->setProxy(objectOf<Proxy>(it.value()));
        } else if (it.key() == QLatin1String("image")) {
            workspace->setImage(it.value().toString());
        } else if (workspace->metaObject()->indexOfProperty(it.key().toLatin1().constData()) >= 0) {
            // Read before the property is written, or the old value would be lost.
            before.insert(it.key(), workspace->property(it.key().toLatin1().constData()));
            workspace->setProperty(it.key().toLatin1().constData(), it.value());
        } else {
            qCWarning(lcWorkspaces) << "WorkspaceOps::saveWorkspace no field" << it.key();
        }
    }
    if (m_database && !m_check(m_database->updateWorkspace(workspace), what)) {
        // The map holds only what the loop has overwritten; image and proxy are put back only when
        // the caller gave them.
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            workspace->setProperty(it.key().toLatin1().constData(), it.value());
        if (fields.contains(QStringLiteral("image")))
            workspace->setImageByteArray(image);
        if (fields.contains(QStringLiteral("proxy")))
            workspace->setProxy(proxy);
        return false;
    }
    updateAll(BrowserProcess::UpdateData);
    return true;
}

// The steps keep an order: the row leaves the file, holders of its resources let go, browser and
// view end, the list drops the entry, and the object is freed last.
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
    // It leaves the page only once its row has left the file: a refused
    // delete keeps showing what is still stored, and says so.
    if (m_database
        && !m_check(m_database->deleteWorkspace(workspace->id()), tr("removal of workspace %1").arg(workspace->name())))
        return;
    // A copy of the list, so the loop stays valid whatever the host does to it in resourceGone.
    const QVariantList resources = workspace->resources();
    for (const QVariant& entry : resources) {
        m_host->resourceGone(objectOf<Resource>(entry));
    }
    // The clean-up this starts may outlast the workspace: it waits for the browser with its own
    // copy of the id.
    workspace->Destroy(Enum::Destroy);
    for (int i = 0; i < m_workspaces.size(); ++i) {
        if (objectOf<Workspace>(m_workspaces.at(i)) == workspace) {
            m_workspaces.removeAt(i);
            break;
        }
    }
    // The lists let go of it now; delegates still bound to it are gone
    // before the object is.
    emit workspacesChanged();
    workspace->deleteLater();
    updateAll(BrowserProcess::UpdateData);
}

// Gives the resource its workspace but does not put it into that workspace's list. saveResource
// therefore finds it unlisted and stores it whole; addResource lists it. With a parent that is no
// workspace, saveResource refuses it.
QVariant WorkspaceOps::createResource(const QVariant& parent, bool isGroup)
{
    auto* resource = new Resource(m_owner);
    resource->setIsGroup(isGroup);
    resource->setWorkspace(objectOf<WorkspaceBase>(parent));
    return QVariant::fromValue(resource);
}

// Stores an edit of a resource and its headers in one transaction. Fields may carry a map "opened"
// with the values the dialog started from. Each header is a map with id, name and value, and
// optionally openedName, openedValue and removed. A listed resource is changed in memory only
// after the commit; an unlisted one is changed first and put back on failure. False means that the
// edit was not stored.
bool WorkspaceOps::saveResource(const QVariant& resourceObject, const QVariantMap& fields, const QVariantList& headers)
{
    Resource* resource = objectOf<Resource>(resourceObject);
    if (!resource || !m_database)
        return false;
    WorkspaceBase* workspace = resource->workspace();
    // Nothing is edited from a list that could not be read, or read again:
    // its stored entries would be taken for missing ones.
    if ((workspace && !workspace->resourcesRead()) || !resource->headersRead()) {
        qCWarning(lcWorkspaces) << "WorkspaceOps::saveResource the stored entries of" << resource->id()
                                << "could not be read; nothing is stored";
        return false;
    }
    // That read found the entry gone: it was announced, and nothing is left to store.
    if (!resource->workspace()) {
        qCWarning(lcWorkspaces) << "WorkspaceOps::saveResource" << resource->id()
                                << "was removed elsewhere; not stored again";
        return false;
    }
    // Being in the list is what tells a stored entry from a new one, and it decides between
    // writing single fields and writing the whole object.
    const bool listed = workspace->resources().contains(QVariant::fromValue(resource));
    // What the user changed: a field the dialog shows as it was when it
    // opened is not written, whatever the row holds now.
    const QVariantMap opened = fields.value(QStringLiteral("opened")).toMap();
    QVariantMap changed;
    // A field without an opened value counts as changed. With name "A" opened and "B" given, and
    // value "v" in both, changed holds only the name "B".
    for (const QString& field : kResourceFields)
        if (fields.contains(field) && (!opened.contains(field) || opened.value(field) != fields.value(field)))
            changed.insert(field, fields.value(field));
    // Fields and headers share this transaction, so a header that cannot be written also takes the
    // field changes back.
    if (!m_database->beginTransaction()) {
        qCWarning(lcWorkspaces) << "WorkspaceOps::saveResource could not begin a transaction for" << resource->id()
                                << m_database->lastFailureText();
        return false;
    }

    // A listed entry was stored: only the fields the user changed are
    // written, so whatever a browser changed meanwhile stays. When its row
    // is gone, something else removed it, and the edit must not bring it
    // back: the reload lets every holder go of it.
    bool ok = true;
    QVariantMap before;
    if (listed) {
        // Set to false by the update when no row has this id. That is not a failure of the file,
        // so it is told apart from ok.
        bool stored = true;
        ok = m_database->updateResourceFields(resource->id(), changed, stored);
        if (ok && !stored) {
            m_database->rollbackTransaction();
            qCWarning(lcWorkspaces) << "WorkspaceOps::saveResource" << resource->id()
                                    << "was removed elsewhere; not stored again";
            // Only after the rollback, so the reload does not read inside the open transaction.
            m_database->loadWorkspace(workspace, m_proxies(), m_owner);
            return false;
        }
    } else {
        // A new entry is stored whole; nobody shows it yet.
        before = resourceFieldsOf(resource);
        // The object is filled before the write, because updateResource reads the fields from it;
        // before holds what a failure puts back.
        applyResourceFields(resource, changed);
        ok = m_database->updateResource(resource);
    }

    // The header changes the user made, and only those: a header the
    // dialog never saw stays, and one no longer stored is not made again.
    struct HeaderChange
    {
        // Empty for a header the dialog added, which has no row yet.
        QString id;
        QVariantMap fields;
        // Belongs to this change until the commit; afterwards the resource takes it over, and on
        // failure it is deleted.
        ObjectBase* added = nullptr;
        bool removed = false;
        // False when the header's row was gone at the time of the update; the header then leaves
        // the memory too.
        bool stored = true;
    };
    QList<HeaderChange> changes;
    for (const QVariant& entry : headers) {
        if (!ok)
            break;
        const QVariantMap map = entry.toMap();
        HeaderChange change;
        change.id = map.value(QStringLiteral("id")).toString();
        // A row the dialog shows as it opened is no change.
        const QList<QPair<QString, QString>> keys = {{QStringLiteral("name"), QStringLiteral("openedName")},
                                                     {QStringLiteral("value"), QStringLiteral("openedValue")}};
        // With an id, only a value that differs from its opened one is taken: name "Accept"
        // unchanged and value "x" turned into "y" give just the value. A new header takes both, as
        // it has nothing to compare with.
        for (const auto& [key, openedKey] : keys)
            if (map.contains(key)
                && (change.id.isEmpty() || !map.contains(openedKey)
                    || map.value(openedKey).toString() != map.value(key).toString()))
                change.fields.insert(key, map.value(key).toString());
        const bool removed = !change.id.isEmpty() && map.value(QStringLiteral("removed")).toBool();
        // A stored header that is neither removed nor changed costs no write and does not raise
        // headersChanged.
        if (!change.id.isEmpty() && !removed && change.fields.isEmpty())
            continue;
        if (change.id.isEmpty()) {
            change.added = new ObjectBase();
            change.added->setName(change.fields.value(QStringLiteral("name")).toString());
            change.added->setValue(change.fields.value(QStringLiteral("value")).toString());
            ok = m_database->updateHeader(resource->id(), change.added);
        } else if (removed) {
            change.removed = true;
            ok = m_database->deleteHeader(change.id);
        } else {
            ok = m_database->updateHeaderFields(change.id, change.fields, change.stored);
        }
        // Appended even when its write failed, so the failure path finds the added header and
        // frees it.
        changes.append(change);
    }
    // The commit is tried only when each write succeeded, and its own failure counts like that of
    // a write.
    ok = ok && m_database->commitTransaction();
    if (!ok) {
        // A failure can leave the transaction open or already ended, so it is asked for before it
        // is rolled back.
        if (m_database->isInTransaction())
            m_database->rollbackTransaction();
        qCWarning(lcWorkspaces) << "WorkspaceOps::saveResource could not store" << resource->id()
                                << m_database->lastFailureText();
        // Memory keeps what it held before the edit: nothing shows as saved that is not.
        for (const HeaderChange& change : qAsConst(changes))
            delete change.added;
        if (!listed)
            applyResourceFields(resource, before);
        return false;
    }

    // Stored: the objects follow what was written.
    if (listed)
        applyResourceFields(resource, changed);
    bool headersChanged = false;
    for (const HeaderChange& change : qAsConst(changes)) {
        if (change.added) {
            // From here the resource owns the header and frees it with itself.
            change.added->setParent(resource);
            resource->addHeader(change.added);
            headersChanged = true;
            continue;
        }
        ObjectBase* header = headerById(resource, change.id);
        // The row was handled, but no object in memory stands for it, so there is nothing to
        // update.
        if (!header)
            continue;
        // Removed by the user or already gone from the file: for the memory both mean the same.
        if (change.removed || !change.stored) {
            resource->takeHeader(header);
            header->deleteLater();
        } else {
            if (change.fields.contains(QStringLiteral("name")))
                header->setName(change.fields.value(QStringLiteral("name")).toString());
            if (change.fields.contains(QStringLiteral("value")))
                header->setValue(change.fields.value(QStringLiteral("value")).toString());
        }
        headersChanged = true;
    }
    // One signal for all changes, after the last one, so a listener sees the finished list.
    if (headersChanged)
        emit resource->headersChanged();
    return true;
}

// Puts a resource next to a given entry, or at position 1 of its own workspace when there is none.
// For an entry at 4, offset 1 gives 5, directly behind it, and offset 0 gives 4, so the entry
// itself moves back by one. The entry need not be a group: regroupResource passes plain resources
// too. Nothing is stored here; that is left to the caller.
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
    // Keeps the position inside the list: an empty list turns 1 into 0, and an entry that is not
    // found gives -1, which with offset 0 becomes 0.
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
    // A group is placed by the workspace itself, and a given group object is ignored, as groups
    // are not nested.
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
    // The empty variant names no group to go under. Whether the entry is listed as a group follows
    // from its own isGroup flag, not from this call.
    addResource(workspaceObject, resourceObject, QVariant());
}

void WorkspaceOps::changeResourceGroup(Resource* resource, Resource* group)
{
    if (!resource || !resource->workspace())
        return;
    WorkspaceBase* workspace = resource->workspace();
    const QString what = tr("move of resource %1").arg(resource->name());
    // The order of a list that was not fully read would be stored without the missing entries, so
    // the move is refused and reported.
    if (!workspace->resourcesRead()) {
        m_check(false, what);
        return;
    }
    ListSnapshot before;
    before.take(workspace);
    // Removed before the new position is looked up, so the index fits the shortened list. In P, a,
    // G, b moving a under G first leaves P, G, b; G is at 1, and a goes in at 2, giving P, G, a,
    // b.
    workspace->removeResource(resource);
    insertResource(resource, group, 1);
    // A refused order leaves the list as stored.
    if (m_database && !m_check(m_database->updateResourceSequence(workspace->resources()), what))
        before.restore();
}

void WorkspaceOps::changeResourceGroup(const QVariant& resourceObject, const QVariant& groupObject)
{
    Resource* resource = objectOf<Resource>(resourceObject);
    if (!resource)
        return;
    // The overload for pointers moves and stores but tells no browser; that is done here.
    changeResourceGroup(resource, objectOf<Resource>(groupObject));
    if (Workspace* workspace = qobject_cast<Workspace*>(resource->workspace()))
        workspace->update(BrowserProcess::UpdateData);
}

// Without doDelete the resource only leaves its list: object and row stay, and the new order is
// stored. With doDelete the row goes as well, and the object is freed once the file has accepted
// it. With notify false the running browser is not told, which leaves that to the caller.
void WorkspaceOps::removeResource(Resource* delResource, bool doDelete, bool notify)
{
    if (!delResource)
        return;
    WorkspaceBase* workspace = delResource->workspace();
    if (!doDelete) {
        if (workspace) {
            workspace->removeResource(delResource);
            if (notify) {
                if (auto* ws = qobject_cast<Workspace*>(workspace))
                    ws->update(BrowserProcess::UpdateData);
            }
            storeResourceOrder(workspace);
        }
        return;
    }
    const QString what =
        (delResource->isGroup() ? tr("removal of group %1") : tr("removal of resource %1")).arg(delResource->name());
    // With no file that could refuse, the entry leaves list and memory at once.
    if (!m_database) {
        if (workspace)
            workspace->removeResource(delResource);
        deleteResource(delResource);
        return;
    }
    // The row and the order of what stays go in one batch, and the entry
    // leaves the page only once its row has left the file: a refused delete
    // keeps showing what is still stored, and says so.
    if (workspace && !workspace->resourcesRead()) {
        m_check(false, what);
        return;
    }
    ListSnapshot before;
    if (workspace)
        before.take(workspace);
    // If the batch cannot begin, ok is false from the start: no row is touched, and the path below
    // reports the refusal.
    const bool batch = m_database->beginBatch();
    bool ok = batch && m_database->deleteResource(delResource->id());
    if (ok && workspace) {
        // Taken out between the two writes, because the order to be stored is that of the list
        // without it.
        workspace->removeResource(delResource);
        ok = m_database->updateResourceSequence(workspace->resources());
    }
    if (batch)
        ok = m_database->endBatch(ok) && ok;
    if (!ok) {
        // The snapshot is empty for a resource without a workspace, and restoring it then does
        // nothing.
        before.restore();
        m_check(false, what);
        return;
    }
    if (notify)
        if (auto* ws = qobject_cast<Workspace*>(workspace))
            ws->update(BrowserProcess::UpdateData);
    // Called only after the file has accepted the removal, and before the object is freed, so
    // holders still let go of a living object.
    m_host->resourceGone(delResource);
    // Its list has already signalled the removal; rows still bound to it
    // go before the object does.
    delResource->deleteLater();
}

// Takes the resource out of no list; the caller must have done so before, as removeResource does
// when there is no database.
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
    // Has no parent, and the variant holds just the pointer: whoever takes the list must also take
    // care of freeing its objects.
    auto* object = new ObjectBase();
    object->setName(name);
    object->setValue(value);
    list.append(QVariant::fromValue(object));
}

void WorkspaceOps::regroupResource(const QVariant& regroupObject, const QVariant& positionObject)
{
    // The drop runs 100 ms later; anything deleted meanwhile makes it a no-op.
    QPointer<Resource> dragged(objectOf<Resource>(regroupObject));
    // The drop target is either a resource or a workspace, so at most one of these two pointers is
    // set.
    QPointer<Resource> target(objectOf<Resource>(positionObject));
    QPointer<Workspace> targetWorkspace(objectOf<Workspace>(positionObject));
    // Noted now, because later a null target alone would not tell a deleted resource from a drop
    // onto a workspace.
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
        // A drop onto itself changes nothing.
        if (toResource && dragged.data() == target.data())
            return;
        // Read when the drop runs and not when it was asked for, as either entry may have changed
        // its workspace in between.
        WorkspaceBase* source = dragged->workspace();
        WorkspaceBase* destination = toResource ? target->workspace() : targetWorkspace.data();
        if (!source || !destination)
            return;
        const QString what = tr("move of %1").arg(dragged->name());
        // Moved only between lists that hold what is stored.
        if (!source->resourcesRead() || !destination->resourcesRead()) {
            qCWarning(lcWorkspaces) << "WorkspaceOps::regroupResource refused: a list could not be read";
            c->m_check(false, what);
            return;
        }
        QList<Resource*> members;
        // Collected while the list is still whole. The members travel with their group; a single
        // resource has none.
        if (dragged->isGroup())
            members = source->collectResourcesOfGroup(dragged);
        // A group dropped onto one of its own members has nowhere to go.
        if (toResource && members.contains(target.data()))
            return;
        DatabaseWrapper* database = c->m_database;
        // The write lock first: a file another program holds refuses the
        // drop before anything moves, after one wait.
        const bool batch = database && database->beginBatch();
        if (database && !batch) {
            c->m_check(false, what);
            return;
        }
        ListSnapshot before;
        // Both lists are taken before the first removal, as an entry may leave one for the other.
        before.take(source);
        before.take(destination);
        source->setIsImporting(true);
        destination->setIsImporting(true);
        source->removeResource(dragged);
        for (Resource* m : qAsConst(members))
            source->removeResource(m);
        if (toResource) {
            // The dragged entry takes the target's place, and each member goes behind the one
            // before it, which keeps their order. G with a and b dropped on t gives G, t, then G,
            // a, t, then G, a, b, t.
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
        // Both lists' order in one batch: the move is stored whole or the
        // lists go back to what is stored.
        bool ok = true;
        // Without a database ok stays true, and the move holds in memory only.
        if (batch) {
            ok = database->updateResourceSequence(source->resources());
            // Inside one workspace the first write already covers the whole order.
            if (ok && destination != source)
                ok = database->updateResourceSequence(destination->resources());
            ok = database->endBatch(ok) && ok;
        }
        if (!ok)
            before.restore();
        // Cleared after a possible restore and ahead of the return below, so neither outcome
        // leaves a list marked as importing.
        destination->setIsImporting(false);
        source->setIsImporting(false);
        if (!ok) {
            c->m_check(false, what);
            return;
        }
        auto notify = [](WorkspaceBase* w) {
            if (auto* ws = qobject_cast<Workspace*>(w))
                ws->update(BrowserProcess::UpdateData);
        };
        // A move inside one workspace tells its browser once.
        notify(source);
        if (destination != source)
            notify(destination);
    });
}

// Zero-based number of the group that the resource stands under, found by counting the groups
// before it. In G1, a, G2, b the result is 0 for a and 1 for b. A group is not counted for itself,
// so G2 gives 0 and G1 gives -1. A resource that is not listed gets the number of the last group.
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
// For a resource its workspace, which may be null; for a workspace the workspace itself; null for
// anything else.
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
    // The null test matters: two empty variants would otherwise count as equal.
    if (a && a == b)
        return true;
    Resource* dragged = objectOf<Resource>(regroupObject);
    WorkspaceBase* target = targetWorkspaceOf(positionObject);
    return dragged && target && dragged->workspace() == target;
}

// Tells whether a drop would bring a name into another workspace that is already used there. Moves
// inside one workspace are no duplicates, since the name found would be the entry's own.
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
    // Resources are compared with resources and groups with groups, so a resource may share its
    // name with a group.
    if (!dragged->isGroup())
        return Util::hasDuplicate(names, dragged->name()) != nullptr;
    // One clashing member is enough; the group's own name is looked at last. A group "Mail"
    // holding "Inbox" clashes with a target that has either a group "Mail" or a resource "Inbox".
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
    // Sorted whether or not there is a database, and the page hears of it through the delayed
    // signal.
    sortByRating();
}

// The geometry is that of the asking side and is used only when the workspace has to be shown; the
// foot then starts expanded, while openWorkspace starts it collapsed. For a running workspace the
// message goes on unchanged, provided its browser is connected.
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
    // An id that is no longer listed is ignored, as a browser may still speak for a workspace that
    // was just deleted.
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
    // Loops over a copy of the list, so the loop stays valid if stopping a browser leads to a
    // change of m_workspaces.
    for (const QVariant& v : QVariantList(m_workspaces))
        if (Workspace* workspace = qobject_cast<Workspace*>(v.value<QObject*>()))
            workspace->Destroy(Enum::None);
}

// Lets go of the proxies in memory only: no database call is made here, so the choice of proxy in
// the file is not rewritten.
void WorkspaceOps::releaseProxies()
{
    for (const QVariant& v : QVariantList(m_workspaces))
        if (WorkspaceBase* workspace = qobject_cast<WorkspaceBase*>(v.value<QObject*>()))
            if (workspace->proxy())
                workspace->setProxy(nullptr);
}
