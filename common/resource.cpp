/*
 * Holds the settings of one list entry and its request headers, which stay unread until something
 * needs them. A waiting source sits in m_headerSource; headersRead runs it, and it hands the
 * headers over through setLoadedHeaders. A failed read leaves the source in place, so the next ask
 * tries again, while freeHeaders and replaceHeaders drop it without reading. Edits by addHeader()
 * and removeHeader are announced by a delayed headersChanged.
 */
#include "resource.h"
#include "logcommon.h"

#include "hash.h"
#include "workspacebase.h"
#include "zarvodatabase.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

Resource::Resource(QObject* parent)
    : NotificationBase(parent)
{
}

Resource::Resource(const QString& storedId, QObject* parent)
    : NotificationBase(parent, storedId)
{
}

void Resource::setIsGroup(bool isGroup)
{
    if (m_isGroup == isGroup)
        return;
    m_isGroup = isGroup;
    emit isGroupChanged();
}

void Resource::setAddLocatioHeaders(bool add)
{
    if (m_addLocatioHeaders == add)
        return;
    m_addLocatioHeaders = add;
    emit addLocatioHeadersChanged();
}

void Resource::setInitialScriptExecuted(bool executed)
{
    if (m_initialScriptExecuted == executed)
        return;
    m_initialScriptExecuted = executed;
    emit initialScriptExecutedChanged();
}

void Resource::setExecuteInitialScript(bool execute)
{
    if (m_executeInitialScript == execute)
        return;
    m_executeInitialScript = execute;
    emit executeInitialScriptChanged();
}

void Resource::setInitialScript(const QString& script)
{
    if (m_initialScript == script)
        return;
    m_initialScript = script;
    emit initialScriptChanged();
}

void Resource::setUserAgent(const QString& userAgent)
{
    if (m_userAgent == userAgent)
        return;
    m_userAgent = userAgent;
    emit userAgentChanged();
}

void Resource::setWorkspace(WorkspaceBase* workspace)
{
    if (m_workspace == workspace)
        return;
    m_workspace = workspace;
    emit workspaceChanged();
}

QVariantList Resource::headers() const
{
    headersRead();
    return m_headers;
}

void Resource::setHeaderSource(std::shared_ptr<ResourceHeaderSource> source)
{
    m_headerSource = std::move(source);
}

bool Resource::headersRead() const
{
    // The flag covers calls back from the source: an addHeader made during the load gets true at
    // once instead of starting a second read.
    if (!m_headerSource || m_readingHeaders)
        return true;
    // Held on to: a failed read keeps the source for the next ask, and the
    // source fills the list through setLoadedHeaders.
    const std::shared_ptr<ResourceHeaderSource> source = m_headerSource;
    m_readingHeaders = true;
    const bool ok = source->loadHeaders(const_cast<Resource*>(this));
    m_readingHeaders = false;
    if (!ok) {
        // Warns on the first failure only, as each later ask repeats the read; setLoadedHeaders
        // and replaceHeaders clear the mark.
        if (!m_headerReadFailed)
            qCWarning(lcCommon) << "Resource::headers the headers of" << id() << "could not be read; they stay unread";
        m_headerReadFailed = true;
        return false;
    }
    // A source that answered without filling this list has none for it.
    if (m_headerSource == source)
        m_headerSource.reset();
    return true;
}

void Resource::setLoadedHeaders(const QList<ObjectBase*>& headers)
{
    // Ends the wait before the list fills. headersRead holds its own reference, so a source it is
    // running survives this reset.
    m_headerSource.reset();
    if (m_headerReadFailed) {
        // Someone got the unread list from the failed try.
        m_headerReadFailed = false;
        emitHeadersChangedLater();
    }
    for (ObjectBase* header : headers) {
        if (!header)
            continue;
        if (header->parent() != this)
            header->setParent(this);
        m_headers.append(QVariant::fromValue(header));
    }
}

void Resource::addHeader(ObjectBase* header)
{
    headersRead();
    if (header)
        m_headers.append(QVariant::fromValue(header));
}

bool Resource::takeHeader(ObjectBase* header)
{
    headersRead();
    for (int i = 0; i < m_headers.size(); ++i) {
        // Compares pointers, not ids. The parent is left as it was, so a header taken out still
        // dies with this resource unless the caller deletes or reparents it.
        if (m_headers.at(i).value<ObjectBase*>() == header) {
            m_headers.removeAt(i);
            return true;
        }
    }
    return false;
}

QVariant Resource::getHeaderByName(const QString& name) const
{
    headersRead();
    for (const QVariant& entry : m_headers) {
        const ObjectBase* header = entry.value<ObjectBase*>();
        // Exact, case-sensitive match; the first of several equal names wins, and no match gives
        // an invalid QVariant.
        if (header && header->name() == name)
            return entry;
    }
    return QVariant();
}

void Resource::freeHeaders()
{
    // Headers never read are not made just to be freed.
    m_headerSource.reset();
    QVariantList headers;
    // The member list is empty before the first delete, so code run by a destructor finds no
    // dangling pointer in it.
    headers.swap(m_headers);
    for (const QVariant& entry : headers)
        delete entry.value<QObject*>();
}

void Resource::replaceHeaders(const QList<ObjectBase*>& headers)
{
    // The list becomes exactly these: stored headers not read yet have no
    // objects to give up.
    m_headerSource.reset();
    m_headerReadFailed = false;
    QVariantList list;
    for (ObjectBase* header : headers) {
        if (!header)
            continue;
        if (header->parent() != this)
            header->setParent(this);
        list.append(QVariant::fromValue(header));
    }
    // With A and B listed and B and C given, B is kept, C joins and only A is deleted. No signal
    // is sent from here; telling the views is up to the caller.
    for (const QVariant& entry : qAsConst(m_headers)) {
        ObjectBase* header = entry.value<ObjectBase*>();
        if (header && !headers.contains(header))
            header->deleteLater();
    }
    m_headers = list;
}

QString Resource::crc() const
{
    // Depends on the id alone, so edits to headers, script or user agent leave it the same.
    return QStringLiteral("R") + Hash::crc(id());
}

void Resource::addLocationHeaders(const QString&, QObject*) {}

void Resource::removeLocationHeaders(QObject*) {}

void Resource::addHeader()
{
    // A header added to an unread list would stand there without the stored ones.
    if (!headersRead()) {
        qCWarning(lcCommon) << "Resource::addHeader refused: the headers of" << id() << "could not be read";
        return;
    }
    m_headers.append(QVariant::fromValue(new ObjectBase(this)));
    emitHeadersChangedLater();
}

void Resource::removeHeader(const QVariant& entry, QObject* database, bool emitSignal)
{
    // An entry that holds no header object gives null and ends the call silently.
    ObjectBase* header = entry.value<ObjectBase*>();
    if (!header)
        return;
    // Only a header of our own list may go: anything else is still owned
    // (and shown) elsewhere, and its row belongs to another resource.
    headersRead();
    const bool ours = std::any_of(m_headers.cbegin(), m_headers.cend(),
                                  [header](const QVariant& entry) { return entry.value<ObjectBase*>() == header; });
    if (!ours) {
        qCWarning(lcCommon) << "Resource::removeHeader the header is not in the list of" << id();
        return;
    }
    // A row the file refuses to delete stays listed: it is still stored.
    auto* db = qobject_cast<ZarvoDatabase*>(database);
    // Without a ZarvoDatabase the row step is skipped and the header leaves only the list in
    // memory.
    if (db && !db->deleteHeader(header->id())) {
        qCWarning(lcCommon) << "Resource::removeHeader the row of" << header->id() << "could not be deleted";
        return;
    }
    // Out of the list first, then deleted, so the list never holds a dead pointer. The delete is
    // immediate: the caller's entry is dangling after this.
    takeHeader(header);
    delete header;
    if (emitSignal)
        emitHeadersChangedLater();
}

void Resource::emitHeadersChangedLater()
{
    // With this as context, the signal is dropped if the resource dies within the 100 ms. Calls
    // are not merged: three edits in a row give three signals.
    QTimer::singleShot(100, this, [this]() { emit headersChanged(); });
}
