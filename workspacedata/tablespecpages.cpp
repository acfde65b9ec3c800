/*
 * Fetches a list of page paths, downloads those paths from a chosen domain over https and keeps
 * the bodies in SQLite for display. A load with download starts a pass, or defers it while the
 * list is on its way; downloadDone counts the results, finishPass stores them through
 * replaceDomain, and the one-argument load shows what the database holds. m_pageIds and
 * m_domainIds cache row ids by name and are meant to change only once the rows are in. Completions
 * run as slots of this object, so the counters need no lock.
 */
#include "tablespecpages.h"
#include "logworkspacedata.h"

#include "qtdownload.h"
#include "specpage.h"
#include "systemvars.h"
#include "util.h"
#include "workspacedatabase.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

const QString TableSpecPages::ListFileName = QStringLiteral("desktop_osint_specialpages.json");
const qint64 TableSpecPages::MaxListBytes = 1024 * 1024;

namespace {
// Shared by all instances. At 0 no port is written into the address, which leaves https at its
// default, 443.
int s_httpsPort = 0;
}

// The state of one download pass; passes never share it.
struct TableSpecPages::Pass
{
    QString domain;
    // Drawn from m_passSerial and compared with m_newestPass at the end, to tell whether a later
    // pass of the same domain has started.
    quint64 serial = 0;
    // Number of downloads started, fixed before the first one starts. finished counts successes
    // and failures alike, fetched only the successes.
    int total = 0;
    int finished = 0;
    int fetched = 0;
    QList<QPair<int, QByteArray>> bodies; // page id, body
};

// Creates the tables, fills the id caches from them and then asks for the list. The caches have to
// come before fetchList, because listFetched uses m_pageIds to tell new names from known ones.
TableSpecPages::TableSpecPages(QObject* parent)
    : QObject(parent)
    , m_workspace(qobject_cast<WorkspaceDatabase*>(parent))
{
    const QString& id = WorkspaceDatabase::DBField_ID;
    const QString& uid = WorkspaceDatabase::DBField_UID;
    QSqlDatabase db = m_workspace->database();
    {
        QSqlQuery q(db);
        const QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text)")
                                .arg(DBTable_Domains, id, uid);
        if (!q.exec(sql))
            qCCritical(lcWorkspaceData) << "DBTable_Domains" << q.lastError().text() << sql;
    }
    {
        QSqlQuery q(db);
        const QString sql = QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text)")
                                .arg(DBTable_SpecPages, id, uid);
        if (!q.exec(sql))
            qCCritical(lcWorkspaceData) << "DBTable_SpecPages" << q.lastError().text() << sql;
    }
    {
        QSqlQuery q(db);
        // One row holds one page body of one domain. replaceDomain deletes just the domain row and
        // relies on this cascade to remove the bodies, which SQLite does only while foreign key
        // enforcement is on.
        const QString sql =
            QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text,`%4` INTEGER,`%6` "
                           "INTEGER,FOREIGN KEY(%4) REFERENCES %5(%2) ON DELETE CASCADE,FOREIGN KEY(%6) REFERENCES "
                           "%7(%2) ON DELETE CASCADE)")
                .arg(DBTable_DomainSpecPages, id, DBField_Content, DBField_SpecPageID, DBTable_SpecPages,
                     DBField_DomainID, DBTable_Domains);
        if (!q.exec(sql))
            qCCritical(lcWorkspaceData) << "DBTable_SpecPages" << q.lastError().text() << sql;
    }
    m_workspace->loadEntries(DBTable_SpecPages, m_pageIds);
    m_workspace->loadEntries(DBTable_Domains, m_domainIds);
    fetchList();
}

TableSpecPages::~TableSpecPages()
{
    // Cut the completions first: an aborted download must not reach a table
    // that is going away.
    for (const QPointer<QtDownload>& d : std::as_const(m_downloads)) {
        // A QPointer turns null when its download has already been destroyed elsewhere.
        if (!d)
            continue;
        QObject::disconnect(d.data(), nullptr, this, nullptr);
        delete d.data();
    }
}

// Only stores the values. Downloads receive them when they are created, so those already running
// keep their old route and user agent.
void TableSpecPages::setRoute(const QNetworkProxy& route, const QString& userAgent)
{
    m_route = route;
    m_userAgent = userAgent.toUtf8();
}

// Applies to passes started afterwards, in any instance; a value of 0 or less returns to the
// default port.
void TableSpecPages::setHttpsPort(int port)
{
    s_httpsPort = port;
}

// Accepts names of dot-separated labels, up to 253 characters in ASCII form. A label has 1 to 63
// characters (one, up to 61 more, one) and neither begins nor ends with a hyphen. Ports, paths and
// user names fail, as ':', '/' and '@' match nothing in the pattern.
bool TableSpecPages::isHostName(const QString& domain)
{
    if (domain.isEmpty())
        return false;
    // Unicode names are checked in their ASCII form.
    const QString ace = QString::fromLatin1(QUrl::toAce(domain));
    if (ace.isEmpty() || ace.size() > 253)
        return false;
    static const QRegularExpression re(QStringLiteral(
        "^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return re.match(ace).hasMatch();
}

// Decides whether a listed name stays a path on the requested domain. The HTML-unescaped text is
// tested because startPass builds its address from that same form.
bool TableSpecPages::isPlainPath(const QString& name)
{
    const QString text = Util::fromHtmlEscaped(name);
    if (!Util::getDomain(text).isEmpty())
        return false;
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.scheme().isEmpty() || text.startsWith(QLatin1String("//")) || text.startsWith(QLatin1Char('\\')))
        return false;
    // "../up" would be asked for as "/up": a segment may not climb, plain or
    // percent-encoded.
    static const QRegularExpression separators(QStringLiteral("[/\\\\?#]"));
    // Whole segments are compared: "%2e%2e/up" decodes to "../up" and is refused, while "a..b"
    // stays one segment and passes this test. Splitting at '?' and '#' refuses a ".." there as
    // well.
    for (const QString& form : {text, QUrl::fromPercentEncoding(text.toUtf8())})
        if (form.split(separators).contains(QLatin1String("..")))
            return false;
    return true;
}

// Starts the list download unless contentUrl has no domain; in that case m_listPending isn't
// raised and passes work with the names already stored.
void TableSpecPages::fetchList()
{
    const QString base = SystemVars::GetInstance()->contentUrl;
    if (Util::getDomain(base).isEmpty())
        return;
    auto* download = new QtDownload;
    // Nothing is put between the two parts, so a separating slash has to come from contentUrl.
    download->setTarget(QStringLiteral("%1%2").arg(base, ListFileName));
    download->setTrusted(true);
    download->setLimits(QtDownload::DefaultTimeoutMs, MaxListBytes);
    download->setRoute(m_route);
    download->setUserAgent(m_userAgent);
    m_downloads.append(download);
    // Raised before the download starts, so that a load arriving meanwhile is deferred, and a
    // completion that comes at once can still clear it.
    m_listPending = true;
    connect(download, &QtDownload::done, this, [this, download] { listFetched(download); });
    download->download();
}

// Adds the names not yet known to the table, then starts the deferred passes. A failed download
// skips the first part but not the second, so waiting domains still get their pass with the stored
// names. Names missing from a newer list are kept.
void TableSpecPages::listFetched(QtDownload* download)
{
    // Deletion waits for the event loop: this runs inside the download's own signal, and its body
    // and error code are still read below.
    download->deleteLater();
    m_downloads.removeAll(download);
    m_listPending = false;

    const QString text = download->errorCode == 0 ? QString::fromUtf8(download->body) : QString();
    if (download->errorCode != 0)
        qCWarning(lcWorkspaceData) << "TableSpecPages::AddPage list not fetched, error" << download->errorCode;
    if (!text.isEmpty() && m_workspace->mutexedTransaction()) {
        // Collects ids until the commit succeeds; otherwise m_pageIds would point to rows that
        // were never stored. It also catches a name that occurs twice in the list.
        QMap<QString, int> added;
        {
            QSqlQuery q(m_workspace->database());
            q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                          .arg(DBTable_SpecPages, WorkspaceDatabase::DBField_UID));
            // Text that isn't valid JSON, or lacks the array, ends up as an empty array, and the
            // loop does nothing.
            const QJsonArray names =
                QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("special_sites")).toArray();
            for (const QJsonValue& value : names) {
                if (!value.isString()) {
                    qCWarning(lcWorkspaceData) << "TableSpecPages::AddPage skipped an entry that is not a text";
                    continue;
                }
                const QString name = value.toString();
                // The table has no UNIQUE constraint, so this test is what keeps one row per name.
                if (m_pageIds.contains(name) || added.contains(name))
                    continue;
                if (!isPlainPath(name)) {
                    qCWarning(lcWorkspaceData) << "TableSpecPages::AddPage skipped an entry that is not a plain path";
                    continue;
                }
                q.bindValue(0, name);
                if (!q.exec()) {
                    qCCritical(lcWorkspaceData)
                        << "TableSpecPages::AddPage::AddResource " << q.lastError().text() << q.lastQuery();
                    continue;
                }
                added.insert(name, q.lastInsertId().toInt());
            }
        }
        if (m_workspace->mutexedTransactionCommit())
            m_pageIds.insert(added);
        else
            qCCritical(lcWorkspaceData) << "TableSpecPages::AddPage::commit "
                                        << m_workspace->database().lastError().text();
    }

    // The member is emptied before the passes start because updateLoading counts a deferred domain
    // as loading; a pass that ends at once would otherwise leave the flag up.
    const QStringList deferred = m_deferredPasses;
    m_deferredPasses.clear();
    for (const QString& domain : deferred)
        startPass(domain);
}

// Returns the new row id, or 0 on failure. It neither looks for an existing row nor touches
// m_domainIds: callers check first and cache the id, and replaceDomain does so only after its
// commit.
int TableSpecPages::addDomain(const QString& domain)
{
    QSqlQuery q(m_workspace->database());
    q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(DBTable_Domains, WorkspaceDatabase::DBField_UID));
    q.addBindValue(domain);
    if (!q.exec()) {
        qCCritical(lcWorkspaceData) << "TableSpecPages::load::adddoomain" << q.lastError().text() << q.lastQuery();
        return 0;
    }
    return q.lastInsertId().toInt();
}

void TableSpecPages::freePages()
{
    // Announced empty first: Qt Quick may still hold the old pages.
    QVariantList old;
    old.swap(m_pages);
    emit pagesChanged();
    for (const QVariant& v : std::as_const(old))
        if (QObject* o = v.value<QObject*>())
            o->deleteLater();
}

// Passes of several domains may overlap. With two active, the end of the first leaves a count of 1
// and the flag stays up until the second ends.
void TableSpecPages::updateLoading()
{
    setIsLoading(m_activePasses > 0 || !m_deferredPasses.isEmpty());
}

// An empty domain clears the list. Without download, or for something that isn't a host name, the
// stored pages are shown at once. Otherwise a pass is started or deferred, and the list changes
// when that pass ends.
void TableSpecPages::load(QString domain, bool download)
{
    if (domain.isEmpty()) {
        freePages();
        return;
    }
    setIsLoading(true);

    if (!download || !isHostName(domain)) {
        if (download)
            qCWarning(lcWorkspaceData) << "TableSpecPages::load not a host name, nothing fetched";
        // The domain gets a row even when nothing is fetched for it, but only if the cache doesn't
        // know it yet.
        if (!m_domainIds.contains(domain)) {
            const int id = addDomain(domain);
            if (id > 0)
                m_domainIds.insert(domain, id);
        }
        load(domain);
        // Recomputed rather than set to false, since a pass started earlier may still be running.
        updateLoading();
        return;
    }

    if (m_listPending) {
        // The names are on their way; the pass starts once they are in.
        if (!m_deferredPasses.contains(domain))
            m_deferredPasses.append(domain);
        return;
    }
    startPass(domain);
}

// Chooses the targets first and starts the downloads afterwards, so that the total is final before
// a completion can be counted against it.
void TableSpecPages::startPass(const QString& domain)
{
    // Shared by the completion handlers, so the pass lives as long as one of its downloads may
    // still report to it.
    auto pass = std::make_shared<Pass>();
    pass->domain = domain;
    pass->serial = ++m_passSerial;
    // Makes earlier passes of this domain stale. If pass 4 is running when pass 5 starts, 4 no
    // longer matches and its bodies are dropped, whichever of them ends first.
    m_newestPass.insert(domain, pass->serial);
    QString base = QStringLiteral("https://") + domain;
    if (s_httpsPort > 0)
        base += QStringLiteral(":") + QString::number(s_httpsPort);

    QList<QPair<QString, int>> targets;
    for (auto it = m_pageIds.constBegin(); it != m_pageIds.constEnd(); ++it) {
        // Names read from the table at construction haven't gone through the check in listFetched,
        // so it is repeated here.
        if (!isPlainPath(it.key()))
            continue;
        const QUrl url = QUrl::fromEncoded((base + QStringLiteral("/") + Util::fromHtmlEscaped(it.key())).toLocal8Bit(),
                                           QUrl::TolerantMode);
        // The parsed address must still have the https scheme and the requested host; a name that
        // changes either when joined is left out. QUrl lowercases hosts, hence the comparison
        // without case.
        if (url.scheme() != QLatin1String("https") || url.host().compare(domain, Qt::CaseInsensitive) != 0)
            continue;
        targets.append(qMakePair(it.key(), it.value()));
    }
    pass->total = targets.size();
    // Counted before a possible finishPass, which takes one off again.
    ++m_activePasses;
    updateLoading();
    // With no download there is no completion to end the pass, so it is ended here.
    if (targets.isEmpty()) {
        finishPass(pass);
        return;
    }
    for (const auto& target : std::as_const(targets)) {
        auto* d = new QtDownload;
        m_downloads.append(d);
        const int pageId = target.second;
        connect(d, &QtDownload::done, this, [this, pass, d, pageId] { downloadDone(pass, d, pageId); });
        d->setTarget(target.first);
        d->setDomain(base);
        d->setRoute(m_route);
        d->setUserAgent(m_userAgent);
        d->download();
    }
}

// Notes one result and ends the pass with the last one. With three downloads of which one fails,
// finished reaches 3 and fetched 2, and finishPass goes on with the two bodies.
void TableSpecPages::downloadDone(const std::shared_ptr<Pass>& pass, QtDownload* download, int pageId)
{
    download->deleteLater();
    m_downloads.removeAll(download);
    if (download->errorCode == 0) {
        pass->bodies.append(qMakePair(pageId, download->body));
        ++pass->fetched;
    }
    if (++pass->finished == pass->total)
        finishPass(pass);
}

// Stores or drops the bodies, makes sure the domain has a row, then shows what the database holds.
// Since the display is read back from there, it is right whether the new pages were stored or the
// old ones kept.
void TableSpecPages::finishPass(const std::shared_ptr<Pass>& pass)
{
    // A pass that fetched nothing (offline, the site down) keeps what is
    // stored, and one overtaken by a newer pass of its domain stores nothing.
    if (m_newestPass.value(pass->domain) != pass->serial)
        qCDebug(lcWorkspaceData) << "TableSpecPages::load an older pass ended after a newer one; its pages are dropped";
    else if (pass->total > 0 && pass->fetched == 0)
        qCWarning(lcWorkspaceData) << "TableSpecPages::load nothing fetched; stored pages kept";
    else
        replaceDomain(*pass);
    // Reached with an unknown domain when nothing was stored for it, for instance when its first
    // pass fetched nothing.
    if (!m_domainIds.contains(pass->domain)) {
        const int id = addDomain(pass->domain);
        if (id > 0)
            m_domainIds.insert(pass->domain, id);
    }
    --m_activePasses;
    load(pass->domain);
    updateLoading();
}

// Swaps a domain's pages in one transaction: the old domain row goes, taking its bodies along, and
// a new row and the new bodies are inserted. Returns false if a step fails.
bool TableSpecPages::replaceDomain(const Pass& pass)
{
    if (!m_workspace->mutexedTransaction()) {
        qCCritical(lcWorkspaceData) << "TableSpecPages::load::transaction"
                                    << m_workspace->database().lastError().text();
        return false;
    }
    int domainId = 0;
    bool ok = true;
    {
        QSqlDatabase db = m_workspace->database();
        QSqlQuery del(db);
        del.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(DBTable_Domains, WorkspaceDatabase::DBField_UID));
        del.addBindValue(pass.domain);
        if (!del.exec()) {
            qCCritical(lcWorkspaceData) << "TableSpecPages::load::delete" << del.lastError().text() << del.lastQuery();
            ok = false;
        }
        domainId = ok ? addDomain(pass.domain) : 0;
        ok = ok && domainId > 0;
        QSqlQuery add(db);
        add.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                        .arg(DBTable_DomainSpecPages, DBField_Content, DBField_DomainID, DBField_SpecPageID));
        // Stops at the first failed insert, since the whole replacement is rolled back then
        // anyway.
        for (int i = 0; ok && i < pass.bodies.size(); ++i) {
            // Positions follow the column list: content, domain, page. The pair holds the page id
            // first and the body second.
            add.bindValue(0, pass.bodies.at(i).second);
            add.bindValue(1, domainId);
            add.bindValue(2, pass.bodies.at(i).first);
            if (!add.exec()) {
                qCCritical(lcWorkspaceData)
                    << "TableSpecPages::load::addentry" << add.lastError().text() << add.lastQuery();
                ok = false;
            }
        }
    }
    if (!ok) {
        // Undo the half-done replacement; the old pages stay.
        m_workspace->mutexedTransactionRollback();
        return false;
    }
    if (!m_workspace->mutexedTransactionCommit()) {
        qCCritical(lcWorkspaceData) << "TableSpecPages::load::commit" << m_workspace->database().lastError().text();
        return false;
    }
    // Cached only now because the domain's row id may have changed. After a rollback the old id
    // must stay in the cache, as it matches the restored row.
    m_domainIds.insert(pass.domain, domainId);
    return true;
}

// Rebuilds the list on show from the database alone. If the query fails, an empty list is
// announced.
void TableSpecPages::load(const QString& domain)
{
    // Clearing the name matters for a reload: setCurrentPage ignores an unchanged name, so picking
    // the same page again would otherwise keep the old content.
    setCurrentPage(QString());
    // The new list is announced before the old pages go: Qt Quick may still
    // hold them until then.
    QVariantList old;
    old.swap(m_pages);
    QSqlQuery q(m_workspace->database());
    // Joins each stored body to its page row to get the name: column 0 is the content, column 1
    // the page's uid.
    q.prepare(QStringLiteral("SELECT %1.%2, %5.%6 FROM %1 INNER JOIN %5 ON %5.%7=%1.%3 WHERE %1.%4 = ?")
                  .arg(DBTable_DomainSpecPages, DBField_Content, DBField_SpecPageID, DBField_DomainID,
                       DBTable_SpecPages, WorkspaceDatabase::DBField_UID, WorkspaceDatabase::DBField_ID));
    // An unknown domain gives 0, an id the callers of addDomain treat as failure and never store,
    // so no row matches.
    q.addBindValue(m_domainIds.value(domain, 0));
    if (!q.exec()) {
        qCCritical(lcWorkspaceData) << "TableSpecPages::load " << q.lastError().text() << q.lastQuery();
    } else {
        // Bodies were bound as raw bytes and are decoded as UTF-8 only here.
        while (q.next())
            m_pages.append(QVariant::fromValue(
                new SpecPage(q.value(1).toString(), QString::fromUtf8(q.value(0).toByteArray()), this)));
    }
    emit pagesChanged();
    for (const QVariant& v : std::as_const(old))
        if (QObject* o = v.value<QObject*>())
            o->deleteLater();
}

void TableSpecPages::setIsLoading(const bool& loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

// Takes the content from the first page in m_pages with this name; an unknown name gives empty
// content. The content is set before currentPageChanged goes out, so a handler of that signal
// reads the text that belongs to the new name.
void TableSpecPages::setCurrentPage(const QString& name)
{
    if (m_currentPage == name)
        return;
    m_currentPage = name;
    QString content;
    for (const QVariant& v : std::as_const(m_pages)) {
        auto* page = qobject_cast<SpecPage*>(v.value<QObject*>());
        if (page && page->name() == name) {
            content = page->content();
            break;
        }
    }
    setCurrentContent(content);
    emit currentPageChanged();
}

// Two pages with the same text cause no signal when switching between them.
void TableSpecPages::setCurrentContent(const QString& content)
{
    if (m_currentContent == content)
        return;
    m_currentContent = content;
    emit currentContentChanged();
}
