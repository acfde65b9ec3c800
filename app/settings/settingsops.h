#pragma once
// The operations behind the settings pages: proxies and the proxy test,
// regular expressions, bookmarklet scripts on disk, and the two user
// settings "defaulturl" and "python". It owns the proxy and regular
// expression lists, the two standing proxies and the two script models; the
// workspaces it only reads, to release a removed proxy and to tell their
// browsers what changed.
#include "browserprocess.h"
#include "storenotice.h"

#include <QFileSystemModel>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

class DatabaseWrapper;
class Proxy;

class SettingsOps : public QObject
{
    Q_OBJECT
public:
    using ListLookup = std::function<QVariantList()>;
    // How long after a change its delayed list signal comes.
    static constexpr int delayedSignalMs = 100;

    // Proxies and regular expressions made or loaded here get owner as their
    // parent; every store is reported to check.
    SettingsOps(DatabaseWrapper* database, QObject* owner, ListLookup workspaces, StoreNotice::Check check,
                QObject* parent = nullptr);

    // The two standing proxies: the direct connection ("noproxy") and the
    // one the proxy dialog tests ("proxy"). Made once, before anything asks.
    void makeStandingProxies();
    Proxy* noproxy() const { return m_noproxy.data(); }
    Proxy* testProxy() const { return m_proxy.data(); }
    // Reads the proxies and the regular expressions from the database.
    void load();
    // Reads the python folder of the user configuration (no signal).
    void readPythonDirectory();
    // Frees the proxies at shut-down; nothing may use them after.
    void freeProxies();

    // ---- Lists
    QVariantList proxies() const { return m_proxies; }
    void setProxies(const QVariantList& proxies);
    // Imported proxies join the list.
    void addProxies(const QVariantList& list);
    void emitProxiesChangedLater();
    QVariantList regexesBuildIn() const { return m_regexesBuildIn; }
    void setRegexesBuildIn(const QVariantList& regexes);
    QVariantList regexesUser() const { return m_regexesUser; }
    void setRegexesUser(const QVariantList& regexes);

    // ---- Proxies and the proxy test
    void addProxy(const QString& name, const QString& ip, const QString& port, const QString& userName,
                  const QString& password, const QString& type, const QString& country, const QString& publicIp);
    void updateProxy(const QVariant& object);
    // Stores what the proxy dialog edited: the fields by their property
    // names, "password" the plain text. False, with the proxy as it was
    // before and the failed-store notice, when the file refuses.
    bool saveProxy(const QVariant& object, const QVariantMap& fields);
    // Workspaces that used it lose it and their proxy use.
    void deleteProxy(const QVariant& object);
    // What deleteProxy asks first: the proxy by name and, when workspaces go
    // out through it, each of them and that they will then connect directly.
    QString deleteProxyQuestion(const QVariant& object) const;
    void checkConnection(const QString& ip, const QString& port, const QString& userName, const QString& password,
                         const QString& type);
    void clearProxy();
    // The test proxy's answer.
    void exitNodeAcquired(bool success);
    // -2 testing, -1 nothing tested, 0 unreachable, 1 reached.
    int connectionStatus() const { return m_connectionStatus; }
    void setConnectionStatus(int status);
    // Back to "nothing tested" without a signal (start-up).
    void resetConnectionStatus() { m_connectionStatus = -1; }

    // ---- Regular expressions
    bool addRegex(const QString& name, const QString& value, bool enabled, const QVariant& object);
    // False when the file refused it: the caller puts its change back.
    bool updateRegex(const QVariant& object);
    void deleteRegex(const QVariant& object);

    // ---- Bookmarklet scripts
    QFileSystemModel* userScripts() { return &m_bookmarkletsUser; }
    QFileSystemModel* builtInScripts() { return &m_bookmarkletsBuildIn; }
    int addBookmarklet(const QString& path, const QString& name, bool isFile, int type, const QString& script);
    bool updateBookmarklet(const QString& path, const QString& name, const QString& content, bool isFile, int type);
    void deleteBookmarklet(const QString& path);
    QString fileContent(const QString& path) const;
    QString fileNameNoExt(const QString& path) const;
    static QString fileNameExt(const QString& path);
    static bool needExpandTree(const QString& path, const QVariant& model);
    static bool isTreeNodeVisible(const QString& path, const QVariant& model);

    // ---- User settings
    QString defaultUrl() const { return m_defaultUrl; }
    void setDefaultUrl(const QString& defaultUrl);
    QString pythonDirectory() const { return m_pythonDirectory; }
    void setPythonDirectory(const QString& pythonDirectory);

signals:
    void proxiesChanged();
    void regexesBuildInChanged();
    void regexesUserChanged();
    // A removed proxy was taken from workspaces.
    void workspacesChanged();
    void connectionStatusChanged();
    void defaultUrlChanged();
    void pythonDirectoryChanged();

private:
    // Resolves a script path from the interface (file URL or path) and checks
    // that it stays inside one of the two script folders.
    QString scriptPath(const QString& pathOrUrl) const;
    bool isInsideScriptFolders(const QString& path) const;
    void updateWorkspaces(BrowserProcess::UpdateAction action);

    DatabaseWrapper* m_database = nullptr;
    QObject* m_owner = nullptr;
    ListLookup m_workspaces;
    StoreNotice::Check m_check;

    QVariantList m_proxies;
    QVariantList m_regexesBuildIn;
    QVariantList m_regexesUser;
    QSharedPointer<Proxy> m_noproxy;
    QSharedPointer<Proxy> m_proxy;
    int m_connectionStatus = -1;
    QFileSystemModel m_bookmarkletsUser;
    QFileSystemModel m_bookmarkletsBuildIn;
    QString m_defaultUrl;
    QString m_pythonDirectory;
};
