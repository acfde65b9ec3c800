#pragma once
// The stored part of a workspace: its browsing identity (proxy, location and
// fingerprint overrides, password manager, auto-matching, logo) and its flat
// resource list, which always begins with the "Ungrouped" placeholder group.
#include "browserinstancebase.h"

#include <functional>

class Proxy;
class Resource;
Q_MOC_INCLUDE("proxy.h")
Q_MOC_INCLUDE("resource.h")

class WorkspaceBase : public BrowserInstanceBase
{
    Q_OBJECT
    Q_PROPERTY(bool addLocationFingerprint READ addLocationFingerprint WRITE setAddLocationFingerprint NOTIFY
                   addLocationFingerprintChanged)
    Q_PROPERTY(bool proxyEnabled READ proxyEnabled WRITE setProxyEnabled NOTIFY proxyEnabledChanged)
    Q_PROPERTY(Proxy* proxy READ proxy WRITE setProxy NOTIFY proxyChanged)
    Q_PROPERTY(QVariantList resources READ resources WRITE setResources NOTIFY resourcesChanged)
    Q_PROPERTY(QVariantList resourceGroups READ resourceGroups WRITE setResourceGroups NOTIFY resourceGroupsChanged)
    Q_PROPERTY(int logoType READ logoType WRITE setLogoType NOTIFY logoTypeChanged)
    Q_PROPERTY(bool overrideFingerprint READ overrideFingerprint WRITE setOverrideFingerprint NOTIFY
                   overrideFingerprintChanged)
    Q_PROPERTY(bool autoRegex READ autoRegex WRITE setAutoRegex NOTIFY autoRegexChanged)
    Q_PROPERTY(bool overrideLocation READ overrideLocation WRITE setOverrideLocation NOTIFY overrideLocationChanged)
    Q_PROPERTY(double overrideFingerprintSeed READ overrideFingerprintSeed WRITE setOverrideFingerprintSeed NOTIFY
                   overrideFingerprintSeedChanged)
    Q_PROPERTY(double overrideLat READ overrideLat WRITE setOverrideLat NOTIFY overrideLatChanged)
    Q_PROPERTY(double overrideLon READ overrideLon WRITE setOverrideLon NOTIFY overrideLonChanged)
    Q_PROPERTY(QString overrideFingerprintSeedHashTruncated READ overrideFingerprintSeedHashTruncated WRITE
                   setOverrideFingerprintSeedHashTruncated NOTIFY overrideFingerprintSeedHashTruncatedChanged)
    Q_PROPERTY(bool isLocalPasswordManager READ isLocalPasswordManager WRITE setIsLocalPasswordManager NOTIFY
                   isLocalPasswordManagerChanged)
    Q_PROPERTY(QString passwordManager READ passwordManager WRITE setPasswordManager NOTIFY passwordManagerChanged)

public:
    static const QString UngroupedName; // "Ungrouped"

    explicit WorkspaceBase(QObject* parent = nullptr);
    // Made from a stored row: starts with the row's id.
    WorkspaceBase(QObject* parent, const QString& storedId);
    ~WorkspaceBase() override;

    bool isLocalPasswordManager() const { return m_isLocalPasswordManager; }
    void setIsLocalPasswordManager(bool local);
    QString passwordManager() const { return m_passwordManager; }
    void setPasswordManager(const QString& passwordManager);
    int logoType() const { return m_logoType; }
    void setLogoType(int logoType);
    bool proxyEnabled() const { return m_proxyEnabled; }
    void setProxyEnabled(bool enabled);
    bool addLocationFingerprint() const { return m_addLocationFingerprint; }
    void setAddLocationFingerprint(bool add);
    bool overrideFingerprint() const { return m_overrideFingerprint; }
    void setOverrideFingerprint(bool override);
    bool overrideLocation() const { return m_overrideLocation; }
    void setOverrideLocation(bool override);
    bool autoRegex() const { return m_autoRegex; }
    void setAutoRegex(bool autoRegex);
    double overrideFingerprintSeed() const { return m_overrideFingerprintSeed; }
    void setOverrideFingerprintSeed(double seed);
    double overrideLat() const { return m_overrideLat; }
    void setOverrideLat(double lat);
    double overrideLon() const { return m_overrideLon; }
    void setOverrideLon(double lon);
    QString overrideFingerprintSeedHashTruncated() const { return m_overrideFingerprintSeedHashTruncated; }
    void setOverrideFingerprintSeedHashTruncated(const QString& text);

    QVariantList resources() const;
    void setResources(const QVariantList& resources);
    QVariantList resourceGroups() const;
    void setResourceGroups(const QVariantList& groups);

    // The resources are read only when something first asks for them: a
    // start with thousands of workspaces reads just the workspace rows. The
    // loader fills the list once, without change signals, as the list was
    // never anything else to a caller. A loader that fails leaves the list
    // unread: it is asked again next time, and once it succeeds the list
    // signals, for whoever was given the unread list meanwhile.
    using ResourceLoader = std::function<bool(WorkspaceBase*)>;
    void setResourceLoader(ResourceLoader loader);
    bool resourcesPending() const { return bool(m_resourceLoader); }
    // Reads the list if it is still unread. False while it cannot be read:
    // an unread list is no empty one, and nothing may be written from it.
    bool resourcesRead() const;
    // Someone holds the list, but a read of it failed, so it may not be
    // what is stored: it is read again before anything is taken from it,
    // and the read that succeeds tells with both list signals.
    bool resourcesStale() const { return m_resourceReadFailed; }
    void markResourcesStale() { m_resourceReadFailed = true; }

    Proxy* proxy() const { return m_proxy; }
    // Always assigns and signals.
    void setProxy(Proxy* proxy);

    // While set, change signals are held back; clearing it emits both list signals once.
    bool isImporting() const { return m_isImporting; }
    void setIsImporting(bool importing);

    // Adding or inserting makes this workspace the resource's one owner
    // (QObject parent and list), so a resource moved here from another
    // workspace is freed once, by this one. A list that cannot be read takes
    // nothing: the resource stays where it was.
    void addResource(Resource* resource);
    void insertResource(int index, Resource* resource);
    // Takes the entry out of the lists; the object is neither deleted nor detached.
    void removeResource(Resource* resource);
    void addUngroupedGroup();
    void freeResources();
    QVariantList collectNonGroupResources() const;
    QList<Resource*> collectResourcesOfGroup(Resource* group) const;
    // The placeholder group at the head of the list.
    Resource* ungroupedGroup() const;
    // Makes the list the placeholder followed by these entries (a reload,
    // or the list as it was before a refused change): entries that drop out
    // are announced with resourceRemoved and deleted from the event loop, so
    // no holder is left with a freed pointer; an entry another workspace
    // lists is taken over from it.
    void replaceResources(const QList<Resource*>& entries);

    QString crc() const override;

public slots:
    int getObjectIndex(const QVariantList& list, const QVariant& object) const;
    void resetOverrideFingerprintSeed();

signals:
    void overrideLocationChanged();
    void overrideLatChanged();
    void overrideLonChanged();
    void autoRegexChanged();
    void isLocalPasswordManagerChanged();
    void passwordManagerChanged();
    void resourcesChanged();
    void resourceGroupsChanged();
    void proxyChanged();
    void proxyEnabledChanged();
    void logoTypeChanged();
    void addLocationFingerprintChanged();
    void overrideFingerprintChanged();
    void overrideFingerprintSeedChanged();
    void overrideFingerprintSeedHashTruncatedChanged();
    // A reload from the database dropped this resource: holders let go of it
    // now; the object itself is deleted later, from the event loop.
    void resourceRemoved(Resource* resource);

private:
    bool refuseUnread(const char* operation) const;
    void rebuildGroups();
    void adopt(Resource* resource);
    void emitUnlessImporting(void (WorkspaceBase::*signal)());

    bool m_isLocalPasswordManager = false;
    QString m_passwordManager;
    int m_logoType = 0;
    bool m_proxyEnabled = false;
    bool m_addLocationFingerprint = false;
    bool m_overrideFingerprint = false;
    bool m_overrideLocation = false;
    bool m_autoRegex = false;
    double m_overrideFingerprintSeed = 0;
    double m_overrideLat = 51.1739726374;
    double m_overrideLon = -1.82237671048;
    QString m_overrideFingerprintSeedHashTruncated;
    QVariantList m_resources;
    QVariantList m_resourceGroups;
    Proxy* m_proxy = nullptr;
    bool m_isImporting = false;
    mutable ResourceLoader m_resourceLoader;
    mutable bool m_readingResources = false;
    mutable bool m_resourceReadFailed = false;
};
