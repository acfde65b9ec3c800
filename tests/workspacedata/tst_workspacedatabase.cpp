// The workspace file as a whole: its tables and their create statements, the
// Resource and Tab look-ups, the write lock with its transaction, the entry
// lists and the single-row notes and profile.
#include "tablediary.h"
#include "tablehistorysimple.h"
#include "tablenotes.h"
#include "tableprofile.h"
#include "tabletodo.h"
#include "testenv.h"
#include "workspacedatabase.h"
#include "wsfixture.h"
#include "objectbase.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimeZone>
#include <QtConcurrent>
#include <QtTest>
#include <memory>

using namespace wsfixture;

// Exercises WorkspaceDatabase against real SQLite files: it calls the database object, then reads
// the file by its path with plain SQL and compares the text. QtTest calls init() before a test
// function or data row and cleanup() after it, so the settings database and the workspace path are
// set up anew for it. Tests that check persistence destroy the object and call open() again on the
// same path, so what they read then must come from the file. The threaded tests run work on the
// QtConcurrent pool and wait for it before the local database goes out of scope.
class TestWorkspaceDatabase : public QObject
{
    Q_OBJECT

private:
    // Declared before settings so that implicit destruction, which runs in reverse order, also
    // closes the settings database before its folder's owner goes.
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ZarvoDatabase> settings;
    // Fixed for the length of a test by init(); a second open() therefore means reopening the same
    // file, not making a new one.
    QString path;

    // The settings pointer is only lent, so the returned object has to be gone before cleanup()
    // resets settings. Tests ensure this by holding it in a local variable.
    std::unique_ptr<WorkspaceDatabase> open() { return std::make_unique<WorkspaceDatabase>(path, settings.get()); }

    // The lists carry QObject pointers inside QVariants. The cast gives null when the object is
    // not an ObjectBase, and callers dereference the result at once, so index and type must be
    // right. The caller does not own the entry.
    static ObjectBase* entry(const QVariantList& list, int i)
    {
        return qobject_cast<ObjectBase*>(list.at(i).value<QObject*>());
    }

private slots:
    // Tests count on starting with an empty file: the first diary entry is expected to have id 1,
    // for instance.
    void init()
    {
        env = std::make_unique<TestEnv>();
        settings = std::make_unique<ZarvoDatabase>(env->root() + "/db.sqlite");
        path = env->root() + "/workspace.sqlite";
    }
    void cleanup()
    {
        // Reverse of the order in init(): the settings file lies under the root that env provides.
        settings.reset();
        env.reset();
    }

    // Compares the full set of names, so an extra table fails as surely as a missing one. SQLite
    // itself makes the five Documents_FTS_0_1_* tables along with the fts5 table. An AUTOINCREMENT
    // key anywhere would add sqlite_sequence to the list and break the match.
    void newFileHasExactlyTheTables()
    {
        {
            // The inner scope closes the database before the file is read.
            auto db = open();
        }
        const QStringList expected{"Diary",
                                   "DomainSpecPages",
                                   "Documents_FTS_0_1",
                                   "Documents_FTS_0_1_config",
                                   "Documents_FTS_0_1_content",
                                   "Documents_FTS_0_1_data",
                                   "Documents_FTS_0_1_docsize",
                                   "Documents_FTS_0_1_idx",
                                   "Domains",
                                   "History",
                                   "Notes",
                                   "Profile",
                                   "Regex",
                                   "Regex_Match",
                                   "Regex_Source",
                                   "RequestResponse",
                                   "Resource",
                                   "SpecPages",
                                   "Tab",
                                   "ToDo"};
        QStringList tables = sqlite(path, "SELECT name FROM sqlite_master WHERE type='table'").split('\n');
        // sqlite_master lists tables in no promised order, so both sides are sorted by the same
        // rule and the order of the literal list does not matter.
        tables.sort();
        QStringList sorted = expected;
        sorted.sort();
        QCOMPARE(tables, sorted);
    }

    // SQLite stores the text of a CREATE statement nearly as it was given, so the backticks, the
    // line-free layout and even the missing blanks after some commas are part of the expected
    // value. Changing a statement in the code means changing its row here.
    void createStatements_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql");
        QTest::newRow("Resource") << "Resource"
                                  << "CREATE TABLE `Resource` (`ID` INTEGER PRIMARY KEY, `UID` text)";
        // With foreign keys enforced, deleting a Resource row deletes its tabs, and the cascades
        // on the tables that refer to Tab carry the deletion further down.
        QTest::newRow("Tab") << "Tab"
                             << "CREATE TABLE `Tab` (`ID` INTEGER PRIMARY KEY, `UID` text, `Resource_ID` "
                                "INTEGER,FOREIGN KEY(Resource_ID) REFERENCES Resource(ID) ON DELETE CASCADE)";
        QTest::newRow("Diary") << "Diary"
                               << "CREATE TABLE `Diary` (`ID` INTEGER PRIMARY KEY, `TimeStamp` INTEGER, `Entry` text)";
        QTest::newRow("ToDo") << "ToDo"
                              << "CREATE TABLE `ToDo` (`ID` INTEGER PRIMARY KEY, `IsDone` INTEGER, `Entry` text)";
        QTest::newRow("History")
            << "History"
            << "CREATE TABLE `History` (`ID` INTEGER PRIMARY KEY, `TimeStamp` INTEGER, `Entry` text)";
        QTest::newRow("Notes") << "Notes"
                               << "CREATE TABLE `Notes` (`ID` INTEGER PRIMARY KEY, `Note` text)";
        QTest::newRow("Profile") << "Profile"
                                 << "CREATE TABLE `Profile` (`ID` INTEGER PRIMARY KEY, `Gender` text, `Race` text, "
                                    "`Birthday` text, `Street` text, `CityStateZip` text, `Mobile` text, `Telephone` "
                                    "text, `TimeZone` text, `Other` text, `Name` text, `Surname` text)";
        // The row label is shorter than the table name; the look-up uses the table column.
        // UNINDEXED columns are stored with the document but cannot be matched by a full-text
        // search.
        QTest::newRow("Documents") << "Documents_FTS_0_1"
                                   << "CREATE VIRTUAL TABLE `Documents_FTS_0_1` USING fts5(ContentHTML, Content, "
                                      "Source UNINDEXED, EvidenceID UNINDEXED)";
        QTest::newRow("Regex") << "Regex"
                               << "CREATE TABLE `Regex` (`ID` INTEGER PRIMARY KEY, `Name` text,`Regex` text, `Enabled` "
                                  "INTEGER)";
        QTest::newRow("Regex_Source") << "Regex_Source"
                                      << "CREATE TABLE `Regex_Source` (`ID` INTEGER PRIMARY KEY, `Url` text, `Source` "
                                         "BLOB,`TimeStamp` INTEGER,`Tab_ID` INTEGER, FOREIGN KEY(Tab_ID) REFERENCES "
                                         "Tab(ID) ON DELETE CASCADE)";
        // A match has two parents and goes when either is deleted. Deleting a Resource reaches it
        // as well: Resource to Tab, Tab to Regex_Source, Regex_Source to Regex_Match.
        QTest::newRow("Regex_Match") << "Regex_Match"
                                     << "CREATE TABLE `Regex_Match` (`ID` INTEGER PRIMARY KEY, `Match` text,`Regex_ID` "
                                        "INTEGER,`Page_ID` INTEGER,FOREIGN KEY(Regex_ID) REFERENCES Regex(ID) ON "
                                        "DELETE CASCADE,FOREIGN KEY(Page_ID) REFERENCES Regex_Source(ID) ON DELETE "
                                        "CASCADE)";
        QTest::newRow("RequestResponse")
            << "RequestResponse"
            << "CREATE TABLE `RequestResponse` (`ID` INTEGER PRIMARY KEY, `TimeStamp_UTC` INTEGER, `Request_Id` "
               "INTEGER, `Request_Raw_Headers` text, `Request_Resource_Type` text, `Request_Navigation_Type` text, "
               "`Request_Request_Method` text, `Request_Url` text, `Request_First_Party_Url` text, "
               "`Request_Initiator` text, `Response_Raw_Headers` text, `Response_Mime_Type` text, "
               "`Response_Remote_Endpoint` text,`Tab_ID` INTEGER, FOREIGN KEY(Tab_ID) REFERENCES Tab(ID) ON DELETE "
               "CASCADE)";
        QTest::newRow("Domains") << "Domains"
                                 << "CREATE TABLE `Domains` (`ID` INTEGER PRIMARY KEY, `UID` text)";
        QTest::newRow("SpecPages") << "SpecPages"
                                   << "CREATE TABLE `SpecPages` (`ID` INTEGER PRIMARY KEY, `UID` text)";
        QTest::newRow("DomainSpecPages")
            << "DomainSpecPages"
            << "CREATE TABLE `DomainSpecPages` (`ID` INTEGER PRIMARY KEY, `Content` text,`SpecPage_ID` "
               "INTEGER,`Domain_ID` INTEGER,FOREIGN KEY(SpecPage_ID) REFERENCES SpecPages(ID) ON DELETE "
               "CASCADE,FOREIGN KEY(Domain_ID) REFERENCES Domains(ID) ON DELETE CASCADE)";
    }
    void createStatements()
    {
        QFETCH(QString, table);
        QFETCH(QString, sql);
        {
            auto db = open();
        }
        QCOMPARE(sqlite(path, QString("SELECT sql FROM sqlite_master WHERE name='%1'").arg(table)), sql);
    }

    // The order of the names counts, not just their presence: positional inserts such as the
    // "INSERT INTO Diary VALUES (NULL, ...)" further down depend on it.
    void columnsOfEveryTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        QTest::newRow("Resource") << "Resource"
                                  << "ID,UID";
        QTest::newRow("Tab") << "Tab"
                             << "ID,UID,Resource_ID";
        QTest::newRow("Diary") << "Diary"
                               << "ID,TimeStamp,Entry";
        QTest::newRow("ToDo") << "ToDo"
                              << "ID,IsDone,Entry";
        QTest::newRow("History") << "History"
                                 << "ID,TimeStamp,Entry";
        QTest::newRow("Notes") << "Notes"
                               << "ID,Note";
        QTest::newRow("Profile") << "Profile"
                                 << "ID,Gender,Race,Birthday,Street,CityStateZip,Mobile,Telephone,TimeZone,Other,Name,"
                                    "Surname";
        QTest::newRow("Documents") << "Documents_FTS_0_1"
                                   << "ContentHTML,Content,Source,EvidenceID";
        QTest::newRow("Regex") << "Regex"
                               << "ID,Name,Regex,Enabled";
        QTest::newRow("Regex_Source") << "Regex_Source"
                                      << "ID,Url,Source,TimeStamp,Tab_ID";
        QTest::newRow("Regex_Match") << "Regex_Match"
                                     << "ID,Match,Regex_ID,Page_ID";
        QTest::newRow("RequestResponse")
            << "RequestResponse"
            << "ID,TimeStamp_UTC,Request_Id,Request_Raw_Headers,Request_Resource_Type,Request_Navigation_Type,"
               "Request_Request_Method,Request_Url,Request_First_Party_Url,Request_Initiator,Response_Raw_Headers,"
               "Response_Mime_Type,Response_Remote_Endpoint,Tab_ID";
        QTest::newRow("Domains") << "Domains"
                                 << "ID,UID";
        QTest::newRow("SpecPages") << "SpecPages"
                                   << "ID,UID";
        QTest::newRow("DomainSpecPages") << "DomainSpecPages"
                                         << "ID,Content,SpecPage_ID,Domain_ID";
    }
    void columnsOfEveryTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        {
            auto db = open();
        }
        // Opening again must not add or change a column (the ALTER of Regex fails silently).
        {
            auto db = open();
        }
        // The query gives one name per line in column order; joining the lines with commas yields
        // the form used in the data rows.
        const QString out = sqlite(path, QString("SELECT name FROM pragma_table_info('%1')").arg(table));
        QCOMPARE(out.split('\n').join(','), columns);
    }

    // Follows the ids through a first request, a repeat, a failure and a reopen. With r1 = 1 the
    // Resource rows end up as "1|res-a" and "2|", the second having an empty UID.
    void resourceAndTabIds()
    {
        LogCatcher log;
        auto db = open();
        const int r1 = db->getResourceId("res-a");
        QVERIFY(r1 > 0);
        QCOMPARE(db->getResourceId("res-a"), r1);
        // Getting exactly r1 + 1 also shows that the repeated request for res-a inserted nothing.
        QCOMPARE(db->getResourceId(""), r1 + 1); // the empty text is an ordinary UID

        const int t1 = db->getTabId("tab-1", r1);
        QVERIFY(t1 > 0);
        // The stored row keeps its first resource; the Tab query below expects r1 for tab-1, not
        // r1 + 1.
        QCOMPARE(db->getTabId("tab-1", r1 + 1), t1); // known UID: resource ignored
        // A resource of -1 with an unknown UID yields -1 and leaves no row, as the final count of
        // 2 confirms.
        QCOMPARE(db->getTabId("tab-unknown", -1), -1);
        QCOMPARE(db->getTabId("tab-orphan", 999), -1); // foreign key rejects it
        QVERIFY(log.contains("WorkspaceDatabase::getTabId::AddTab "));
        // The same UID succeeds once it has a valid resource. The id is t1 + 1 because the
        // rejected insert used up no number.
        QCOMPARE(db->getTabId("tab-orphan", r1), t1 + 1); // nothing cached after the failure
        db.reset();

        QCOMPARE(sqlite(path, "SELECT ID, UID FROM Resource ORDER BY ID"),
                 QString("%1|res-a\n%2|").arg(r1).arg(r1 + 1));
        QCOMPARE(sqlite(path, "SELECT UID, Resource_ID FROM Tab ORDER BY ID"),
                 QString("tab-1|%1\ntab-orphan|%1").arg(r1));

        // Reopened: the ids come from the file, no row is added.
        db = open();
        QCOMPARE(db->getResourceId("res-a"), r1);
        // For a UID already in the file, -1 as resource is enough to get its id.
        QCOMPARE(db->getTabId("tab-orphan", -1), t1 + 1);
        db.reset();
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Tab"), 2);
    }

    // Two pool threads each write 20 rows in one transaction. mutexedTransaction() has to hold the
    // second thread back until the first has committed, or the rows would mix.
    void transactionsNeverInterleave()
    {
        auto db = open();
        QSqlQuery(db->database()).exec("CREATE TABLE Trace (task INTEGER, step INTEGER)");
        auto task = [&db](int n) {
            QVERIFY(db->mutexedTransaction());
            for (int step = 0; step < 20; ++step) {
                // The connection is asked for inside the task, since Qt allows a database
                // connection to be used only in the thread that created it.
                QSqlQuery q(db->database());
                q.prepare("INSERT INTO Trace VALUES (?, ?)");
                q.addBindValue(n);
                q.addBindValue(step);
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
                // Twenty pauses of 500 microseconds stretch a transaction to at least 10 ms, which
                // gives the other thread ample chance to cut in if the lock does not hold.
                QThread::usleep(500);
            }
            QVERIFY(db->mutexedTransactionCommit());
        };
        QFuture<void> a = QtConcurrent::run(task, 1);
        QFuture<void> b = QtConcurrent::run(task, 2);
        // Both waits must come before the read and before db goes, because the tasks hold a
        // reference to it.
        a.waitForFinished();
        b.waitForFinished();
        QSqlQuery q(db->database());
        // Trace has no key of its own, so rowid rises with each insert and gives the order of
        // writing.
        QVERIFY(q.exec("SELECT task FROM Trace ORDER BY rowid"));
        QList<int> order;
        while (q.next())
            order.append(q.value(0).toInt());
        QCOMPARE(order.size(), 40);
        // One task's rows form one block: no switch of task inside a block.
        int switches = 0;
        // Counts neighbours that differ. Twenty 1s and then twenty 2s, or the reverse, give 1; a
        // sequence such as 1, 2, 1 already gives 2. Which task goes first is left open.
        for (int i = 1; i < order.size(); ++i)
            switches += order.at(i) != order.at(i - 1);
        QCOMPARE(switches, 1);
    }

    // The look-ups are called by the thread that already holds the write lock, so they must
    // neither wait for that lock nor begin a transaction of their own. Their new rows join the
    // open one and reach the file with its commit.
    void idLookupsInsideTransactionCommitWithIt()
    {
        auto db = open();
        QFuture<void> f = QtConcurrent::run([&db] {
            QVERIFY(db->mutexedTransaction());
            const int r = db->getResourceId("res-in-tx");
            QVERIFY(r > 0);
            QVERIFY(db->getTabId("tab-in-tx", r) > 0);
            QVERIFY(db->mutexedTransactionCommit());
        });
        QVERIFY(f.isValid());
        f.waitForFinished();
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Tab WHERE UID='tab-in-tx'"), 1);
    }

    // Covers the two ways mutexedTransaction() and its commit can fail. In both, the lock must be
    // given up, or the next writer would wait for a holder that has already moved on.
    void failedBeginAndFailedCommitReleaseTheLock()
    {
        auto db = open();
        // A transaction already open on this thread's connection: the begin fails.
        QVERIFY(db->database().transaction());
        // SQLite does not nest plain transactions, so a second BEGIN on the same connection is an
        // error.
        QVERIFY(!db->mutexedTransaction());
        // Ends the transaction opened by hand, so that nothing but a lock left behind could hinder
        // the worker below.
        QVERIFY(db->database().rollback());
        // Carries the worker's result back: 0 for a failure, 1 when the begin worked and, in the
        // second run, 2 when the commit worked too.
        QAtomicInt got;
        // Tried from another thread, because a lock still held by this one might let its own
        // holder in again and so hide the problem.
        QtConcurrent::run([&] {
            got = db->mutexedTransaction() ? 1 : 0;
            if (got)
                db->mutexedTransactionCommit();
        }).waitForFinished();
        QCOMPARE(got.loadRelaxed(), 1);

        // A commit that fails (a deferred foreign key broken) is rolled back,
        // so the row never lands and a later writer is not stuck behind it.
        QSqlQuery(db->database()).exec("CREATE TABLE Parent (id INTEGER PRIMARY KEY)");
        // A deferred foreign key is checked at COMMIT instead of at the insert. Storing 42 with an
        // empty Parent table therefore succeeds, and the commit is what fails.
        QSqlQuery(db->database())
            .exec("CREATE TABLE Child (p INTEGER REFERENCES Parent(id) DEFERRABLE INITIALLY DEFERRED)");
        LogCatcher log;
        QVERIFY(db->mutexedTransaction());
        QVERIFY(QSqlQuery(db->database()).exec("INSERT INTO Child VALUES (42)"));
        // SQLite keeps the transaction open when a commit fails on a deferred key, so the failing
        // call has to roll back itself; the next line finds nothing left to undo.
        QVERIFY(!db->mutexedTransactionCommit());
        QVERIFY(!db->database().rollback()); // nothing left open
        QtConcurrent::run([&] {
            got = db->mutexedTransaction() ? 1 : 0;
            if (got) {
                QSqlQuery(db->database()).exec("INSERT INTO Parent VALUES (1)");
                // Reaching 2 takes a real commit from another thread, not just a successful begin.
                got = db->mutexedTransactionCommit() ? 2 : 0;
            }
        }).waitForFinished();
        QCOMPARE(got.loadRelaxed(), 2);
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Child"), 0);
    }

    void entryListsOrderAndSignals()
    {
        auto db = open();
        QSignalSpy diarySpy(db->diary(), &TableDiary::entriesChanged);
        QSignalSpy historySpy(db->history(), &TableHistorySimple::entriesChanged);
        QSignalSpy todoSpy(db->todo(), &TableToDo::entriesChanged);
        // The quote and the DROP would break or alter any statement built by pasting text
        // together. The entry must come back character for character, also after the reopen below.
        const QString tricky = "O'Brien; DROP TABLE Diary; --";
        db->diary()->add("first");
        db->diary()->add(tricky);
        db->history()->add("old");
        db->history()->add("new");
        db->todo()->add(true, "done item");
        db->todo()->add(false, "open item");
        QCOMPARE(diarySpy.count(), 2);
        QCOMPARE(historySpy.count(), 2);
        QCOMPARE(todoSpy.count(), 2);
        QCOMPARE(entry(db->diary()->entries(), 0)->id(), QString("1"));
        QCOMPARE(entry(db->diary()->entries(), 1)->name(), tricky);
        // History lists the newest entry first, while the diary and the to-do list keep the order
        // of adding.
        QCOMPARE(entry(db->history()->entries(), 0)->name(), QString("new"));
        QVERIFY(entry(db->todo()->entries(), 0)->checked());
        QCOMPARE(sqlite(path, "SELECT IsDone, Entry FROM ToDo ORDER BY ID"), QString("1|done item\n0|open item"));

        // Edits emit no list signal; remove emits once, at once, while the
        // removed entry still lives (Qt Quick may hold it), which goes later.
        db->todo()->updateChecked(db->todo()->entries().at(1), true);
        db->diary()->updateName(db->diary()->entries().at(0), "renamed");
        db->todo()->updateName(db->todo()->entries().at(0), "renamed too");
        // Assigning a list has no effect: the diary keeps its two entries and sends no signal.
        db->diary()->setEntries({});
        QCOMPARE(diarySpy.count(), 2);
        QCOMPARE(todoSpy.count(), 2);
        QCOMPARE(db->diary()->entries().size(), 2);
        // Index 1 is "old", as the newest comes first. The QPointer turns null once the object is
        // destroyed, which lets the test tell removed from deleted.
        QPointer<ObjectBase> removed = entry(db->history()->entries(), 1);
        bool aliveWhenAnnounced = false;
        // The slot notes whether the entry still exists at the moment of the signal. It refers to
        // local variables while its context object outlives them, so it is disconnected by hand
        // further down.
        connect(db->history(), &TableHistorySimple::entriesChanged, this,
                [&] { aliveWhenAnnounced = !removed.isNull(); });
        db->history()->remove(db->history()->entries().at(1));
        QCOMPARE(historySpy.count(), 3);
        QVERIFY(aliveWhenAnnounced);
        QCOMPARE(db->history()->entries().size(), 1);
        // Deletion is delayed, so this runs the event loop until the object has gone or the time
        // limit is reached.
        QTRY_VERIFY(removed.isNull());
        disconnect(db->history(), nullptr, this, nullptr);
        QCOMPARE(sqlite(path, "SELECT Entry FROM History"), QString("new"));
        // A removed table object never gets the delayed signal (no crash).
        db->history()->remove(db->history()->entries().at(0));
        db.reset();
        // Runs the event loop after the tables are destroyed, so that any work still pending from
        // the last removal would come due now.
        QTest::qWait(150);

        // From here on the values come from the file, which proves that the silent edits above
        // were stored as well.
        db = open();
        QCOMPARE(entry(db->diary()->entries(), 0)->name(), QString("renamed"));
        QCOMPARE(entry(db->diary()->entries(), 1)->name(), tricky);
        QCOMPARE(entry(db->todo()->entries(), 0)->name(), QString("renamed too"));
        QVERIFY(entry(db->todo()->entries(), 1)->checked());
        QVERIFY(db->history()->entries().isEmpty());
    }

    // Rows are written straight into the file to reach values that add() would not produce, and
    // then read through the entry objects.
    void diaryTimeStampsAreUtcMilliseconds()
    {
        {
            auto db = open();
        }
        // Comes to 1714996800123; the 123 at the end makes a loss of the milliseconds visible.
        const qint64 ms = QDateTime(QDate(2024, 5, 6), QTime(12, 0, 0, 123), Qt::UTC).toMSecsSinceEpoch();
        // A NULL id lets SQLite pick the next number. 'abc' stays text even in an INTEGER column,
        // because it cannot be converted. It and the NULL time stamp are both expected to read as
        // 0, the start of 1970.
        sqlite(path,
               QString("INSERT INTO Diary VALUES (NULL, %1, 'noon'); INSERT INTO Diary VALUES (NULL, NULL, 'null'); "
                       "INSERT INTO History VALUES (NULL, 'abc', 'text')")
                   .arg(ms));
        auto db = open();
        QCOMPARE(entry(db->diary()->entries(), 0)->timeStamp(), QString("2024-05-06 12:00:00.123"));
        // The expected text is worked out with the machine's own time zone, so the check holds
        // wherever it runs.
        QCOMPARE(entry(db->diary()->entries(), 0)->timeStampLocal(),
                 QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().toString("yyyy-MM-dd HH:mm:ss.zzz"));
        QCOMPARE(entry(db->diary()->entries(), 1)->timeStamp(), QString("1970-01-01 00:00:00.000"));
        QCOMPARE(entry(db->history()->entries(), 0)->timeStamp(), QString("1970-01-01 00:00:00.000"));

        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        db->diary()->add("now");
        // The stored number must lie between two clock readings taken around add(). A value in
        // seconds would be a thousand times too small and fail the lower bound.
        const qint64 stored = sqlite(path, "SELECT TimeStamp FROM Diary WHERE Entry='now'").toLongLong();
        QVERIFY(stored >= before && stored <= QDateTime::currentMSecsSinceEpoch());
    }

    // Setters write to the file at once: the queries here read it while the database object is
    // still open.
    void notesAndProfileWrittenThrough()
    {
        auto db = open();
        // quote() prints a missing value as NULL and an empty text as '', which plain output could
        // not tell apart. A new file already holds one row with id 1 in both tables.
        QCOMPARE(sqlite(path, "SELECT ID, quote(Note) FROM Notes"), QString("1|NULL"));
        QCOMPARE(sqlite(path, "SELECT ID, quote(Name) FROM Profile"), QString("1|NULL"));
        QVERIFY(db->notes()->note().isEmpty());

        QSignalSpy noteSpy(db->notes(), &TableNotes::noteChanged);
        QSignalSpy surnameSpy(db->profile(), &TableProfile::surnameChanged);
        db->notes()->setNote("line one\nline 'two'");
        db->profile()->setSurname("Doe");
        // Birthday is plain text and is stored without any check of its form.
        db->profile()->setBirthday("not a date");
        db->profile()->setName("Jane");
        // The setters do not announce their own changes; the spies must stay at zero.
        QCOMPARE(noteSpy.count(), 0);
        QCOMPARE(surnameSpy.count(), 0);
        // Gender is still NULL, so a setter touches its own column and does not fill the others.
        QCOMPARE(sqlite(path, "SELECT Name, Surname, Birthday, quote(Gender) FROM Profile"),
                 QString("Jane|Doe|not a date|NULL"));

        // Pairs a Qt property with its column for the eight fields not set above.
        struct Field
        {
            const char* property;
            const char* column;
        };
        const Field fields[] = {{"timeZone", "TimeZone"}, {"telephone", "Telephone"},
                                {"mobile", "Mobile"},     {"cityStateZip", "CityStateZip"},
                                {"street", "Street"},     {"race", "Race"},
                                {"other", "Other"},       {"gender", "Gender"}};
        for (const Field& f : fields) {
            // setProperty() returns false for a name that is not a declared property, so a
            // misspelt or missing one fails here. The value contains the column name, so a write
            // to the wrong column would show up too.
            QVERIFY(db->profile()->setProperty(f.property, QString("v-%1").arg(f.column)));
            QCOMPARE(sqlite(path, QString("SELECT %1 FROM Profile").arg(f.column)), QString("v-%1").arg(f.column));
        }
        db.reset();

        db = open();
        QCOMPARE(db->notes()->note(), QString("line one\nline 'two'"));
        QCOMPARE(db->profile()->surname(), QString("Doe"));
        QCOMPARE(db->profile()->name(), QString("Jane"));
        QCOMPARE(db->profile()->gender(), QString("v-Gender"));
        // One row in each table: neither the many writes nor the reopen added another.
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Notes") + sqliteInt(path, "SELECT COUNT(*) FROM Profile"), 2);
    }

    void notesAndProfileUseTheFirstRow()
    {
        // A second, empty row (left by an earlier fault) hides nothing.
        {
            auto db = open();
            db->notes()->setNote("mine");
            db->profile()->setName("Jane");
        }
        // Id 7 sorts after the original row with id 1, and its columns are NULL, so reading it by
        // mistake would give empty texts.
        sqlite(path, "INSERT INTO Notes VALUES (7, NULL); INSERT INTO Profile (ID) VALUES (7)");
        auto db = open();
        QCOMPARE(db->notes()->note(), QString("mine"));
        QCOMPARE(db->profile()->name(), QString("Jane"));
        // The update must be limited to the row that was read; without that, row 7 would change as
        // well.
        db->notes()->setNote("changed");
        QCOMPARE(sqlite(path, "SELECT ID, quote(Note) FROM Notes ORDER BY ID"), QString("1|'changed'\n7|NULL"));
        db.reset();
        db = open();
        // Two rows in each table make 4: reopening neither removes the extra rows nor adds new
        // ones.
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Notes") + sqliteInt(path, "SELECT COUNT(*) FROM Profile"), 4);
    }

    // A transaction can be undone by a commit that fails or by an explicit rollback, and the ids
    // must be forgotten in both cases.
    void idsOfARolledBackTransactionAreForgotten_data()
    {
        QTest::addColumn<bool>("failedCommit");
        QTest::newRow("commit fails") << true;
        QTest::newRow("rolled back") << false;
    }

    // An id handed out inside a transaction is worth nothing once its row is rolled back. If it
    // were still remembered, later rows would point at a parent that does not exist.
    void idsOfARolledBackTransactionAreForgotten()
    {
        QFETCH(bool, failedCommit);
        LogCatcher log;
        auto db = open();
        // Made outside the transaction, so this row survives and its id must stay the same.
        const int kept = db->getResourceId("res-before");
        QSqlQuery(db->database()).exec("CREATE TABLE Parent (id INTEGER PRIMARY KEY)");
        QSqlQuery(db->database())
            .exec("CREATE TABLE Child (p INTEGER REFERENCES Parent(id) DEFERRABLE INITIALLY DEFERRED)");
        QVERIFY(db->mutexedTransaction());
        const int r = db->getResourceId("res-tx");
        QVERIFY(r > 0);
        QVERIFY(db->getTabId("tab-tx", r) > 0);
        // The resource of this tab outlives the rollback but the tab does not, so forgetting only
        // the tabs of lost resources would not be enough.
        QVERIFY(db->getTabId("tab-old-res", kept) > 0);
        if (failedCommit) {
            QVERIFY(QSqlQuery(db->database()).exec("INSERT INTO Child VALUES (42)"));
            QVERIFY(!db->mutexedTransactionCommit());
        } else {
            db->mutexedTransactionRollback();
        }
        // The failed commit may itself log a foreign key error; clearing here makes the last check
        // speak only for what follows.
        log.clear();
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Resource WHERE UID='res-tx'"), 0);
        // Asked again, the rows are made again, and what uses them can store.
        QCOMPARE(db->getResourceId("res-before"), kept);
        // Not compared with r, because the rollback frees the number and the new row may well get
        // the same one.
        const int again = db->getResourceId("res-tx");
        QVERIFY(again > 0);
        const int tab = db->getTabId("tab-tx", again);
        QVERIFY(tab > 0);
        QVERIFY(db->getTabId("tab-old-res", kept) > 0);
        // A remembered id could pass the checks for > 0 without a row behind it. The inner join
        // lists just tabs that exist and whose resource exists, so both must be present.
        QCOMPARE(sqlite(path, "SELECT t.UID, r.UID FROM Tab t JOIN Resource r ON r.ID = t.Resource_ID ORDER BY t.UID"),
                 QString("tab-old-res|res-before\ntab-tx|res-tx"));
        QVERIFY(!log.contains("FOREIGN KEY constraint failed"));
    }

    // Qt keeps its SQL connections in one list per process, under names. Two open workspaces must
    // not share a name, or closing one would take the connection away from the other.
    void twoWorkspacesInOneProcess()
    {
        LogCatcher log;
        auto first = open();
        const QString otherPath = env->root() + "/other.sqlite";
        {
            // Lives on the stack so that it is destroyed at the end of the block, while first is
            // still open.
            WorkspaceDatabase second(otherPath, settings.get());
            QVERIFY(second.getResourceId("res-second") > 0);
            QVERIFY(first->getResourceId("res-first") > 0);
            first->notes()->setNote("first's");
            second.notes()->setNote("second's");
        }
        // The first one still writes after the second has gone.
        QVERIFY(first->getResourceId("res-after") > 0);
        first->notes()->setNote("still first's");
        QCOMPARE(sqlite(path, "SELECT UID FROM Resource ORDER BY ID"), QString("res-first\nres-after"));
        QCOMPARE(sqlite(path, "SELECT Note FROM Notes"), QString("still first's"));
        QCOMPARE(sqlite(otherPath, "SELECT UID FROM Resource"), QString("res-second"));
        QCOMPARE(sqlite(otherPath, "SELECT Note FROM Notes"), QString("second's"));
        // Qt reports this text when a query runs on a connection that is no longer valid.
        QVERIFY(!log.contains("Driver not loaded"));
    }

    // On Unix, SQLite by itself creates files with mode 0644 less the umask, which commonly lets
    // others read them; this test demands that no group or other bit remains.
    void fileIsTheUsersAlone()
    {
        {
            auto db = open();
        }
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
        QCOMPARE(QFile::permissions(path) & others, QFile::Permissions());
        QVERIFY(QFile::permissions(path) & QFile::ReadOwner);
    }

    // SQLite does not create missing folders, so the open fails. The object must still be usable:
    // ids come back as -1, lists are empty and the failure is logged.
    void unopenableFileDoesNotStopConstruction()
    {
        LogCatcher log;
        WorkspaceDatabase db(env->root() + "/missing/dir/ws.sqlite", settings.get());
        QCOMPARE(db.getResourceId("x"), -1);
        QVERIFY(db.diary()->entries().isEmpty());
        QVERIFY(log.contains("WorkspaceDatabase::getIdFromUID::AddResource "));
    }
};

// Supplies the application object whose event loop the waiting checks need. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWorkspaceDatabase)
#include "tst_workspacedatabase.moc"
