#pragma once
// One entry of a workspace's list: a web resource (URL, user agent, extra
// request headers, start-up script) or, with isGroup set, a group heading.
#include "notificationbase.h"

#include <memory>

class Resource;
class WorkspaceBase;
Q_MOC_INCLUDE("workspacebase.h")

// Where the stored headers of resources come from when they are first asked
// for. One source may serve many resources (a workspace's list read at once):
// it fills the lists of all those still waiting in one read. False when the
// rows could not be read: the lists then stay waiting.
class ResourceHeaderSource
{
public:
    virtual ~ResourceHeaderSource() = default;
    virtual bool loadHeaders(Resource* resource) = 0;
};

class Resource : public NotificationBase
{
    Q_OBJECT
    Q_PROPERTY(WorkspaceBase* workspace READ workspace WRITE setWorkspace NOTIFY workspaceChanged)
    Q_PROPERTY(QString initialScript READ initialScript WRITE setInitialScript NOTIFY initialScriptChanged)
    Q_PROPERTY(QString userAgent READ userAgent WRITE setUserAgent NOTIFY userAgentChanged)
    Q_PROPERTY(bool isGroup READ isGroup WRITE setIsGroup NOTIFY isGroupChanged)
    Q_PROPERTY(bool initialScriptExecuted READ initialScriptExecuted WRITE setInitialScriptExecuted NOTIFY
                   initialScriptExecutedChanged)
    Q_PROPERTY(bool executeInitialScript READ executeInitialScript WRITE setExecuteInitialScript NOTIFY
                   executeInitialScriptChanged)
    Q_PROPERTY(bool addLocatioHeaders READ addLocatioHeaders WRITE setAddLocatioHeaders NOTIFY addLocatioHeadersChanged)
    Q_PROPERTY(QVariantList headers READ headers WRITE setHeaders NOTIFY headersChanged)

public:
    explicit Resource(QObject* parent = nullptr);
    // A resource read from storage: it starts with the stored id.
    Resource(const QString& storedId, QObject* parent);

    bool isGroup() const { return m_isGroup; }
    void setIsGroup(bool isGroup);
    bool addLocatioHeaders() const { return m_addLocatioHeaders; }
    void setAddLocatioHeaders(bool add);
    bool initialScriptExecuted() const { return m_initialScriptExecuted; }
    void setInitialScriptExecuted(bool executed);
    bool executeInitialScript() const { return m_executeInitialScript; }
    void setExecuteInitialScript(bool execute);
    QString initialScript() const { return m_initialScript; }
    void setInitialScript(const QString& script);
    QString userAgent() const { return m_userAgent; }
    void setUserAgent(const QString& userAgent);
    WorkspaceBase* workspace() const { return m_workspace; }
    void setWorkspace(WorkspaceBase* workspace);

    QVariantList headers() const;
    void setHeaders(const QVariantList&) {}
    // The headers are read when something first asks for them (the list,
    // an edit, a store): a start with thousands of resources reads no
    // header rows. The first read fills the list once, without a change
    // signal, as the list was never anything else to a caller. A read that
    // fails leaves the list unread, to be read again on the next ask; once
    // that succeeds, headersChanged tells whoever got the unread list.
    void setHeaderSource(std::shared_ptr<ResourceHeaderSource> source);
    bool headersPending() const { return bool(m_headerSource); }
    // Reads the headers if they are still unread. False while they cannot
    // be read: nothing may be written or edited from such a list.
    Q_INVOKABLE bool headersRead() const;
    // Asked for while they could not be read: someone holds the unread list.
    bool headersReadFailed() const { return m_headerReadFailed; }
    // For a source: the stored headers, made children of this resource; ends the wait.
    void setLoadedHeaders(const QList<ObjectBase*>& headers);
    const ResourceHeaderSource* headerSource() const { return m_headerSource.get(); }
    // Appends as is, without a signal (used while loading).
    void addHeader(ObjectBase* header);
    // Takes a header out of the list without deleting it; false when it is not ours.
    bool takeHeader(ObjectBase* header);
    QVariant getHeaderByName(const QString& name) const;
    void freeHeaders();
    // Makes the list exactly these headers (a reload): headers that drop out
    // are deleted from the event loop, as an open editor may still show them.
    void replaceHeaders(const QList<ObjectBase*>& headers);

    QString crc() const override;

public slots:
    void addLocationHeaders(const QString& locationData, QObject* database);
    void removeLocationHeaders(QObject* database);
    void addHeader();
    void removeHeader(const QVariant& entry, QObject* database, bool emitSignal);

signals:
    void isGroupChanged();
    void headersChanged();
    void workspaceChanged();
    void initialScriptChanged();
    void executeInitialScriptChanged();
    void initialScriptExecutedChanged();
    void userAgentChanged();
    void addLocatioHeadersChanged();

private:
    void emitHeadersChangedLater();

    QVariantList m_headers;
    mutable std::shared_ptr<ResourceHeaderSource> m_headerSource;
    mutable bool m_readingHeaders = false;
    mutable bool m_headerReadFailed = false;
    bool m_isGroup = false;
    bool m_addLocatioHeaders = false;
    bool m_initialScriptExecuted = false;
    bool m_executeInitialScript = false;
    QString m_initialScript;
    QString m_userAgent;
    WorkspaceBase* m_workspace = nullptr;
};
