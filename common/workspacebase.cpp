/*
 * Holds the settings of a workspace and its resources, a flat list in which each group heading is
 * followed by its members. The list may be filled late: a loader is stored and runs when the list
 * is first needed, through resourcesRead, which the list methods call before they work.
 * m_resourceGroups repeats the headings of m_resources and shares their pointers; only m_resources
 * is used to free them. While importing, most change signals are held back, and
 * setIsImporting(false) then announces both lists.
 */
#include "workspacebase.h"

#include "hash.h"
#include "logcommon.h"
#include "proxy.h"
#include "resource.h"
#include "util.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTimer>
#include <cmath>

// Only the displayed name: ungroupedGroup recognises this heading by its empty id.
const QString WorkspaceBase::UngroupedName = QStringLiteral("Ungrouped");

namespace {
// NaN differs even from itself, so a setter given NaN does not stop at its equality check.
bool sameDouble(double a, double b)
{
    return !std::isnan(a) && !std::isnan(b) && a == b;
}
} // namespace

WorkspaceBase::WorkspaceBase(QObject* parent)
    : BrowserInstanceBase(parent)
{
    addUngroupedGroup();
}

WorkspaceBase::WorkspaceBase(QObject* parent, const QString& storedId)
    : BrowserInstanceBase(parent, storedId)
{
    addUngroupedGroup();
}

// The groups are pointers into m_resources, so they are dropped first and each object is freed
// once. The member is used directly, as resources() could start the loader during destruction.
WorkspaceBase::~WorkspaceBase()
{
    m_resourceGroups.clear();
    Util::freeVariantList(m_resources);
}

// The value is stored in any case; only the signal is left out. The end of an import announces
// just the two lists, so a property set meanwhile has to be read again by whoever shows it.
void WorkspaceBase::emitUnlessImporting(void (WorkspaceBase::*signal)())
{
    if (!m_isImporting)
        (this->*signal)();
}

// This setter and those like it below return early on an equal value, so writing back what was
// just read raises no signal.
void WorkspaceBase::setIsLocalPasswordManager(bool local)
{
    if (m_isLocalPasswordManager == local)
        return;
    m_isLocalPasswordManager = local;
    emitUnlessImporting(&WorkspaceBase::isLocalPasswordManagerChanged);
}

void WorkspaceBase::setPasswordManager(const QString& passwordManager)
{
    if (m_passwordManager == passwordManager)
        return;
    m_passwordManager = passwordManager;
    emitUnlessImporting(&WorkspaceBase::passwordManagerChanged);
}

void WorkspaceBase::setLogoType(int logoType)
{
    if (m_logoType == logoType)
        return;
    m_logoType = logoType;
    emitUnlessImporting(&WorkspaceBase::logoTypeChanged);
}

void WorkspaceBase::setProxyEnabled(bool enabled)
{
    if (m_proxyEnabled == enabled)
        return;
    m_proxyEnabled = enabled;
    emitUnlessImporting(&WorkspaceBase::proxyEnabledChanged);
}

void WorkspaceBase::setAddLocationFingerprint(bool add)
{
    if (m_addLocationFingerprint == add)
        return;
    m_addLocationFingerprint = add;
    emitUnlessImporting(&WorkspaceBase::addLocationFingerprintChanged);
}

void WorkspaceBase::setOverrideFingerprint(bool override)
{
    if (m_overrideFingerprint == override)
        return;
    m_overrideFingerprint = override;
    emitUnlessImporting(&WorkspaceBase::overrideFingerprintChanged);
}

void WorkspaceBase::setOverrideLocation(bool override)
{
    if (m_overrideLocation == override)
        return;
    m_overrideLocation = override;
    emitUnlessImporting(&WorkspaceBase::overrideLocationChanged);
}

void WorkspaceBase::setAutoRegex(bool autoRegex)
{
    if (m_autoRegex == autoRegex)
        return;
    m_autoRegex = autoRegex;
    emitUnlessImporting(&WorkspaceBase::autoRegexChanged);
}

void WorkspaceBase::setOverrideFingerprintSeed(double seed)
{
    if (sameDouble(m_overrideFingerprintSeed, seed))
        return;
    m_overrideFingerprintSeed = seed;
    // The label comes from the seed as text with six significant digits: 0.123456789 is hashed as
    // "0.123457", so seeds that agree that far share a label. It is set before the seed's own
    // signal, so a listener to that signal finds both up to date.
    const QString digest = QString::fromLatin1(
        QCryptographicHash::hash(QString::number(seed, 'g', 6).toUtf8(), QCryptographicHash::Md5).toHex());
    setOverrideFingerprintSeedHashTruncated(digest.left(3) + QStringLiteral("...") + digest.right(3));
    emitUnlessImporting(&WorkspaceBase::overrideFingerprintSeedChanged);
}

void WorkspaceBase::setOverrideLat(double lat)
{
    if (sameDouble(m_overrideLat, lat))
        return;
    m_overrideLat = lat;
    emitUnlessImporting(&WorkspaceBase::overrideLatChanged);
}

void WorkspaceBase::setOverrideLon(double lon)
{
    if (sameDouble(m_overrideLon, lon))
        return;
    m_overrideLon = lon;
    emitUnlessImporting(&WorkspaceBase::overrideLonChanged);
}

void WorkspaceBase::setOverrideFingerprintSeedHashTruncated(const QString& text)
{
    if (m_overrideFingerprintSeedHashTruncated == text)
        return;
    m_overrideFingerprintSeedHashTruncated = text;
    emitUnlessImporting(&WorkspaceBase::overrideFingerprintSeedHashTruncatedChanged);
}

// May run the loader although it is const. The caller gets a list of its own, but the resources in
// it still belong to the workspace. After a failed read it holds just what is there already.
QVariantList WorkspaceBase::resources() const
{
    resourcesRead();
    return m_resources;
}

QVariantList WorkspaceBase::resourceGroups() const
{
    resourcesRead();
    return m_resourceGroups;
}

// Stores the loader without running it. It is called with this workspace and returns whether the
// read worked.
void WorkspaceBase::setResourceLoader(ResourceLoader loader)
{
    m_resourceLoader = std::move(loader);
}

// True when the list can be used. A failed read gives false, and the next call tries again.
bool WorkspaceBase::resourcesRead() const
{
    // The loader itself builds the list through the usual members.
    if (!m_resourceLoader || m_readingResources)
        return true;
    auto* self = const_cast<WorkspaceBase*>(this);
    // A copy: a failed read keeps the loader for the next ask.
    const ResourceLoader loader = m_resourceLoader;
    // Set before the loader runs: its calls to addResource or replaceResources come back here and
    // must pass instead of starting a second read.
    m_readingResources = true;
    // The loader's changes stay silent, since a signal would reach listeners while a getter is
    // still at work. The old value is put back because the read may happen within an import.
    const bool wasImporting = m_isImporting;
    self->m_isImporting = true;
    const bool ok = loader(self);
    self->m_isImporting = wasImporting;
    m_readingResources = false;
    if (!ok) {
        // Warns on the first failure only, as each later ask repeats the attempt.
        if (!m_resourceReadFailed)
            qCWarning(lcCommon).noquote()
                << "WorkspaceBase::resources the list of" << name() << "could not be read; it stays unread";
        m_resourceReadFailed = true;
        return false;
    }
    // From now on the check at the top returns at once.
    m_resourceLoader = nullptr;
    if (m_resourceReadFailed) {
        // Someone holds the unread list from the failed try: told once the
        // asking caller has its answer.
        m_resourceReadFailed = false;
        // With the workspace as context object, the call is dropped if the workspace is deleted
        // before it runs.
        QTimer::singleShot(0, self, [self]() {
            emit self->resourcesChanged();
            emit self->resourceGroupsChanged();
        });
    }
    return true;
}

// True means that the caller must stop. Changing a list that is still unread would leave the
// loader to run later on top of that change.
bool WorkspaceBase::refuseUnread(const char* operation) const
{
    if (resourcesRead())
        return false;
    qCWarning(lcCommon).noquote() << "WorkspaceBase::" + QLatin1String(operation) << "refused: the list of" << name()
                                  << "could not be read";
    return true;
}

// Stores the list just as given: it adopts and frees nothing and does not touch the groups, which
// setResourceGroups sets separately. The signal is sent during an import too.
void WorkspaceBase::setResources(const QVariantList& resources)
{
    if (refuseUnread("setResources"))
        return;
    if (m_resources == resources)
        return;
    m_resources = resources;
    emit resourcesChanged();
}

void WorkspaceBase::setResourceGroups(const QVariantList& groups)
{
    if (refuseUnread("setResourceGroups"))
        return;
    if (m_resourceGroups == groups)
        return;
    m_resourceGroups = groups;
    emit resourceGroupsChanged();
}

// Signals on every call, even for the same proxy or during an import.
void WorkspaceBase::setProxy(Proxy* proxy)
{
    m_proxy = proxy;
    emit proxyChanged();
}

// Ending an import announces both lists whether or not they changed; starting one is silent.
void WorkspaceBase::setIsImporting(bool importing)
{
    m_isImporting = importing;
    if (!importing) {
        emit resourcesChanged();
        emit resourceGroupsChanged();
    }
}

// Takes over ownership. The resource must not be listed here already: it would appear twice and
// later be freed twice. Since position decides membership, a plain resource added at the end joins
// the last group.
void WorkspaceBase::addResource(Resource* resource)
{
    if (!resource || refuseUnread("addResource"))
        return;
    adopt(resource);
    m_resources.append(QVariant::fromValue(resource));
    emitUnlessImporting(&WorkspaceBase::resourcesChanged);
    if (resource->isGroup()) {
        // Appending is enough to keep the order here, because the new group is also last in
        // m_resources; insertResource has to rebuild.
        m_resourceGroups.append(QVariant::fromValue(resource));
        emitUnlessImporting(&WorkspaceBase::resourceGroupsChanged);
    }
}

void WorkspaceBase::adopt(Resource* resource)
{
    // Still listed by the workspace it comes from: take it out there, or both
    // lists would free it.
    WorkspaceBase* previous = resource->workspace();
    // Must run before setWorkspace below, which overwrites the only hint to the former list.
    if (previous && previous != this)
        previous->removeResource(resource);
    if (resource->parent() != this)
        resource->setParent(this);
    resource->setWorkspace(this);
}

void WorkspaceBase::insertResource(int index, Resource* resource)
{
    if (!resource || refuseUnread("insertResource"))
        return;
    adopt(resource);
    // An index out of range is moved to the nearest end: in a list of 4, -5 becomes 0 and 99
    // becomes 4.
    m_resources.insert(qBound(0, index, int(m_resources.size())), QVariant::fromValue(resource));
    emitUnlessImporting(&WorkspaceBase::resourcesChanged);
    if (resource->isGroup()) {
        rebuildGroups();
        emitUnlessImporting(&WorkspaceBase::resourceGroupsChanged);
    }
}

// Derives the groups from m_resources in list order, without asking for a read or sending a
// signal.
void WorkspaceBase::rebuildGroups()
{
    m_resourceGroups.clear();
    for (const QVariant& entry : qAsConst(m_resources)) {
        const Resource* resource = entry.value<Resource*>();
        if (resource && resource->isGroup())
            m_resourceGroups.append(entry);
    }
}

// Only unlists the resource; it is not deleted and keeps its parent, so the caller has to place or
// free it. Unlike the adding methods it goes on after a failed read, with the entries that are
// there.
void WorkspaceBase::removeResource(Resource* resource)
{
    resourcesRead();
    if (!resource)
        return;
    auto removeFirst = [resource](QVariantList& list) {
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).value<Resource*>() == resource) {
                list.removeAt(i);
                return true;
            }
        }
        return false;
    };
    if (removeFirst(m_resources))
        emitUnlessImporting(&WorkspaceBase::resourcesChanged);
    if (resource->isGroup() && removeFirst(m_resourceGroups))
        emitUnlessImporting(&WorkspaceBase::resourceGroupsChanged);
}

// Puts one heading with an empty id into both lists. It writes the members directly and sends no
// signal, so the constructors can use it.
void WorkspaceBase::addUngroupedGroup()
{
    auto* group = new Resource(QString(), this);
    group->setName(UngroupedName);
    group->setIsGroup(true);
    group->setWorkspace(this);
    m_resources.append(QVariant::fromValue(group));
    m_resourceGroups.append(QVariant::fromValue(group));
}

// Deletes the resources at once, which makes pointers held elsewhere invalid, and starts again
// with a fresh heading. It sends no list signal itself.
void WorkspaceBase::freeResources()
{
    // Resources never read are not made just to be freed.
    m_resourceLoader = nullptr;
    m_resourceGroups.clear();
    Util::freeVariantList(m_resources);
    addUngroupedGroup();
}

QVariantList WorkspaceBase::collectNonGroupResources() const
{
    resourcesRead();
    QVariantList result;
    for (const QVariant& entry : m_resources) {
        const Resource* resource = entry.value<Resource*>();
        if (resource && !resource->isGroup())
            result.append(entry);
    }
    return result;
}

// Membership is by position. In Ungrouped, a, G1, b, c, G2 the group G1 is found at index 2 and
// gives b and c; G2 ends the walk.
QList<Resource*> WorkspaceBase::collectResourcesOfGroup(Resource* group) const
{
    resourcesRead();
    QList<Resource*> result;
    // A group that is not ours starts the walk at the placeholder heading,
    // which is a group itself: the answer is then empty.
    int start = -1;
    for (int i = 0; i < m_resources.size(); ++i) {
        if (m_resources.at(i).value<Resource*>() == group) {
            start = i;
            break;
        }
    }
    // Not listed here: the result is empty.
    if (start < 0)
        return result;
    for (int i = start + 1; i < m_resources.size(); ++i) {
        Resource* resource = m_resources.at(i).value<Resource*>();
        if (!resource)
            continue;
        if (resource->isGroup())
            break;
        result.append(resource);
    }
    return result;
}

// Finds the heading by its empty id and group flag, wherever it stands; its name plays no part.
Resource* WorkspaceBase::ungroupedGroup() const
{
    resourcesRead();
    for (const QVariant& entry : m_resources) {
        Resource* resource = entry.value<Resource*>();
        if (resource && resource->isGroup() && resource->id().isEmpty())
            return resource;
    }
    return nullptr;
}

// Makes the list the heading followed by entries, which must not contain the heading itself.
// Resources found again by pointer are kept; the others are announced, detached and deleted later.
void WorkspaceBase::replaceResources(const QList<Resource*>& entries)
{
    // This is what was read: a list still waiting for its loader needs none now.
    if (!m_readingResources) {
        // Dropped before ungroupedGroup is called, which would otherwise run the loader. During a
        // read the loader is kept, since resourcesRead decides on success whether to drop it.
        m_resourceLoader = nullptr;
        m_resourceReadFailed = false;
    }
    Resource* placeholder = ungroupedGroup();
    // Collected before the list is cleared, as nothing else here remembers the old entries.
    QList<Resource*> vanished;
    for (const QVariant& entry : qAsConst(m_resources)) {
        Resource* resource = entry.value<Resource*>();
        if (resource && resource != placeholder && !entries.contains(resource))
            vanished.append(resource);
    }
    m_resources.clear();
    if (placeholder) {
        m_resources.append(QVariant::fromValue(placeholder));
    } else {
        m_resourceGroups.clear();
        addUngroupedGroup();
        // addUngroupedGroup has filled both lists; this leaves the new heading as the only entry.
        m_resources = QVariantList{m_resourceGroups.value(0)};
    }
    for (Resource* resource : entries) {
        if (!resource)
            continue;
        adopt(resource);
        m_resources.append(QVariant::fromValue(resource));
    }
    // Only now is the list complete, so that both signals show lists that fit together.
    rebuildGroups();
    emitUnlessImporting(&WorkspaceBase::resourcesChanged);
    emitUnlessImporting(&WorkspaceBase::resourceGroupsChanged);
    for (Resource* resource : qAsConst(vanished)) {
        // Sent while the resource is still intact and has its workspace, but is no longer listed.
        // deleteLater keeps the pointer valid until control is back in the event loop, so
        // listeners can let go of it.
        emit resourceRemoved(resource);
        // Whatever still points at it cannot store it again.
        resource->setWorkspace(nullptr);
        resource->deleteLater();
    }
}

QString WorkspaceBase::crc() const
{
    return QStringLiteral("W") + Hash::crc(id());
}

// Compares ids, not pointers, so another object with the same id is found too. It searches the
// list passed in, not the workspace's own.
int WorkspaceBase::getObjectIndex(const QVariantList& list, const QVariant& object) const
{
    const ObjectBase* target = object.value<ObjectBase*>();
    if (!target)
        return -1;
    for (int i = 0; i < list.size(); ++i) {
        const ObjectBase* entry = list.at(i).value<ObjectBase*>();
        if (entry && entry->id() == target->id())
            return i;
    }
    return -1;
}

void WorkspaceBase::resetOverrideFingerprintSeed()
{
    // Dropping 11 of 64 bits leaves 53, as many as a double holds exactly. Scaled by 2^-53 they
    // give a value from 0 up to but not including 1: 2^52 becomes 0.5. The setter then renews the
    // label as well.
    const quint64 bits = QRandomGenerator::global()->generate64() >> 11;
    setOverrideFingerprintSeed(double(bits) * std::ldexp(1.0, -53));
}
