/*
 * Keeps the lists of proxies and regular expressions, edits the files of the bookmarklet script
 * folders and holds a few user settings, reporting changes by signals. When adding, saving or
 * deleting a listed entry, the database is asked first to take the change and m_check judges the
 * result; on a refusal memory is left, or put back, as it was. Script edits pass scriptPath and
 * isInsideScriptFolders before they touch the disk. Edits that workspaces must follow are passed
 * on by updateWorkspaces. load fills the lists, and makeStandingProxies has to run before
 * checkConnection or clearProxy.
 */
#include "settingsops.h"
#include "logsettings.h"

#include "databasewrapper.h"
#include "filesystemutil.h"
#include "networkutil.h"
#include "password.h"
#include "proxy.h"
#include "regex.h"
#include "userconfig.h"
#include "util.h"
#include "workspace.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {
// Type 0 gives ".js" and every other number ".py", so an unknown type ends up as Python rather
// than as an error.
QString scriptExtension(int type)
{
    return type == 0 ? QStringLiteral(".js") : QStringLiteral(".py");
}

// A script or group name names one entry of one folder: no separators, no
// "..", no leading "." (hidden, or "." itself), no control characters.
bool isPlainName(const QString& name)
{
    // The test for ".." is wider than a path needs: "a..b" is refused as well as "..".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1String("..")))
        return false;
    // Control characters (NUL above all) cut or garble the name on disk.
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

// Works on the text alone: "/a/b/../c" becomes "/a/c" without asking whether b is a link. Checks
// that must know the real place pass the result on to canonicalPath.
QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Where a path really leads, links resolved; a path not made yet leads where
// its nearest existing folder does. Empty when it leads nowhere (a dangling
// link on the way).
QString canonicalPath(const QString& path)
{
    const QFileInfo info(path);
    // Qt gives an empty string here for a path that does not exist, which is what starts the walk
    // up through the parents.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A link that gets this far has no existing target. The root has to stop here too, since its
    // parent is itself and the recursion would not end.
    if (info.isSymLink() || info.isRoot())
        return QString();
    // With "/s/new/x.js" where only "/s" exists and links to "/t", the calls go up to "/s", get
    // "/t" and put the names back one by one: "/t/new", then "/t/new/x.js".
    const QString parent = canonicalPath(info.absolutePath());
    return parent.isEmpty() ? QString() : QDir::cleanPath(parent + QLatin1Char('/') + info.fileName());
}

// Scripts are written as UTF-8, the encoding in which fileContent reads them back.
bool writeText(const QString& path, const QString& text)
{
    return FileSystemUtil::writeWhole(path, text.toUtf8());
}

// Null when the variant holds no object or one of another class; the tree helpers answer false
// then.
QFileSystemModel* modelOf(const QVariant& model)
{
    return qobject_cast<QFileSystemModel*>(model.value<QObject*>());
}

// Lower case and with doubled slashes joined, so callers must compare it without regard to case. A
// null model gives an empty string.
QString normalisedRoot(const QFileSystemModel* model)
{
    return model ? model->rootPath().toLower().replace(QStringLiteral("//"), QStringLiteral("/")) : QString();
}
} // namespace

SettingsOps::SettingsOps(DatabaseWrapper* database, QObject* owner, ListLookup workspaces, StoreNotice::Check check,
                         QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_owner(owner)
    , m_workspaces(std::move(workspaces))
    , m_check(std::move(check))
{
    // The folder is made before the model is pointed at it, because QFileSystemModel does not take
    // a missing folder as its root, and addBookmarklet uses that root as its default folder.
    const QString userScripts = FileSystemUtil::getUserFileName(FileSystemUtil::BookmarkletsUserDir);
    QDir().mkpath(userScripts);
    m_bookmarkletsUser.setRootPath(userScripts);
    m_bookmarkletsBuildIn.setRootPath(FileSystemUtil::getUserFileName(FileSystemUtil::BookmarkletsBuiltInDir));
}

// m_proxy is the scratch object of the connection test. checkConnection, clearProxy and the result
// all work on it without a null check, and it is not part of m_proxies.
void SettingsOps::makeStandingProxies()
{
    m_noproxy.reset(new Proxy(QJsonObject()));
    m_proxy.reset(new Proxy(QJsonObject()));
}

void SettingsOps::load()
{
    // The lists are replaced without a change signal, so whoever calls this after the interface
    // has read them must announce it.
    m_proxies = m_database->loadProxies(m_owner);
    m_database->loadRegexes(m_owner, m_regexesUser, m_regexesBuildIn);
    Util::sortVariantListByName(m_regexesUser);
    Util::sortVariantListByName(m_regexesBuildIn);
}

void SettingsOps::readPythonDirectory()
{
    // A missing key gives an empty string. The member is set directly, since the setter would
    // write the value just read back to the file.
    m_pythonDirectory = UserConfig::read().value(QStringLiteral("python")).toString();
}

void SettingsOps::freeProxies()
{
    Util::freeVariantList(m_proxies);
}

void SettingsOps::updateWorkspaces(BrowserProcess::UpdateAction action)
{
    // The lookup is called anew each time, so the workspaces reached are those that exist now, not
    // those of construction time.
    Workspace::updateAll(m_workspaces(), action);
}

// ---- Lists

void SettingsOps::setProxies(const QVariantList& proxies)
{
    // Handing back the list just read ends here, which keeps a two-way binding from signalling in
    // circles.
    if (Util::sameObjects(m_proxies, proxies))
        return;
    m_proxies = proxies;
    emit proxiesChanged();
}

void SettingsOps::addProxies(const QVariantList& list)
{
    if (list.isEmpty())
        return;
    m_proxies.append(list);
    emit proxiesChanged();
}

void SettingsOps::emitProxiesChangedLater()
{
    // Giving this as the context object makes Qt drop the call if the object is destroyed before
    // the delay is over.
    QTimer::singleShot(delayedSignalMs, this, [this] { emit proxiesChanged(); });
}

void SettingsOps::setRegexesBuildIn(const QVariantList& regexes)
{
    if (Util::sameObjects(m_regexesBuildIn, regexes))
        return;
    m_regexesBuildIn = regexes;
    emit regexesBuildInChanged();
}

void SettingsOps::setRegexesUser(const QVariantList& regexes)
{
    if (Util::sameObjects(m_regexesUser, regexes))
        return;
    m_regexesUser = regexes;
    emit regexesUserChanged();
}

// ---- Paths of scripts

QString SettingsOps::scriptPath(const QString& pathOrUrl) const
{
    // The interface hands file addresses: "#", "?" and "%" in names must
    // reach the file, so they are decoded as URLs, not cut as text.
    QString path = pathOrUrl;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        path = QUrl(path).toLocalFile();
    if (path.isEmpty())
        return QString();
    return cleanAbsolute(path);
}

bool SettingsOps::isInsideScriptFolders(const QString& path) const
{
    if (path.isEmpty())
        return false;
    // Compared where they really lead: a link inside a script folder may
    // point anywhere.
    const QString real = canonicalPath(cleanAbsolute(path));
    if (real.isEmpty())
        return false;
    for (const QString& root : {FileSystemUtil::getUserFileName(FileSystemUtil::BookmarkletsUserDir),
                                FileSystemUtil::getUserFileName(FileSystemUtil::BookmarkletsBuiltInDir)}) {
        const QString r = canonicalPath(cleanAbsolute(root));
        // Without this skip an empty root would turn the prefix below into "/", and every absolute
        // path would count as inside.
        if (r.isEmpty())
            continue;
        // The added slash keeps a neighbour out: "/s/User old" does not start with "/s/User/". The
        // root itself counts as inside, so deleteBookmarklet has to rule it out separately.
        if (real == r || real.startsWith(r + QLatin1Char('/')))
            return true;
    }
    return false;
}

// ---- Proxies

void SettingsOps::addProxy(const QString& name, const QString& ip, const QString& port, const QString& userName,
                           const QString& password, const QString& type, const QString& country,
                           const QString& publicIp)
{
    Proxy* proxy = new Proxy(QJsonObject());
    proxy->setIp(ip);
    proxy->setPort(port);
    proxy->password()->setPlainPassword(password);
    proxy->setUserName(userName);
    proxy->setType(type);
    proxy->setName(name);
    proxy->setCountry(country);
    proxy->setPublicIP(publicIp);
    // Listed only once stored: the page shows what the file holds.
    if (!m_check(m_database->updateProxy(proxy), tr("proxy %1").arg(name))) {
        // Nothing else has seen this object yet, so it can be deleted at once; deleteProxy must
        // use deleteLater instead.
        delete proxy;
        return;
    }
    m_proxies.append(QVariant::fromValue(proxy));
    emitProxiesChangedLater();
}

void SettingsOps::updateProxy(const QVariant& object)
{
    if (Proxy* proxy = qobject_cast<Proxy*>(object.value<QObject*>()))
        m_check(m_database->updateProxy(proxy), tr("proxy %1").arg(proxy->name()));
}

// Sets the named fields on the proxy, stores it, and undoes them if the store is refused. Returns
// true only when the database took the change; the keys of fields are property names, apart from
// "password".
bool SettingsOps::saveProxy(const QVariant& object, const QVariantMap& fields)
{
    Proxy* proxy = qobject_cast<Proxy*>(object.value<QObject*>());
    if (!proxy)
        return false;
    // Taken before the fields are applied, so that a notice about a rename still names the proxy
    // as the user knows it.
    const QString what = tr("proxy %1").arg(proxy->name());
    // What the proxy held before, to put back when the file refuses.
    QVariantMap before;
    // The password is kept in its enciphered form and put back by setEncryptedPassword; going
    // through setPlainPassword would encipher it a second time.
    const QString password = proxy->password() ? proxy->password()->encryptedPassword() : QString();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QByteArray name = it.key().toLatin1();
        if (it.key() == QLatin1String("password")) {
            if (proxy->password())
                proxy->password()->setPlainPassword(it.value().toString());
        } else if (proxy->metaObject()->indexOfProperty(name.constData()) >= 0) {
            // Only declared properties get here. setProperty on an unknown name would quietly
            // create a dynamic property, so such keys are logged and skipped while the other
            // fields are still saved.
            before.insert(it.key(), proxy->property(name.constData()));
            proxy->setProperty(name.constData(), it.value());
        } else {
            qCWarning(lcSettings) << "SettingsOps::saveProxy no field" << it.key();
        }
    }
    if (m_check(m_database->updateProxy(proxy), what))
        return true;
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        proxy->setProperty(it.key().toLatin1().constData(), it.value());
    if (fields.contains(QStringLiteral("password")) && proxy->password())
        proxy->password()->setEncryptedPassword(password);
    return false;
}

void SettingsOps::deleteProxy(const QVariant& object)
{
    Proxy* proxy = qobject_cast<Proxy*>(object.value<QObject*>());
    if (!proxy)
        return;
    const QString id = proxy->id();
    // The proxy and the proxy use of the workspaces that had it go in one
    // batch, and leave the page only once the file has taken them: a
    // refused delete keeps showing what is still stored, and says so.
    QList<WorkspaceBase*> users;
    for (const QVariant& v : m_workspaces()) {
        WorkspaceBase* workspace = qobject_cast<WorkspaceBase*>(v.value<QObject*>());
        // Matched by id, and whether or not the proxy is switched on: a workspace that merely
        // refers to it must let go of the pointer too.
        if (workspace && workspace->proxy() && workspace->proxy()->id() == id)
            users << workspace;
    }
    QList<bool> usedProxy;
    const bool batch = m_database->beginBatch();
    bool ok = batch && m_database->deleteProxy(id);
    // The loop runs to its end even after a failure. Only the database calls are skipped then, so
    // usedProxy gets one entry for each workspace in users and the undo below can pair them by
    // index.
    for (WorkspaceBase* workspace : qAsConst(users)) {
        usedProxy << workspace->proxyEnabled();
        workspace->setProxy(nullptr);
        workspace->setProxyEnabled(false);
        // The row keeps its proxy use flag otherwise: store what memory holds.
        ok = ok && m_database->updateWorkspace(workspace);
    }
    // endBatch stands first so that it is called even when ok is already false; the other way
    // round, the short circuit would leave the batch open.
    if (batch)
        ok = m_database->endBatch(ok) && ok;
    if (!m_check(ok, tr("removal of proxy %1").arg(proxy->name()))) {
        // The proxy is still alive and listed at this point, so the workspaces get back the same
        // object and their former flag.
        for (int i = 0; i < users.size(); ++i) {
            users.at(i)->setProxy(proxy);
            users.at(i)->setProxyEnabled(usedProxy.at(i));
        }
        return;
    }
    // Runs backwards because removeAt shifts the later entries down; going forwards would skip the
    // one after each removal.
    for (int i = m_proxies.size() - 1; i >= 0; --i)
        if (m_proxies.at(i).value<QObject*>() == proxy)
            m_proxies.removeAt(i);
    if (!users.isEmpty())
        emit workspacesChanged();
    emit proxiesChanged();
    // Deleted only once control is back in the event loop, so receivers of the two signals can
    // still touch the object.
    proxy->deleteLater();
}

QString SettingsOps::deleteProxyQuestion(const QVariant& object) const
{
    const Proxy* proxy = qobject_cast<Proxy*>(object.value<QObject*>());
    if (!proxy)
        return tr("Do You want to delete selected proxy?");
    QStringList users;
    for (const QVariant& v : m_workspaces()) {
        const WorkspaceBase* workspace = qobject_cast<WorkspaceBase*>(v.value<QObject*>());
        // Unlike deleteProxy, this counts only workspaces that have the proxy switched on, as only
        // their connections change.
        if (workspace && workspace->proxyEnabled() && workspace->proxy() && workspace->proxy()->id() == proxy->id())
            users << QStringLiteral("\"%1\"").arg(workspace->name());
    }
    QString text = tr("Do You want to delete the proxy \"%1\"?").arg(proxy->name());
    if (users.isEmpty())
        return text;
    std::sort(users.begin(), users.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QString names = users.constLast();
    // Three users give "a", "b" and "c", in quotes: the first two are joined by a comma and the
    // last is added by the pattern. Passing both texts to one arg call keeps a "%2" inside a
    // workspace name from being replaced.
    if (users.size() > 1)
        names = tr("%1 and %2").arg(users.mid(0, users.size() - 1).join(QStringLiteral(", ")), users.constLast());
    text += QLatin1Char(' ');
    text += users.size() == 1
                ? tr("The workspace %1 uses it: after the deletion it will connect without a proxy.").arg(names)
                : tr("The workspaces %1 use it: after the deletion they will connect without a proxy.").arg(names);
    return text;
}

void SettingsOps::checkConnection(const QString& proxyIp, const QString& proxyPort, const QString& proxyUserName,
                                  const QString& proxyPassword, const QString& proxyType)
{
    qCDebug(lcSettings) << "checkConnection";
    // Leaving the old value first matters for repeated tests: going from 1 to -2 and back to 1
    // signals twice, while 1 to 1 would signal nothing.
    setConnectionStatus(-2);
    m_proxy->setPort(proxyPort);
    m_proxy->setIp(proxyIp);
    m_proxy->setUserName(proxyUserName);
    m_proxy->password()->setPassword(proxyPassword);
    // Every field must be set by now, since the route for the probe is built from them in the next
    // statement.
    m_proxy->setType(proxyType);
    // The probe carries its own route: the rest of the program's traffic
    // (telemetry with the machine id above all) never goes out through it.
    m_proxy->retrieveExitNode(NetworkUtil::toNetworkProxy(m_proxy.data()));
}

void SettingsOps::clearProxy()
{
    // A test still running belongs to a dialog that is gone: its answer must
    // not land in the dialog opened now, nor be stored with its proxy.
    m_proxy->cancelLookup();
    m_proxy->setLocationData(QString());
    m_proxy->setCountry(Proxy::notConnectedText);
    m_proxy->setPublicIP(Proxy::notConnectedText);
    setConnectionStatus(-1);
}

void SettingsOps::exitNodeAcquired(bool success)
{
    setConnectionStatus(success ? 1 : 0);
    NetworkUtil::RemoveProxy();
}

// The values set here are -2 while a test runs, -1 after clearProxy, 1 when the exit node was
// found and 0 when it was not.
void SettingsOps::setConnectionStatus(int status)
{
    if (m_connectionStatus == status)
        return;
    m_connectionStatus = status;
    emit connectionStatusChanged();
}

// ---- Regular expressions

bool SettingsOps::addRegex(const QString& name, const QString& value, bool enabled, const QVariant& object)
{
    // A name must be unique over both lists. When an entry is edited its own name can be the one
    // found, so the edit passes if the new name differs from the old at most in case.
    const bool taken = Util::hasDuplicate(m_regexesUser, name) || Util::hasDuplicate(m_regexesBuildIn, name);
    Regex* regex = qobject_cast<Regex*>(object.value<QObject*>());
    const bool isNew = !regex;
    if (regex) {
        if (taken && regex->name().compare(name, Qt::CaseInsensitive) != 0)
            return false;
    } else {
        if (taken)
            return false;
        regex = new Regex(m_owner);
    }
    // What the entry held, put back when the file refuses the change.
    const QString nameBefore = regex->name();
    const QString valueBefore = regex->value();
    const bool enabledBefore = regex->checked();
    const bool buildInBefore = regex->buildIn();
    regex->setName(name);
    regex->setValue(value);
    regex->setChecked(enabled);
    regex->setBuildIn(false);
    // A new entry is listed only once stored; the notice says why it is not.
    if (!m_check(m_database->updateRegex(regex, false, false), tr("regular expression %1").arg(name))) {
        // A new entry is in no list yet and is simply deleted; an edited one is still listed and
        // gets its four values back.
        if (isNew) {
            delete regex;
        } else {
            regex->setName(nameBefore);
            regex->setValue(valueBefore);
            regex->setChecked(enabledBefore);
            regex->setBuildIn(buildInBefore);
        }
        // False is kept for a name already taken. A refused store also returns true, so callers
        // cannot read true as stored.
        return true;
    }
    if (isNew)
        m_regexesUser.append(QVariant::fromValue(regex));
    // Sorted after edits as well, because a new name can move the entry.
    Util::sortVariantListByName(m_regexesUser);
    emit regexesUserChanged();
    updateWorkspaces(BrowserProcess::UpdateRegex);
    return true;
}

bool SettingsOps::updateRegex(const QVariant& object)
{
    Regex* regex = qobject_cast<Regex*>(object.value<QObject*>());
    return regex
           && m_check(m_database->updateRegex(regex, false, false), tr("regular expression %1").arg(regex->name()));
}

void SettingsOps::deleteRegex(const QVariant& object)
{
    Regex* regex = qobject_cast<Regex*>(object.value<QObject*>());
    if (!regex)
        return;
    // It leaves the list only once its row has left the file.
    if (!m_check(m_database->deleteRegex(regex->id()), tr("removal of regular expression %1").arg(regex->name())))
        return;
    for (int i = m_regexesUser.size() - 1; i >= 0; --i)
        if (m_regexesUser.at(i).value<QObject*>() == regex)
            m_regexesUser.removeAt(i);
    // Deleted after leaving the list and before the workspaces are told, so nobody who reads the
    // list meets a dead pointer.
    delete regex;
    updateWorkspaces(BrowserProcess::UpdateRegex);
    Util::sortVariantListByName(m_regexesUser);
    emit regexesUserChanged();
}

// ---- Bookmarklet scripts

int SettingsOps::addBookmarklet(const QString& path, const QString& name, bool isFile, int type, const QString& script)
{
    if (!isPlainName(name)) {
        qCWarning(lcSettings) << "SettingsOps::addBookmarklet refused the name" << name;
        return -1;
    }
    QString folder = path.isEmpty() ? m_bookmarkletsUser.rootPath() : scriptPath(path);
    // A path to a script stands for the folder it lies in, so a new entry is placed beside it.
    if (QFileInfo(folder).isFile())
        folder = QFileInfo(folder).dir().path();
    if (!isInsideScriptFolders(folder)) {
        qCWarning(lcSettings) << "SettingsOps::addBookmarklet the folder is outside the script folders:" << folder;
        return -1;
    }
    const QString target = folder + QLatin1Char('/') + name + (isFile ? scriptExtension(type) : QString());
    // exists follows links and is false for a dangling one, hence the second test. mkpath also
    // succeeds on a folder that is already there, so this is what refuses duplicates.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        qCWarning(lcSettings) << "SettingsOps::addBookmarklet exists already:" << target;
        return -1;
    }
    // The folder may not exist yet, as isInsideScriptFolders accepts planned paths, so it is made
    // before the file is written.
    const bool made = isFile ? (QDir().mkpath(folder) && writeText(target, script)) : QDir().mkpath(target);
    if (!made) {
        qCWarning(lcSettings) << "SettingsOps::addBookmarklet cannot make" << target;
        return -1;
    }
    updateWorkspaces(BrowserProcess::UpdateBookmarklets);
    // The row counts within the entry's own folder, not over the whole tree.
    return m_bookmarkletsUser.index(target).row();
}

bool SettingsOps::updateBookmarklet(const QString& path, const QString& name, const QString& content, bool isFile,
                                    int type)
{
    if (!isPlainName(name))
        return false;
    const QString current = scriptPath(path);
    if (!isInsideScriptFolders(current) || !QFileInfo::exists(current)) {
        qCWarning(lcSettings) << "SettingsOps::updateBookmarklet not a script of the script folders:" << path;
        return false;
    }
    const QFileInfo info(current);
    if (isFile) {
        const QString newName = name + scriptExtension(type);
        QString target = current;
        // Names that differ only in case count as the same, and the content goes into the file as
        // it is. "util" with type 1 on "util.js" gives "util.py", so there the file moves.
        if (newName.compare(info.fileName(), Qt::CaseInsensitive) != 0) {
            target = info.dir().path() + QLatin1Char('/') + newName;
            if (QFileInfo::exists(target) || !QFile::copy(current, target))
                return false;
            // The old file goes only after the copy has succeeded, so a failed copy leaves the
            // script where it was.
            QFile::remove(current);
        }
        if (!writeText(target, content))
            return false;
    } else {
        if (!info.isDir() || isInsideScriptFolders(current) == false)
            return false;
        const QString target = info.dir().path() + QLatin1Char('/') + name;
        // An unchanged folder name is a success with nothing to do; the exists test below would
        // otherwise find the folder itself and refuse.
        if (target == current)
            return true;
        if (QFileInfo::exists(target) || !QDir().rename(current, target)) {
            qCWarning(lcSettings) << "SettingsOps::updateBookmarklet cannot rename" << current << "to" << target;
            return false;
        }
    }
    updateWorkspaces(BrowserProcess::UpdateBookmarklets);
    return true;
}

void SettingsOps::deleteBookmarklet(const QString& path)
{
    const QString target = scriptPath(path);
    const QString userRoot = cleanAbsolute(FileSystemUtil::getUserFileName(FileSystemUtil::BookmarkletsUserDir));
    const QString builtInRoot = cleanAbsolute(FileSystemUtil::getUserFileName(FileSystemUtil::BookmarkletsBuiltInDir));
    const QFileInfo info(target);
    // A link is judged by the folder it sits in, anything else by where it
    // really is.
    const bool inside = info.isSymLink() ? isInsideScriptFolders(info.absolutePath()) : isInsideScriptFolders(target);
    // The roots are compared both as text and by where they lead, so a root reached through
    // another path or a link is refused too.
    if (target.isEmpty() || !inside || target == userRoot || target == builtInRoot
        || canonicalPath(target) == canonicalPath(userRoot) || canonicalPath(target) == canonicalPath(builtInRoot)) {
        qCWarning(lcSettings) << "SettingsOps::deleteBookmarklet refused" << path;
        return;
    }
    // A link is removed itself, never what it points at.
    if (info.isSymLink() || info.isFile())
        QFile::remove(target);
    else
        QDir(target).removeRecursively();
    updateWorkspaces(BrowserProcess::UpdateBookmarklets);
}

QString SettingsOps::fileContent(const QString& path) const
{
    return QString::fromUtf8(FileSystemUtil::readFile(scriptPath(path)));
}

QString SettingsOps::fileNameExt(const QString& path)
{
    return QFileInfo(path).suffix();
}

QString SettingsOps::fileNameNoExt(const QString& path) const
{
    const QFileInfo info(scriptPath(path).isEmpty() ? path : scriptPath(path));
    const QString name = info.fileName();
    const QString suffix = info.suffix();
    // For "util.jsx.js" the length is 11 and the suffix 2, so 11 - 2 - 1 = 8 characters stay; the
    // 1 is the dot.
    if (suffix.isEmpty())
        return name;
    // Only the last suffix goes: "util.jsx.js" is "util.jsx", and saving it
    // under that name must give the same file name back.
    return name.left(name.size() - suffix.size() - 1);
}

// Paths are compared by whole segments: a text prefix would count the
// archive "Built-in Scripts.zip" or a folder "User Scripts old" as inside.
bool SettingsOps::needExpandTree(const QString& path, const QVariant& model)
{
    const QFileSystemModel* fs = modelOf(model);
    if (!fs || path.isEmpty())
        return false;
    const QString root = normalisedRoot(fs);
    if (root.compare(path, Qt::CaseInsensitive) == 0)
        return true;
    // True for the folders above the root: with the root "/home/u/scripts", "/home/u" matches as
    // "/home/u/", while "/home/u/scr" does not.
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    return root.startsWith(folder, Qt::CaseInsensitive);
}

bool SettingsOps::isTreeNodeVisible(const QString& path, const QVariant& model)
{
    const QFileSystemModel* fs = modelOf(model);
    if (!fs)
        return false;
    QString root = normalisedRoot(fs);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // Only entries below the root are visible. The root itself is shorter than the text with its
    // slash and gives false.
    return path.size() > root.size() && path.startsWith(root, Qt::CaseInsensitive);
}

// ---- User settings

void SettingsOps::setDefaultUrl(const QString& defaultUrl)
{
    if (m_defaultUrl == defaultUrl)
        return;
    m_defaultUrl = defaultUrl;
    emit defaultUrlChanged();
    // The whole configuration is read and one key replaced, so the other settings survive the
    // write.
    QJsonObject config = UserConfig::read();
    config.insert(QStringLiteral("defaulturl"), defaultUrl);
    UserConfig::write(config);
}

void SettingsOps::setPythonDirectory(const QString& pythonDirectory)
{
    if (m_pythonDirectory == pythonDirectory)
        return;
    m_pythonDirectory = pythonDirectory;
    QJsonObject config = UserConfig::read();
    config.insert(QStringLiteral("python"), pythonDirectory);
    UserConfig::write(config);
    emit pythonDirectoryChanged();
}
