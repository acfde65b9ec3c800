// Screen rows: every column, the round trip of all eight layouts, cells that
// resolve against the workspaces loaded after a restart.
#include "testenv.h"

#include "databasewrapper.h"
#include "hash.h"
#include "resource.h"
#include "screen.h"
#include "util.h"
#include "workspace.h"
#include "workspacebase.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {
// A second, read-only look at the file, as another program would have it.
QVariantMap screenRow(const QString& path, const QString& id)
{
    // Stays empty when the file cannot be opened or no row has this uid. value() on an empty map
    // gives a null QVariant, just as a NULL column does, so the size check in newScreenRow is what
    // proves a row was found.
    QVariantMap row;
    {
        // The inner block ends the query and the connection object before removeDatabase(), which
        // Qt requires: removing a connection still in use warns and breaks its queries. The
        // connection's own name keeps it apart from any other connection open in the process.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT * FROM screen WHERE uid = :uid"));
            q.bindValue(QStringLiteral(":uid"), id);
            if (q.exec() && q.next()) {
                const QSqlRecord r = q.record();
                // Keyed by column name, so with SELECT * the map's size is also the table's column
                // count.
                for (int i = 0; i < r.count(); ++i)
                    row.insert(r.fieldName(i), r.value(i));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return row;
}

int screenRowCount(const QString& path)
{
    // -1 means the file or the table could not be read, which callers can tell from 0, a readable
    // table without rows.
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM screen"), db);
            if (q.next())
                n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return n;
}

// The 21 cell columns: 4 for four, 1 for single, 2 each for twoh and twov, and 3 for each of the
// four "three" layouts.
const QStringList kCellColumns = {
    "resource_four_0_id",       "resource_four_1_id",       "resource_four_2_id",        "resource_four_3_id",
    "resource_single_id",       "resource_twoh_0_id",       "resource_twoh_1_id",        "resource_twov_0_id",
    "resource_twov_1_id",       "resource_threeleft_0_id",  "resource_threeleft_1_id",   "resource_threeleft_2_id",
    "resource_threeright_0_id", "resource_threeright_1_id", "resource_threeright_2_id",  "resource_threetop_0_id",
    "resource_threetop_1_id",   "resource_threetop_2_id",   "resource_threebottom_0_id", "resource_threebottom_1_id",
    "resource_threebottom_2_id"};

// For example, ("four", 2) gives resource_four_2_id. The single layout has one cell and its column
// carries no number, so index is ignored there.
QString columnOf(const QString& layout, int index)
{
    return layout == QLatin1String("single") ? QStringLiteral("resource_single_id")
                                             : QStringLiteral("resource_%1_%2_id").arg(layout).arg(index);
}
} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after every one, so
// each works on its own database file. The tests store through DatabaseWrapper and check the
// result twice: in the file through the helpers above, and in the objects loaded back.
class TestScreenStorage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newScreenRow();
    void roundTrip_data();
    void roundTrip();
    void staleCellLoadsEmpty();
    void deletedResourceClearsCell();
    void transactionHoldsTheRow();
    void unusableDatabaseStoresNothing();

private:
    // Stores one workspace with four resources and returns it (owned by the test).
    WorkspaceBase* storeWorkspace(DatabaseWrapper& db, const QString& name);

    // One environment for the whole run; only the database file inside it changes from test to
    // test.
    std::unique_ptr<TestEnv> m_env;
    QString m_path;
};

void TestScreenStorage::initTestCase()
{
    m_env = std::make_unique<TestEnv>();
}

void TestScreenStorage::init()
{
    // init() also runs before every data row, so the counter gives each layout of roundTrip a new
    // file: db1.sqlite, db2.sqlite and so on.
    static int n = 0;
    m_path = m_env->root() + QStringLiteral("/db%1.sqlite").arg(++n);
}

void TestScreenStorage::cleanup()
{
    // Runs after the test function has returned, when its DatabaseWrapper locals are already
    // destroyed. A test that never created the file is fine too, as the result of remove() is
    // ignored.
    QFile::remove(m_path);
}

WorkspaceBase* TestScreenStorage::storeWorkspace(DatabaseWrapper& db, const QString& name)
{
    auto* ws = new WorkspaceBase;
    ws->setName(name);
    db.updateWorkspace(ws);
    for (int i = 0; i < 4; ++i) {
        auto* r = new Resource(ws);
        r->setName(QStringLiteral("%1 r%2").arg(name).arg(i));
        r->setValue(QStringLiteral("https://example.invalid/%1").arg(i));
        ws->addResource(r);
        db.updateResource(r);
    }
    // Called after the loop so that the stored sequence covers all four resources. The tests reach
    // them at indexes 1 to 4 of resources(), not 0 to 3.
    db.updateResourceSequence(ws->resources());
    return ws;
}

void TestScreenStorage::newScreenRow()
{
    DatabaseWrapper db(m_path);
    Screen screen(nullptr);
    screen.setName(QStringLiteral("Morning"));
    db.updateScreen(&screen);

    QVariantMap row = screenRow(m_path, screen.id());
    // The 21 cell columns plus uid, name, type, logo_type, rating, crc and logo. A column added to
    // the table changes this number.
    QCOMPARE(row.size(), 28);
    QCOMPARE(row.value("name").toString(), QStringLiteral("Morning"));
    QCOMPARE(row.value("type").toString(), QStringLiteral("single"));
    QCOMPARE(row.value("logo_type").toInt(), 0);
    QCOMPARE(row.value("rating").toInt(), 0);
    QCOMPARE(row.value("crc").toString(), Hash::crc(screen.id()));
    QVERIFY(!row.value("crc").toString().startsWith(QLatin1Char('R')));
    // An empty cell has to be SQL NULL; an empty string would read back as a non-null value and
    // fail here.
    for (const QString& column : kCellColumns)
        QVERIFY2(row.value(column).isNull(), qPrintable(column));

    // A second store updates the same row.
    screen.setName(QStringLiteral("Evening"));
    screen.setLogoType(1);
    db.updateScreen(&screen);
    QCOMPARE(screenRowCount(m_path), 1);
    row = screenRow(m_path, screen.id());
    QCOMPARE(row.value("name").toString(), QStringLiteral("Evening"));
    QCOMPARE(row.value("logo_type").toInt(), 1);
}

void TestScreenStorage::roundTrip_data()
{
    QTest::addColumn<QString>("layout");
    // A layout added to layoutNames() is tested without a change here, but its columns then belong
    // in kCellColumns and in the column count of newScreenRow.
    for (const QString& layout : Screen::layoutNames())
        QTest::newRow(qPrintable(layout)) << layout;
}

// Every layout's cells are written to their own columns and come back as the
// very resources of the workspaces loaded after a restart.
void TestScreenStorage::roundTrip()
{
    QFETCH(QString, layout);
    QString screenId;
    QStringList ids;
    QByteArray logo;
    {
        // Everything in this block is destroyed at its end, so what the second half finds can only
        // come from the file. Only the id, the cell ids and the logo bytes are carried over for
        // comparison.
        DatabaseWrapper db(m_path);
        std::unique_ptr<WorkspaceBase> a(storeWorkspace(db, QStringLiteral("A")));
        std::unique_ptr<WorkspaceBase> b(storeWorkspace(db, QStringLiteral("B")));
        // Declared after the workspaces and so destroyed before them, while the resources its
        // cells point to still exist.
        Screen screen(nullptr);
        screen.setName(layout);
        screen.setLogoType(2);
        screen.setRating(7);
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QBuffer buffer(&logo);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        screen.setImageByteArray(logo);
        // The current layout's cells from both workspaces, and one cell of
        // another layout, which must survive too.
        const int cells = Screen::cellCount(layout);
        // Cells alternate between the workspaces. For "four", cells 0 to 3 take A's entry 1, B's
        // entry 2, A's entry 3 and B's entry 4, and ids keeps them in cell order.
        for (int i = 0; i < cells; ++i) {
            WorkspaceBase* ws = (i % 2) ? b.get() : a.get();
            Resource* r = ws->resources().at(1 + i).value<Resource*>();
            screen.setCellResource(layout, i, r);
            ids << r->id();
        }
        // Any layout other than the tested one will do if it has a cell 1; "four" does, and "twoh"
        // stands in when "four" itself is tested.
        const QString other = layout == QLatin1String("four") ? QStringLiteral("twoh") : QStringLiteral("four");
        screen.setCellResource(other, 1, b->resources().at(4).value<Resource*>());
        screen.setCurrentLayout(layout);
        db.updateScreen(&screen);
        screenId = screen.id();

        const QVariantMap row = screenRow(m_path, screenId);
        QCOMPARE(row.value("type").toString(), layout);
        for (int i = 0; i < cells; ++i)
            QCOMPARE(row.value(columnOf(layout, i)).toString(), ids.at(i));
        QCOMPARE(row.value(columnOf(other, 1)).toString(), b->resources().at(4).value<Resource*>()->id());
        // Counts over all columns to catch an id written to a wrong place as well: "single" must
        // give 2 filled columns, "four" 5.
        int filled = 0;
        for (const QString& column : kCellColumns)
            filled += row.value(column).isNull() ? 0 : 1;
        QCOMPARE(filled, cells + 1);
        QCOMPARE(row.value("logo").toByteArray(), logo);
        QCOMPARE(row.value("rating").toInt(), 7);
        QCOMPARE(row.value("logo_type").toInt(), 2);
    }

    // The restart: a new connection, workspaces first, then the screens.
    DatabaseWrapper db(m_path);
    // loadScreens() looks the cells up in the list it is given, so the workspaces have to be
    // loaded first.
    QVariantList workspaces = db.loadWorkspaces(nullptr, QVariantList());
    QCOMPARE(workspaces.size(), 2);
    // Checks the real type of the object: storeWorkspace() made plain WorkspaceBase objects, but
    // loading has to yield Workspace.
    for (const QVariant& w : workspaces)
        QVERIFY(qobject_cast<Workspace*>(w.value<QObject*>()));
    QVariantList screens = db.loadScreens(nullptr, workspaces);
    QCOMPARE(screens.size(), 1);
    Screen* loaded = screens.first().value<Screen*>();
    QVERIFY(loaded);
    QCOMPARE(loaded->id(), screenId);
    QCOMPARE(loaded->name(), layout);
    QCOMPARE(loaded->currentLayout(), layout);
    QCOMPARE(loaded->logoType(), 2);
    QCOMPARE(loaded->rating(), 7);
    QCOMPARE(loaded->imageByteArray(), logo);
    QVERIFY(loaded->imageBase64().startsWith(QStringLiteral("data:image/png;base64,")));
    QVERIFY(loaded->Validate());
    for (int i = 0; i < ids.size(); ++i) {
        Resource* cell = loaded->cellResource(layout, i);
        QVERIFY(cell);
        QCOMPARE(cell->id(), ids.at(i));
        // The very object of a loaded workspace, not a copy.
        QCOMPARE(cell, Util::findResourceById(ids.at(i), workspaces));
        // resourceAt() takes no layout, so this also shows that the restored current layout
        // selects the right cells.
        QCOMPARE(loaded->resourceAt(i), cell);
    }
    const QString other = layout == QLatin1String("four") ? QStringLiteral("twoh") : QStringLiteral("four");
    QVERIFY(loaded->cellResource(other, 1));
    QVERIFY(!loaded->cellResource(other, 0));
    QVERIFY(!loaded->hasSavedState());

    // Loaded without a parent, so the test frees them; the screens go first because their cells
    // point into the workspaces.
    Util::freeVariantList(screens);
    Util::freeVariantList(workspaces);
}

// A cell naming no loaded resource loads empty, and the screen then refuses
// to open; storing it again writes NULL for that cell.
void TestScreenStorage::staleCellLoadsEmpty()
{
    QString screenId;
    {
        DatabaseWrapper db(m_path);
        std::unique_ptr<WorkspaceBase> a(storeWorkspace(db, QStringLiteral("A")));
        Screen screen(nullptr);
        // A new screen starts with the layout "single", so this cell belongs to the current layout
        // and counts for Validate() below.
        screen.setCellResource(QStringLiteral("single"), 0, a->resources().at(1).value<Resource*>());
        db.updateScreen(&screen);
        screenId = screen.id();
    }
    DatabaseWrapper db(m_path);
    // No workspace handed over: every cell is empty.
    QVariantList screens = db.loadScreens(nullptr, QVariantList());
    QCOMPARE(screens.size(), 1);
    Screen* loaded = screens.first().value<Screen*>();
    QVERIFY(!loaded->cellResource(QStringLiteral("single"), 0));
    QVERIFY(!loaded->resource0());
    QVERIFY(!loaded->Validate());
    // Loading leaves the row alone: the old id stays in the file until the screen is stored again.
    QVERIFY(!screenRow(m_path, screenId).value("resource_single_id").isNull());
    db.updateScreen(loaded);
    QVERIFY(screenRow(m_path, screenId).value("resource_single_id").isNull());
    Util::freeVariantList(screens);
}

// Deleting a shown resource: the cell empties in memory at once (also when
// the object is freed without notice) and in the row.
void TestScreenStorage::deletedResourceClearsCell()
{
    DatabaseWrapper db(m_path);
    std::unique_ptr<WorkspaceBase> a(storeWorkspace(db, QStringLiteral("A")));
    Resource* shown = a->resources().at(2).value<Resource*>();
    Resource* kept = a->resources().at(3).value<Resource*>();
    Screen screen(nullptr);
    // The same resource sits in two cells of one layout and in a cell of another, so clearing has
    // to visit every cell instead of stopping at the first match.
    screen.setCellResource(QStringLiteral("four"), 0, shown);
    screen.setCellResource(QStringLiteral("four"), 2, shown);
    screen.setCellResource(QStringLiteral("four"), 1, kept);
    screen.setCellResource(QStringLiteral("single"), 0, shown);
    screen.setCurrentLayout(QStringLiteral("four"));
    db.updateScreen(&screen);

    // The spies start after the cells are filled, so they count only what the deletion causes.
    QSignalSpy r0(&screen, &Screen::resource0Changed);
    QSignalSpy r1(&screen, &Screen::resource1Changed);
    screen.resourceDeleted(shown);
    QCOMPARE(r0.count(), 1);
    QCOMPARE(r1.count(), 0);
    QVERIFY(!screen.resource0());
    QVERIFY(!screen.resource2());
    QCOMPARE(screen.resource1(), kept);
    QVERIFY(!screen.cellResource(QStringLiteral("four"), 0));
    QVERIFY(!screen.cellResource(QStringLiteral("four"), 2));
    QVERIFY(!screen.cellResource(QStringLiteral("single"), 0));
    QCOMPARE(screen.cellResource(QStringLiteral("four"), 1), kept);

    // The screen is not stored again before its row is read, so the NULLs found below do not come
    // from updateScreen().
    db.deleteResource(shown->id());
    a->removeResource(shown);
    delete shown;
    QVariantMap row = screenRow(m_path, screen.id());
    QVERIFY(row.value("resource_four_0_id").isNull());
    QVERIFY(row.value("resource_single_id").isNull());
    QCOMPARE(row.value("resource_four_1_id").toString(), kept->id());

    // Freed behind the screen's back: the cell reads empty, never dangling.
    a->removeResource(kept);
    // resourceDeleted() is not called for this one; the screen has to notice the loss by itself
    // and still emit resource1Changed, whose count was 0 until now.
    delete kept;
    QVERIFY(!screen.cellResource(QStringLiteral("four"), 1));
    QVERIFY(!screen.resource1());
    QCOMPARE(r1.count(), 1);
    QVERIFY(!screen.Validate());
}

void TestScreenStorage::transactionHoldsTheRow()
{
    DatabaseWrapper db(m_path);
    Screen screen(nullptr);
    QVERIFY(db.beginTransaction());
    db.updateScreen(&screen);
    // The helper's separate connection sees committed data only. The result has to be 0 and not
    // -1, so the file stays readable during the open transaction.
    QCOMPARE(screenRowCount(m_path), 0);
    db.rollbackTransaction();
    QCOMPARE(screenRowCount(m_path), 0);
    QVERIFY(db.beginTransaction());
    // The same screen object again: after the rollback its row does not exist, so this store has
    // to insert it anew.
    db.updateScreen(&screen);
    db.commitTransaction();
    QCOMPARE(screenRowCount(m_path), 1);
}

// A database that cannot be opened reports the store as failed.
void TestScreenStorage::unusableDatabaseStoresNothing()
{
    // Uses the folder itself instead of m_path, since SQLite cannot open a directory as a
    // database.
    DatabaseWrapper db(m_env->root()); // a folder, not a file
    QVERIFY(!db.isValid());
    Screen screen(nullptr);
    QVERIFY(!db.updateScreen(&screen));
    QVERIFY(db.loadScreens(nullptr, QVariantList()).isEmpty());
}

// Runs without a display: QImage, used for the logo, needs no GUI application.
QTEST_GUILESS_MAIN(TestScreenStorage)
#include "tst_screenstorage.moc"
