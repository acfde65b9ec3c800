#include "exportimport.h"
#include "logsettings.h"

#include "databasewrapper.h"
#include "filesystemutil.h"
#include "modelhost.h"
#include "objectregistry.h"
#include "proxy.h"
#include "resource.h"
#include "screen.h"
#include "util.h"
#include "workspace.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include "ziparchive.h"
#include <quazip/quazip.h>

const QString ExportImport::exportSuffix = QStringLiteral(".bex");
const QString ExportImport::listSuffix = QStringLiteral(".json");
const QString ExportImport::importZipName = QStringLiteral("import.zip");

namespace {
// The one database entry an export holds; at most this many bytes of it are
// read from an archive of unknown origin. A thousand workspaces take about
// 5 MB, so this leaves a settings database ample room.
const qint64 kMaxDatabaseBytes = qint64(256) * 1024 * 1024;
// The zip around it, deciphered: the database stored plain plus the archive's
// own records.
const qint64 kMaxArchiveBytes = kMaxDatabaseBytes + 1024 * 1024;

template<typename T> T* objectOf(const QVariant& v)
{
    return qobject_cast<T*>(v.value<QObject*>());
}

// Reads whatever of the workspace is still unread; false when its list or
// the headers of an entry could not be read, so nothing may be taken from it.
bool readWhole(const WorkspaceBase* workspace)
{
    if (!workspace->resourcesRead())
        return false;
    for (const QVariant& entry : workspace->resources()) {
        const Resource* resource = objectOf<Resource>(entry);
        if (resource && !resource->headersRead())
            return false;
    }
    return true;
}

// Why nothing went out, or in; outcome says which.
QString unreadText(const WorkspaceBase* workspace, const QString& outcome)
{
    return ExportImport::tr("The resources of workspace %1 could not be read from the settings database (another "
                            "program may be writing it). Try again in a moment.")
               .arg(workspace->name())
           + QLatin1Char(' ') + outcome;
}

void freeAll(QVariantList& screens, QVariantList& workspaces, QVariantList& proxies)
{
    // Screens first: they only point at resources of the workspaces.
    Util::freeVariantList(screens);
    Util::freeVariantList(workspaces);
    Util::freeVariantList(proxies);
}
} // namespace

ExportImport::ExportImport(ObjectRegistry* registry, QObject* parent)
    : QObject(parent)
    , m_registry(registry)
    , m_crypt(SimpleCrypt::CreateForBinary())
{
    m_crypt.setMaxPlainSize(kMaxArchiveBytes);
}

QString ExportImport::toLocalPath(const QString& pathOrUrl)
{
    // The file dialog gives encoded addresses: decoding them as URLs keeps
    // "#", "?" and "%" in names instead of cutting or garbling them.
    if (pathOrUrl.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(pathOrUrl).toLocalFile();
    return pathOrUrl;
}

QUrl ExportImport::saveFolder() const
{
    if (!m_lastFolder.isEmpty() && QFileInfo(m_lastFolder).isDir())
        return QUrl::fromLocalFile(m_lastFolder);
    const QString documents = FileSystemUtil::UserDataDir.isEmpty()
                                  ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                  : FileSystemUtil::UserDataDir;
    return QUrl::fromLocalFile(documents);
}

void ExportImport::written(const QString& target, const QString& notice)
{
    const QFileInfo file(target);
    m_lastFolder = file.absolutePath();
    m_lastNotice = notice.arg(QDir::toNativeSeparators(file.absoluteFilePath()));
}

// ---- Selection

void ExportImport::checkAll(const QVariantList& objects, bool check)
{
    for (const QVariant& v : objects)
        if (ObjectBase* object = objectOf<ObjectBase>(v))
            object->setChecked(check);
}

bool ExportImport::hasChecked(const QVariantList& objects)
{
    for (const QVariant& v : objects)
        if (ObjectBase* object = objectOf<ObjectBase>(v); object && object->checked())
            return true;
    return false;
}

void ExportImport::checkAll(bool check)
{
    checkAll(m_registry->workspaces(), check);
    checkAll(m_registry->screens(), check);
    checkAll(m_registry->proxies(), check);
}

bool ExportImport::hasChecked()
{
    return hasChecked(m_registry->workspaces()) || hasChecked(m_registry->screens())
           || hasChecked(m_registry->proxies());
}

bool ExportImport::hasCheckedScreensOrWorkspaces()
{
    return hasChecked(m_registry->screens()) || hasChecked(m_registry->workspaces());
}

void ExportImport::synchChecks()
{
    for (const QVariant& v : m_registry->screens())
        if (Screen* screen = objectOf<Screen>(v); screen && screen->checked())
            screen->markWorkspacesForExport();
    for (const QVariant& v : m_registry->workspaces()) {
        WorkspaceBase* workspace = objectOf<WorkspaceBase>(v);
        // A workspace with proxy use off takes no proxy (and no proxy password) along.
        if (workspace && workspace->checked() && workspace->proxyEnabled() && workspace->proxy())
            workspace->proxy()->setChecked(true);
    }
}

void ExportImport::generateNewIds(const QVariantList& objects)
{
    for (const QVariant& v : objects)
        if (ObjectBase* object = objectOf<ObjectBase>(v))
            object->resetId();
}

// ---- Storing

void ExportImport::storeObjects(DatabaseWrapper* db, bool onlyChecked, const QVariantList& screens,
                                const QVariantList& workspaces, const QVariantList& proxies)
{
    store(db, onlyChecked, screens, workspaces, proxies);
}

bool ExportImport::store(DatabaseWrapper* db, bool onlyChecked, const QVariantList& screens,
                         const QVariantList& workspaces, const QVariantList& proxies)
{
    // The first refused write ends it: the rest would only wait out the
    // same lock again, and the batch around it is undone anyway.
    for (const QVariant& v : proxies) {
        Proxy* proxy = objectOf<Proxy>(v);
        if (proxy && (!onlyChecked || proxy->checked()) && !db->updateProxy(proxy))
            return false;
    }
    for (const QVariant& v : workspaces) {
        WorkspaceBase* workspace = objectOf<WorkspaceBase>(v);
        if (!workspace || (onlyChecked && !workspace->checked()))
            continue;
        // The workspace row, then every resource row (not the placeholder)
        // with its headers and its place in the list, in one pass.
        if (!db->storeWorkspace(workspace))
            return false;
    }
    for (const QVariant& v : screens) {
        Screen* screen = objectOf<Screen>(v);
        if (screen && (!onlyChecked || screen->checked()) && !db->updateScreen(screen))
            return false;
    }
    return true;
}

// ---- The ".bex" file

bool ExportImport::doExport(QString path)
{
    m_lastError.clear();
    m_lastNotice.clear();
    synchChecks();
    QString target = toLocalPath(path);
    if (!target.endsWith(exportSuffix, Qt::CaseInsensitive))
        target += exportSuffix;

    QTemporaryDir temp(FileSystemUtil::CreateTempDirectory() + QStringLiteral("/export-XXXXXX"));
    if (!temp.isValid()) {
        m_lastError = tr("No temporary folder for the export.");
        qCWarning(lcSettings).noquote() << "ExportImport::doExport" << m_lastError;
        return false;
    }
    // What could not be read is not exported as nothing.
    for (const QVariant& v : m_registry->workspaces()) {
        const WorkspaceBase* workspace = objectOf<WorkspaceBase>(v);
        if (workspace && workspace->checked() && !readWhole(workspace)) {
            m_lastError = unreadText(workspace, tr("Nothing was exported."));
            qCWarning(lcSettings).noquote() << "ExportImport::doExport" << m_lastError;
            return false;
        }
    }
    const QString dbPath = temp.filePath(FileSystemUtil::DatabaseFileName);
    // Written in a file of its own, then copied whole into the one file the
    // archive holds: the write-ahead log beside the written file is in it.
    const QString writtenPath = temp.filePath(QStringLiteral("written.sqlite"));
    {
        // A workspace with proxy use off is written without the proxy that
        // stays out of the file; it gets it back right after.
        QList<QPair<WorkspaceBase*, QPointer<Proxy>>> detached;
        for (const QVariant& v : m_registry->workspaces()) {
            WorkspaceBase* workspace = objectOf<WorkspaceBase>(v);
            if (workspace && workspace->checked() && workspace->proxy() && !workspace->proxy()->checked()) {
                detached.append({workspace, workspace->proxy()});
                workspace->setProxy(nullptr);
            }
        }
        DatabaseWrapper db(writtenPath, nullptr);
        // One batch: the writes join it instead of each opening its own.
        const bool batch = db.beginBatch();
        bool ok = store(&db, true, m_registry->screens(), m_registry->workspaces(), m_registry->proxies());
        if (batch)
            ok = db.endBatch(ok) && ok;
        ok = ok && db.copyTo(dbPath);
        for (const auto& entry : detached)
            entry.first->setProxy(entry.second.data());
        if (!ok) {
            m_lastError = tr("Not every selected object could be written; nothing was exported.");
            qCWarning(lcSettings).noquote() << "ExportImport::doExport" << m_lastError << dbPath;
            return false;
        }
    }
    const QString zip = temp.filePath(QFileInfo(target).fileName());
    if (!ZipArchive::packFiles(zip, {dbPath})) {
        m_lastError = tr("The export could not be packed.");
        qCWarning(lcSettings).noquote() << "ExportImport::doExport" << m_lastError << dbPath;
        return false;
    }
    if (!SimpleCrypt::CreateForBinary().encryptFile(zip, target)) {
        m_lastError = tr("The file %1 cannot be written.").arg(target);
        qCWarning(lcSettings).noquote() << "ExportImport::doExport" << m_lastError;
        return false;
    }
    written(target, tr("The export was written to %1."));
    return true;
}

bool ExportImport::unpackDatabase(const QString& source, const QString& folder, QString* dbPath)
{
    if (!QFileInfo(source).isFile()) {
        m_lastError = tr("The file %1 cannot be read.").arg(source);
        return false;
    }
    const QString zipPath = folder + QLatin1Char('/') + importZipName;
    if (!m_crypt.decryptFile(source, zipPath) || QFileInfo(zipPath).size() == 0) {
        m_lastError = tr("The file is no export of this program, is damaged, or was made with another key.");
        return false;
    }

    // Only the one database entry is taken, into a file of our own name,
    // streamed with a running count: whatever the entry claims, no more than
    // the limit is inflated.
    {
        QuaZip zip(zipPath);
        if (!ZipArchive::entryNames(&zip).contains(FileSystemUtil::DatabaseFileName)) {
            m_lastError = tr("The export file holds no settings database.");
            return false;
        }
    }
    *dbPath = folder + QLatin1Char('/') + FileSystemUtil::DatabaseFileName;
    QString reason;
    if (!ZipArchive::extractEntry(zipPath, FileSystemUtil::DatabaseFileName, *dbPath, kMaxDatabaseBytes, &reason)) {
        m_lastError = tr("The export file's database cannot be read (%1).").arg(reason);
        return false;
    }
    QFile db(*dbPath);
    if (!db.open(QIODevice::ReadOnly) || db.read(16) != QByteArrayLiteral("SQLite format 3\0")) {
        m_lastError = tr("The export file's database is damaged.");
        return false;
    }
    return true;
}

int ExportImport::doImport(QString path)
{
    m_lastError.clear();
    m_lastNotice.clear();
    const QString source = toLocalPath(path);
    QTemporaryDir temp(FileSystemUtil::CreateTempDirectory() + QStringLiteral("/import-XXXXXX"));
    if (!temp.isValid()) {
        m_lastError = tr("No temporary folder for the import.");
        qCWarning(lcSettings).noquote() << "ExportImport::doImport" << m_lastError;
        return 0;
    }
    QString dbPath;
    if (!unpackDatabase(source, temp.path(), &dbPath)) {
        qCWarning(lcSettings).noquote() << "ExportImport::doImport" << source << m_lastError;
        return 0;
    }

    QVariantList proxies;
    QVariantList workspaces;
    QVariantList screens;
    {
        // Check the foreign file before reading rows from it, and keep its
        // schema from running anything of its own.
        {
            const QString name = QStringLiteral("import-check-") + QFileInfo(temp.path()).fileName();
            {
                QSqlDatabase check = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                check.setDatabaseName(dbPath);
                check.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
                bool sound = check.open();
                if (sound) {
                    QSqlQuery q(check);
                    sound = q.exec(QStringLiteral("PRAGMA quick_check")) && q.next()
                            && q.value(0).toString() == QLatin1String("ok");
                    if (sound) {
                        q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('trigger','view')"));
                        sound = q.next() && q.value(0).toInt() == 0;
                    }
                    // Generated columns compute what the file says when read;
                    // hidden ones belong to no table of ours.
                    if (sound) {
                        sound =
                            q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master m, pragma_table_xinfo(m.name) x "
                                                  "WHERE m.type = 'table' AND x.hidden != 0"))
                            && q.next() && q.value(0).toInt() == 0;
                    }
                }
                check.close();
                if (!sound)
                    m_lastError = tr("The export file's database is damaged or not a settings database.");
            }
            QSqlDatabase::removeDatabase(name);
            if (!m_lastError.isEmpty()) {
                qCWarning(lcSettings).noquote() << "ExportImport::doImport" << source << m_lastError;
                return 0;
            }
        }
        DatabaseWrapper db(dbPath, nullptr);
        if (!db.isValid()) {
            m_lastError = tr("The export file's database cannot be opened.");
            qCWarning(lcSettings).noquote() << "ExportImport::doImport" << source << m_lastError << db.errorText();
            return 0;
        }
        // No parent until they are kept: the owner holds thousands of
        // children, and freeing a dropped object would search that list.
        ModelHost* host = qobject_cast<ModelHost*>(m_registry->objectOwner());
        proxies = db.loadProxies(nullptr);
        workspaces = db.loadWorkspaces(host, nullptr, proxies);
        screens = db.loadScreens(host, workspaces);
    }

    const qsizetype held = proxies.size() + workspaces.size() + screens.size();
    // A workspace takes the existing proxy of the same name.
    const QVariantList existingProxies = m_registry->proxies();
    for (const QVariant& v : workspaces) {
        WorkspaceBase* workspace = objectOf<WorkspaceBase>(v);
        if (!workspace || !workspace->proxy())
            continue;
        if (ObjectBase* existing = Util::hasDuplicate(existingProxies, workspace->proxy()->name()))
            workspace->setProxy(qobject_cast<Proxy*>(existing));
    }

    // Objects whose names exist already are dropped. A dropped workspace
    // takes its resources with it: the screens' cells that showed them are
    // emptied first so that no screen keeps a freed resource.
    for (const QVariant& v : workspaces) {
        WorkspaceBase* workspace = objectOf<WorkspaceBase>(v);
        if (!workspace || !Util::hasDuplicate(m_registry->workspaces(), workspace->name()))
            continue;
        for (const QVariant& r : workspace->resources())
            if (Resource* resource = objectOf<Resource>(r))
                for (const QVariant& s : screens)
                    if (Screen* screen = objectOf<Screen>(s))
                        screen->resourceDeleted(resource);
    }
    Util::removeDuplicateNames(m_registry->workspaces(), workspaces);
    Util::removeDuplicateNames(existingProxies, proxies);
    Util::removeDuplicateNames(m_registry->screens(), screens);

    generateNewIds(proxies);
    generateNewIds(workspaces);
    generateNewIds(screens);
    // A start-up script from someone else's file must not run by itself: the
    // scripts stay, switched off, and the notice says how many there were.
    int scripted = 0;
    for (const QVariant& v : workspaces) {
        WorkspaceBase* workspace = objectOf<WorkspaceBase>(v);
        if (!workspace)
            continue;
        generateNewIds(workspace->resources());
        for (const QVariant& r : workspace->resources())
            if (Resource* resource = objectOf<Resource>(r)) {
                generateNewIds(resource->headers());
                if (resource->executeInitialScript()) {
                    resource->setExecuteInitialScript(false);
                    ++scripted;
                }
            }
    }

    const int count = int(proxies.size() + workspaces.size() + screens.size());
    if (count == 0) {
        m_lastNotice = held == 0 ? tr("The file held no workspaces, screens or proxies.")
                                 : tr("Every workspace, screen and proxy in the file has the name of one you have "
                                      "already.");
        return 0;
    }
    // One batch (a transaction of its own, which takes the write lock
    // first): the import lands whole or not at all, and the single writes
    // join it.
    DatabaseWrapper* target = m_registry->database();
    if (!target || !target->beginBatch()) {
        m_lastError = tr("The settings database cannot take it (%1).")
                          .arg(target ? target->lastFailureText() : tr("there is none"));
        qCWarning(lcSettings).noquote() << "ExportImport::doImport" << m_lastError;
        freeAll(screens, workspaces, proxies);
        return 0;
    }
    const bool stored = store(target, false, screens, workspaces, proxies);
    if (!target->endBatch(stored) || !stored) {
        m_lastError = tr("The settings database did not take it (%1).").arg(target->lastFailureText());
        qCWarning(lcSettings).noquote() << "ExportImport::doImport" << m_lastError;
        freeAll(screens, workspaces, proxies);
        return 0;
    }

    if (scripted > 0)
        m_lastNotice = tr("%n imported resource(s) carried a start-up script. It was switched off; switch it on again "
                          "only for scripts you trust.",
                          nullptr, scripted);
    for (const QVariantList* kept : {&proxies, &workspaces})
        for (const QVariant& v : *kept)
            if (QObject* object = v.value<QObject*>())
                object->setParent(m_registry->objectOwner());
    m_registry->addImported(proxies, workspaces, screens);
    return count;
}

// ---- The resource-list JSON

bool ExportImport::doExportCsv(QString path, QVariant wsapce)
{
    m_lastError.clear();
    m_lastNotice.clear();
    WorkspaceBase* workspace = objectOf<WorkspaceBase>(wsapce);
    if (!workspace)
        return false;
    if (!workspace->resourcesRead()) {
        m_lastError = unreadText(workspace, tr("Nothing was exported."));
        qCWarning(lcSettings).noquote() << "ExportImport::doExportCsv" << m_lastError;
        return false;
    }
    QString target = toLocalPath(path);
    if (!target.endsWith(listSuffix, Qt::CaseInsensitive))
        target += listSuffix;

    QJsonArray list;
    int position = 0;
    for (const QVariant& v : workspace->resources()) {
        Resource* resource = objectOf<Resource>(v);
        if (!resource || resource->id().isEmpty())
            continue;
        QJsonObject entry;
        entry.insert(QStringLiteral("!"), position++);
        if (resource->isGroup()) {
            entry.insert(QStringLiteral("?"), true);
            entry.insert(QStringLiteral("n"), resource->name());
        } else {
            entry.insert(QStringLiteral("n"), resource->name());
            entry.insert(QStringLiteral("g"), resource->name());
            entry.insert(QStringLiteral("v"), resource->value());
            entry.insert(QStringLiteral("u"), resource->userAgent());
        }
        list.append(entry);
    }
    if (!FileSystemUtil::writeWhole(target, QJsonDocument(list).toJson(QJsonDocument::Indented))) {
        m_lastError = tr("The file %1 cannot be written.").arg(target);
        qCWarning(lcSettings).noquote() << "ExportImport::doExportCsv" << m_lastError;
        return false;
    }
    written(target, tr("The resource list was written to %1."));
    return true;
}

int ExportImport::doImportCsv(QString path, QVariant wsapce)
{
    m_lastError.clear();
    m_lastNotice.clear();
    WorkspaceBase* workspace = objectOf<WorkspaceBase>(wsapce);
    if (!workspace)
        return 0;
    // Entries go into a list that holds what is stored, or nowhere.
    if (!workspace->resourcesRead()) {
        m_lastError = unreadText(workspace, tr("Nothing was imported."));
        qCWarning(lcSettings).noquote() << "ExportImport::doImportCsv" << m_lastError;
        return -1;
    }
    const QString source = toLocalPath(path);
    DatabaseWrapper* db = m_registry->database();

    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(FileSystemUtil::readFile(source), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        qCWarning(lcSettings) << "ExportImport::doImportCsv no resource list in" << source << parseError.errorString();
        return -1;
    }
    const QJsonArray list = doc.array();
    if (list.isEmpty()) {
        m_lastNotice = tr("The file held no resources or groups.");
        return 0;
    }
    // One batch for the whole list, which takes the write lock first: a file
    // another program holds refuses the import after one wait, before any
    // entry is shown.
    if (db && !db->beginBatch()) {
        m_lastError = tr("The resource list could not be stored in the settings database (%1). Nothing was imported.")
                          .arg(db->lastFailureText());
        qCWarning(lcSettings).noquote() << "ExportImport::doImportCsv" << m_lastError;
        return -1;
    }
    // What the list holds now, to go back to when a write is refused.
    QList<Resource*> before;
    for (const QVariant& r : workspace->resources())
        if (Resource* resource = objectOf<Resource>(r); resource && !resource->id().isEmpty())
            before << resource;
    workspace->setIsImporting(true);
    // Where the entries go: the group named last (new or already there),
    // each one after the entry placed before it, so the file's order holds.
    Resource* lastGroup = nullptr;
    Resource* lastPlaced = nullptr;
    int lastIndex = -1; // the place of lastPlaced in the list
    int count = 0;
    bool ok = true;
    // The names in use, kept up to date as entries come in: a look-up per
    // entry over the whole list grows with the square of the import.
    QHash<QString, Resource*> groupsByName;
    QSet<QString> resourceNames;
    for (const QVariant& r : workspace->resources()) {
        if (Resource* resource = objectOf<Resource>(r)) {
            if (resource->isGroup()) {
                if (!groupsByName.contains(resource->name().toLower()))
                    groupsByName.insert(resource->name().toLower(), resource);
            } else {
                resourceNames.insert(resource->name().toLower());
            }
        }
    }
    for (const QJsonValue& v : list) {
        const QJsonObject entry = v.toObject();
        const QString name = entry.value(QStringLiteral("n")).toString();
        const bool isGroup = entry.value(QStringLiteral("?")).toBool(false);
        if (isGroup) {
            if (Resource* taken = groupsByName.value(name.toLower())) {
                lastGroup = taken;
                lastPlaced = nullptr;
                continue;
            }
            Resource* group = new Resource(m_registry->objectOwner());
            group->setIsGroup(true);
            group->setName(name);
            group->setWorkspace(workspace);
            m_registry->addGroupTo(workspace, group);
            groupsByName.insert(name.toLower(), group);
            lastGroup = group;
            lastPlaced = nullptr;
            ++count;
            // The first refused write ends the import.
            if (db && !db->updateResource(group)) {
                ok = false;
                break;
            }
        } else {
            if (resourceNames.contains(name.toLower()))
                continue;
            Resource* resource = new Resource(m_registry->objectOwner());
            resource->setIsGroup(false);
            resource->setName(name);
            resourceNames.insert(name.toLower());
            resource->setValue(entry.value(QStringLiteral("v")).toString());
            resource->setUserAgent(entry.value(QStringLiteral("u")).toString());
            resource->setWorkspace(workspace);
            if (lastPlaced) {
                // Right after the entry placed before it, whose place is
                // known: searching the list for it on every entry grows with
                // the square of the import.
                workspace->insertResource(++lastIndex, resource);
            } else {
                m_registry->addResourceTo(workspace, resource, lastGroup);
                lastIndex = int(workspace->resources().indexOf(QVariant::fromValue(resource)));
            }
            lastPlaced = resource;
            ++count;
            if (db && !db->updateResource(resource)) {
                ok = false;
                break;
            }
        }
    }

    if (db) {
        ok = ok && db->updateResourceSequence(workspace->resources()) && db->updateWorkspace(workspace);
        ok = db->endBatch(ok) && ok;
    }
    if (!ok) {
        // Nothing of the list was stored: what it added leaves the lists at
        // once (its holders are told), and the page says why.
        workspace->replaceResources(before);
        workspace->setIsImporting(false);
        m_lastError = tr("The resource list could not be stored in the settings database (%1). Nothing was imported.")
                          .arg(db->lastFailureText());
        qCWarning(lcSettings).noquote() << "ExportImport::doImportCsv" << workspace->id() << m_lastError;
        return -1;
    }
    workspace->setIsImporting(false);
    if (Workspace* runtime = qobject_cast<Workspace*>(workspace))
        runtime->update(BrowserProcess::UpdateData);
    if (count == 0)
        m_lastNotice = tr("Every resource and group in the file has the name of one that workspace %1 has already.")
                           .arg(workspace->name());
    return count;
}
