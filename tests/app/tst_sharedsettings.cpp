// The settings database is shared with the browser processes: they change a
// workspace's rows and report "workspace_update" over their socket, or hold
// the file locked while they write (a connection of their own, waiting 5 s,
// with the journal the file has). Seen as a page sees it, through the change
// signals, what the controller shows and writes is what is stored: nothing
// deleted comes back, nothing freed stays in a list, a list that could not
// be read is never taken for an empty one, a change the file refuses is not
// shown as made and is told by its name, and nothing the user did not change
// is written.
#include "loopbackcontent.h"
#include "standinhttpserver.h"
#include "testenv.h"
#include "testfiles.h"

#include "browserinstance.h"
#include "controller.h"
#include "databasewrapper.h"
#include "exportimport.h"
#include "filesystemutil.h"
#include "proxy.h"
#include "regex.h"
#include "resource.h"
#include "screen.h"
#include "systemvars.h"
#include "telemetry.h"
#include "workspace.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QWindow>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <memory>

namespace {

template<typename T> T* byName(const QVariantList& list, const QString& name)
{
    for (const QVariant& v : list)
        if (T* o = qobject_cast<T*>(v.value<QObject*>()); o && o->name() == name)
            return o;
    return nullptr;
}

// What a page does: it reads the list when it is made and again on every
// change signal, and holds on to what it read.
class PageView : public QObject
{
public:
    explicit PageView(WorkspaceBase* workspace)
        : m_workspace(workspace)
    {
        connect(workspace, &WorkspaceBase::resourcesChanged, this, [this]() {
            ++changes;
            read();
        });
        connect(workspace, &WorkspaceBase::resourceRemoved, this,
                [this](Resource* resource) { removed << resource->name(); });
        read();
    }
    void read()
    {
        shown.clear();
        for (const QVariant& entry : m_workspace->resources())
            shown << QPointer<Resource>(entry.value<Resource*>());
    }
    // Names as shown; a freed entry shows as "<freed>".
    QStringList names() const
    {
        QStringList out;
        for (const QPointer<Resource>& entry : shown)
            out << (entry ? entry->name() : QStringLiteral("<freed>"));
        return out;
    }

    int changes = 0;
    QStringList removed;
    QList<QPointer<Resource>> shown;

private:
    WorkspaceBase* m_workspace;
};

// The headers of an entry as a page shows them: read when made and on every
// change signal, the objects held.
class HeaderView : public QObject
{
public:
    explicit HeaderView(Resource* resource)
        : m_resource(resource)
    {
        connect(resource, &Resource::headersChanged, this, [this]() {
            ++changes;
            read();
        });
        read();
    }
    void read()
    {
        shown.clear();
        held.clear();
        for (const QVariant& entry : m_resource->headers()) {
            auto* header = entry.value<ObjectBase*>();
            shown << header->name() + "=" + header->value();
            held << QPointer<ObjectBase>(header);
        }
    }

    int changes = 0;
    QStringList shown;
    QList<QPointer<ObjectBase>> held;

private:
    Resource* m_resource;
};

// The lines the program logs, to tell when a read has met the lock.
class LogWatch
{
public:
    LogWatch() { s_previous = qInstallMessageHandler(&LogWatch::handle); }
    ~LogWatch() { qInstallMessageHandler(s_previous); }
    static int count(const QString& text)
    {
        int n = 0;
        for (const QString& line : qAsConst(s_lines))
            n += line.contains(text);
        return n;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        s_lines << message;
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

// What the resource dialog holds once it has opened on an entry: the fields
// and the header rows as it shows them, each with what it showed at opening.
struct DialogEdit
{
    explicit DialogEdit(Resource* resource)
    {
        const QVariantMap opened{{"name", resource->name()},
                                 {"value", resource->value()},
                                 {"userAgent", resource->userAgent()},
                                 {"initialScript", resource->initialScript()},
                                 {"executeInitialScript", resource->executeInitialScript()}};
        fields = opened;
        fields.insert("opened", opened);
        for (const QVariant& entry : resource->headers()) {
            auto* header = entry.value<ObjectBase*>();
            rows << QVariantMap{{"id", header->id()},
                                {"name", header->name()},
                                {"value", header->value()},
                                {"openedName", header->name()},
                                {"openedValue", header->value()}};
        }
    }
    void setHeaderValue(const QString& name, const QString& value)
    {
        for (QVariant& row : rows) {
            QVariantMap map = row.toMap();
            if (map.value("name") == name) {
                map.insert("value", value);
                row = map;
            }
        }
    }
    void addHeader(const QString& name, const QString& value)
    {
        rows << QVariantMap{{"id", ""}, {"name", name}, {"value", value}};
    }

    QVariantMap fields;
    QVariantList rows;
};

// A slot of the controller by name, returning bool: false when it fails or
// the controller has no such slot.
template<typename... Args> bool invokeBool(QObject* target, const char* method, const Args&... args)
{
    bool result = false;
    const bool called = QMetaObject::invokeMethod(target, method, Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                                  QArgument<Args>(QMetaType::fromType<Args>().name(), args)...);
    return called && result;
}

} // namespace

class TestSharedSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    StandInHttpServer m_http;
    std::unique_ptr<Telemetry> m_telemetry;
    std::unique_ptr<Controller> m_controller;
    QWindow m_mainWindow;
    QSqlDatabase m_browser;
    int m_case = 0;
    // The failed-store notices the program gave, in order.
    QStringList m_notices;
    std::unique_ptr<LogWatch> m_log;
    // How long a statement waits for the file another program holds.
    static constexpr int lockWaitMs = 5000;

    QString dbPath() const { return FileSystemUtil::getUserFileName(FileSystemUtil::DatabaseFileName); }
    QString cuePath() const { return m_env->root() + QStringLiteral("/cue-%1").arg(m_case); }

    // W [A, group G, B with two headers, C] and Other [O], stored before the
    // program starts, so W is read when first asked for, as at a real start.
    void seed()
    {
        DatabaseWrapper db(dbPath());
        QVERIFY(db.isValid());
        WorkspaceBase w;
        w.setName("W");
        auto entry = [](WorkspaceBase& ws, const QString& name, bool group) {
            auto* r = new Resource;
            r->setName(name);
            r->setIsGroup(group);
            r->setValue(group ? QString() : "https://" + name.toLower() + ".example/");
            ws.addResource(r);
            return r;
        };
        entry(w, "A", false);
        entry(w, "G", true);
        Resource* b = entry(w, "B", false);
        for (const char* name : {"X-One", "X-Two"}) {
            auto* header = new ObjectBase(b);
            header->setName(name);
            header->setValue("1");
            b->addHeader(header);
        }
        entry(w, "C", false);
        WorkspaceBase other;
        other.setName("Other");
        entry(other, "O", false);
        QVERIFY(db.storeWorkspaces({QVariant::fromValue(&w), QVariant::fromValue(&other)}));
    }

    void startProgram()
    {
        m_controller = std::make_unique<Controller>(m_telemetry.get(), nullptr);
        m_controller->setWindow(QVariant::fromValue(static_cast<QObject*>(&m_mainWindow)));
        m_controller->setStoreFailureHook([this](const QString& text) { m_notices << text; });
        m_controller->Init(nullptr);
    }

    QString programJournal() const
    {
        QSqlQuery q(m_controller->database()->connection());
        return q.exec("PRAGMA journal_mode") && q.next() ? q.value(0).toString() : QString();
    }

    // The run goes on with the rollback journal, as one whose file could not
    // be put in write-ahead mode: there a browser that holds its write
    // transaction keeps the program's reads waiting too. (Switched while the
    // program's connection is the only one, as SQLite needs.)
    void useRollbackJournal()
    {
        m_browser.close();
        QSqlQuery q(m_controller->database()->connection());
        QVERIFY(q.exec("PRAGMA journal_mode = DELETE") && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("delete"));
        QVERIFY(m_browser.open());
        QVERIFY(browserRun("PRAGMA foreign_keys = ON"));
    }

    // The stored headers of an entry, as "name=value" in table order.
    QStringList storedHeaders(const QString& resourceId)
    {
        QStringList out;
        QSqlQuery q =
            browserQuery("SELECT name, header FROM header WHERE resource_id = ? ORDER BY rowid", {resourceId});
        if (q.exec())
            while (q.next())
                out << q.value(0).toString() + "=" + q.value(1).toString();
        return out;
    }

    // Waits until the program has met the lock (n more failed reads of a list).
    void waitForFailedReads(int before, int n = 1)
    {
        QTRY_VERIFY_WITH_TIMEOUT(LogWatch::count("ZarvoDatabase::loadWorkspace") >= before + n, 3 * lockWaitMs);
    }

    Workspace* workspace(const QString& name) const { return byName<Workspace>(m_controller->workspaces(), name); }

    // A statement on the browser's own connection to the same file.
    QSqlQuery browserQuery(const QString& sql, const QVariantList& binds) const
    {
        QSqlQuery q(m_browser);
        q.prepare(sql);
        for (const QVariant& b : binds)
            q.addBindValue(b);
        return q;
    }

    bool browserRun(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q = browserQuery(sql, binds);
        if (!q.exec()) {
            qWarning() << "browser:" << q.lastError().text() << sql;
            return false;
        }
        return true;
    }

    // The browser adds the entry D at the end of W.
    bool browserAddsD()
    {
        return browserRun("INSERT INTO resource (uid, workspace_id, name, url, is_group, sequence) "
                          "SELECT '{d}', uid, 'D', 'https://d.example/', 0, 9 FROM workspace WHERE name = 'W'");
    }

    QVariant stored(const QString& sql, const QVariantList& binds = {})
    {
        QSqlQuery q = browserQuery(sql, binds);
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }

    // The names of W's stored entries in list order, as a page should show them.
    QStringList storedNames(Workspace* w)
    {
        QStringList out{WorkspaceBase::UngroupedName};
        QSqlQuery q = browserQuery("SELECT name FROM resource WHERE workspace_id = ? ORDER BY sequence", {w->id()});
        if (q.exec())
            while (q.next())
                out << q.value(0).toString();
        return out;
    }

    // Opens W with a stand-in browser that reports "workspace_update" each
    // time the test gives the cue.
    void openWithBrowser(Workspace* w)
    {
        const QJsonObject update{{"action", "workspace_update"}, {"id", w->id()}};
        const QJsonArray script{QJsonObject{{"await", cuePath()}}, QJsonObject{{"json", update}}};
        const QString scriptPath = m_env->root() + QStringLiteral("/script-%1.json").arg(m_case);
        testfiles::writeFile(scriptPath, QJsonDocument(script).toJson());
        qputenv("ZARVO_STANDIN_SCRIPT", scriptPath.toUtf8());
        qputenv("ZARVO_STANDIN_LOG", (m_env->root() + QStringLiteral("/browser-%1.log").arg(m_case)).toUtf8());
        m_controller->openWorkspace(QVariant::fromValue(w));
        QTRY_VERIFY_WITH_TIMEOUT(w->browserInstance()->isConnected(), 20000);
    }

    void sendWorkspaceUpdate()
    {
        QFile cue(cuePath());
        QVERIFY(cue.open(QIODevice::WriteOnly));
    }

private slots:
    void initTestCase()
    {
        // Over the test's own handler, which it then hands every line.
        m_log = std::make_unique<LogWatch>();
        m_env = std::make_unique<TestEnv>();
        qputenv("ZARVO_STANDIN_NOWEB", "1");
        QVERIFY(serveNoContent(m_http, QStringLiteral("shared.test")));
        m_telemetry = std::make_unique<Telemetry>("m", "b", "l", "1", "hw", "session");
        m_mainWindow.setGeometry(40, 50, 640, 480);
    }

    void init()
    {
        ++m_case;
        FileSystemUtil::UserDataDir = m_env->root() + QStringLiteral("/case-%1/Documents").arg(m_case);
        FileSystemUtil::AppDataDir = m_env->root() + QStringLiteral("/case-%1").arg(m_case);
        QDir().mkpath(FileSystemUtil::getUserFileName(QString()));
        seed();
        m_browser = QSqlDatabase::addDatabase("QSQLITE", "browser");
        m_browser.setDatabaseName(dbPath());
        QVERIFY(m_browser.open());
        // As the program's own connection: removals cascade to the headers.
        QVERIFY(browserRun("PRAGMA foreign_keys = ON"));
        startProgram();
    }

    void cleanupTestCase() { m_log.reset(); }

    void cleanup()
    {
        // A case that failed half-way may leave the browser's transaction open.
        if (m_browser.isOpen())
            QSqlQuery(m_browser).exec("ROLLBACK");
        m_notices.clear();
        if (m_controller)
            for (const QVariant& v : m_controller->workspaces())
                if (Workspace* w = qobject_cast<Workspace*>(v.value<QObject*>()))
                    w->Destroy(Enum::None);
        QTest::qWait(100);
        m_controller.reset();
        m_browser.close();
        m_browser = QSqlDatabase();
        QSqlDatabase::removeDatabase("browser");
        qunsetenv("ZARVO_STANDIN_SCRIPT");
    }

    // The browser changes W's rows, or something refuses a change, while a
    // page shows W; afterwards the page shows exactly what is stored, was
    // told of every entry that went, and holds no freed entry.
    void pageShowsWhatIsStored_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("gone");
        QTest::newRow("browser deletes an entry and reports it") << "delete B" << QStringList{"B"};
        QTest::newRow("browser adds and deletes entries and reports it") << "add D, delete C" << QStringList{"C"};
        QTest::newRow("browser renames and reorders and reports it") << "rename A, move C first" << QStringList{};
        // The import's entries were shown, then dropped with the refused batch.
        QTest::newRow("resource-list import refused by the database")
            << "refused import" << QStringList{"first", "Refused"};
    }

    void pageShowsWhatIsStored()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, gone);
        Workspace* w = workspace("W");
        QVERIFY(w);
        QVERIFY(w->resourcesPending());
        PageView page(w);
        QCOMPARE(page.names(), storedNames(w));
        Resource* b = byName<Resource>(w->resources(), "B");
        QVERIFY(b);
        // A screen shows B in its first cell.
        m_controller->addScreen("S", QString(), 0);
        Screen* screen = byName<Screen>(m_controller->screens(), "S");
        QVERIFY(screen);
        screen->setCell(0, b->id());
        QCOMPARE(screen->resource0(), b);
        QSignalSpy cellChanged(screen, &Screen::resource0Changed);

        const int changesBefore = page.changes;
        if (change == "refused import") {
            QVERIFY(browserRun("CREATE TRIGGER refuse BEFORE INSERT ON resource WHEN NEW.name = 'Refused' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
            const QString file = m_env->root() + QStringLiteral("/list-%1.json").arg(m_case);
            testfiles::writeFile(file, QJsonDocument(QJsonArray{QJsonObject{{"n", "first"}, {"v", "https://1/"}},
                                                                QJsonObject{{"n", "Refused"}, {"v", "https://2/"}}})
                                           .toJson());
            QCOMPARE(m_controller->exportImport()->doImportCsv("file://" + file, QVariant::fromValue(w)), -1);
            QVERIFY(m_controller->exportImport()->lastError().contains("refused"));
            // Nothing of the list stays behind in the file.
            QCOMPARE(storedNames(w), (QStringList{WorkspaceBase::UngroupedName, "A", "G", "B", "C"}));
        } else {
            openWithBrowser(w);
            if (change.contains("delete B"))
                QVERIFY(browserRun("DELETE FROM resource WHERE name = 'B'"));
            if (change.contains("add D"))
                QVERIFY(browserAddsD());
            if (change.contains("delete C"))
                QVERIFY(browserRun("DELETE FROM resource WHERE name = 'C'"));
            if (change.contains("rename A"))
                QVERIFY(browserRun("UPDATE resource SET name = 'A2' WHERE name = 'A'"));
            if (change.contains("move C first"))
                QVERIFY(browserRun("UPDATE resource SET sequence = -1 WHERE name = 'C'"));
            sendWorkspaceUpdate();
            QTRY_VERIFY_WITH_TIMEOUT(page.changes > changesBefore, 10000);
        }
        QCOMPARE(page.names(), storedNames(w));
        QCOMPARE(page.removed, gone);
        // The freed entries go from the event loop; the page holds none of them.
        QTest::qWait(50);
        QCOMPARE(page.names(), storedNames(w));
        if (gone.contains("B")) {
            QVERIFY(screen->resource0() == nullptr);
            QVERIFY(!cellChanged.isEmpty());
        } else {
            QCOMPARE(screen->resource0(), b);
        }
    }

    // Headers a page shows are brought up to date in place on a reload (an
    // editor may hold them) and announced once; the headers of an entry the
    // browser added wait for their first ask.
    void reloadUpdatesShownHeadersInPlace()
    {
        Workspace* w = workspace("W");
        QVERIFY(w);
        PageView page(w);
        Resource* b = byName<Resource>(w->resources(), "B");
        QVERIFY(b);
        QStringList shownHeaders;
        QList<QPointer<ObjectBase>> held;
        auto readHeaders = [&]() {
            shownHeaders.clear();
            held.clear();
            for (const QVariant& h : b->headers()) {
                auto* header = h.value<ObjectBase*>();
                shownHeaders << header->name() + "=" + header->value();
                held << QPointer<ObjectBase>(header);
            }
        };
        readHeaders();
        QCOMPARE(shownHeaders, (QStringList{"X-One=1", "X-Two=1"}));
        const QList<QPointer<ObjectBase>> before = held;
        int headerChanges = 0;
        connect(b, &Resource::headersChanged, this, [&]() {
            ++headerChanges;
            readHeaders();
        });
        openWithBrowser(w);
        QVERIFY(browserRun("UPDATE header SET header = '2' WHERE name = 'X-One'"));
        QVERIFY(browserRun("DELETE FROM header WHERE name = 'X-Two'"));
        QVERIFY(browserAddsD());
        QVERIFY(browserRun("INSERT INTO header (uid, resource_id, name, header) VALUES ('{hd}', '{d}', 'X-D', 'd')"));
        sendWorkspaceUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(headerChanges, 1, 10000);
        QCOMPARE(shownHeaders, QStringList{"X-One=2"});
        QCOMPARE(held.first(), before.first());
        QTest::qWait(50);
        QVERIFY(held.first());
        QCOMPARE(headerChanges, 1);
        Resource* d = byName<Resource>(w->resources(), "D");
        QVERIFY(d && d->headersPending());
        QCOMPARE(d->headers().size(), 1);
        QCOMPARE(page.names(), storedNames(w));
    }

    // The resource editor stores what it edits with one call; when the
    // browser removed that entry meanwhile, the edit does not bring it back,
    // reported or not yet reported.
    void editOfRemovedEntryStoresNothing_data()
    {
        QTest::addColumn<bool>("reported");
        QTest::newRow("removal reported") << true;
        QTest::newRow("removal not reported yet") << false;
    }

    void editOfRemovedEntryStoresNothing()
    {
        QFETCH(bool, reported);
        Workspace* w = workspace("W");
        QVERIFY(w);
        PageView page(w);
        Resource* b = byName<Resource>(w->resources(), "B");
        QVERIFY(b && b->headersRead());
        bool editorClosed = false;
        connect(w, &WorkspaceBase::resourceRemoved, this, [&](Resource* r) { editorClosed |= r == b; });
        QPointer<Resource> edited(b);
        openWithBrowser(w);
        QVERIFY(browserRun("DELETE FROM resource WHERE name = 'B'"));
        if (reported) {
            sendWorkspaceUpdate();
            QTRY_VERIFY_WITH_TIMEOUT(editorClosed, 10000);
        }
        // OK pressed in the editor that still holds B.
        QVariantList headers;
        if (edited)
            for (const QVariant& h : edited->headers())
                headers << QVariantMap{{"id", h.value<ObjectBase*>()->id()}, {"name", "X"}, {"value", "2"}};
        QVERIFY(!m_controller->saveResource(QVariant::fromValue(edited.data()), {{"name", "B edited"}}, headers));
        QVERIFY(editorClosed);
        QCOMPARE(stored("SELECT count(*) FROM resource WHERE workspace_id = ?", {w->id()}).toInt(), 3);
        QCOMPARE(stored("SELECT count(*) FROM resource WHERE name LIKE 'B%'").toInt(), 0);
        QCOMPARE(stored("SELECT count(*) FROM header").toInt(), 0);
        QCOMPARE(page.names(), storedNames(w));
        QVERIFY(!m_controller->database()->isInTransaction());
    }

    // A screen names resources of workspaces that nobody has shown yet: the
    // start reads none of their lists, and a cell whose list cannot be read
    // is stored with the resource it names, not as an empty cell.
    void screenCellsWaitForTheirList()
    {
        const QString bId = stored("SELECT uid FROM resource WHERE name = 'B'").toString();
        m_controller.reset();
        {
            WorkspaceBase unread;
            unread.setResourceLoader([](WorkspaceBase*) { return false; });
            Screen screen(nullptr);
            screen.setName("S");
            screen.setCurrentLayout("four");
            screen.setCellReference("four", 0, bId, &unread);
            QVERIFY(DatabaseWrapper(dbPath()).updateScreen(&screen));
        }
        startProgram();
        useRollbackJournal();
        Workspace* w = workspace("W");
        QVERIFY(w);
        Screen* screen = byName<Screen>(m_controller->screens(), "S");
        QVERIFY(screen);
        QVERIFY(w->resourcesPending());

        QVERIFY(browserRun("BEGIN EXCLUSIVE"));
        QVERIFY(screen->resource0() == nullptr);
        QVERIFY(w->resourcesPending());
        QVERIFY(browserRun("COMMIT"));
        screen->setName("S renamed");
        QVERIFY(m_controller->database()->updateScreen(screen));
        QCOMPARE(stored("SELECT resource_four_0_id FROM screen WHERE name = 'S renamed'").toString(), bId);
        QCOMPARE(screen->resource0(), byName<Resource>(w->resources(), "B"));
    }

    // The first read of a list, or of an entry's headers, meets the file
    // locked past the wait (the browser writes it): the list is not empty,
    // only unread. Nothing is exported from it, the export says why, and the
    // next ask once the lock is gone reads it, telling the page.
    void unreadListIsNeverTakenForEmpty_data()
    {
        QTest::addColumn<bool>("headers");
        QTest::newRow("resource list") << false;
        QTest::newRow("headers of an entry") << true;
    }

    void unreadListIsNeverTakenForEmpty()
    {
        QFETCH(bool, headers);
        useRollbackJournal();
        Workspace* w = workspace("W");
        QVERIFY(w);
        std::unique_ptr<PageView> page;
        Resource* b = nullptr;
        if (headers) {
            page = std::make_unique<PageView>(w);
            b = byName<Resource>(w->resources(), "B");
            QVERIFY(b && b->headersPending());
        }
        QVERIFY(browserRun("BEGIN EXCLUSIVE"));
        // What the page hears once the list is read after all.
        QSignalSpy headersChanged(b ? static_cast<QObject*>(b) : static_cast<QObject*>(w),
                                  b ? SIGNAL(headersChanged()) : SIGNAL(resourcesChanged()));
        if (headers) {
            QVERIFY(b->headers().isEmpty());
            QVERIFY(b->headersPending());
        } else {
            page = std::make_unique<PageView>(w);
            QCOMPARE(page->names(), QStringList{WorkspaceBase::UngroupedName});
            QVERIFY(w->resourcesPending());
        }

        // Exported while still locked: refused, with the reason.
        m_controller->exportImport()->checkAll(false);
        w->setChecked(true);
        const QString file = m_env->root() + QStringLiteral("/export-%1.bex").arg(m_case);
        QVERIFY(!m_controller->exportImport()->doExport("file://" + file));
        QVERIFY2(m_controller->exportImport()->lastError().contains("W"),
                 qPrintable(m_controller->exportImport()->lastError()));
        QVERIFY(!QFile::exists(file));
        if (!headers) {
            const QString list = m_env->root() + QStringLiteral("/list-%1.json").arg(m_case);
            QVERIFY(!m_controller->exportImport()->doExportCsv("file://" + list, QVariant::fromValue(w)));
            QVERIFY(!QFile::exists(list));
        }

        // The lock is gone: the next ask (this export) reads the list, and
        // the page that got the unread one hears of it.
        QVERIFY(browserRun("COMMIT"));
        QVERIFY(m_controller->exportImport()->doExport("file://" + file));
        QTRY_VERIFY(!headersChanged.isEmpty());
        if (headers)
            QCOMPARE(b->headers().size(), 2);
        else
            QCOMPARE(page->names(), storedNames(w));
        // What went out is whole: imported into an empty folder, W has its
        // four entries and B its two headers.
        m_controller.reset();
        FileSystemUtil::UserDataDir = m_env->root() + QStringLiteral("/case-%1-import/Documents").arg(m_case);
        FileSystemUtil::AppDataDir = m_env->root() + QStringLiteral("/case-%1-import").arg(m_case);
        QDir().mkpath(FileSystemUtil::getUserFileName(QString()));
        startProgram();
        QCOMPARE(m_controller->exportImport()->doImport("file://" + file), 1);
        Workspace* copy = workspace("W");
        QVERIFY(copy);
        QCOMPARE(copy->resources().size(), 5);
        QCOMPARE(byName<Resource>(copy->resources(), "B")->headers().size(), 2);
    }

    // What the browser does to the file beside the program, and what the
    // program must do about it. Each row names its case; the journal column
    // says whether the program runs with the rollback journal, the only one
    // where the browser's held write lock keeps reads waiting too.
    void sharedFileFaults_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("rollbackJournal");
        QTest::newRow("dialog OK after the browser changed the entry's rows, reported") << "dialog reported" << false;
        QTest::newRow("dialog OK after the browser changed the entry's rows, not reported")
            << "dialog unreported" << false;
        QTest::newRow("reload meets the lock") << "reload" << true;
        QTest::newRow("header reload meets the lock, then dialog OK") << "header reload" << true;
        QTest::newRow("first read meets the lock") << "first read" << true;
        QTest::newRow("resource-list import under the lock") << "list import" << false;
        QTest::newRow("whole import under the lock") << "bex import" << false;
        QTest::newRow("screen stored after the browser deleted a cell's resource") << "screen cell gone" << false;
        QTest::newRow("screen stores under the lock") << "screen stores" << false;
        QTest::newRow("dialog OK refused by the file") << "save refused" << false;
        QTest::newRow("deletes under the lock") << "deletes" << false;
        QTest::newRow("drag under the lock") << "drag" << false;
        QTest::newRow("workspace and proxy stores under the lock") << "stores" << false;
    }

    void sharedFileFaults()
    {
        QFETCH(QString, fault);
        QFETCH(bool, rollbackJournal);
        if (rollbackJournal)
            useRollbackJournal();
        else
            QCOMPARE(programJournal(), QStringLiteral("wal"));
        Workspace* w = workspace("W");
        QVERIFY(w);
        const QString bId = stored("SELECT uid FROM resource WHERE name = 'B'").toString();
        auto headerRow = [this, &bId](const char* name, const char* value) {
            return browserRun("INSERT INTO header (uid, resource_id, name, header) VALUES (?, ?, ?, ?)",
                              {QStringLiteral("{h-%1}").arg(name), bId, name, value});
        };

        if (fault == "dialog reported" || fault == "dialog unreported") {
            PageView page(w);
            Resource* b = byName<Resource>(w->resources(), "B");
            QVERIFY(b);
            HeaderView headers(b);
            // The dialog opens on B; the browser then adds a header, deletes
            // one and changes the address.
            DialogEdit dialog(b);
            openWithBrowser(w);
            QVERIFY(headerRow("X-Three", "3"));
            QVERIFY(browserRun("DELETE FROM header WHERE name = 'X-Two'"));
            QVERIFY(browserRun("UPDATE resource SET url = 'https://b.browser/' WHERE name = 'B'"));
            if (fault == "dialog reported") {
                sendWorkspaceUpdate();
                QTRY_VERIFY_WITH_TIMEOUT(headers.changes > 0, 10000);
            }
            // The user renamed B and changed the value of X-One.
            dialog.fields.insert("name", "B edited");
            dialog.setHeaderValue("X-One", "2");
            QVERIFY(m_controller->saveResource(QVariant::fromValue(b), dialog.fields, dialog.rows));
            QCOMPARE(stored("SELECT name FROM resource WHERE uid = ?", {bId}).toString(), QStringLiteral("B edited"));
            QCOMPARE(stored("SELECT url FROM resource WHERE uid = ?", {bId}).toString(),
                     QStringLiteral("https://b.browser/"));
            QCOMPARE(storedHeaders(bId), (QStringList{"X-One=2", "X-Three=3"}));
            if (fault == "dialog reported") {
                QCOMPARE(headers.shown, storedHeaders(bId));
                QCOMPARE(b->value(), QStringLiteral("https://b.browser/"));
            }
            QCOMPARE(page.names(), storedNames(w));
        } else if (fault == "reload" || fault == "header reload") {
            PageView page(w);
            Resource* b = byName<Resource>(w->resources(), "B");
            QVERIFY(b);
            HeaderView headers(b);
            DialogEdit dialog(b);
            openWithBrowser(w);
            QVERIFY(browserRun(fault == "reload" ? "DELETE FROM resource WHERE name = 'B'"
                                                 : "DELETE FROM header WHERE name = 'X-Two'"));
            // Reported while the browser still holds the file past the wait.
            QVERIFY(browserRun("BEGIN EXCLUSIVE"));
            QVERIFY(browserRun("UPDATE resource SET user_agent = 'held' WHERE name = 'C'"));
            const int failed = LogWatch::count("ZarvoDatabase::loadWorkspace");
            sendWorkspaceUpdate();
            waitForFailedReads(failed);
            QVERIFY(browserRun("COMMIT"));
            if (fault == "reload") {
                // Read again shortly, the page told, and nothing exported from the stale list.
                QTRY_COMPARE_WITH_TIMEOUT(page.names(), storedNames(w), 15000);
                QCOMPARE(page.removed, QStringList{"B"});
                const QString list = m_env->root() + QStringLiteral("/list-%1.json").arg(m_case);
                QVERIFY(m_controller->exportImport()->doExportCsv("file://" + list, QVariant::fromValue(w)));
                QVERIFY(!testfiles::readAll(list).contains("b.example"));
            } else {
                // OK in a dialog opened before: X-One changed, X-Two left as it showed.
                dialog.setHeaderValue("X-One", "2");
                QVERIFY(m_controller->saveResource(QVariant::fromValue(b), dialog.fields, dialog.rows));
                QCOMPARE(storedHeaders(bId), QStringList{"X-One=2"});
                QTRY_COMPARE_WITH_TIMEOUT(headers.shown, storedHeaders(bId), 15000);
            }
        } else if (fault == "first read") {
            openWithBrowser(w);
            QVERIFY(browserRun("BEGIN EXCLUSIVE"));
            QVERIFY(browserAddsD());
            // The page asks while the file is held: it gets the unread list.
            PageView page(w);
            QCOMPARE(page.names(), QStringList{WorkspaceBase::UngroupedName});
            QVERIFY(browserRun("COMMIT"));
            sendWorkspaceUpdate();
            QTRY_COMPARE_WITH_TIMEOUT(page.names(), storedNames(w), 10000);
            QCOMPARE(page.names().size(), 6);
        } else if (fault == "list import" || fault == "bex import") {
            PageView page(w);
            QString file;
            if (fault == "list import") {
                file = m_env->root() + QStringLiteral("/list-%1.json").arg(m_case);
                QJsonArray list;
                for (const char* name : {"one", "two", "three"})
                    list.append(QJsonObject{{"n", name}, {"v", QStringLiteral("https://%1/").arg(name)}});
                testfiles::writeFile(file, QJsonDocument(list).toJson());
            } else {
                // W and Other exported, then renamed here: nothing clashes by name.
                m_controller->exportImport()->checkAll(true);
                file = m_env->root() + QStringLiteral("/export-%1.bex").arg(m_case);
                QVERIFY(m_controller->exportImport()->doExport("file://" + file));
                m_controller->exportImport()->checkAll(false);
                for (const QVariant& v : m_controller->workspaces())
                    v.value<Workspace*>()->setName(v.value<Workspace*>()->name() + " here");
            }
            const int workspaces = stored("SELECT count(*) FROM workspace").toInt();
            QVERIFY(browserRun("BEGIN EXCLUSIVE"));
            QElapsedTimer timer;
            timer.start();
            const int result = fault == "list import"
                                   ? m_controller->exportImport()->doImportCsv("file://" + file, QVariant::fromValue(w))
                                   : m_controller->exportImport()->doImport("file://" + file);
            const qint64 elapsed = timer.elapsed();
            qInfo() << fault << "refused after" << elapsed << "ms";
            QVERIFY(browserRun("COMMIT"));
            // Refused within one wait, with the reason, and nothing of it shown.
            QVERIFY2(elapsed < lockWaitMs + 3000, qPrintable(QString::number(elapsed)));
            QCOMPARE(result, fault == "list import" ? -1 : 0);
            QVERIFY2(m_controller->exportImport()->lastError().contains("another program"),
                     qPrintable(m_controller->exportImport()->lastError()));
            QCOMPARE(page.names(), storedNames(w));
            QCOMPARE(m_controller->workspaces().size(), 2);
            QCOMPARE(stored("SELECT count(*) FROM workspace").toInt(), workspaces);
        } else if (fault == "screen cell gone" || fault == "screen stores") {
            m_controller->addScreen("S", QString(), 0);
            Screen* screen = byName<Screen>(m_controller->screens(), "S");
            QVERIFY(screen);
            Resource* b = byName<Resource>(w->resources(), "B");
            Resource* c = byName<Resource>(w->resources(), "C");
            QVERIFY(b && c);
            screen->setCurrentLayout("four");
            screen->setCell(0, b->id());
            QVERIFY(m_controller->database()->updateScreen(screen));
            const QVariant s = QVariant::fromValue(screen);
            if (fault == "screen cell gone") {
                // Not reported yet: the program still shows B in the cell.
                QVERIFY(browserRun("DELETE FROM resource WHERE name = 'B'"));
                QVERIFY(invokeBool(m_controller.get(), "editScreen", s, QString("S renamed"), QString(), 0));
                QVERIFY(invokeBool(m_controller.get(), "setScreenCell", s, 1, c->id()));
                QVERIFY(invokeBool(m_controller.get(), "setScreenLayout", s, QString("twov")));
                QVERIFY(invokeBool(m_controller.get(), "setScreenCell", s, 0, b->id()));
                QVERIFY(screen->resource0() == nullptr);
                // Stored whole too (an import, an export), the cell is empty.
                QVERIFY(m_controller->database()->updateScreen(screen));
                QCOMPARE(stored("SELECT name || ':' || type FROM screen").toString(), QStringLiteral("S renamed:twov"));
                QVERIFY(stored("SELECT resource_four_0_id FROM screen").isNull());
                QVERIFY(stored("SELECT resource_twov_0_id FROM screen").isNull());
                QCOMPARE(stored("SELECT resource_four_1_id FROM screen").toString(), c->id());
                QVERIFY(m_notices.isEmpty());
            } else {
                QVERIFY(browserRun("BEGIN EXCLUSIVE"));
                QVERIFY(!invokeBool(m_controller.get(), "editScreen", s, QString("S renamed"), QString(), 1));
                QVERIFY(!invokeBool(m_controller.get(), "setScreenLayout", s, QString("twov")));
                QVERIFY(!invokeBool(m_controller.get(), "setScreenCell", s, 0, c->id()));
                QVERIFY(browserRun("COMMIT"));
                // Each refusal told, the screen as stored.
                QCOMPARE(m_notices.size(), 3);
                for (const QString& notice : qAsConst(m_notices))
                    QVERIFY2(notice.contains("screen S") && notice.contains("another program"), qPrintable(notice));
                QCOMPARE(screen->name(), QStringLiteral("S"));
                QCOMPARE(screen->logoType(), 0);
                QCOMPARE(screen->currentLayout(), QStringLiteral("four"));
                QCOMPARE(screen->resource0(), b);
            }
        } else if (fault == "save refused") {
            // The file refuses new headers; the dialog renames B and adds one.
            QVERIFY(browserRun("CREATE TRIGGER refuse BEFORE INSERT ON header "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
            PageView page(w);
            Resource* b = byName<Resource>(w->resources(), "B");
            QVERIFY(b);
            HeaderView headers(b);
            QSignalSpy renamed(b, &ObjectBase::nameChanged);
            DialogEdit dialog(b);
            dialog.fields.insert("name", "B edited");
            dialog.setHeaderValue("X-One", "2");
            dialog.addHeader("X-New", "n");
            QVERIFY(!m_controller->saveResource(QVariant::fromValue(b), dialog.fields, dialog.rows));
            // Nothing of the edit was ever shown, and what the page holds lives.
            QTest::qWait(150);
            QCOMPARE(renamed.count(), 0);
            QCOMPARE(headers.changes, 0);
            QCOMPARE(b->name(), QStringLiteral("B"));
            QCOMPARE(headers.shown, (QStringList{"X-One=1", "X-Two=1"}));
            for (const QPointer<ObjectBase>& held : qAsConst(headers.held))
                QVERIFY(held);
            QCOMPARE(storedHeaders(bId), (QStringList{"X-One=1", "X-Two=1"}));
            QVERIFY(!m_controller->database()->isInTransaction());
        } else if (fault == "deletes") {
            PageView page(w);
            m_controller->addScreen("S", QString(), 0);
            m_controller->addProxy("P", "127.0.0.1", "3128", "", "", "HTTP", "", "");
            Proxy* proxy = byName<Proxy>(m_controller->proxies(), "P");
            QVERIFY(proxy);
            Workspace* other = workspace("Other");
            QVERIFY(other);
            QVERIFY(browserRun("BEGIN EXCLUSIVE"));
            m_controller->removeResource(byName<Resource>(w->resources(), "B"), true, true);
            m_controller->removeResource(byName<Resource>(w->resources(), "G"), true, true);
            m_controller->deleteWorkspace(QVariant::fromValue(other));
            m_controller->deleteScreen(QVariant::fromValue(byName<Screen>(m_controller->screens(), "S")));
            m_controller->deleteProxy(QVariant::fromValue(proxy));
            QVERIFY(browserRun("COMMIT"));
            // Everything still shown, still stored, and each refusal named.
            QCOMPARE(page.names(), storedNames(w));
            QCOMPARE(page.names().size(), 5);
            QVERIFY(byName<Screen>(m_controller->screens(), "S"));
            QCOMPARE(byName<Proxy>(m_controller->proxies(), "P"), proxy);
            QCOMPARE(workspace("Other"), other);
            QCOMPARE(stored("SELECT count(*) FROM workspace").toInt(), 2);
            QCOMPARE(m_notices.size(), 5);
            const QStringList named{"resource B", "group G", "workspace Other", "screen S", "proxy P"};
            for (int i = 0; i < named.size(); ++i)
                QVERIFY2(m_notices.value(i).contains(named.at(i)), qPrintable(m_notices.value(i)));
        } else if (fault == "drag") {
            PageView page(w);
            QVERIFY(browserRun("BEGIN EXCLUSIVE"));
            m_controller->regroupResource(QVariant::fromValue(byName<Resource>(w->resources(), "C")),
                                          QVariant::fromValue(byName<Resource>(w->resources(), "A")));
            QTRY_COMPARE_WITH_TIMEOUT(m_notices.size(), 1, 3 * lockWaitMs);
            QVERIFY(browserRun("COMMIT"));
            QVERIFY2(m_notices.first().contains("C"), qPrintable(m_notices.first()));
            QCOMPARE(page.names(), storedNames(w));
            QCOMPARE(page.names(), (QStringList{WorkspaceBase::UngroupedName, "A", "G", "B", "C"}));
        } else if (fault == "stores") {
            m_controller->addProxy("P", "127.0.0.1", "3128", "", "", "HTTP", "", "");
            Proxy* proxy = byName<Proxy>(m_controller->proxies(), "P");
            Workspace* other = workspace("Other");
            QVERIFY(proxy && other);
            QVERIFY(m_controller->addRegex("R", "r+", true, QVariant()));
            Regex* regex = byName<Regex>(m_controller->regexesUser(), "R");
            QVERIFY(regex);
            QVERIFY(browserRun("BEGIN EXCLUSIVE"));
            QVERIFY(!invokeBool(m_controller.get(), "saveWorkspace", QVariant::fromValue(other),
                                QVariantMap{{"name", "Other renamed"}, {"autoRegex", true}}));
            QVERIFY(!invokeBool(m_controller.get(), "saveProxy", QVariant::fromValue(proxy),
                                QVariantMap{{"name", "P renamed"}, {"port", "8080"}}));
            m_controller->addWorkspace("New", false, QVariant(), QString(), 0, false, false, false, false, 0, 0, false,
                                       QString());
            m_controller->addProxy("New proxy", "127.0.0.1", "1080", "", "", "SOCKS5", "", "");
            QCOMPARE(m_controller->addScreen("New screen", QString(), 0), -1);
            QVERIFY(m_controller->addRegex("New regex", "n+", true, QVariant()));
            QVERIFY(m_controller->addRegex("R renamed", "x", false, QVariant::fromValue(regex)));
            regex->setChecked(false); // the enabled box, which puts it back when refused
            QVERIFY(!m_controller->updateRegex(QVariant::fromValue(regex)));
            QVERIFY(browserRun("COMMIT"));
            QCOMPARE(m_controller->regexesUser().size(), 1);
            QCOMPARE(regex->name(), QStringLiteral("R"));
            QCOMPARE(regex->value(), QStringLiteral("r+"));
            QCOMPARE(stored("SELECT name || ':' || value || ':' || enabled FROM regex WHERE NOT buildin").toString(),
                     QStringLiteral("R:r+:1"));
            // As stored, and each refusal named.
            QCOMPARE(other->name(), QStringLiteral("Other"));
            QVERIFY(!other->autoRegex());
            QCOMPARE(proxy->name(), QStringLiteral("P"));
            QCOMPARE(proxy->port(), QStringLiteral("3128"));
            QCOMPARE(m_controller->workspaces().size(), 2);
            QCOMPARE(m_controller->proxies().size(), 1);
            QVERIFY(m_controller->screens().isEmpty());
            QCOMPARE(m_notices.size(), 8);
            const QStringList named{"workspace Other",
                                    "proxy P",
                                    "workspace New",
                                    "proxy New proxy",
                                    "screen New screen",
                                    "regular expression New regex",
                                    "regular expression R renamed",
                                    "regular expression R"};
            for (int i = 0; i < named.size(); ++i)
                QVERIFY2(m_notices.value(i).contains(named.at(i)), qPrintable(m_notices.value(i)));
        } else {
            QFAIL(qPrintable("no such case: " + fault));
        }
        QVERIFY(!m_controller->database()->isInTransaction());
    }

    // A file of an earlier run opens with all its rows and runs from then on
    // with its write-ahead log: one in rollback mode, and one whose log a
    // program that ended without closing it left beside it.
    void fileOfAnEarlierRunOpens_data()
    {
        QTest::addColumn<bool>("logLeftBehind");
        QTest::newRow("rollback journal") << false;
        QTest::newRow("log left behind") << true;
    }

    void fileOfAnEarlierRunOpens()
    {
        QFETCH(bool, logLeftBehind);
        m_controller.reset();
        const QString kept = m_env->root() + QStringLiteral("/kept-%1").arg(m_case);
        if (logLeftBehind) {
            // D committed into the log; the files taken as they are, open.
            QVERIFY(browserAddsD());
            QVERIFY(QFileInfo::exists(dbPath() + "-wal"));
            QVERIFY(QFile::copy(dbPath(), kept));
            QVERIFY(QFile::copy(dbPath() + "-wal", kept + "-wal"));
        } else {
            QVERIFY(browserRun("PRAGMA journal_mode = DELETE"));
        }
        m_browser.close();
        if (logLeftBehind) {
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(dbPath() + suffix);
            QVERIFY(QFile::copy(kept, dbPath()));
            QVERIFY(QFile::copy(kept + "-wal", dbPath() + "-wal"));
        }
        QVERIFY(m_browser.open());
        startProgram();
        QCOMPARE(programJournal(), QStringLiteral("wal"));
        Workspace* w = workspace("W");
        QVERIFY(w);
        PageView page(w);
        QCOMPARE(page.names(), storedNames(w));
        QCOMPARE(page.names().size(), logLeftBehind ? 6 : 5);
        QCOMPARE(byName<Resource>(w->resources(), "B")->headers().size(), 2);
    }

    // The close-time backup and the export hold one whole state of the file:
    // what the browser committed (still in the log) and not what it holds
    // uncommitted, as a single file that any reader opens.
    void copiesAreWhole()
    {
        QVERIFY(browserAddsD());
        Workspace* w = workspace("W");
        QVERIFY(w);
        PageView page(w);
        QCOMPARE(page.names().size(), 6);
        QVERIFY(browserRun("BEGIN EXCLUSIVE"));
        QVERIFY(browserRun("DELETE FROM resource WHERE name = 'A'"));

        m_controller->exportImport()->checkAll(false);
        w->setChecked(true);
        const QString file = m_env->root() + QStringLiteral("/export-%1.bex").arg(m_case);
        QVERIFY(m_controller->exportImport()->doExport("file://" + file));
        m_controller->Destroy();
        QVERIFY(browserRun("COMMIT"));

        const QStringList backups = QDir(FileSystemUtil::getUserFileName("Backup")).entryList(QDir::Files);
        QCOMPARE(backups.size(), 1);
        QuaZip zip(FileSystemUtil::getUserFileName("Backup/" + backups.first()));
        QVERIFY(zip.open(QuaZip::mdUnzip));
        QVERIFY(zip.setCurrentFile(FileSystemUtil::DatabaseFileName));
        QuaZipFile entry(&zip);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray bytes = entry.readAll();
        entry.close();
        zip.close();
        // A rollback journal (file format bytes 18 and 19 are 1): no log beside it is needed.
        QCOMPARE(bytes.mid(18, 2), QByteArray("\x01\x01", 2));
        const QString copy = m_env->root() + QStringLiteral("/backup-%1.sqlite").arg(m_case);
        testfiles::writeFile(copy, bytes);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "backup");
            db.setDatabaseName(copy);
            db.setConnectOptions("QSQLITE_OPEN_READONLY");
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec("SELECT group_concat(name, ',') FROM (SELECT name FROM resource ORDER BY name)")
                    && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("A,B,C,D,G,O"));
            QVERIFY(q.exec("PRAGMA integrity_check") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            db.close();
        }
        QSqlDatabase::removeDatabase("backup");

        // The export imported into an empty folder gives W as the page showed it.
        m_controller.reset();
        FileSystemUtil::UserDataDir = m_env->root() + QStringLiteral("/case-%1-import/Documents").arg(m_case);
        FileSystemUtil::AppDataDir = m_env->root() + QStringLiteral("/case-%1-import").arg(m_case);
        QDir().mkpath(FileSystemUtil::getUserFileName(QString()));
        startProgram();
        QCOMPARE(m_controller->exportImport()->doImport("file://" + file), 1);
        Workspace* copied = workspace("W");
        QVERIFY(copied);
        QCOMPARE(copied->resources().size(), 6);
    }
};

QTEST_MAIN(TestSharedSettings)
#include "tst_sharedsettings.moc"
