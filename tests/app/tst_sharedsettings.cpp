// The settings database is shared with the browser processes: they change a
// workspace's rows and report "workspace_update" over their socket, or hold
// the file locked while they write. Seen as a page sees it, through the
// change signals, what the controller shows and writes is what is stored:
// nothing deleted comes back, nothing freed stays in a list, and a list that
// could not be read is never taken for an empty one.
#include "loopbackcontent.h"
#include "standinhttpserver.h"
#include "testenv.h"
#include "testfiles.h"

#include "browserinstance.h"
#include "controller.h"
#include "databasewrapper.h"
#include "exportimport.h"
#include "filesystemutil.h"
#include "resource.h"
#include "screen.h"
#include "systemvars.h"
#include "telemetry.h"
#include "workspace.h"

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
        m_controller->Init(nullptr);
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

    void cleanup()
    {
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
            QCOMPARE(m_controller->exportImport()->doImportCsv("file://" + file, QVariant::fromValue(w)), 0);
            // Nothing of the list stays behind in the file.
            QCOMPARE(storedNames(w), (QStringList{WorkspaceBase::UngroupedName, "A", "G", "B", "C"}));
        } else {
            openWithBrowser(w);
            if (change.contains("delete B"))
                QVERIFY(browserRun("DELETE FROM resource WHERE name = 'B'"));
            if (change.contains("add D"))
                QVERIFY(browserRun("INSERT INTO resource (uid, workspace_id, name, url, is_group, sequence) "
                                   "VALUES ('{d}', ?, 'D', 'https://d.example/', 0, 9)",
                                   {w->id()}));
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
        QVERIFY(browserRun("INSERT INTO resource (uid, workspace_id, name, url, is_group, sequence) "
                           "VALUES ('{d}', ?, 'D', 'https://d.example/', 0, 9)",
                           {w->id()}));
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
};

QTEST_MAIN(TestSharedSettings)
#include "tst_sharedsettings.moc"
