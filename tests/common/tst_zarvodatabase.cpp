// The settings database against real SQLite files: schema, upgrade, cascades,
// round trips, all-or-nothing saves, refused files and the in-place reload.
#include "password.h"
#include "proxy.h"
#include "regex.h"
#include "resource.h"
#include "testenv.h"
#include "workspacebase.h"
#include "zarvodatabase.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

namespace {
// Reads a file through a connection of its own, as another process would.
class Inspector
{
public:
    // Qt keeps its connections in one table by name, and adding a name a second time replaces the
    // earlier connection. The running count gives "inspect-1", "inspect-2" and so on, so several
    // inspectors, temporaries included, can be open at once.
    explicit Inspector(const QString& path)
        : m_name(QStringLiteral("inspect-%1").arg(++s_count))
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
        // SQLite enforces foreign keys per connection and leaves that off by default. With it on,
        // the deletes and inserts a test makes here obey the same references, so a deleted
        // resource takes its headers along.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    ~Inspector()
    {
        // The handle returned by database() is a temporary that ends with this statement.
        // removeDatabase() needs that: Qt warns, and queries stop working, if a handle to the
        // connection is still held when it is removed.
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Binds go to the ? marks in list order. A statement that fails is logged and gives an empty
    // list, the same result as a query without matches, so look for the warning when a count is
    // unexpectedly zero.
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {}) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        query.prepare(sql);
        for (const QVariant& value : binds)
            query.addBindValue(value);
        if (!query.exec())
            qWarning() << "Inspector" << query.lastError().text() << sql;
        QList<QVariantList> result;
        while (query.next()) {
            QVariantList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << query.value(i);
            result << row;
        }
        return result;
    }
    // Takes the first column of the first row. With no row at all it gives an invalid QVariant,
    // which is also null and reads as 0 or "". An isNull() check therefore cannot tell a missing
    // row from a stored NULL; the tests that need the difference count the rows as well.
    QVariant one(const QString& sql, const QVariantList& binds = {}) const
    {
        const auto result = rows(sql, binds);
        return result.isEmpty() ? QVariant() : result.first().value(0);
    }
    // The result tells whether the statement ran, not whether it changed something: an UPDATE that
    // matches no row is still true. No transaction is opened here, so each write is committed by
    // itself and other connections see it at once.
    bool run(const QString& sql, const QVariantList& binds = {}) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        query.prepare(sql);
        for (const QVariant& value : binds)
            query.addBindValue(value);
        const bool ok = query.exec();
        if (!ok)
            qWarning() << "Inspector" << query.lastError().text() << sql;
        return ok;
    }
    QStringList columns(const QString& table) const
    {
        QStringList names;
        for (const auto& row : rows(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}))
            names << row.value(0).toString();
        return names;
    }

private:
    static inline int s_count = 0;
    QString m_name;
};

// A file that cannot be opened gives the same empty array as an empty one. Tests take the bytes
// before and after a refused write to show that not even a page header changed.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Resource* makeResource(const QString& name, bool group = false)
{
    auto* resource = new Resource();
    resource->setName(name);
    resource->setValue(QStringLiteral("https://%1.example/").arg(name.toLower()));
    resource->setIsGroup(group);
    return resource;
}

// The header is created as a child of the resource and then put in its list, since being a child
// alone does not list it. The pointer is returned so that a test can later check that the very
// same object survived a reload.
ObjectBase* addHeader(Resource* resource, const QString& name, const QString& value)
{
    auto* header = new ObjectBase(resource);
    header->setName(name);
    header->setValue(value);
    resource->addHeader(header);
    return header;
}

// Index 0 is normally the "Ungrouped" placeholder, which has an empty id and no row, so the first
// stored resource is at 1. QList::value() gives an empty QVariant outside the list, so a bad index
// yields nullptr instead of an assertion.
Resource* resourceAt(WorkspaceBase* workspace, int index)
{
    return workspace->resources().value(index).value<Resource*>();
}
} // namespace

// QtTest runs each private slot as a test, and one with a _data partner once per row of that
// partner. init() and cleanup() surround every such run, so no test can count on rows left by
// another. Most tests write through ZarvoDatabase and check the file through an Inspector, a
// second connection, so that a value merely kept in memory does not pass for a stored one.
class TestZarvoDatabase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void schemaColumns_data();
    void schemaColumns();
    void schemaForeignKeys_data();
    void schemaForeignKeys();
    void oldFileIsUpgradedKeepingRows();
    void reopeningChangesNothing();
    void copyIsWholeAndTheOwnersAlone();
    void cascades();
    void workspacesRoundTrip_data();
    void workspacesRoundTrip();
    void headersReadOnFirstAccess();
    void headerChangesAroundFirstAccessPersist_data();
    void headerChangesAroundFirstAccessPersist();
    void waitingHeadersOfMovedAndFreedResources();
    void unsequencedResourceLoadsFirst();
    void sequenceFollowsAMove();
    void sequenceAfterInsertions_data();
    void sequenceAfterInsertions();
    void bulkLoadReadsStoredValuesAsTheSingleLoad_data();
    void bulkLoadReadsStoredValuesAsTheSingleLoad();
    void failedSaveChangesNothingOnDisk();
    void nonSqliteFileIsRefusedUntouched();
    void lockedFileIsRefusedUntouched();
    void busyFileIsWaitedFor();
    void reloadKeepsObjectsInPlace();
    void failedReloadKeepsTheList();
    void reloadOfDeletedWorkspace();
    void editorTransaction();
    void transactionMisuse();
    void loadResourceDiscardsUnsavedHeaders();
    void proxyPasswordsAreEnciphered();
    void builtInAndUserRegexesStayApart();
    void regexSortAndSync();
    void ratings();

private:
    // Dereferences m_env, so it may be called only between init() and cleanup(). The tests pass
    // this one path to the database and to the inspectors so that both look at the same file.
    QString dbPath() const { return m_env->root() + QStringLiteral("/db.sqlite"); }
    // A stored workspace "Lazy": A with three headers, B with none, C with one,
    // and a group; read back deferred from a fresh connection.
    WorkspaceBase* storeAndReadDeferred(ZarvoDatabase& db, QObject* owner);
    std::unique_ptr<TestEnv> m_env;
};

void TestZarvoDatabase::init()
{
    m_env = std::make_unique<TestEnv>();
}

void TestZarvoDatabase::cleanup()
{
    // Runs after the test function has returned, when its local databases, inspectors and
    // processes have already been destroyed. The environment thus goes last, with no local
    // connection still open on its file.
    m_env.reset();
}

// The expected lists are in table order, so a column added in the middle fails just as a missing
// one does. The screen table has one reference per cell of each layout: 4 for four, 1 for single,
// 2 each for twoh and twov, and 3 for each of the four three-cell layouts, 21 in all. With five
// columns before and two after, that makes the 28 counted in the upgrade test.
void TestZarvoDatabase::schemaColumns_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QStringList cells;
    for (const char* layout :
         {"four_0",        "four_1",        "four_2",       "four_3",      "single",      "twoh_0",
          "twoh_1",        "twov_0",        "twov_1",       "threeleft_0", "threeleft_1", "threeleft_2",
          "threeright_0",  "threeright_1",  "threeright_2", "threetop_0",  "threetop_1",  "threetop_2",
          "threebottom_0", "threebottom_1", "threebottom_2"})
        cells << QStringLiteral("resource_%1_id").arg(QLatin1String(layout));
    QTest::newRow("regex") << "regex" << QStringList{"uid", "name", "value", "buildin", "enabled"};
    QTest::newRow("proxy") << "proxy" << QStringList{"uid",      "name", "port",      "ip",     "user",
                                                     "password", "type", "public_ip", "country"};
    // The first seven columns are those of the older table built in oldFileIsUpgradedKeepingRows;
    // the other ten are what an upgrade has to add. SQLite's ADD COLUMN appends, so new columns
    // belong at the end if fresh and upgraded files are to agree.
    QTest::newRow("workspace") << "workspace"
                               << QStringList{"uid",
                                              "proxy_id",
                                              "name",
                                              "proxy_enabled",
                                              "logo",
                                              "logo_type",
                                              "rating",
                                              "add_location_fingerprint",
                                              "override_fingerprint",
                                              "override_fingerprint_seed",
                                              "override_lat",
                                              "override_lon",
                                              "override_location",
                                              "crc",
                                              "autoRegex",
                                              "is_local_password_manager",
                                              "password_manager"};
    // Nine columns exist in the older table of the upgrade test, and add_location_heads and crc
    // come on top, which gives the 11 counted there.
    QTest::newRow("resource") << "resource" << QStringList{"uid",
                                                           "workspace_id",
                                                           "name",
                                                           "url",
                                                           "user_agent",
                                                           "is_group",
                                                           "initial_script",
                                                           "exec_initial_script",
                                                           "sequence",
                                                           "add_location_heads",
                                                           "crc"};
    QTest::newRow("header") << "header" << QStringList{"uid", "resource_id", "name", "header"};
    QTest::newRow("screen") << "screen"
                            << (QStringList{"uid", "name", "logo", "logo_type", "type"} + cells
                                + QStringList{"rating", "crc"});
}

void TestZarvoDatabase::schemaColumns()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    {
        // Opening the path is enough to create the tables. The block closes this connection before
        // the inspector reads, so the columns come from the file as it was left behind.
        ZarvoDatabase db(dbPath());
        QVERIFY(db.isValid());
    }
    Inspector inspect(dbPath());
    QCOMPARE(inspect.columns(table), columns);
    // The pk field is 0 for ordinary columns and otherwise the column's place in the primary key,
    // counted from 1. So 1 means that uid is the key or leads it.
    QCOMPARE(inspect.one(QStringLiteral("SELECT pk FROM pragma_table_info(?) WHERE name = 'uid'"), {table}).toInt(), 1);
}

void TestZarvoDatabase::schemaForeignKeys_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("keys"); // "from>table.to:on_delete"
    QTest::newRow("regex") << "regex" << QStringList{};
    QTest::newRow("proxy") << "proxy" << QStringList{};
    QTest::newRow("workspace") << "workspace" << QStringList{"proxy_id>proxy.uid:SET NULL"};
    QTest::newRow("resource") << "resource" << QStringList{"workspace_id>workspace.uid:CASCADE"};
    QTest::newRow("header") << "header" << QStringList{"resource_id>resource.uid:CASCADE"};
    QStringList cells;
    for (const char* layout :
         {"four_0",        "four_1",        "four_2",       "four_3",      "single",      "twoh_0",
          "twoh_1",        "twov_0",        "twov_1",       "threeleft_0", "threeleft_1", "threeleft_2",
          "threeright_0",  "threeright_1",  "threeright_2", "threetop_0",  "threetop_1",  "threetop_2",
          "threebottom_0", "threebottom_1", "threebottom_2"})
        cells << QStringLiteral("resource_%1_id>resource.uid:SET NULL").arg(QLatin1String(layout));
    cells.sort();
    QTest::newRow("screen") << "screen" << cells;
}

void TestZarvoDatabase::schemaForeignKeys()
{
    QFETCH(QString, table);
    QFETCH(QStringList, keys);
    {
        ZarvoDatabase db(dbPath());
    }
    Inspector inspect(dbPath());
    QStringList found;
    // from, table and to are SQL keywords and must be quoted to be read as column names. For the
    // workspace table the one row becomes "proxy_id>proxy.uid:SET NULL".
    for (const auto& row : inspect.rows(
             QStringLiteral("SELECT \"from\", \"table\", \"to\", on_delete FROM pragma_foreign_key_list(?)"), {table}))
        found << QStringLiteral("%1>%2.%3:%4")
                     .arg(row[0].toString(), row[1].toString(), row[2].toString(), row[3].toString());
    found.sort();
    QCOMPARE(found, keys);
    // A NULL in a foreign key column satisfies the constraint, so the reference alone would let a
    // header exist without a resource. NOT NULL closes that gap. The check does not depend on the
    // data row and simply repeats for each.
    QCOMPARE(inspect
                 .one(QStringLiteral("SELECT \"notnull\" FROM pragma_table_info('header') WHERE name = "
                                     "'resource_id'"))
                 .toInt(),
             1);
}

// Builds a file with the older, shorter workspace and resource tables and no others, then lets the
// constructor upgrade it. The rows put in beforehand must survive, the added columns must have
// usable defaults, and the result must load as normal objects.
void TestZarvoDatabase::oldFileIsUpgradedKeepingRows()
{
    {
        Inspector old(dbPath());
        QVERIFY(old.run("CREATE TABLE `workspace` (`uid` text PRIMARY KEY NOT NULL UNIQUE, `proxy_id` text, `name` "
                        "text, `proxy_enabled` INTEGER, `logo` BLOB, `logo_type` INTEGER, `rating` INTEGER)"));
        QVERIFY(old.run("CREATE TABLE `resource` (`uid` text PRIMARY KEY NOT NULL UNIQUE, `workspace_id` text, "
                        "`name` text, `url` text, `user_agent` text, `is_group` INTEGER, `initial_script` text, "
                        "`exec_initial_script` INTEGER, `sequence` INTEGER, FOREIGN KEY(workspace_id) REFERENCES "
                        "workspace(uid) ON DELETE CASCADE)"));
        // The workspace row has to come before the resource row: the inspector's connection
        // enforces foreign keys, and '{r1}' refers to '{w1}'.
        QVERIFY(old.run("INSERT INTO workspace (uid, name, proxy_enabled, logo_type, rating) VALUES "
                        "('{w1}', 'Old one', 0, 0, 7)"));
        QVERIFY(old.run("INSERT INTO resource (uid, workspace_id, name, url, is_group, sequence) VALUES "
                        "('{r1}', '{w1}', 'Old page', 'https://old.example/', 0, 0)"));
    }
    // The older connection is closed by now, so the constructor finds a finished file. Upgrading
    // happens here and not at the first load, which is why the inspector can check the columns
    // before loadWorkspaces runs.
    ZarvoDatabase db(dbPath());
    QVERIFY(db.isValid());
    {
        Inspector inspect(dbPath());
        QCOMPARE(inspect.columns("workspace").size(), 17);
        QCOMPARE(inspect.columns("resource").size(), 11);
        // The older file has no screen table, so this shows that missing tables are created while
        // the existing ones are extended.
        QCOMPARE(inspect.columns("screen").size(), 28);
        const auto row = inspect.rows(
            "SELECT name, rating, add_location_fingerprint, override_fingerprint, override_fingerprint_seed, "
            "override_lat, override_lon, override_location, autoRegex, is_local_password_manager, crc, "
            "password_manager FROM workspace");
        QCOMPARE(row.size(), 1);
        QCOMPARE(row[0][0].toString(), QStringLiteral("Old one"));
        QCOMPARE(row[0][1].toInt(), 7);
        for (int i = 2; i <= 8; ++i)
            QCOMPARE(row[0][i].toDouble(), 0.0);
        // This default is 1, unlike the neighbouring flags. A workspace from an older file must
        // come up with the local password manager on, which the loaded object confirms further
        // down.
        QCOMPARE(row[0][9].toInt(), 1);
        // crc and password_manager get no default, so the old row reads NULL for them.
        QVERIFY(row[0][10].isNull());
        QVERIFY(row[0][11].isNull());
        QCOMPARE(inspect.one("SELECT add_location_heads FROM resource WHERE uid = '{r1}'").toInt(), 0);
    }
    QVariantList workspaces = db.loadWorkspaces(this, {});
    QCOMPARE(workspaces.size(), 1);
    auto* workspace = workspaces[0].value<WorkspaceBase*>();
    QVERIFY(workspace->isLocalPasswordManager());
    // One stored page plus the placeholder makes two entries, and the page is therefore found at
    // index 1.
    QCOMPARE(workspace->resources().size(), 2);
    QCOMPARE(resourceAt(workspace, 1)->name(), QStringLiteral("Old page"));
    // The workspaces were loaded with the test object as their owner, and that object lives on
    // through the later tests. They are deleted here instead of piling up as its children.
    qDeleteAll(findChildren<WorkspaceBase*>());
}

// The second constructor meets a file that is already up to date. The row must still be there and
// the column count must stay at 17, so nothing was created anew or added twice.
void TestZarvoDatabase::reopeningChangesNothing()
{
    WorkspaceBase workspace;
    workspace.setName("Kept");
    {
        ZarvoDatabase db(dbPath());
        QVERIFY(db.storeWorkspace(&workspace));
    }
    ZarvoDatabase again(dbPath());
    QVERIFY(again.isValid());
    Inspector inspect(dbPath());
    QCOMPARE(inspect.one("SELECT name FROM workspace").toString(), QStringLiteral("Kept"));
    QVERIFY(inspect.one("SELECT proxy_id FROM workspace").isNull()); // no proxy is NULL, not ""
    QCOMPARE(inspect.columns("workspace").size(), 17);
}

// The copy taken for a backup or an export: every stored row, one file with
// a rollback journal, readable by its owner alone whatever the umask.
void TestZarvoDatabase::copyIsWholeAndTheOwnersAlone()
{
    WorkspaceBase workspace;
    workspace.setName("Copied");
    // The database stays open while it is copied, so copyTo has to produce a complete file from a
    // connection that is in use.
    ZarvoDatabase db(dbPath());
    QVERIFY(db.storeWorkspace(&workspace));
    const QString copy = m_env->root() + QStringLiteral("/copy.sqlite");
    // Under mask 022 a file created with the usual 0666 would end up as 0644, readable by
    // everyone. The mask is set so that the 0600 checked below must come from copyTo itself. It
    // belongs to the whole process, so it is restored before the first QVERIFY, which returns from
    // the function on failure.
    const mode_t before = ::umask(022);
    const bool copied = db.copyTo(copy);
    ::umask(before);
    QVERIFY(copied);
    struct stat info;
    QVERIFY(::stat(QFile::encodeName(copy).constData(), &info) == 0);
    QCOMPARE(int(info.st_mode & 0777), 0600);
    // Checked before the inspector opens the copy, because that connection could create side files
    // of its own.
    QVERIFY(!QFileInfo::exists(copy + "-wal"));
    Inspector inspect(copy);
    QCOMPARE(inspect.one("SELECT name FROM workspace").toString(), QStringLiteral("Copied"));
    // Write-ahead logging is recorded in the file itself, so a new connection would report "wal"
    // if the copy had inherited it. "delete" is SQLite's name for the plain rollback journal.
    QCOMPARE(inspect.one("PRAGMA journal_mode").toString(), QStringLiteral("delete"));
}

// Stores two workspaces and one screen that points into both, then deletes from the top down:
// proxy, workspace, resource. After each step the dependent rows must either be gone (CASCADE) or
// stay with an emptied reference (SET NULL).
void TestZarvoDatabase::cascades()
{
    ZarvoDatabase db(dbPath());
    Proxy proxy(QJsonObject(), nullptr);
    // The proxy must be stored before the workspaces that use it, or their proxy_id would break
    // the foreign key.
    QVERIFY(db.updateProxy(&proxy));
    WorkspaceBase workspace;
    workspace.setProxy(&proxy);
    Resource* first = makeResource("First");
    Resource* second = makeResource("Second");
    addHeader(first, "X-One", "1");
    addHeader(second, "X-Two", "2");
    workspace.addResource(first);
    workspace.addResource(second);
    WorkspaceBase other;
    Resource* kept = makeResource("Kept");
    addHeader(kept, "X-Kept", "k");
    other.addResource(kept);
    QVERIFY(db.storeWorkspaces({QVariant::fromValue(&workspace), QVariant::fromValue(&other)}));

    Inspector inspect(dbPath());
    // The screen row is written by SQL. Its single cell shows First from the workspace deleted
    // below and its four_2 cell shows Kept from the other one, so one row covers both an emptied
    // and an untouched reference.
    QVERIFY(inspect.run("INSERT INTO screen (uid, name, resource_single_id, resource_four_2_id) VALUES ('{s1}', "
                        "'Screen', ?, ?)",
                        {first->id(), kept->id()}));

    QVERIFY(db.deleteProxy(proxy.id()));
    QVERIFY(inspect.one("SELECT proxy_id FROM workspace WHERE uid = ?", {workspace.id()}).isNull());
    // Counted because the null proxy_id above would also be read if the workspace row had
    // vanished.
    QCOMPARE(inspect.one("SELECT count(*) FROM workspace").toInt(), 2);

    // One delete passes through two levels: the workspace takes First and Second with it, and
    // these take X-One and X-Two. Of the three headers only X-Kept is left.
    QVERIFY(db.deleteWorkspace(workspace.id()));
    QCOMPARE(inspect.one("SELECT count(*) FROM resource WHERE workspace_id = ?", {workspace.id()}).toInt(), 0);
    QCOMPARE(inspect.one("SELECT count(*) FROM header").toInt(), 1);
    // The screen itself must stay; it loses just the cell that pointed at First.
    QCOMPARE(inspect.one("SELECT count(*) FROM screen").toInt(), 1);
    QVERIFY(inspect.one("SELECT resource_single_id FROM screen").isNull());
    QCOMPARE(inspect.one("SELECT resource_four_2_id FROM screen").toString(), kept->id());

    QVERIFY(db.deleteResource(kept->id()));
    QCOMPARE(inspect.one("SELECT count(*) FROM header").toInt(), 0);
    QVERIFY(inspect.one("SELECT resource_four_2_id FROM screen").isNull());
}

// Read at once, or deferred until the list is first asked for: callers see the same.
void TestZarvoDatabase::workspacesRoundTrip_data()
{
    QTest::addColumn<bool>("deferred");
    QTest::newRow("at once") << false;
    QTest::newRow("deferred") << true;
}

// Gives a workspace a value other than the default in many fields, stores it and reads it back
// over a second connection. The data row decides when the resources are read, and the assertions
// are the same for both ways except for resourcesPending().
void TestZarvoDatabase::workspacesRoundTrip()
{
    QFETCH(bool, deferred);
    Proxy proxy(QJsonObject(), nullptr);
    proxy.setName("Exit");
    WorkspaceBase workspace;
    workspace.setName("Research");
    workspace.setProxy(&proxy);
    workspace.setProxyEnabled(true);
    workspace.setAutoRegex(true);
    workspace.setOverrideLocation(true);
    workspace.setOverrideLat(48.8566);
    workspace.setOverrideLon(2.3522);
    workspace.setOverrideFingerprintSeed(0.25);
    workspace.setPasswordManager("Vault");
    workspace.setRating(3);
    Resource* a = makeResource("A");
    a->setUserAgent("Agent/1");
    a->setInitialScript("console.log(1)");
    a->setExecuteInitialScript(true);
    a->setAddLocatioHeaders(true);
    Resource* group = makeResource("G", true);
    // The order A, G, B matters at the end of the test: B stands behind the group and A in front
    // of it, which decides what belongs to the group.
    Resource* b = makeResource("B");
    addHeader(b, "X-First", "1");
    addHeader(b, "X-Second", "2");
    workspace.addResource(a);
    workspace.addResource(group);
    workspace.addResource(b);
    WorkspaceBase empty;
    empty.setName("Empty");
    {
        ZarvoDatabase db(dbPath());
        QVERIFY(db.updateProxy(&proxy));
        QVERIFY(db.storeWorkspaces({QVariant::fromValue(&workspace), QVariant::fromValue(&empty)}));
    }
    {
        Inspector inspect(dbPath());
        QCOMPARE(inspect.one("SELECT count(*) FROM resource").toInt(), 3);
        // The "Ungrouped" placeholder exists in memory only. If it were written, its empty uid
        // would show up here.
        QCOMPARE(inspect.one("SELECT count(*) FROM resource WHERE uid = '' OR name = 'Ungrouped'").toInt(), 0);
        // Sequence numbers count the stored resources and leave the placeholder out, so A, at list
        // index 1, is stored with 0.
        QCOMPARE(inspect.rows("SELECT name, sequence FROM resource ORDER BY sequence"),
                 (QList<QVariantList>{{"A", 0}, {"G", 1}, {"B", 2}}));
        // The stored checksums must be the ones the objects report after the save. Another process
        // that reads the file can then compare them with its own.
        QCOMPARE(inspect.one("SELECT crc FROM workspace WHERE uid = ?", {workspace.id()}).toString(), workspace.crc());
        QCOMPARE(inspect.one("SELECT crc FROM resource WHERE uid = ?", {b->id()}).toString(), b->crc());
    }

    ZarvoDatabase db(dbPath());
    QObject owner;
    // The proxies come first because loadWorkspaces is given this list to resolve each proxy_id.
    // The workspace must end up pointing at this very Proxy object, as checked below, and not at a
    // second one with the same id.
    const QVariantList proxies = db.loadProxies(&owner);
    QCOMPARE(proxies.size(), 1);
    // Must be set before loadWorkspaces, since that call decides whether the resources are read
    // now or left pending.
    db.setDeferResources(deferred);
    const QVariantList loaded = db.loadWorkspaces(&owner, proxies);
    QCOMPARE(loaded.size(), 2);
    WorkspaceBase* copy = nullptr;
    // Searched by id so that the test does not depend on the order in which the two workspaces are
    // loaded.
    for (const QVariant& entry : loaded)
        if (entry.value<WorkspaceBase*>()->id() == workspace.id())
            copy = entry.value<WorkspaceBase*>();
    QVERIFY(copy);
    QCOMPARE(copy->resourcesPending(), deferred);
    // Both spies have to be connected before the list is first asked for, or a signal sent by that
    // read would be missed.
    QSignalSpy listChanged(copy, &WorkspaceBase::resourcesChanged);
    QSignalSpy groupsChanged(copy, &WorkspaceBase::resourceGroupsChanged);
    // The first read fills the list without announcing a change; later reads give the same objects.
    QCOMPARE(copy->resources().size(), 4);
    QVERIFY(!copy->resourcesPending());
    QCOMPARE(listChanged.count(), 0);
    QCOMPARE(groupsChanged.count(), 0);
    // The entries hold pointers, so equality means the same objects and not just equal contents. A
    // getter that read the file anew each time would fail here.
    QCOMPARE(copy->resources(), copy->resources());
    QCOMPARE(copy->name(), QStringLiteral("Research"));
    QCOMPARE(copy->proxy(), proxies[0].value<Proxy*>());
    QVERIFY(copy->proxyEnabled());
    QVERIFY(copy->autoRegex());
    QVERIFY(copy->overrideLocation());
    QCOMPARE(copy->overrideLat(), 48.8566);
    QCOMPARE(copy->overrideLon(), 2.3522);
    QCOMPARE(copy->overrideFingerprintSeed(), 0.25);
    // The hash is computed from the seed, so the copy agrees only if the seed came back without
    // loss. 0.25 has an exact binary form.
    QCOMPARE(copy->overrideFingerprintSeedHashTruncated(), workspace.overrideFingerprintSeedHashTruncated());
    QCOMPARE(copy->passwordManager(), QStringLiteral("Vault"));
    QCOMPARE(copy->rating(), 3);

    QStringList names;
    for (const QVariant& entry : copy->resources())
        names << entry.value<Resource*>()->name();
    QCOMPARE(names, (QStringList{"Ungrouped", "A", "G", "B"}));
    QVERIFY(resourceAt(copy, 0)->id().isEmpty());
    // The placeholder counts as a group, so it and G make two, with the placeholder first.
    QCOMPARE(copy->resourceGroups().size(), 2);
    QCOMPARE(copy->resourceGroups()[1].value<Resource*>()->id(), group->id());
    Resource* copyA = resourceAt(copy, 1);
    QCOMPARE(copyA->userAgent(), QStringLiteral("Agent/1"));
    QCOMPARE(copyA->initialScript(), QStringLiteral("console.log(1)"));
    QVERIFY(copyA->executeInitialScript());
    QVERIFY(copyA->addLocatioHeaders());
    QCOMPARE(copyA->workspace(), copy);
    Resource* copyB = resourceAt(copy, 3);
    QCOMPARE(copyB->headers().size(), 2);
    QCOMPARE(copyB->headers()[0].value<ObjectBase*>()->name(), QStringLiteral("X-First"));
    QCOMPARE(copyB->headers()[1].value<ObjectBase*>()->value(), QStringLiteral("2"));
    // Membership follows from position: B comes after G in the list and is collected, while A
    // stands before it and is not.
    QCOMPARE(copy->collectResourcesOfGroup(resourceAt(copy, 2)), QList<Resource*>{copyB});
}

namespace {
// The first match wins, and nullptr is returned if there is none. Entries that do not hold a
// Resource are skipped. On a deferred workspace, asking for the list here is what makes it read
// its resources.
Resource* resourceNamed(WorkspaceBase* workspace, const QString& name)
{
    for (const QVariant& entry : workspace->resources())
        if (auto* resource = entry.value<Resource*>(); resource && resource->name() == name)
            return resource;
    return nullptr;
}

// name=value of each header, in list order.
QStringList headerTexts(const Resource* resource)
{
    QStringList texts;
    for (const QVariant& entry : resource->headers())
        texts << entry.value<ObjectBase*>()->name() + QLatin1Char('=') + entry.value<ObjectBase*>()->value();
    return texts;
}

// The header texts of one resource as a fresh connection reads them at once.
QStringList storedHeaderTexts(const QString& path, const QString& resourceName)
{
    ZarvoDatabase db(path);
    QObject owner;
    for (const QVariant& entry : db.loadWorkspaces(&owner, {}))
        if (Resource* resource = resourceNamed(entry.value<WorkspaceBase*>(), resourceName))
            return headerTexts(resource);
    return {QStringLiteral("no resource %1").arg(resourceName)};
}
} // namespace

// Writes with a connection of its own and reads with the caller's. The workspace that was stored
// is destroyed before the read, so everything returned comes from the file. The list then has five
// entries: the placeholder, A, B, G and C. nullptr means that the store failed or that the file
// did not hold exactly one workspace. The caller must keep db open as long as the result has
// pending resources or headers.
WorkspaceBase* TestZarvoDatabase::storeAndReadDeferred(ZarvoDatabase& db, QObject* owner)
{
    {
        WorkspaceBase workspace;
        workspace.setName("Lazy");
        Resource* a = makeResource("A");
        addHeader(a, "X-1", "1");
        addHeader(a, "X-2", "2");
        addHeader(a, "X-3", "3");
        Resource* c = makeResource("C");
        addHeader(c, "X-C", "c");
        workspace.addResource(a);
        workspace.addResource(makeResource("B"));
        workspace.addResource(makeResource("G", true));
        workspace.addResource(c);
        ZarvoDatabase writer(dbPath());
        if (!writer.storeWorkspace(&workspace))
            return nullptr;
    }
    db.setDeferResources(true);
    const QVariantList loaded = db.loadWorkspaces(owner, {});
    return loaded.size() == 1 ? loaded.first().value<WorkspaceBase*>() : nullptr;
}

// Reading a deferred list reads no header rows; the first ask for one list
// reads those of the whole list exactly as they are stored then, without a
// change signal, and later asks give the same objects.
void TestZarvoDatabase::headersReadOnFirstAccess()
{
    // Declared before the owner and so destroyed after it: the loaded objects go while the
    // connection they read through still exists.
    ZarvoDatabase db(dbPath());
    QObject owner;
    WorkspaceBase* copy = storeAndReadDeferred(db, &owner);
    QVERIFY(copy);
    QCOMPARE(copy->resources().size(), 5);
    Resource* a = resourceNamed(copy, "A");
    Resource* c = resourceNamed(copy, "C");
    QVERIFY(a && c);
    QVERIFY(a->headersPending());
    QVERIFY(c->headersPending());
    // Changed on disk after the list was read: the first ask sees the change.
    Inspector inspect(dbPath());
    QVERIFY(inspect.run("UPDATE header SET header = 'changed' WHERE name = 'X-C'"));

    // The spies are in place before the first ask. Opening them later would hide a signal sent by
    // the read itself.
    QSignalSpy aChanged(a, &Resource::headersChanged);
    QSignalSpy cChanged(c, &Resource::headersChanged);
    // Asking A alone also fills C, which the next check on C's pending flag shows without touching
    // C's list.
    QCOMPARE(headerTexts(a), (QStringList{"X-1=1", "X-2=2", "X-3=3"}));
    QVERIFY(!c->headersPending());
    QCOMPARE(headerTexts(c), QStringList{"X-C=changed"});
    // B has no header rows. The shared read must leave it with an empty list and not skip it as
    // still unknown.
    QVERIFY(resourceNamed(copy, "B")->headers().isEmpty());
    const QVariantList first = a->headers();
    QCOMPARE(a->headers(), first);
    // The objects carry the uid of their rows. A later store can then update those rows instead of
    // adding new ones beside them.
    QCOMPARE(first[0].value<ObjectBase*>()->id(), inspect.one("SELECT uid FROM header WHERE name = 'X-1'").toString());
    QCOMPARE(first[0].value<ObjectBase*>()->parent(), a);
    // Gives anything posted to the event loop a chance to run, so that a change signal sent with a
    // delay would be counted too.
    QCoreApplication::processEvents();
    QCOMPARE(aChanged.count(), 0);
    QCOMPARE(cChanged.count(), 0);
}

// Edits and stores before or after the first read keep every stored header.
void TestZarvoDatabase::headerChangesAroundFirstAccessPersist_data()
{
    // An action is a list of steps separated by commas, carried out in order: "read,add" reads the
    // headers first and then adds one. The expected texts are those of resource A in the file
    // afterwards, in list order.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("add before the first read") << "add" << QStringList{"X-1=1", "X-2=2", "X-3=3", "X-New=n"};
    QTest::newRow("add after the first read") << "read,add" << QStringList{"X-1=1", "X-2=2", "X-3=3", "X-New=n"};
    QTest::newRow("remove after the first read") << "read,remove" << QStringList{"X-1=1", "X-3=3"};
    QTest::newRow("store never read") << "store" << QStringList{"X-1=1", "X-2=2", "X-3=3"};
    QTest::newRow("export never read") << "export" << QStringList{"X-1=1", "X-2=2", "X-3=3"};
    // Freeing the objects is no deletion: the rows stay.
    QTest::newRow("free never read, store") << "free,store" << QStringList{"X-1=1", "X-2=2", "X-3=3"};
}

void TestZarvoDatabase::headerChangesAroundFirstAccessPersist()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    const QString exportPath = m_env->root() + QStringLiteral("/export.sqlite");
    {
        // The block ends the connection and frees the objects before the file is checked, so what
        // is compared below was really written.
        ZarvoDatabase db(dbPath());
        QObject owner;
        WorkspaceBase* copy = storeAndReadDeferred(db, &owner);
        QVERIFY(copy);
        Resource* a = resourceNamed(copy, "A");
        QVERIFY(a && a->headersPending());
        for (const QString& step : action.split(QLatin1Char(','))) {
            if (step == "read") {
                // Turns the pending list into a loaded one, so that the following step works on
                // known headers.
                QCOMPARE(a->headers().size(), 3);
            } else if (step == "add") {
                // Adds an empty header, possibly while the three stored ones are still unread.
                // Since last() must give the new one, the stored headers have to come before it.
                // If the pending rows were forgotten here, updateResource would write a list that
                // lacks them.
                a->addHeader();
                auto* header = a->headers().last().value<ObjectBase*>();
                header->setName("X-New");
                header->setValue("n");
                QVERIFY(db.updateResource(a));
            } else if (step == "remove") {
                // Index 1 is X-2. The database is passed along so that the row is deleted right
                // away; no store follows that could do it.
                a->removeHeader(a->headers().at(1), &db, false);
            } else if (step == "store") {
                // Storing while A's headers are still pending must not take the unread list for an
                // empty one, which would delete three rows.
                QVERIFY(db.storeWorkspace(copy));
            } else if (step == "export") {
                // The target is a different file that has none of the rows, so the pending headers
                // must be fetched from the source before they can be written.
                ZarvoDatabase target(exportPath);
                QVERIFY(target.storeWorkspace(copy));
            } else if (step == "free") {
                // Afterwards the list is empty and no longer pending, which looks just like a
                // resource without headers. The store that follows still has to leave the three
                // rows alone.
                a->freeHeaders();
                QVERIFY(!a->headersPending());
                QVERIFY(a->headers().isEmpty());
            }
        }
    }
    // An export is checked twice: the new file must have received the headers, and the source must
    // have kept them.
    QCOMPARE(storedHeaderTexts(action == "export" ? exportPath : dbPath(), "A"), expected);
    if (action == "export")
        QCOMPARE(storedHeaderTexts(dbPath(), "A"), expected);
}

// Headers still waiting follow their resource: one moved to another list
// reads its own rows, and one freed meanwhile is skipped by the shared read.
void TestZarvoDatabase::waitingHeadersOfMovedAndFreedResources()
{
    ZarvoDatabase db(dbPath());
    QObject owner;
    WorkspaceBase* copy = storeAndReadDeferred(db, &owner);
    QVERIFY(copy);
    Resource* a = resourceNamed(copy, "A");
    // Held through a QPointer, which turns null when the object is deleted below.
    QPointer<Resource> c = resourceNamed(copy, "C");
    WorkspaceBase other;
    // Adding the resource to another workspace moves it: workspace() now gives the new one. Its
    // headers are still unread at this point.
    other.addResource(a);
    QCOMPARE(a->workspace(), &other);
    // removeResource takes the entry out of the list and leaves the object alive, so the caller
    // deletes it. C's headers are still waiting at that moment.
    copy->removeResource(c);
    delete c.data();
    QVERIFY(a->headersPending());
    QCOMPARE(headerTexts(a), (QStringList{"X-1=1", "X-2=2", "X-3=3"}));
    // B is still in the old list, so this starts the shared read there, with A moved away and C
    // deleted. Touching either would be an access to an object the list no longer has.
    QVERIFY(resourceNamed(copy, "B")->headers().isEmpty());
}

void TestZarvoDatabase::unsequencedResourceLoadsFirst()
{
    ZarvoDatabase db(dbPath());
    WorkspaceBase workspace;
    workspace.addResource(makeResource("Sequenced"));
    QVERIFY(db.storeWorkspace(&workspace));
    Resource* late = makeResource("Late");
    workspace.addResource(late);
    // Writes the row without a place in the order, so sequence stays NULL until
    // updateResourceSequence runs. SQLite sorts NULL before all numbers, which is why Late loads
    // ahead of Sequenced although it was added after it.
    QVERIFY(db.updateResource(late));
    Inspector inspect(dbPath());
    QVERIFY(inspect.one("SELECT sequence FROM resource WHERE uid = ?", {late->id()}).isNull());
    // Only the id is set; loadWorkspace uses it to find the row and fills in the rest.
    WorkspaceBase copy;
    copy.setId(workspace.id());
    QVERIFY(db.loadWorkspace(&copy, {}, nullptr));
    QCOMPARE(resourceAt(&copy, 1)->name(), QStringLiteral("Late"));
    QCOMPARE(resourceAt(&copy, 2)->name(), QStringLiteral("Sequenced"));
    // Loading every workspace at once reads whole tables: the same order.
    QObject owner;
    const QVariantList all = db.loadWorkspaces(&owner, {});
    QCOMPARE(all.size(), 1);
    QCOMPARE(resourceAt(all[0].value<WorkspaceBase*>(), 1)->name(), QStringLiteral("Late"));
    QCOMPARE(resourceAt(all[0].value<WorkspaceBase*>(), 2)->name(), QStringLiteral("Sequenced"));
}

void TestZarvoDatabase::bulkLoadReadsStoredValuesAsTheSingleLoad_data()
{
    // SQL literals as other writers or older files may have stored them.
    QTest::addColumn<QString>("text");
    // The flag has no expected value of its own. The test demands just that both ways of loading
    // read it alike, for instance that 0.5 is not true in one and false in the other. For the
    // text, name says what must come out.
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "'plain'"
                           << "1"
                           << "plain";
    QTest::newRow("null") << "NULL"
                          << "NULL"
                          << "";
    QTest::newRow("unicode") << "'Ünïcødé ✓ 😀'"
                             << "0"
                             << "Ünïcødé ✓ 😀";
    QTest::newRow("integer") << "42"
                             << "'1'"
                             << "42";
    QTest::newRow("real") << "1.5"
                          << "0.5"
                          << "1.5";
    // C3 A9 is the UTF-8 form of é, so a blob in a text column has to be decoded as UTF-8.
    QTest::newRow("blob") << "X'C3A9'"
                          << "'true'"
                          << "é";
    QTest::newRow("text flag with spaces") << "''"
                                           << "' 2 '"
                                           << "";
}

// Puts one row of raw values into the file, reads it once through loadWorkspace and once through
// loadWorkspaces, and compares the two results field by field.
void TestZarvoDatabase::bulkLoadReadsStoredValuesAsTheSingleLoad()
{
    QFETCH(QString, text);
    QFETCH(QString, flag);
    QFETCH(QString, name);
    {
        ZarvoDatabase schema(dbPath());
        QVERIFY(schema.isValid());
    }
    {
        Inspector inspect(dbPath());
        QVERIFY(inspect.run(QStringLiteral("INSERT INTO workspace (uid, name) VALUES ('w1', 'W')")));
        // The values go in as SQL literals and not as binds, so SQLite itself decides the type it
        // stores: NULL, integer, real, text or blob. %1 fills the four text columns and %2 the
        // three flags and the sequence.
        QVERIFY(inspect.run(QStringLiteral("INSERT INTO resource (uid, workspace_id, name, url, user_agent, is_group, "
                                           "initial_script, exec_initial_script, add_location_heads, sequence) "
                                           "VALUES ('r1', 'w1', %1, %1, %1, %2, %1, %2, %2, %2)")
                                .arg(text, flag)));
        QVERIFY(inspect.run(
            QStringLiteral("INSERT INTO header (uid, resource_id, name, header) VALUES ('h1', 'r1', %1, %1)")
                .arg(text)));
    }
    ZarvoDatabase db(dbPath());
    WorkspaceBase single;
    single.setId(QStringLiteral("w1"));
    QVERIFY(db.loadWorkspace(&single, {}, nullptr));
    QObject owner;
    const QVariantList all = db.loadWorkspaces(&owner, {});
    QCOMPARE(all.size(), 1);
    // The row is the only resource, so it follows the placeholder in both lists.
    Resource* a = resourceAt(&single, 1);
    Resource* b = resourceAt(all[0].value<WorkspaceBase*>(), 1);
    QVERIFY(a && b);
    // One side is checked against the expected text and the other against this side. Without this
    // line, two loads that are wrong in the same way would pass.
    QCOMPARE(a->name(), name);
    QCOMPARE(b->name(), a->name());
    QCOMPARE(b->value(), a->value());
    QCOMPARE(b->userAgent(), a->userAgent());
    QCOMPARE(b->initialScript(), a->initialScript());
    QCOMPARE(b->isGroup(), a->isGroup());
    QCOMPARE(b->executeInitialScript(), a->executeInitialScript());
    QCOMPARE(b->addLocatioHeaders(), a->addLocatioHeaders());
    QCOMPARE(a->headers().size(), 1);
    QCOMPARE(b->headers().size(), 1);
    QCOMPARE(b->headers()[0].value<ObjectBase*>()->name(), name);
    QCOMPARE(b->headers()[0].value<ObjectBase*>()->value(), a->headers()[0].value<ObjectBase*>()->value());
}

void TestZarvoDatabase::sequenceFollowsAMove()
{
    ZarvoDatabase db(dbPath());
    WorkspaceBase first;
    WorkspaceBase second;
    Resource* a = makeResource("A");
    Resource* b = makeResource("B");
    Resource* c = makeResource("C");
    first.addResource(a);
    first.addResource(b);
    second.addResource(c);
    QVERIFY(db.storeWorkspaces({QVariant::fromValue(&first), QVariant::fromValue(&second)}));

    // Dragged into the other workspace, in front of C.
    second.insertResource(1, b);
    // After the move the first list holds A and the second holds B and then C. The numbers
    // therefore become A 0, B 0 and C 1, and B's row must also name its new workspace, since the
    // call saves that along with the place.
    QVERIFY(db.updateResourceSequence(first.resources()));
    QVERIFY(db.updateResourceSequence(second.resources()));
    Inspector inspect(dbPath());
    QCOMPARE(inspect.rows("SELECT workspace_id, sequence FROM resource WHERE uid = ?", {b->id()}),
             (QList<QVariantList>{{second.id(), 0}}));
    QCOMPARE(inspect.one("SELECT sequence FROM resource WHERE uid = ?", {c->id()}).toInt(), 1);
    QCOMPARE(inspect.one("SELECT sequence FROM resource WHERE uid = ?", {a->id()}).toInt(), 0);

    // This list has nothing but the placeholder. Having no row to write counts as success.
    WorkspaceBase empty;
    QVERIFY(db.updateResourceSequence(empty.resources()));
}

void TestZarvoDatabase::sequenceAfterInsertions_data()
{
    // Each number is a list index passed to insertResource, counted with the placeholder. Before
    // the first step the list has seven entries: the placeholder, R0 to R4 and Unplaced. "end"
    // thus starts at index 5, just ahead of R4.
    QTest::addColumn<QList<int>>("places");
    QTest::newRow("front") << QList<int>{0, 0, 0};
    QTest::newRow("second place") << QList<int>{1, 1, 1, 1};
    QTest::newRow("end") << QList<int>{5, 6, 7};
    QTest::newRow("mixed") << QList<int>{0, 3, 8, 1, 5};
}

// Only changed rows are written, so what is left unwritten must already hold
// its place: the stored sequence is 0..n-1 in list order after each step.
void TestZarvoDatabase::sequenceAfterInsertions()
{
    QFETCH(QList<int>, places);
    ZarvoDatabase db(dbPath());
    WorkspaceBase workspace;
    WorkspaceBase other;
    for (int i = 0; i < 5; ++i)
        workspace.addResource(makeResource(QStringLiteral("R%1").arg(i)));
    // Stored at place 2 of another workspace: its number alone matches.
    Resource* visitor = makeResource(QStringLiteral("Visitor"));
    // O0 and O1 take places 0 and 1, which leaves place 2 for the visitor.
    for (int i = 0; i < 2; ++i)
        other.addResource(makeResource(QStringLiteral("O%1").arg(i)));
    other.addResource(visitor);
    QVERIFY(db.storeWorkspaces({QVariant::fromValue(&workspace), QVariant::fromValue(&other)}));
    // Written without a place: it needs one even where nothing moved.
    Resource* unplaced = makeResource(QStringLiteral("Unplaced"));
    // The row needs its workspace_id before the resource is in the list, so the workspace is set
    // by hand first.
    unplaced->setWorkspace(&workspace);
    QVERIFY(db.updateResource(unplaced));
    workspace.addResource(unplaced);

    // "uid sequence" of the stored rows in their order, and as the list has them.
    auto stored = [&] {
        // Opens a new inspector for each call and so reads what is committed at that moment. A row
        // still without a number would sort first and end in a blank, so it cannot match the
        // expected text.
        QStringList rows;
        Inspector inspect(dbPath());
        for (const QVariantList& row :
             inspect.rows(QStringLiteral("SELECT uid, sequence FROM resource WHERE workspace_id = ? ORDER BY sequence"),
                          {workspace.id()}))
            rows << row.at(0).toString() + QLatin1Char(' ') + row.at(1).toString();
        return rows;
    };
    auto listed = [&] {
        QStringList rows;
        for (const QVariant& entry : workspace.resources()) {
            // The number is the count of rows gathered so far, so the placeholder uses none up
            // wherever it stands: the first stored entry gets 0 and the next one 1.
            const QString id = entry.value<Resource*>()->id();
            if (!id.isEmpty()) // the placeholder is never stored
                rows << id + QLatin1Char(' ') + QString::number(rows.size());
        }
        return rows;
    };
    // Gives Unplaced its number 5. R0 to R4 already hold 0 to 4, so it is the one row that needs
    // writing.
    QVERIFY(db.updateResourceSequence(workspace.resources()));
    QCOMPARE(stored(), listed());
    for (int i = 0; i < places.size(); ++i) {
        Resource* fresh = makeResource(QStringLiteral("New %1").arg(i));
        // The same order as for Unplaced: the row is written first without a number, then the
        // object enters the list, then the numbers are settled. Comparing after each round pins a
        // wrong number to the insertion that caused it.
        fresh->setWorkspace(&workspace);
        QVERIFY(db.updateResource(fresh));
        workspace.insertResource(places.at(i), fresh);
        QVERIFY(db.updateResourceSequence(workspace.resources()));
        QCOMPARE(stored(), listed());
    }
    // Dragged in at the number it held in its old workspace, as a drag stores it.
    int at = 0;
    // Steps through the list until two stored entries have been passed; the placeholder adds 0 to
    // the count. With the placeholder in front, at ends as 3, the index behind the second stored
    // entry, so an insertion there gets number 2. The count hides the lambda of the same name
    // inside this loop.
    for (int stored = 0; stored < 2; ++at)
        stored += !workspace.resources().at(at).value<Resource*>()->id().isEmpty();
    workspace.insertResource(at, visitor);
    QVERIFY(listed().contains(visitor->id() + QStringLiteral(" 2")));
    // The visitor's row already says 2, but under the other workspace. Comparing numbers alone
    // would judge it unchanged and leave it there, so the next call has to notice the workspace as
    // well.
    QCOMPARE(Inspector(dbPath()).one("SELECT sequence FROM resource WHERE uid = ?", {visitor->id()}).toInt(), 2);
    QVERIFY(db.updateResourceSequence(workspace.resources()));
    QVERIFY(db.updateResourceSequence(other.resources()));
    QCOMPARE(stored(), listed());
    Inspector inspect(dbPath());
    // O0 and O1 remain; the visitor's row has left this workspace.
    QCOMPARE(inspect
                 .rows(QStringLiteral("SELECT uid, sequence FROM resource WHERE workspace_id = ? ORDER BY sequence"),
                       {other.id()})
                 .size(),
             2);

    // Taken out of the middle, stored, then its row deleted, as a removal does.
    Resource* gone = workspace.resources().at(at + 1).value<Resource*>();
    // The id is copied first because the object is deleted before its row is.
    const QString goneId = gone->id();
    workspace.removeResource(gone);
    delete gone;
    // The numbers are closed up while the row of the removed entry is still in the table, so for a
    // moment two rows share a number. Once that row is deleted the sequence has no gap.
    QVERIFY(db.updateResourceSequence(workspace.resources()));
    QVERIFY(db.deleteResource(goneId));
    QCOMPARE(stored(), listed());

    // A row of the workspace that the list no longer holds keeps its number,
    // and the entries around it still get theirs.
    Resource* stale = workspace.resources().at(at).value<Resource*>();
    const QString staleId = stale->id();
    // The entry at this index is the visitor, number 2. The number is kept to show later that the
    // row was not touched.
    const int staleNumber = Inspector(dbPath()).one("SELECT sequence FROM resource WHERE uid = ?", {staleId}).toInt();
    workspace.removeResource(stale);
    delete stale;
    QVERIFY(db.updateResourceSequence(workspace.resources())); // its follower now has its number too
    Resource* front = makeResource(QStringLiteral("Front"));
    front->setWorkspace(&workspace);
    QVERIFY(db.updateResource(front));
    // Everything behind the new entry shifts by one. The stale row sits among these numbers
    // without being in the list, so shifting a whole range of rows in SQL would move it too.
    workspace.insertResource(0, front);
    QVERIFY(db.updateResourceSequence(workspace.resources()));
    QStringList rows = stored();
    // A result of 1 proves that the stale row is still there with its old number. The remaining
    // rows must then match the list exactly.
    QCOMPARE(rows.removeAll(staleId + QLatin1Char(' ') + QString::number(staleNumber)), 1);
    QCOMPARE(rows, listed());
}

void TestZarvoDatabase::failedSaveChangesNothingOnDisk()
{
    ZarvoDatabase db(dbPath());
    WorkspaceBase stored;
    stored.setName("Stored");
    stored.addResource(makeResource("Page"));
    QVERIFY(db.storeWorkspace(&stored));
    // Taken after the first store, so both refused saves below are measured against the same
    // state.
    const QByteArray before = fileBytes(dbPath());

    // The second workspace names a proxy that was never stored: its row breaks
    // the foreign key, so the whole list must stay unwritten.
    WorkspaceBase fine;
    fine.setName("Fine");
    fine.addResource(makeResource("Fine page"));
    stored.setName("Renamed");
    // Never passed to updateProxy, so its id matches no row. The broken workspace stands last in
    // the list, which means that two good ones, a renamed and a new one, have been dealt with by
    // the time the failure shows.
    Proxy unstored(QJsonObject(), nullptr);
    WorkspaceBase broken;
    broken.setProxy(&unstored);
    QVERIFY(
        !db.storeWorkspaces({QVariant::fromValue(&stored), QVariant::fromValue(&fine), QVariant::fromValue(&broken)}));
    QCOMPARE(fileBytes(dbPath()), before);
    {
        // Read as rows as well, so that a failure names what was written and not just that some
        // byte differs.
        Inspector inspect(dbPath());
        QCOMPARE(inspect.one("SELECT count(*) FROM workspace").toInt(), 1);
        QCOMPARE(inspect.one("SELECT name FROM workspace").toString(), QStringLiteral("Stored"));
        QCOMPARE(inspect.one("SELECT count(*) FROM resource").toInt(), 1);
    }
    // A resource whose workspace is not stored fails alone, and nothing of it stays.
    WorkspaceBase unsaved;
    // Its workspace_id would point at a workspace that has no row, which the foreign key forbids.
    // The header must not be left behind either.
    Resource* orphan = makeResource("Orphan");
    addHeader(orphan, "X-Orphan", "1");
    unsaved.addResource(orphan);
    QVERIFY(!db.updateResource(orphan));
    QCOMPARE(fileBytes(dbPath()), before);
    // The connection is still usable afterwards.
    QVERIFY(db.storeWorkspace(&fine));
    Inspector inspect(dbPath());
    // "Stored" and "Fine". The broken and the unsaved workspace never arrived.
    QCOMPARE(inspect.one("SELECT count(*) FROM workspace").toInt(), 2);
}

// A text file stands where the database should be. It must be reported as such, and every call
// made afterwards has to fail quietly and leave the text as it was.
void TestZarvoDatabase::nonSqliteFileIsRefusedUntouched()
{
    const QByteArray content = QByteArrayLiteral("name,url\nnot a database at all, just text\n");
    {
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // SQLite looks at a file's header when the first statement needs it, not when the file is
    // opened. The refusal therefore depends on the constructor running something against the file.
    ZarvoDatabase db(dbPath());
    QVERIFY(!db.isValid());
    QVERIFY(db.errorText().contains(QStringLiteral("not an SQLite database")));
    WorkspaceBase workspace;
    // A caller that ignores isValid() must still get a plain false or an empty list from each of
    // these.
    QVERIFY(!db.storeWorkspace(&workspace));
    QVERIFY(!db.updateWorkspace(&workspace));
    QVERIFY(!db.beginTransaction());
    QVERIFY(db.loadWorkspaces(nullptr, {}).isEmpty());
    QCOMPARE(fileBytes(dbPath()), content);
}

namespace {
// An sqlite3 shell that takes the file's exclusive lock and keeps it for a while.
std::unique_ptr<QProcess> lockFile(const QString& path, int seconds)
{
    auto shell = std::make_unique<QProcess>();
    shell->start(QStringLiteral("sqlite3"), {path});
    if (!shell->waitForStarted(5000))
        return nullptr;
    // The word is printed after the exclusive transaction has begun and the row is inserted, so
    // seeing it means that the lock is in place. The sleep then keeps the transaction open for the
    // given seconds before COMMIT.
    shell->write(QStringLiteral("BEGIN EXCLUSIVE;\nINSERT INTO regex (uid, name) VALUES ('{lock}', 'lock');\n"
                                ".print locked\n.shell sleep %1\nCOMMIT;\n.quit\n")
                     .arg(seconds)
                     .toUtf8());
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    // Output may arrive in pieces, so it is collected and searched as a whole. Ten seconds without
    // the word count as a failure.
    while (!out.contains("locked") && timer.elapsed() < 10000) {
        shell->waitForReadyRead(200);
        out += shell->readAllStandardOutput();
    }
    return out.contains("locked") ? std::move(shell) : nullptr;
}
} // namespace

void TestZarvoDatabase::lockedFileIsRefusedUntouched()
{
    {
        // Creates the tables first, since the lock holder inserts into regex and needs that table
        // to exist.
        ZarvoDatabase db(dbPath());
    }
    // Eight seconds is longer than the database is willing to wait, so opening has to give up
    // while the lock is still held. The elapsed time checked below shows that it did not give up
    // at the first refusal.
    auto shell = lockFile(dbPath(), 8);
    QVERIFY(shell);
    QElapsedTimer timer;
    timer.start();
    ZarvoDatabase db(dbPath());
    QVERIFY(!db.isValid());
    QVERIFY(timer.elapsed() >= 4000); // it waited before giving up
    QVERIFY(db.errorText().contains(QStringLiteral("locked")));
    // Lets the other process commit and leave. Until then the inspector would run into the same
    // lock.
    QVERIFY(shell->waitForFinished(15000));
    // Only the lock holder's own row reached the file.
    Inspector inspect(dbPath());
    QCOMPARE(inspect.one("SELECT count(*) FROM regex").toInt(), 1);
    QCOMPARE(inspect.columns("workspace").size(), 17);
}

void TestZarvoDatabase::busyFileIsWaitedFor()
{
    ZarvoDatabase db(dbPath());
    QVERIFY(db.isValid());
    // Locked for one second, after the database was opened. That is short enough for the store to
    // wait it out, whereas the eight seconds of the previous test are not.
    auto shell = lockFile(dbPath(), 1);
    QVERIFY(shell);
    WorkspaceBase workspace;
    workspace.setName("Written while busy");
    QVERIFY(db.storeWorkspace(&workspace));
    QVERIFY(shell->waitForFinished(15000));
    Inspector inspect(dbPath());
    QCOMPARE(inspect.one("SELECT count(*) FROM workspace").toInt(), 1);
    // The other process's row is there too, so the store came after its commit and did not undo
    // it.
    QCOMPARE(inspect.one("SELECT count(*) FROM regex").toInt(), 1);
}

void TestZarvoDatabase::reloadKeepsObjectsInPlace()
{
    ZarvoDatabase db(dbPath());
    WorkspaceBase workspace;
    Resource* a = makeResource("A");
    ObjectBase* header = addHeader(a, "X-Keep", "old");
    ObjectBase* dropped = addHeader(a, "X-Drop", "x");
    Resource* b = makeResource("B");
    Resource* c = makeResource("C");
    workspace.addResource(a);
    workspace.addResource(b);
    workspace.addResource(c);
    QVERIFY(db.storeWorkspace(&workspace));
    // The placeholder has no row to be matched by, so the reload has to keep this object on its
    // own account.
    Resource* placeholder = resourceAt(&workspace, 0);

    // What a browser process does to the same file before it reports "workspace_update".
    {
        // The stored order was A 0, B 1, C 2. After these changes it is B 1, A 5, D 9, so one
        // reload has to rename, reorder, remove and add at the same time.
        Inspector browser(dbPath());
        QVERIFY(browser.run("UPDATE resource SET name = 'A renamed', sequence = 5 WHERE uid = ?", {a->id()}));
        QVERIFY(browser.run("UPDATE header SET header = 'new' WHERE uid = ?", {header->id()}));
        QVERIFY(browser.run("DELETE FROM header WHERE uid = ?", {dropped->id()}));
        QVERIFY(browser.run("DELETE FROM resource WHERE uid = ?", {c->id()}));
        QVERIFY(browser.run("INSERT INTO resource (uid, workspace_id, name, url, is_group, sequence) VALUES "
                            "('{d}', ?, 'D', 'https://d.example/', 0, 9)",
                            {workspace.id()}));
        QVERIFY(browser.run("UPDATE workspace SET name = 'Changed' WHERE uid = ?", {workspace.id()}));
    }
    // A QPointer turns null when its object is deleted, so these tell apart the objects that live
    // on from those that go.
    QPointer<Resource> keptA(a), keptB(b), gone(c);
    QPointer<ObjectBase> keptHeader(header), goneHeader(dropped);
    QSignalSpy removed(&workspace, &WorkspaceBase::resourceRemoved);
    QSignalSpy listChanged(&workspace, &WorkspaceBase::resourcesChanged);

    QVERIFY(db.loadWorkspace(&workspace, {}, nullptr));
    QCOMPARE(workspace.name(), QStringLiteral("Changed"));
    // C is announced exactly once, and the change of the list is announced once for everything
    // that happened to it.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed[0][0].value<Resource*>(), c);
    QCOMPARE(listChanged.size(), 1);
    // Vanished objects are still alive for holders that have not run yet.
    QVERIFY(gone);
    QVERIFY(goneHeader);
    QCOMPARE(workspace.resources().size(), 4);
    // Pointers are compared here, not ids: views hold on to these objects, so a reload must update
    // them and not put equal ones in their place.
    QCOMPARE(resourceAt(&workspace, 0), placeholder);
    QCOMPARE(resourceAt(&workspace, 1), b);
    QCOMPARE(resourceAt(&workspace, 2), a);
    QCOMPARE(a->name(), QStringLiteral("A renamed"));
    QCOMPARE(a->headers().size(), 1);
    QCOMPARE(a->headers()[0].value<ObjectBase*>(), header);
    QCOMPARE(header->value(), QStringLiteral("new"));
    QCOMPARE(resourceAt(&workspace, 3)->name(), QStringLiteral("D"));
    QCOMPARE(resourceAt(&workspace, 3)->workspace(), &workspace);

    // Objects given to deleteLater() go when their DeferredDelete event is delivered. No event
    // loop is running in this function, so that event is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!gone);
    QVERIFY(!goneHeader);
    QVERIFY(keptA && keptB && keptHeader);
}

void TestZarvoDatabase::failedReloadKeepsTheList()
{
    ZarvoDatabase db(dbPath());
    WorkspaceBase workspace;
    Resource* a = makeResource("A");
    workspace.addResource(a);
    workspace.addResource(makeResource("B"));
    QVERIFY(db.storeWorkspace(&workspace));
    const QVariantList before = workspace.resources();
    QPointer<Resource> kept(a);
    {
        // With the table renamed, the workspace row can still be read but its resources cannot.
        // The load fails halfway, after it may already have new values in hand.
        Inspector other(dbPath());
        QVERIFY(other.run("ALTER TABLE resource RENAME TO resource_elsewhere", {}));
    }
    QSignalSpy removed(&workspace, &WorkspaceBase::resourceRemoved);
    QVERIFY(!db.loadWorkspace(&workspace, {}, nullptr));
    // The same objects in the same order. An error while reading must not be mistaken for a
    // workspace without resources.
    QCOMPARE(workspace.resources(), before);
    QCOMPARE(removed.size(), 0);
    // Would carry out a deletion that the failed load had queued, so the check below also covers
    // objects marked to go later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(kept);
}

void TestZarvoDatabase::reloadOfDeletedWorkspace()
{
    ZarvoDatabase db(dbPath());
    WorkspaceBase workspace;
    workspace.setName("Gone soon");
    workspace.addResource(makeResource("A"));
    QVERIFY(db.storeWorkspace(&workspace));
    QVERIFY(db.deleteWorkspace(workspace.id()));
    // Must come before the call that logs. It also makes the message compulsory: QtTest fails the
    // test if the expected text never appears.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("ZarvoDatabase::loadWorkspace no result"));
    QVERIFY(!db.loadWorkspace(&workspace, {}, nullptr));
    // The name stays, but the list is down to the placeholder. A missing row is an answer, unlike
    // the read error in failedReloadKeepsTheList, where the list is left alone although the call
    // returns false as well.
    QCOMPARE(workspace.name(), QStringLiteral("Gone soon"));
    QCOMPARE(workspace.resources().size(), 1);
    QVERIFY(resourceAt(&workspace, 0)->id().isEmpty());
}

void TestZarvoDatabase::editorTransaction()
{
    ZarvoDatabase db(dbPath());
    WorkspaceBase workspace;
    Resource* existing = makeResource("Existing");
    ObjectBase* header = addHeader(existing, "X-Old", "1");
    workspace.addResource(existing);
    QVERIFY(db.storeWorkspace(&workspace));
    // The state to which the rollback must return.
    const QByteArray before = fileBytes(dbPath());

    QVERIFY(db.beginTransaction());
    QVERIFY(db.isInTransaction());
    Resource* fresh = makeResource("Fresh");
    addHeader(fresh, "X-New", "2");
    workspace.addResource(fresh);
    // These writes join the transaction that is already open. If one of them committed on its own,
    // the rollback below would come too late.
    QVERIFY(db.updateResource(fresh));
    QVERIFY(db.updateResourceSequence(workspace.resources()));
    // Deletes the header's row through the same connection, so the deletion is part of the
    // transaction and is taken back too.
    existing->removeHeader(QVariant::fromValue(header), &db, false);
    QVERIFY(db.rollbackTransaction());
    QVERIFY(!db.isInTransaction());
    QCOMPARE(fileBytes(dbPath()), before);
    Inspector inspect(dbPath());
    QCOMPARE(inspect.one("SELECT count(*) FROM resource").toInt(), 1);
    QCOMPARE(inspect.one("SELECT count(*) FROM header").toInt(), 1);

    // A reload while an editor holds its transaction leaves that transaction open.
    QVERIFY(db.beginTransaction());
    // The rollback removed the row but not the object, so the resource can simply be written
    // again.
    QVERIFY(db.updateResource(fresh));
    // Reads inside the open transaction and so finds the row of Fresh that other connections
    // cannot see yet.
    QVERIFY(db.loadWorkspace(&workspace, {}, nullptr));
    QVERIFY(db.isInTransaction());
    QVERIFY(db.commitTransaction());
    // The inspector is another connection, so it sees the second resource because of the commit.
    QCOMPARE(inspect.one("SELECT count(*) FROM resource").toInt(), 2);
}

// A second begin and a commit without a begin are both refused with a logged message, and neither
// may change the state: the first transaction stays open and can still be committed.
void TestZarvoDatabase::transactionMisuse()
{
    ZarvoDatabase db(dbPath());
    QVERIFY(db.beginTransaction());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("ZarvoDatabase::beginTransaction"));
    QVERIFY(!db.beginTransaction());
    QVERIFY(db.isInTransaction());
    QVERIFY(db.commitTransaction());
    QVERIFY(!db.isInTransaction());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("ZarvoDatabase::commitTransaction"));
    QVERIFY(!db.commitTransaction());
    QVERIFY(!db.isInTransaction());
    // Deleting a row that does not exist is no error.
    QVERIFY(db.deleteEntry(db.tableWorkspace, QStringLiteral("{nothing}")));
}

// Reverting an edit by loading the resource again: the stored name returns, the header without a
// row is dropped, and the stored header stays the same object.
void TestZarvoDatabase::loadResourceDiscardsUnsavedHeaders()
{
    ZarvoDatabase db(dbPath());
    WorkspaceBase workspace;
    Resource* resource = makeResource("Page");
    ObjectBase* stored = addHeader(resource, "X-Stored", "1");
    workspace.addResource(resource);
    QVERIFY(db.storeWorkspace(&workspace));
    resource->setName("Edited in the dialog");
    resource->addHeader();
    // The return value is the id of the workspace that the row belongs to. An empty string means
    // that there is no such row, as with the second resource below, whose fields then stay as they
    // are.
    QCOMPARE(db.loadResource(resource), workspace.id());
    QCOMPARE(resource->name(), QStringLiteral("Page"));
    QCOMPARE(resource->headers().size(), 1);
    QCOMPARE(resource->headers()[0].value<ObjectBase*>(), stored);

    Resource never;
    never.setName("Never stored");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("ZarvoDatabase::loadResource no result"));
    QCOMPARE(db.loadResource(&never), QString());
    QCOMPARE(never.name(), QStringLiteral("Never stored"));
}

void TestZarvoDatabase::proxyPasswordsAreEnciphered()
{
    const QString secret = QStringLiteral("Plain-Secret-4711");
    Proxy proxy(QJsonObject(), nullptr);
    proxy.setName("Office");
    proxy.setIp("10.1.2.3");
    proxy.setPort("1080");
    proxy.setUserName("agent");
    proxy.setType("HTTP");
    proxy.setEnabled(true);
    proxy.password()->setPlainPassword(secret);
    Proxy socks(QJsonObject(), nullptr);
    socks.setType("SOCKS");
    {
        ZarvoDatabase db(dbPath());
        QVERIFY(db.updateProxies({QVariant::fromValue(&proxy), QVariant::fromValue(&socks)}));
        // The same proxy is stored a second time with another port. That must change its row and
        // not add one, so the count below is still two.
        proxy.setPort("3128");
        QVERIFY(db.updateProxy(&proxy));
    }
    // Searches the raw bytes of the closed file, which covers leftovers in unused pages as well as
    // the live rows.
    QVERIFY(!fileBytes(dbPath()).contains(secret.toUtf8()));
    {
        Inspector inspect(dbPath());
        // The column holds the enciphered form exactly as the Password object gives it. That it
        // can be turned back is shown further down by reading the plain password from a loaded
        // copy.
        QCOMPARE(inspect.one("SELECT password FROM proxy WHERE uid = ?", {proxy.id()}).toString(),
                 proxy.password()->encryptedPassword());
        QCOMPARE(inspect.one("SELECT count(*) FROM proxy").toInt(), 2);
        // Puts in a spelling that setType was not given here. Loading has to bring it back to
        // "SOCKS", the value the program uses.
        QVERIFY(inspect.run("UPDATE proxy SET type = 'socks5' WHERE uid = ?", {socks.id()}));
    }
    ZarvoDatabase db(dbPath());
    QObject owner;
    const QVariantList loaded = db.loadProxies(&owner);
    QCOMPARE(loaded.size(), 2);
    auto* copy = loaded[0].value<Proxy*>();
    QCOMPARE(copy->id(), proxy.id());
    QCOMPARE(copy->password()->plainPassword(), secret);
    QCOMPARE(copy->port(), QStringLiteral("3128"));
    QCOMPARE(copy->userName(), QStringLiteral("agent"));
    QCOMPARE(copy->type(), QStringLiteral("HTTP"));
    // It was true when stored, but the proxy table has no column for it, so a loaded proxy starts
    // switched off.
    QVERIFY(!copy->enabled());
    QCOMPARE(loaded[1].value<Proxy*>()->type(), QStringLiteral("SOCKS"));
}

// A user expression and a built-in one share the name "Email". The test shows that a merge by name
// stays among the built-in rows and that the user's pattern is left alone.
void TestZarvoDatabase::builtInAndUserRegexesStayApart()
{
    {
        ZarvoDatabase db(dbPath());
        Regex user;
        user.setName("Email");
        user.setValue("my-own-pattern");
        user.setChecked(true);
        QVERIFY(db.updateRegex(&user, false, false));

        Regex builtIn;
        builtIn.setName("Email");
        builtIn.setValue("[a-z]+@[a-z]+");
        builtIn.setBuildIn(true);
        builtIn.setChecked(true);
        QVERIFY(db.updateRegex(&builtIn, true, true));

        // The next start's merge of the same list updates the built-in row only.
        Regex merged;
        merged.setName("Email");
        merged.setValue("[a-z0-9]+@[a-z]+");
        merged.setBuildIn(true);
        merged.setChecked(false);
        // The merged object has an id of its own, so the row is found by its name and not by that
        // id. The new pattern goes into the file, while the enabled state travels the other way,
        // from the row into the object.
        QVERIFY(db.updateRegex(&merged, true, true));
        QVERIFY(merged.checked()); // the stored enabled choice wins
        Inspector inspect(dbPath());
        // The row still has the id of the first built-in expression, so it was updated in place
        // and not replaced.
        QCOMPARE(inspect.one("SELECT uid FROM regex WHERE buildin = 1").toString(), builtIn.id());
    }
    ZarvoDatabase db(dbPath());
    QObject owner;
    QVariantList users, builtIns;
    // One call fills both lists and divides the rows by their buildin column.
    db.loadRegexes(&owner, users, builtIns);
    QCOMPARE(users.size(), 1);
    QCOMPARE(builtIns.size(), 1);
    QCOMPARE(users[0].value<Regex*>()->value(), QStringLiteral("my-own-pattern"));
    QVERIFY(!users[0].value<Regex*>()->buildIn());
    QVERIFY(users[0].value<Regex*>()->checked());
    QCOMPARE(builtIns[0].value<Regex*>()->value(), QStringLiteral("[a-z0-9]+@[a-z]+"));
    QVERIFY(builtIns[0].value<Regex*>()->buildIn());
}

void TestZarvoDatabase::regexSortAndSync()
{
    ZarvoDatabase db(dbPath());
    // Stored out of order and with names that differ in case alone, "A" and "a". Each Regex below
    // is a new object with its own id, so all four become separate rows.
    const QList<QPair<QString, bool>> rows = {{"b", false}, {"A", true}, {"a", false}, {"c", true}};
    for (const auto& row : rows) {
        Regex regex;
        regex.setName(row.first);
        regex.setBuildIn(row.second);
        QVERIFY(db.updateRegex(&regex, false, false));
    }
    QObject owner;
    // Already in the list before the load. loadRegexes must add to what it is given and not start
    // over.
    auto* earlier = new Regex(&owner);
    earlier->setName("0 first");
    QVariantList users{QVariant::fromValue(earlier)}, builtIns;
    db.loadRegexes(&owner, users, builtIns);
    auto names = [](const QVariantList& list) {
        QStringList result;
        for (const QVariant& entry : list)
            result << entry.value<Regex*>()->name();
        return result;
    };
    QCOMPARE(names(users), (QStringList{"0 first", "a", "b"}));
    QCOMPARE(names(builtIns), (QStringList{"A", "c"}));

    // Editing a user expression by id renames its row.
    Regex* a = users[1].value<Regex*>();
    a->setName("renamed");
    QVERIFY(db.updateRegex(a, false, false));
    Inspector inspect(dbPath());
    QCOMPARE(inspect.one("SELECT name FROM regex WHERE uid = ?", {a->id()}).toString(), QStringLiteral("renamed"));
    // Still four: the rename went to the existing row.
    QCOMPARE(inspect.one("SELECT count(*) FROM regex").toInt(), 4);
}

void TestZarvoDatabase::ratings()
{
    ZarvoDatabase db(dbPath());
    WorkspaceBase workspace;
    QVERIFY(db.storeWorkspace(&workspace));
    workspace.setRating(12);
    QVERIFY(db.updateWorkspaceRating(&workspace));
    WorkspaceBase unstored;
    unstored.setRating(4);
    // The update matches no row. That counts as success, and it must not create the workspace
    // either, as the final count shows.
    QVERIFY(db.updateWorkspaceRating(&unstored));
    Inspector inspect(dbPath());
    QCOMPARE(inspect.one("SELECT rating FROM workspace").toInt(), 12);
    QCOMPARE(inspect.one("SELECT count(*) FROM workspace").toInt(), 1);
}

// The main without a GUI still creates a QCoreApplication, which the posted events and the child
// processes of these tests rely on. The moc file is included below because the Q_OBJECT class is
// declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestZarvoDatabase)
#include "tst_zarvodatabase.moc"
