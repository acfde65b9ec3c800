// Export of checked objects into a ".bex" file and its import into another
// user folder, the failure cases that must import nothing, duplicates by
// name, and the resource-list JSON with its short keys.
#include "asnobody.h"
#include "controller.h"
#include "databasewrapper.h"
#include "exportimport.h"
#include "filesystemutil.h"
#include "password.h"
#include "proxy.h"
#include "resource.h"
#include "screen.h"
#include "simplecrypt.h"
#include "systemvars.h"
#include "testenv.h"
#include "util.h"
#include "workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QUrl>
#include <QtEndian>
#include <QtTest>
#include <memory>
#include <quazip/JlCompress.h>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {
// Doubles as a folder name: init() stores it in SystemVars, installation() creates the folder
// under UserDataDir, and user() looks there for db.sqlite. The three must agree, or the row counts
// would read another database.
const QString kDomain = QStringLiteral("zarvo.test");

// Gives null both for an index past the end, where value(i) is an invalid QVariant, and for an
// object of another type. A caller that uses the result without a check relies on having compared
// the list's names first.
template<typename T> T* at(const QVariantList& list, int i)
{
    return qobject_cast<T*>(list.value(i).value<QObject*>());
}

// Returns the first object of type T whose name matches exactly, case included, or null. The
// import treats "alpha" and "ALPHA" as the same name but this lookup does not, so tests must ask
// for the spelling that was stored.
template<typename T> T* byName(const QVariantList& list, const QString& name)
{
    for (const QVariant& v : list)
        if (T* o = qobject_cast<T*>(v.value<QObject*>()); o && o->name() == name)
            return o;
    return nullptr;
}

// Keeps the list's order, which the resource tests rely on. An element that is not an ObjectBase
// is left out, so the result can be shorter than the list.
QStringList names(const QVariantList& list)
{
    QStringList out;
    for (const QVariant& v : list)
        if (ObjectBase* o = qobject_cast<ObjectBase*>(v.value<QObject*>()))
            out << o->name();
    return out;
}

// Returns -1 when the database can't be opened or the query fails, for instance because the table
// does not exist. A comparison with 0 therefore proves that the table is there and empty.
int rowCount(const QString& dbPath, const QString& table)
{
    int n = -1;
    {
        // The inner block destroys the connection handle and the query before removeDatabase()
        // runs. Qt warns about a connection still in use, and queries on it stop working, if a
        // copy is alive at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "count");
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec("SELECT count(*) FROM " + table) && q.next())
                n = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase("count");
    return n;
}
// A zlib stream of `size` zero bytes in qCompress form, but with `declared`
// as its stated size: a few hundred kilobytes that inflate to `size`.
QByteArray zeroBomb(qint64 size, quint32 declared)
{
    // qUncompress() reads the first four bytes as the expected length in big-endian order, and the
    // zlib stream follows them. Only this prefix carries the declared size, so it can differ from
    // what the stream really yields.
    QByteArray out(4, '\0');
    qToBigEndian(declared, out.data());
    // Zeroing the struct leaves the allocator fields null, which tells zlib to use its own default
    // allocation functions.
    z_stream z{};
    deflateInit(&z, 9);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    // Feeds the same 1 MiB block of zeros again and again, so memory use does not grow with size.
    // For 600 MiB, 599 rounds go in with Z_NO_FLUSH, and the 600th, where left equals the block
    // size, ends the stream with Z_FINISH.
    for (qint64 left = size;;) {
        const bool last = left <= zeros.size();
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(last ? left : zeros.size());
        // Has to come before deflate(), which counts avail_in down to zero as it consumes the
        // input. Subtracting afterwards would take off nothing and the loop would not end.
        left -= z.avail_in;
        // A completely filled output chunk may mean that zlib still holds more, so deflate() is
        // called again with a fresh chunk. The round is over once some room is left in the chunk.
        do {
            z.next_out = reinterpret_cast<Bytef*>(chunk.data());
            z.avail_out = uInt(chunk.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            // Appends only the bytes written in this call: the chunk size less the room that is
            // left. The rest of the chunk is uninitialised or left over from an earlier call.
            out.append(chunk.constData(), chunk.size() - z.avail_out);
        } while (z.avail_out == 0);
        if (last)
            break;
    }
    deflateEnd(&z);
    return out;
}

// Peak resident memory since the last reset, in MiB (Linux).
qint64 statusMiB(const char* key)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The key is a line prefix with its colon, and it decides which figure is read: "VmRSS:" is
    // the current resident size, "VmHWM:" its peak. The kernel gives kB, so "VmHWM:   204800 kB"
    // becomes 204800 and then 200 MiB. A key that is not found gives -1.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong() / 1024;
    return -1;
}

// Keeps the permission bits together with the set-id and sticky bits, and drops the file type. A
// failed stat gives -1, which equals no mode, so a missing file can't pass a permission check.
int modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Writing "5" to clear_refs makes Linux set the peak resident size back to the current one. A
// later VmHWM reading then covers only what happened after this call. If the file can't be opened,
// nothing is reset.
void resetPeakMemory()
{
    QFile f("/proc/self/clear_refs");
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
} // namespace

// The folders in FileSystemUtil are static, so the installation() called last decides where user()
// points. Tests that move a file between two users therefore destroy the source controller before
// they create the target, and pass on only paths and copied strings.
class TestExportImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

    // A user folder of its own under the test's folder; the content downloads
    // go to a closed port and fail at once.
    std::unique_ptr<Controller> installation(const QString& name)
    {
        // Both folders are set before the Controller is built, and they stay set after it is gone.
        // Two names under the same root give two separate sets of data.
        FileSystemUtil::UserDataDir = m_env->root() + "/" + name + "/Documents";
        FileSystemUtil::AppDataDir = m_env->root() + "/" + name;
        QDir().mkpath(FileSystemUtil::UserDataDir + "/" + kDomain);
        auto controller = std::make_unique<Controller>(nullptr, nullptr);
        controller->Init(nullptr);
        return controller;
    }

    // Makes a resource or a group, fills it, stores it and only then puts it into the workspace.
    // Without a group, an invalid QVariant is passed and the entry lands among the ungrouped ones.
    // The returned pointer is not owned by the caller.
    Resource* addEntry(Controller* c, Workspace* w, const QString& name, bool isGroup, Resource* group = nullptr,
                       const QString& url = QString(), const QString& agent = QString())
    {
        Resource* r = qobject_cast<Resource*>(c->createResource(QVariant::fromValue(w), isGroup).value<QObject*>());
        r->setName(name);
        r->setValue(url);
        r->setUserAgent(agent);
        c->database()->updateResource(r);
        c->addResource(QVariant::fromValue(w), QVariant::fromValue(r), group ? QVariant::fromValue(group) : QVariant());
        return r;
    }

    // Proxy use is switched on exactly when a proxy is given. The new workspace is then looked up
    // by name, and byName() returns the first match, so a name should be used once per controller.
    Workspace* addWorkspace(Controller* c, const QString& name, Proxy* proxy)
    {
        c->addWorkspace(name, proxy != nullptr, proxy ? QVariant::fromValue(proxy) : QVariant(), QString(), 0, false,
                        false, true, false, 1.5, 2.5, false, QString());
        return byName<Workspace>(c->workspaces(), name);
    }

    // Proxy A used by Alpha; Alpha [a, G [b]], Beta [c]; Gamma unused; a
    // screen showing a and c; another screen and proxy not selected.
    void populate(Controller* c)
    {
        // Makes two proxies, three workspaces and two screens, seven objects in all. An import of
        // everything into an empty folder must therefore count 7, while the selection made by
        // exportScreenOne() counts 4.
        c->addProxy("Proxy A", "10.0.0.1", "1080", "alice", "s3cret", "HTTP", "DE", "198.51.100.1");
        c->addProxy("Unused", "10.0.0.2", "3128", "", "", "SOCKS", "", "");
        Proxy* proxyA = byName<Proxy>(c->proxies(), "Proxy A");
        Workspace* alpha = addWorkspace(c, "Alpha", proxyA);
        Resource* a = addEntry(c, alpha, "Site a", false, nullptr, "https://a.example/", "UA-a");
        // The script is set to run so that importIntoFreshFolder() can see the import switch it
        // off. addEntry() has already stored the resource, hence the second updateResource()
        // below.
        a->setInitialScript("document.title = 'run';");
        a->setExecuteInitialScript(true);
        c->database()->updateResource(a);
        Resource* g = addEntry(c, alpha, "G", true);
        addEntry(c, alpha, "Site b", false, g, "https://b.example/", "UA-b");
        Workspace* beta = addWorkspace(c, "Beta", nullptr);
        Resource* cc = addEntry(c, beta, "Site c", false, nullptr, "https://c.example/", "");
        addWorkspace(c, "Gamma", nullptr);
        c->addScreen("Screen one", QString(), 2);
        c->addScreen("Other", QString(), 0);
        Screen* screen = byName<Screen>(c->screens(), "Screen one");
        screen->setCurrentLayout("twoh");
        // Cells refer to resources by id. As the two come from different workspaces, checking this
        // one screen has to bring in both Alpha and Beta, and Proxy A through Alpha.
        screen->setCell(0, a->id());
        screen->setCell(1, cc->id());
        c->database()->updateScreen(screen);
    }

    // Clears all checks and sets only the screen's, leaving it to the export to add what the
    // screen needs: Alpha, Beta and Proxy A. The path must come without a suffix, because ".bex"
    // is added to the one returned.
    QString exportScreenOne(Controller* c, const QString& file)
    {
        c->exportImport()->checkAll(false);
        byName<Screen>(c->screens(), "Screen one")->setChecked(true);
        c->exportImport()->doExport("file://" + file);
        return file + ".bex";
    }

    // Builds the path from the static folder at the time of the call. After a second
    // installation() the same call names the new user's file, so the path must be taken while the
    // wanted installation is current.
    QString user(const QString& name) const { return FileSystemUtil::UserDataDir + "/" + kDomain + "/" + name; }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the files of the one before.
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        SystemVars* vars = SystemVars::GetInstance();
        vars->domain = kDomain;
        vars->contentUrl = QStringLiteral("http://127.0.0.1:9/content/");
        vars->ipEndpoints = {QStringLiteral("http://127.0.0.1:9/ip")};
        // Changes the working directory of the whole process, so relative paths resolve against
        // this folder from here on.
        QVERIFY(QDir::setCurrent(QStringLiteral(ZARVO_BIN_DIR)));
    }

    // Runs after the test function has returned, when its local controllers are already destroyed.
    // The environment therefore outlives the objects that use its folders.
    void cleanup() { m_env.reset(); }

    // One checked screen takes its workspaces and their proxy along; the
    // file is one cipher block around a zip holding only "db.sqlite".
    void exportedFileHoldsTheSelection()
    {
        auto source = installation("source");
        populate(source.get());
        const QString bex = exportScreenOne(source.get(), m_env->root() + "/out");

        QFile file(bex);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(2);
        // The second byte, 0x05, has bit 0x01 set. That is the bit brokenFilesImportNothing() sets
        // by hand to mark a block as compressed.
        QCOMPARE(head, QByteArray::fromHex("0305"));
        file.close();

        const QString zipPath = m_env->root() + "/plain.zip";
        QVERIFY(SimpleCrypt::CreateForBinary().decryptFile(bex, zipPath));
        QuaZip zip(zipPath);
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QCOMPARE(zip.getFileNameList(), QStringList{"db.sqlite"});
        zip.close();
        const QString dir = m_env->root() + "/unpacked";
        QVERIFY(!JlCompress::extractDir(zipPath, dir).isEmpty());

        DatabaseWrapper db(dir + "/db.sqlite");
        // The order matters: workspaces look up their proxies in the list passed in, and screens
        // look up their resources in the workspaces. Loading in another order would leave these
        // links empty.
        QVariantList proxies = db.loadProxies(nullptr);
        QVariantList workspaces = db.loadWorkspaces(source.get(), proxies);
        QVariantList screens = db.loadScreens(source.get(), workspaces);
        QCOMPARE(names(proxies), QStringList{"Proxy A"});
        QStringList ws = names(workspaces);
        // Sorted because only the set of exported workspaces is checked here, not their order.
        ws.sort();
        QCOMPARE(ws, (QStringList{"Alpha", "Beta"}));
        QCOMPARE(names(screens), QStringList{"Screen one"});
        // The table has to exist and be empty, since rowCount() would give -1 for a missing one.
        QCOMPARE(rowCount(dir + "/db.sqlite", "regex"), 0);
        // The file keeps the original ids. New ones are given out during the import, as
        // importIntoFreshFolder() checks.
        QCOMPARE(byName<Screen>(screens, "Screen one")->id(), byName<Screen>(source->screens(), "Screen one")->id());
        // Freed in the reverse of the loading order, so that an object goes before the ones it
        // points to.
        Util::freeVariantList(screens);
        Util::freeVariantList(workspaces);
        Util::freeVariantList(proxies);
    }

    void exportSuffix_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "x"
                               << "x.bex";
        // The suffix is recognised in any case, so this row must not end up as "x.BEX.bex".
        QTest::newRow("upper case kept") << "x.BEX"
                                         << "x.BEX";
    }

    void exportSuffix()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        auto source = installation("source");
        populate(source.get());
        source->exportImport()->checkAll(true);
        source->exportImport()->doExport("file://" + m_env->root() + "/" + given);
        QVERIFY(QFileInfo::exists(m_env->root() + "/" + written));
        // Exactly one file starting with "x" may exist, which rules out a second copy with a
        // doubled suffix as well as a leftover working file beside the export.
        QCOMPARE(QDir(m_env->root()).entryList({"x*"}, QDir::Files).size(), 1);
    }

    // A workspace with proxy use off takes no proxy, so no proxy password,
    // into the file.
    void exportSkipsProxyOfWorkspaceWithoutProxyUse()
    {
        auto source = installation("source");
        source->addProxy("Idle", "10.0.0.9", "1080", "carol", "idle-secret", "SOCKS", "", "");
        Proxy* idle = byName<Proxy>(source->proxies(), "Idle");
        // The proxy is handed over although the flag before it is false, so the workspace knows a
        // proxy that it does not use.
        source->addWorkspace("Delta", false, QVariant::fromValue(idle), QString(), 0, false, false, false, false, 0, 0,
                             false, QString());
        source->exportImport()->checkAll(false);
        byName<Workspace>(source->workspaces(), "Delta")->setChecked(true);
        const QString bex = m_env->root() + "/off.bex";
        QVERIFY(source->exportImport()->doExport("file://" + bex));
        // Neither checking the workspace nor the export may have checked the proxy along with it.
        QVERIFY(!idle->checked());

        const QString zipPath = m_env->root() + "/off.zip";
        QVERIFY(SimpleCrypt::CreateForBinary().decryptFile(bex, zipPath));
        const QString dir = m_env->root() + "/off";
        QVERIFY(!JlCompress::extractDir(zipPath, dir).isEmpty());
        DatabaseWrapper db(dir + "/db.sqlite");
        QVERIFY(db.loadProxies(nullptr).isEmpty());
        // The exported database has just been shown to hold no proxy, so there is none to pass for
        // the workspace to link to.
        QVariantList workspaces = db.loadWorkspaces(source.get(), QVariantList());
        QCOMPARE(names(workspaces), QStringList{"Delta"});
        Util::freeVariantList(workspaces);
    }

    // A file that cannot be written is a failure with its reason.
    void exportFailureIsReported()
    {
        auto source = installation("source");
        populate(source.get());
        source->exportImport()->checkAll(true);
        // The parent folders do not exist and are not created by the export, so the file can't be
        // opened for writing.
        const QString bex = m_env->root() + "/no/such/folder/x.bex";
        QVERIFY(!source->exportImport()->doExport("file://" + bex));
        QVERIFY(!source->exportImport()->lastError().isEmpty());
        QVERIFY(!QFileInfo::exists(bex));
        // A success after the failure must clear the old message, or a caller that reads
        // lastError() would report an error that is over.
        QVERIFY(source->exportImport()->doExport("file://" + m_env->root() + "/x"));
        QCOMPARE(source->exportImport()->lastError(), QString());
    }

    void exportsAreTheOwnersAlone_data()
    {
        QTest::addColumn<QString>("kind");   // "bex" or "list"
        QTest::addColumn<QString>("folder"); // below the home folder
        QTest::addColumn<bool>("existing");  // a file others may read is there already
        QTest::newRow(".bex to Downloads") << "bex"
                                           << "Downloads" << false;
        QTest::newRow(".bex over a file others read") << "bex"
                                                      << "" << true;
        QTest::newRow("resource list to the home folder") << "list"
                                                          << "" << false;
        QTest::newRow("resource list over a file others read") << "list"
                                                               << "Downloads" << true;
    }

    // Outside the user folders and under the usual umask, only the owner may
    // read what went out (the proxy passwords of a .bex are enciphered with
    // the installed key), nothing else is left beside it, and the export says
    // where it went.
    void exportsAreTheOwnersAlone()
    {
        QFETCH(QString, kind);
        QFETCH(QString, folder);
        QFETCH(bool, existing);
        ZARVO_AS_NOBODY();
        // Under this umask an ordinary new file gets mode 0644. A result of 0600 can thus only
        // come from the export setting it itself.
        const mode_t umaskBefore = ::umask(022);
        // The umask belongs to the process, and a failing QVERIFY returns from the function early.
        // The guard puts the old value back on each way out.
        const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        auto source = installation("source");
        populate(source.get());
        // With an empty folder the joined path ends in a slash, which cleanPath() removes. The
        // path is later compared as text with the notice, so a double slash would fail the test.
        const QString dir = QDir::cleanPath(m_env->home() + "/" + folder);
        const QString target = dir + (kind == "bex" ? "/export.bex" : "/list.json");
        QDir().mkpath(dir);
        if (existing) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            // The mode is set explicitly, so the old file is readable by others whatever the umask
            // was. Writing into it in place would keep 0644 and fail the check below.
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        }

        ExportImport* io = source->exportImport();
        io->checkAll(true);
        const bool written =
            kind == "bex" ? io->doExport("file://" + target)
                          : io->doExportCsv("file://" + target,
                                            QVariant::fromValue(byName<Workspace>(source->workspaces(), "Alpha")));
        QVERIFY2(written, qPrintable(io->lastError()));
        QCOMPARE(modeOf(target), 0600);
        // The old content "old" is three bytes long, so a larger size shows that it was replaced.
        QVERIFY(QFileInfo(target).size() > 3);
        // Hidden and system entries are listed too, since a temporary file often has a hidden
        // name. The patterns also match names that merely contain the target's name.
        QCOMPARE(QDir(dir).entryList({"*export*", "*list*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList{QFileInfo(target).fileName()});
        QCOMPARE(io->lastNotice(), (kind == "bex" ? QString("The export was written to %1.")
                                                  : QString("The resource list was written to %1."))
                                       .arg(target));
        // The settings database it came from is the owner's alone as well.
        QCOMPARE(modeOf(user("db.sqlite")), 0600);
    }

    // The save dialogs open in the user's documents, then where the last
    // export went while that folder is there.
    void saveFolderFollowsTheLastExport()
    {
        auto source = installation("source");
        populate(source.get());
        ExportImport* io = source->exportImport();
        const QUrl documents = QUrl::fromLocalFile(FileSystemUtil::UserDataDir);
        // Before the first export there is no folder to remember, so the documents folder is the
        // answer.
        QCOMPARE(io->saveFolder(), documents);
        const QString chosen = m_env->root() + "/chosen";
        QVERIFY(QDir().mkpath(chosen));
        io->checkAll(true);
        QVERIFY(io->doExport("file://" + chosen + "/x"));
        QCOMPARE(io->saveFolder(), QUrl::fromLocalFile(chosen));
        // A failed export says nothing of a file and moves nothing.
        QVERIFY(!io->doExport("file://" + m_env->root() + "/no/such/x"));
        // The notice of the earlier success must be gone, or the failed export would seem to have
        // written a file.
        QCOMPARE(io->lastNotice(), QString());
        QCOMPARE(io->saveFolder(), QUrl::fromLocalFile(chosen));
        // Removing the remembered folder shows that its existence is checked when saveFolder() is
        // called, and not only when it was stored.
        QVERIFY(QDir(chosen).removeRecursively());
        QCOMPARE(io->saveFolder(), documents);
        // The resource list shares it.
        QVERIFY(io->doExportCsv("file://" + m_env->root() + "/list",
                                QVariant::fromValue(byName<Workspace>(source->workspaces(), "Beta"))));
        QCOMPARE(io->saveFolder(), QUrl::fromLocalFile(m_env->root()));
    }

    // Addresses of the file dialog reach files whose names hold "#", "?", "%".
    void fileAddressesKeepTheirNames()
    {
        auto source = installation("source");
        populate(source.get());
        source->exportImport()->checkAll(true);
        const QString path = m_env->root() + "/odd #1? 100%.bex";
        const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        QVERIFY(url.contains("%23") && url.contains("%25"));
        source->exportImport()->doExport(url);
        QVERIFY(QFileInfo::exists(path));
        // The source must be gone before the static folders are switched to the target.
        source.reset();
        auto target = installation("target");
        // Two proxies, three workspaces and two screens make 7. Resources are not part of the
        // count.
        QCOMPARE(target->exportImport()->doImport(url), 7);

        Workspace* w = byName<Workspace>(target->workspaces(), "Alpha");
        const QString list = m_env->root() + "/list #2?.json";
        target->exportImport()->doExportCsv(QUrl::fromLocalFile(list).toString(QUrl::FullyEncoded),
                                            QVariant::fromValue(w));
        QVERIFY(QFileInfo::exists(list));
    }

    // Into a fresh user folder: new ids, every field intact, rows stored.
    void importIntoFreshFolder()
    {
        auto source = installation("source");
        populate(source.get());
        const QString bex = exportScreenOne(source.get(), m_env->root() + "/out");
        QStringList sourceIds;
        for (const QVariant& v : source->workspaces())
            sourceIds << at<Workspace>(QVariantList{v}, 0)->id();
        Proxy* sourceProxy = byName<Proxy>(source->proxies(), "Proxy A");
        // Only id strings are kept, because the objects, sourceProxy among them, are destroyed
        // with the controller on the next line. The pointer must not be used after that.
        sourceIds << sourceProxy->id() << byName<Screen>(source->screens(), "Screen one")->id();
        source.reset();

        auto target = installation("target");
        // Counts Proxy A, Alpha, Beta and the screen. The resources inside the workspaces are
        // stored but not counted.
        QCOMPARE(target->exportImport()->doImport("file://" + bex), 4);
        QCOMPARE(target->exportImport()->lastError(), QString());
        // Loaded without a parent, kept objects are handed to the controller.
        for (const QVariant& v : target->workspaces() + target->proxies())
            QCOMPARE(v.value<QObject*>()->parent(), target.get());

        Proxy* proxy = byName<Proxy>(target->proxies(), "Proxy A");
        QVERIFY(proxy);
        QVERIFY(!sourceIds.contains(proxy->id()));
        QCOMPARE(proxy->ip(), QString("10.0.0.1"));
        QCOMPARE(proxy->port(), QString("1080"));
        QCOMPARE(proxy->userName(), QString("alice"));
        QCOMPARE(proxy->password()->plainPassword(), QString("s3cret"));
        QCOMPARE(proxy->type(), QString("HTTP"));
        QCOMPARE(proxy->country(), QString("DE"));
        QCOMPARE(proxy->publicIP(), QString("198.51.100.1"));

        Workspace* alpha = byName<Workspace>(target->workspaces(), "Alpha");
        QVERIFY(alpha);
        QVERIFY(!sourceIds.contains(alpha->id()));
        // Compares pointers: the workspace must refer to the very object in the controller's list,
        // not to a second copy with the same values.
        QCOMPARE(alpha->proxy(), proxy);
        QVERIFY(alpha->proxyEnabled());
        // The list is flat. A placeholder named "Ungrouped" comes first, then the loose entries,
        // then each group followed by its members. The fixed indexes used below depend on this
        // order.
        QCOMPARE(names(alpha->resources()), (QStringList{"Ungrouped", "Site a", "G", "Site b"}));
        // The placeholder has an empty id, which tells it apart from a stored resource.
        QVERIFY(at<Resource>(alpha->resources(), 0)->id().isEmpty());
        Resource* b = at<Resource>(alpha->resources(), 3);
        QCOMPARE(b->value(), QString("https://b.example/"));
        QCOMPARE(b->userAgent(), QString("UA-b"));
        // An imported start-up script is kept but does not run by itself.
        Resource* a = at<Resource>(alpha->resources(), 1);
        QCOMPARE(a->initialScript(), QString("document.title = 'run';"));
        QVERIFY(!a->executeInitialScript());
        QVERIFY2(target->exportImport()->lastNotice().contains("1 imported resource"),
                 qPrintable(target->exportImport()->lastNotice()));
        QVERIFY(at<Resource>(alpha->resources(), 2)->isGroup());
        QVERIFY(byName<Workspace>(target->workspaces(), "Beta"));
        QVERIFY(!byName<Workspace>(target->workspaces(), "Gamma"));

        Screen* screen = byName<Screen>(target->screens(), "Screen one");
        QVERIFY(screen);
        QVERIFY(!sourceIds.contains(screen->id()));
        QCOMPARE(screen->currentLayout(), QString("twoh"));
        QCOMPARE(screen->logoType(), 2);
        QVERIFY(screen->resource0() && screen->resource1());
        // The cell must point to the resource inside the imported Alpha. Since all ids are new,
        // this holds only if the import also translated the ids in the screen's cells.
        QCOMPARE(screen->resource0(), at<Resource>(alpha->resources(), 1));
        QCOMPARE(screen->resource1()->name(), QString("Site c"));

        // What is stored reads back the same.
        DatabaseWrapper db(user("db.sqlite"));
        // Reads through a second wrapper, so these objects are built from the file alone and not
        // shared with the controller.
        QVariantList proxies = db.loadProxies(nullptr);
        QVariantList workspaces = db.loadWorkspaces(target.get(), proxies);
        QVariantList screens = db.loadScreens(target.get(), workspaces);
        QCOMPARE(names(proxies), QStringList{"Proxy A"});
        QCOMPARE(names(byName<Workspace>(workspaces, "Alpha")->resources()),
                 (QStringList{"Ungrouped", "Site a", "G", "Site b"}));
        // These are separate objects for the same row, so they are compared by id and not by
        // pointer.
        QCOMPARE(byName<Screen>(screens, "Screen one")->resource1()->id(), screen->resource1()->id());
        // Switching the script off in memory is not enough. If the stored row kept the flag, the
        // script would run after the next start.
        QVERIFY(!at<Resource>(byName<Workspace>(workspaces, "Alpha")->resources(), 1)->executeInitialScript());
        Util::freeVariantList(screens);
        Util::freeVariantList(workspaces);
        Util::freeVariantList(proxies);
    }

    // Importing a file where its objects exist (by name, any case).
    void duplicatesByName()
    {
        auto source = installation("source");
        populate(source.get());
        const QString bex = exportScreenOne(source.get(), m_env->root() + "/out");

        // On the exporting installation everything clashes.
        const int rows = rowCount(user("db.sqlite"), "workspace");
        // Names decide, not ids: all four objects in the file have a namesake here, so none is
        // added.
        QCOMPARE(source->exportImport()->doImport("file://" + bex), 0);
        // Nothing added says why, as a notice beside the count.
        QVERIFY(source->exportImport()->lastError().isEmpty());
        QCOMPARE(source->exportImport()->lastNotice(),
                 QString("Every workspace, screen and proxy in the file has the name of one you have already."));
        QCOMPARE(rowCount(user("db.sqlite"), "workspace"), rows);
        QCOMPARE(source->workspaces().size(), 3);
        source.reset();

        // Elsewhere: the proxy is matched by name, the workspace "alpha"
        // exists, so the screen's cell that showed its resource is empty.
        auto target = installation("target");
        // Differs from "Proxy A" in case and in its address, which shows that the match goes by
        // name alone.
        target->addProxy("proxy a", "10.9.9.9", "9", "", "", "HTTP", "", "");
        addWorkspace(target.get(), "ALPHA", nullptr);
        QCOMPARE(target->exportImport()->doImport("file://" + bex), 2); // Beta and the screen
        Proxy* existing = byName<Proxy>(target->proxies(), "proxy a");
        QCOMPARE(target->proxies().size(), 1);
        QCOMPARE(target->workspaces().size(), 2);
        Screen* screen = byName<Screen>(target->screens(), "Screen one");
        QVERIFY(screen);
        // This cell showed "Site a" from Alpha. That workspace was skipped in favour of the
        // existing ALPHA, which has no such resource, so the cell has nothing to point to.
        QCOMPARE(screen->resource0(), nullptr);
        QCOMPARE(screen->resource1()->name(), QString("Site c"));
        Q_UNUSED(existing)
        // Storing the screen again must not reach the freed resource.
        target->database()->updateScreen(screen);
        // What was kept is owned by the controller, as what it loads itself.
        QCOMPARE(byName<Workspace>(target->workspaces(), "Beta")->parent(), target.get());
    }

    // A write that fails part-way leaves no row and no object of the import.
    void importIsAllOrNothing()
    {
        auto source = installation("source");
        populate(source.get());
        const QString bex = exportScreenOne(source.get(), m_env->root() + "/out");
        source.reset();
        auto target = installation("target");
        {
            // A connection under its own name, so the controller's is left alone. Its handle and
            // query end with the block, before removeDatabase() is called.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "trigger");
            db.setDatabaseName(user("db.sqlite"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Only inserts into the screen table are refused. Proxies, workspaces and resources
            // could be stored on their own, so finding their tables empty shows that the whole
            // import was undone.
            QVERIFY(q.exec("CREATE TRIGGER refuse BEFORE INSERT ON screen BEGIN SELECT RAISE(ABORT, 'refused'); END"));
            db.close();
        }
        QSqlDatabase::removeDatabase("trigger");
        QCOMPARE(target->exportImport()->doImport("file://" + bex), 0);
        QVERIFY(!target->exportImport()->lastError().isEmpty());
        // rowCount() gives -1 on failure, so 0 means that the table was read and holds nothing.
        QCOMPARE(rowCount(user("db.sqlite"), "proxy"), 0);
        QCOMPARE(rowCount(user("db.sqlite"), "workspace"), 0);
        QCOMPARE(rowCount(user("db.sqlite"), "resource"), 0);
        QVERIFY(target->workspaces().isEmpty());
        QVERIFY(target->proxies().isEmpty());
        QVERIFY(target->screens().isEmpty());
    }

    void proxyTakenByName()
    {
        auto source = installation("source");
        populate(source.get());
        const QString bex = exportScreenOne(source.get(), m_env->root() + "/out");
        source.reset();
        auto target = installation("target");
        target->addProxy("PROXY A", "10.9.9.9", "9", "", "", "HTTP", "", "");
        // Alpha, Beta and the screen make 3. The proxy is matched to the existing one and so is
        // not counted as imported.
        QCOMPARE(target->exportImport()->doImport("file://" + bex), 3);
        QCOMPARE(target->proxies().size(), 1);
        // The imported workspace is linked to the proxy that was already there, not left without
        // one.
        QCOMPARE(byName<Workspace>(target->workspaces(), "Alpha")->proxy(),
                 byName<Proxy>(target->proxies(), "PROXY A"));
    }

    // Anything that is not a sound export imports nothing and says why.
    void brokenFilesImportNothing_data()
    {
        // The word picks the branch that builds the bad file. "missing" has no branch: it is
        // handled where the import is called, by passing a path that does not exist.
        QTest::addColumn<QString>("kind");
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("foreign bytes") << "foreign";
        QTest::newRow("another key") << "key";
        QTest::newRow("not a zip inside") << "notzip";
        QTest::newRow("no database entry") << "nodb";
        QTest::newRow("database entry not sqlite") << "notsqlite";
        QTest::newRow("entries outside the folder") << "traversal";
        QTest::newRow("missing file") << "missing";
        QTest::newRow("generated column") << "generated";
        QTest::newRow("hidden column") << "hidden";
        QTest::newRow("outer layer larger than the limit") << "outerbomb";
        QTest::newRow("outer layer larger than it states") << "outerlie";
        QTest::newRow("database entry larger than the limit") << "innerbomb";
    }

    void brokenFilesImportNothing()
    {
        QFETCH(QString, kind);
        auto source = installation("source");
        populate(source.get());
        // A sound export is made first. Several kinds are changed from it in a single respect, so
        // that a refusal comes from that respect.
        const QString good = exportScreenOne(source.get(), m_env->root() + "/good");
        source.reset();
        const QString work = m_env->root() + "/work";
        QDir().mkpath(work);
        const QString bad = m_env->root() + "/bad.bex";
        QFile goodFile(good);
        QVERIFY(goodFile.open(QIODevice::ReadOnly));
        const QByteArray goodBytes = goodFile.readAll();
        const QString plainZip = work + "/plain.zip";
        QVERIFY(SimpleCrypt::CreateForBinary().decryptFile(good, plainZip));

        // A QVERIFY inside a lambda leaves only the lambda. The failure is recorded, but the test
        // function goes on. The file is closed when f goes out of scope.
        auto writeBytes = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // Packs the given entries and enciphers them with the usual key, so the outer layer is in
        // order and only the content is at fault. The file of an entry is closed before the next
        // is opened, and the zip before it is enciphered, because closing writes its directory.
        auto zipOf = [&](const QList<QPair<QString, QByteArray>>& entries) {
            const QString path = work + "/made.zip";
            QFile::remove(path);
            QuaZip zip(path);
            QVERIFY(zip.open(QuaZip::mdCreate));
            for (const auto& e : entries) {
                QuaZipFile f(&zip);
                QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(e.first)));
                f.write(e.second);
                f.close();
            }
            zip.close();
            QVERIFY(SimpleCrypt::CreateForBinary().encryptFile(path, bad));
        };
        if (kind == "truncated")
            writeBytes(bad, goodBytes.left(goodBytes.size() / 2));
        else if (kind == "foreign")
            writeBytes(bad, QByteArray("PK\x03\x04 this is not an export at all", 34));
        else if (kind == "key")
            QVERIFY(SimpleCrypt(0x1234567890ULL).encryptFile(plainZip, bad));
        else if (kind == "notzip") {
            writeBytes(work + "/text", "plain text, no archive");
            QVERIFY(SimpleCrypt::CreateForBinary().encryptFile(work + "/text", bad));
        } else if (kind == "nodb")
            zipOf({{"other.txt", "hello"}});
        else if (kind == "notsqlite")
            zipOf({{"db.sqlite", "not a database"}});
        else if (kind == "traversal")
            zipOf({{"../../escaped.sqlite", "SQLite format 3"}, {"/tmp/zarvo-abs.sqlite", "x"}});
        else if (kind == "generated" || kind == "hidden") {
            // The good export's database with a column that computes on read.
            QuaZip plain(plainZip);
            // A QuaZipFile built on an open archive reads the current entry, so that entry has to
            // be selected first.
            QVERIFY(plain.open(QuaZip::mdUnzip) && plain.setCurrentFile("db.sqlite"));
            QuaZipFile entry(&plain);
            QVERIFY(entry.open(QIODevice::ReadOnly));
            writeBytes(work + "/db.sqlite", entry.readAll());
            entry.close();
            plain.close();
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "hostile");
                db.setDatabaseName(work + "/db.sqlite");
                QVERIFY(db.open());
                QSqlQuery q(db);
                // Without STORED the column takes no room in the file and is computed when it is
                // read: 400,000,000 bytes are about 381 MiB, far more than the 96 MiB allowed
                // below. The other kind adds a virtual table instead.
                QVERIFY2(q.exec(kind == "generated" ? "ALTER TABLE proxy ADD COLUMN evil BLOB AS (zeroblob(400000000))"
                                                    : "CREATE VIRTUAL TABLE extra USING fts5(a)"),
                         qPrintable(q.lastError().text()));
                db.close();
            }
            QSqlDatabase::removeDatabase("hostile");
            // Opened only after the connection is closed and removed, so the bytes that go into
            // the zip include the altered schema.
            QFile db(work + "/db.sqlite");
            QVERIFY(db.open(QIODevice::ReadOnly));
            zipOf({{"db.sqlite", db.readAll()}});
        } else if (kind == "outerbomb" || kind == "outerlie") {
            // 600 shifted left by 20 is 629,145,600 bytes. This still fits the 32-bit size field,
            // so "outerbomb" can state its true size.
            const qint64 size = qint64(600) << 20;
            SimpleCrypt crypt = SimpleCrypt::CreateForBinary();
            // The data is already a zlib stream. Compressing it again would wrap it in a second
            // layer, so compression is off here and the flag is set by hand below.
            crypt.setCompressionPolicy(SimpleCrypt::CompressNever);
            // "outerbomb" states the full 600 MiB and can be refused by its stated size.
            // "outerlie" states 4096 bytes, so the limit must also hold while the data is being
            // inflated.
            QByteArray cipher = crypt.encryptToByteArray(zeroBomb(size, kind == "outerbomb" ? quint32(size) : 4096));
            cipher[1] = char(cipher.at(1) | 0x01); // the block is marked compressed
            writeBytes(bad, cipher);
        } else if (kind == "innerbomb") {
            const QString path = work + "/made.zip";
            QuaZip zip(path);
            QVERIFY(zip.open(QuaZip::mdCreate));
            QuaZipFile f(&zip);
            QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo("db.sqlite")));
            // The length is given because the signature includes its closing zero byte. A check of
            // the first 16 bytes alone would accept the entry, which leaves its size as the reason
            // to refuse it.
            f.write(QByteArray("SQLite format 3\0", 16));
            const QByteArray zeros(1 << 20, '\0');
            // 300 blocks of 1 MiB. Zeros compress so well that the archive stays small while the
            // entry unpacks to 300 MiB.
            for (int i = 0; i < 300; ++i)
                f.write(zeros);
            f.close();
            zip.close();
            QVERIFY(SimpleCrypt::CreateForBinary().encryptFile(path, bad));
        }

        // Created only after the bad file is ready, so that user() names the target's database
        // from here on.
        auto target = installation("target");
        // Something of the user's own must survive the refused import, which is why one proxy is
        // expected afterwards and not none.
        target->addProxy("Mine", "10.1.1.1", "1", "", "", "HTTP", "", "");
        // Runs the event loop for 150 ms, so events already due are handled before the row counts
        // and the memory baseline are taken.
        QTest::qWait(150);
        const int workspaceRows = rowCount(user("db.sqlite"), "workspace");
        const int proxyRows = rowCount(user("db.sqlite"), "proxy");
        // Refused within bounded time and memory, whatever the file claims.
        const qint64 residentBefore = statusMiB("VmRSS:");
        // Comes right before the import. Building the bad file used a lot of memory in this same
        // process, and without the reset that would count as the import's peak.
        resetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(target->exportImport()->doImport("file://" + (kind == "missing" ? m_env->root() + "/none.bex" : bad)),
                 0);
        // Read directly after the import, before the checks below use memory of their own.
        const qint64 peak = statusMiB("VmHWM:");
        QVERIFY2(clock.elapsed() < 15000, qPrintable(QString::number(clock.elapsed())));
        // Allows 96 MiB above the baseline. Holding the 600 MiB outer layer, the 300 MiB entry or
        // the 381 MiB column in memory would each go past it.
        QVERIFY2(peak - residentBefore < 96,
                 qPrintable(QStringLiteral("%1 MiB over %2").arg(peak - residentBefore).arg(residentBefore)));
        QVERIFY(!target->exportImport()->lastError().isEmpty());
        // Both memory and file are checked: first the controller's lists, then the row counts
        // taken before the import.
        QCOMPARE(target->workspaces().size(), 0);
        QCOMPARE(target->screens().size(), 0);
        QCOMPARE(target->proxies().size(), 1);
        QCOMPARE(rowCount(user("db.sqlite"), "workspace"), workspaceRows);
        QCOMPARE(rowCount(user("db.sqlite"), "proxy"), proxyRows);
        // The entry names try to leave the unpacking folder, one by climbing up and one by an
        // absolute path. Neither file may appear.
        QVERIFY(!QFileInfo::exists(m_env->root() + "/escaped.sqlite"));
        QVERIFY(!QFileInfo::exists("/tmp/zarvo-abs.sqlite"));
    }

    // [placeholder, a, G, b, c] gives four objects with the short keys.
    void resourceListRoundTrip()
    {
        auto c = installation("source");
        Workspace* w = addWorkspace(c.get(), "Lists", nullptr);
        addEntry(c.get(), w, "a", false, nullptr, "https://a/", "UA1");
        Resource* g = addEntry(c.get(), w, "G", true);
        Resource* cc = addEntry(c.get(), w, "c", false, g, "https://c/", "UA3");
        addEntry(c.get(), w, "b", false, g, "https://b/", "UA2");
        // c was added to G before b, yet b comes first: a new entry is placed directly below its
        // group's heading. The export below must follow this displayed order.
        QCOMPARE(names(w->resources()), (QStringList{"Ungrouped", "a", "G", "b", "c"}));
        Q_UNUSED(cc)

        const QString file = m_env->root() + "/list";
        c->exportImport()->doExportCsv("file://" + file, QVariant::fromValue(w));
        QFile f(file + ".json");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonArray list = QJsonDocument::fromJson(f.readAll()).array();
        // The "!" numbers start at 0 after the placeholder, which is left out. A group has "?" and
        // a name only. In the other entries "g" repeats the entry's own name and does not name the
        // group, so membership follows from the position after a group.
        const QJsonArray expected{
            QJsonObject{{"!", 0}, {"n", "a"}, {"g", "a"}, {"v", "https://a/"}, {"u", "UA1"}},
            QJsonObject{{"!", 1}, {"?", true}, {"n", "G"}},
            QJsonObject{{"!", 2}, {"n", "b"}, {"g", "b"}, {"v", "https://b/"}, {"u", "UA2"}},
            QJsonObject{{"!", 3}, {"n", "c"}, {"g", "c"}, {"v", "https://c/"}, {"u", "UA3"}},
        };
        QCOMPARE(list, expected);

        Workspace* other = addWorkspace(c.get(), "Other", nullptr);
        addEntry(c.get(), other, "z", false, nullptr, "https://z/", "");
        // All four entries are new to this workspace, groups counted like the others.
        QCOMPARE(c->exportImport()->doImportCsv("file://" + file + ".json", QVariant::fromValue(other)), 4);
        // The loose entry a goes above z, and the group comes after the loose entries. Inside the
        // group b and c keep the order of the file, although adding them one by one at the top
        // would have turned them round.
        QCOMPARE(names(other->resources()), (QStringList{"Ungrouped", "a", "z", "G", "b", "c"}));
        Resource* b = byName<Resource>(other->resources(), "b");
        QCOMPARE(b->value(), QString("https://b/"));
        QCOMPARE(b->userAgent(), QString("UA2"));

        // Again: every name exists, nothing is added, and the notice says so.
        QCOMPARE(c->exportImport()->doImportCsv("file://" + file + ".json", QVariant::fromValue(other)), 0);
        QCOMPARE(c->exportImport()->lastNotice(),
                 QString("Every resource and group in the file has the name of one that workspace Other has already."));
        // The placeholder, z and the four imported entries make 6, the same as before the second
        // import.
        QCOMPARE(other->resources().size(), 6);
        // What the import stored reads back in the same order.
        DatabaseWrapper db(user("db.sqlite"));
        QVariantList workspaces = db.loadWorkspaces(c.get(), QVariantList());
        QCOMPARE(names(byName<Workspace>(workspaces, "Other")->resources()),
                 (QStringList{"Ungrouped", "a", "z", "G", "b", "c"}));
        Util::freeVariantList(workspaces);
    }

    void resourceListSkipsExistingGroup()
    {
        auto c = installation("source");
        Workspace* w = addWorkspace(c.get(), "W", nullptr);
        addEntry(c.get(), w, "Old", true);
        const QString file = m_env->root() + "/groups.json";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Only the group mark and the names are given, so the other keys are optional. Each entry
        // belongs to the group before it: r1 to "New" and r2 to "old".
        f.write(QJsonDocument(QJsonArray{QJsonObject{{"?", true}, {"n", "New"}}, QJsonObject{{"n", "r1"}},
                                         QJsonObject{{"?", true}, {"n", "old"}}, QJsonObject{{"n", "r2"}}})
                    .toJson());
        f.close();
        // "New", r1 and r2 are counted. "old" matches the existing "Old" in spite of its case, so
        // no second group is made.
        QCOMPARE(c->exportImport()->doImportCsv("file://" + file, QVariant::fromValue(w)), 3);
        // A group already there takes the entries that follow it.
        QCOMPARE(names(w->resources()), (QStringList{"Ungrouped", "Old", "r2", "New", "r1"}));
    }

    // A file that holds no list is an error, not an empty import.
    void resourceListUnreadable_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("notice");
        // Empty content stands for a file that does not exist, as the test writes one only when
        // there is something to write. The result -1 marks an error, while 0 is a list that was
        // read and added nothing.
        QTest::newRow("missing") << QByteArray() << -1 << QString();
        QTest::newRow("not json") << QByteArray("n,v\na,b\n") << -1 << QString();
        QTest::newRow("object") << QByteArray("{\"n\": \"a\"}") << -1 << QString();
        QTest::newRow("empty list") << QByteArray("[]") << 0 << QString("The file held no resources or groups.");
    }

    void resourceListUnreadable()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        QFETCH(QString, notice);
        auto c = installation("source");
        Workspace* w = addWorkspace(c.get(), "W", nullptr);
        const QString file = m_env->root() + "/list.json";
        QFile::remove(file);
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QCOMPARE(c->exportImport()->doImportCsv("file://" + file, QVariant::fromValue(w)), result);
        QCOMPARE(c->exportImport()->lastNotice(), notice);
        // Only the placeholder is left, so neither an error nor an empty list changes the
        // workspace.
        QCOMPARE(names(w->resources()), QStringList{"Ungrouped"});
    }

    void resourceListSuffix_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::newRow("kept") << "x.json"
                              << "x.json";
        QTest::newRow("added") << "x"
                               << "x.json";
        // Only ".json" counts as the suffix. Any other ending is treated as part of the name and
        // kept, so "x.csv" becomes "x.csv.json".
        QTest::newRow("other suffix") << "x.csv"
                                      << "x.csv.json";
    }

    void resourceListSuffix()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        auto c = installation("source");
        Workspace* w = addWorkspace(c.get(), "W", nullptr);
        // The workspace holds nothing but its placeholder, and still a file must be written.
        c->exportImport()->doExportCsv("file://" + m_env->root() + "/" + given, QVariant::fromValue(w));
        QVERIFY(QFileInfo::exists(m_env->root() + "/" + written));
    }
};

// Supplies main(), which creates the application object and runs the private slots as tests. The
// class is defined in this source file and uses Q_OBJECT, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestExportImport)
#include "tst_exportimport.moc"
