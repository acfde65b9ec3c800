#include "workspacebase.h"

#include "hash.h"
#include "proxy.h"
#include "resource.h"
#include "util.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <cmath>

const QString WorkspaceBase::UngroupedName = QStringLiteral("Ungrouped");

namespace {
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

WorkspaceBase::~WorkspaceBase()
{
    m_resourceGroups.clear();
    Util::freeVariantList(m_resources);
}

void WorkspaceBase::emitUnlessImporting(void (WorkspaceBase::*signal)())
{
    if (!m_isImporting)
        (this->*signal)();
}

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

QVariantList WorkspaceBase::resources() const
{
    ensureResources();
    return m_resources;
}

QVariantList WorkspaceBase::resourceGroups() const
{
    ensureResources();
    return m_resourceGroups;
}

void WorkspaceBase::setResourceLoader(std::function<void(WorkspaceBase*)> loader)
{
    m_resourceLoader = std::move(loader);
}

void WorkspaceBase::ensureResources() const
{
    if (!m_resourceLoader)
        return;
    // Taken out first: the loader itself reads the (placeholder) list.
    const std::function<void(WorkspaceBase*)> loader = std::move(m_resourceLoader);
    m_resourceLoader = nullptr;
    auto* self = const_cast<WorkspaceBase*>(this);
    const bool wasImporting = self->m_isImporting;
    self->m_isImporting = true;
    loader(self);
    self->m_isImporting = wasImporting;
}

void WorkspaceBase::setResources(const QVariantList& resources)
{
    ensureResources();
    if (m_resources == resources)
        return;
    m_resources = resources;
    emit resourcesChanged();
}

void WorkspaceBase::setResourceGroups(const QVariantList& groups)
{
    ensureResources();
    if (m_resourceGroups == groups)
        return;
    m_resourceGroups = groups;
    emit resourceGroupsChanged();
}

void WorkspaceBase::setProxy(Proxy* proxy)
{
    m_proxy = proxy;
    emit proxyChanged();
}

void WorkspaceBase::setIsImporting(bool importing)
{
    m_isImporting = importing;
    if (!importing) {
        emit resourcesChanged();
        emit resourceGroupsChanged();
    }
}

void WorkspaceBase::addResource(Resource* resource)
{
    ensureResources();
    if (!resource)
        return;
    adopt(resource);
    m_resources.append(QVariant::fromValue(resource));
    emitUnlessImporting(&WorkspaceBase::resourcesChanged);
    if (resource->isGroup()) {
        m_resourceGroups.append(QVariant::fromValue(resource));
        emitUnlessImporting(&WorkspaceBase::resourceGroupsChanged);
    }
}

void WorkspaceBase::adopt(Resource* resource)
{
    // Still listed by the workspace it comes from: take it out there, or both
    // lists would free it.
    WorkspaceBase* previous = resource->workspace();
    if (previous && previous != this)
        previous->removeResource(resource);
    if (resource->parent() != this)
        resource->setParent(this);
    resource->setWorkspace(this);
}

void WorkspaceBase::insertResource(int index, Resource* resource)
{
    ensureResources();
    if (!resource)
        return;
    adopt(resource);
    m_resources.insert(qBound(0, index, int(m_resources.size())), QVariant::fromValue(resource));
    emitUnlessImporting(&WorkspaceBase::resourcesChanged);
    if (resource->isGroup()) {
        rebuildGroups();
        emitUnlessImporting(&WorkspaceBase::resourceGroupsChanged);
    }
}

void WorkspaceBase::rebuildGroups()
{
    m_resourceGroups.clear();
    for (const QVariant& entry : qAsConst(m_resources)) {
        const Resource* resource = entry.value<Resource*>();
        if (resource && resource->isGroup())
            m_resourceGroups.append(entry);
    }
}

void WorkspaceBase::removeResource(Resource* resource)
{
    ensureResources();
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

void WorkspaceBase::addUngroupedGroup()
{
    auto* group = new Resource(QString(), this);
    group->setName(UngroupedName);
    group->setIsGroup(true);
    group->setWorkspace(this);
    m_resources.append(QVariant::fromValue(group));
    m_resourceGroups.append(QVariant::fromValue(group));
}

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
    ensureResources();
    QVariantList result;
    for (const QVariant& entry : m_resources) {
        const Resource* resource = entry.value<Resource*>();
        if (resource && !resource->isGroup())
            result.append(entry);
    }
    return result;
}

QList<Resource*> WorkspaceBase::collectResourcesOfGroup(Resource* group) const
{
    ensureResources();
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

Resource* WorkspaceBase::ungroupedGroup() const
{
    ensureResources();
    for (const QVariant& entry : m_resources) {
        Resource* resource = entry.value<Resource*>();
        if (resource && resource->isGroup() && resource->id().isEmpty())
            return resource;
    }
    return nullptr;
}

void WorkspaceBase::replaceResources(const QList<Resource*>& entries)
{
    ensureResources();
    Resource* placeholder = ungroupedGroup();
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
        m_resources = QVariantList{m_resourceGroups.value(0)};
    }
    for (Resource* resource : entries) {
        if (!resource)
            continue;
        if (resource->parent() != this)
            resource->setParent(this);
        resource->setWorkspace(this);
        m_resources.append(QVariant::fromValue(resource));
    }
    rebuildGroups();
    emitUnlessImporting(&WorkspaceBase::resourcesChanged);
    emitUnlessImporting(&WorkspaceBase::resourceGroupsChanged);
    for (Resource* resource : qAsConst(vanished)) {
        emit resourceRemoved(resource);
        resource->deleteLater();
    }
}

QString WorkspaceBase::crc() const
{
    return QStringLiteral("W") + Hash::crc(id());
}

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
    const quint64 bits = QRandomGenerator::global()->generate64() >> 11;
    setOverrideFingerprintSeed(double(bits) * std::ldexp(1.0, -53));
}
