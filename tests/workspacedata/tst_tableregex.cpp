// The regex match store: the sync from the settings database, page matching
// with counts and lists per tab, comments, clearing and the Base64 collection.
#include "objectbase.h"
#include "regexentry.h"
#include "tabledocumentsfts.h"
#include "tableregex.h"
#include "testenv.h"
#include "workspacedatabase.h"
#include "wsfixture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>
#include <QtTest>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace wsfixture;

// Runs the match store against a real workspace file. Regexes are written to a settings database,
// a WorkspaceDatabase is opened over it, and pages go into AddPage for a tab; the tests then read
// counts, lists and signals from the object and rows straight from the file. The tests share one
// starting set of four regexes, a, b, A and c. setTab picks the tab that later listings refer to,
// and setRegexID picks the regex whose matches are listed. AddPage returns with its results in
// place, so they are read without running the event loop.
class TestTableRegex : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    // Handed to each workspace as a raw pointer, so it has to outlive the databases that open()
    // returns; the tests hold those as locals, which are gone before cleanup() runs.
    std::unique_ptr<ZarvoDatabase> settings;
    QString path;

    // Opening a second time on the same path is how a test reopens the stored workspace; the
    // previous database is reset first.
    std::unique_ptr<WorkspaceDatabase> open() { return std::make_unique<WorkspaceDatabase>(path, settings.get()); }

    // Keeps the order of the list, so a comparison with the result checks the sorting as well as
    // the content. With display set it takes the text that carries the count, such as "(3) a".
    static QStringList names(const QVariantList& entries, bool display = false)
    {
        QStringList out;
        for (const QVariant& v : entries) {
            auto* e = qobject_cast<RegexEntry*>(v.value<QObject*>());
            out << (display ? e->displayName() : e->name());
        }
        return out;
    }
    // The comparison is case-sensitive, which keeps the regexes "a" and "A" apart. It gives
    // nullptr for a name that is not listed, and the callers use the result at once, so they ask
    // just for names that are enabled.
    static RegexEntry* byName(const QVariantList& entries, const QString& name)
    {
        for (const QVariant& v : entries)
            if (auto* e = qobject_cast<RegexEntry*>(v.value<QObject*>()); e->name() == name)
                return e;
        return nullptr;
    }
    // Ordering by ID shows the order in which the rows were inserted. quote() prints the stored
    // value as an SQL literal, so a flag kept as text or as NULL would not pass for the number 1
    // or 0.
    QString regexRows() const { return sqlite(path, "SELECT Name, quote(Enabled) FROM Regex ORDER BY ID"); }

private slots:
    // The last two flags of a regex are enabled and built-in. That makes b and a user regexes, A
    // an enabled built-in one and c a disabled built-in one. They are added out of name order, so
    // the sync has something to sort.
    void init()
    {
        env = std::make_unique<TestEnv>();
        settings = std::make_unique<ZarvoDatabase>(env->root() + "/db.sqlite");
        path = env->root() + "/workspace.sqlite";
        addRegex(*settings, {"b", "bee", true, false});
        addRegex(*settings, {"A", "[A-Z]{3}", true, true});
        addRegex(*settings, {"a", "\\d{3}", true, false});
        addRegex(*settings, {"c", "see", false, true});
    }
    void cleanup()
    {
        // The settings database lies under the environment's root directory, so it is closed
        // before the environment goes.
        settings.reset();
        env.reset();
    }

    void syncFromSettings()
    {
        // The first sync fills an empty workspace. Four regexes take the IDs 1 to 4 and the
        // comment row follows as 5, which is why the comment entry is checked against that number.
        // The disabled c gets a row but no entry.
        auto db = open();
        TableRegex* t = db->regexMatches();
        // User rows first, then built-in ones, each by name; then the comment row.
        QCOMPARE(regexRows(), QString("a|1\nb|1\nA|1\nc|0\nMovan-Comments|1"));
        QCOMPARE(names(t->regexEntries()), QStringList({"a", "b", "A"}));
        QVERIFY(t->commentEntry()->internal());
        QCOMPARE(t->commentEntry()->id(), 5);
        db.reset();

        // Reopened: the rows are brought back, the comment row is not added again.
        db = open();
        t = db->regexMatches();
        // The comment row now reads 0 where it read 1 after the first opening, yet commentEntry()
        // still finds it under ID 5.
        QCOMPARE(regexRows(), QString("a|1\nb|1\nA|1\nc|0\nMovan-Comments|0"));
        QCOMPARE(names(t->regexEntries()), QStringList({"a", "b", "A"}));
        QCOMPARE(t->commentEntry()->id(), 5);

        // Renamed, disabled and a pattern equal to the comment pattern.
        QVariantList user, builtIn;
        settings->loadRegexes(nullptr, user, builtIn);
        // The loop owns the loaded objects: each one is saved back to the settings and then
        // deleted.
        for (const QVariant& v : user + builtIn) {
            auto* r = qobject_cast<Regex*>(v.value<QObject*>());
            if (r->name() == "a")
                r->setName("a2");
            if (r->name() == "b") {
                r->setChecked(false);
                r->setValue(t->CommentRegexPattern);
            }
            settings->updateRegex(r, false, false);
            delete r;
        }
        db->ReInitRegex();
        // Rows are matched by name. The renamed regex therefore arrives as a new row a2 at the
        // end, while the old row a stays in the table with 0, so matches that refer to its ID keep
        // their target.
        QCOMPARE(regexRows(), QString("a|0\nb|0\nA|1\nc|0\nMovan-Comments|0\na2|1"));
        // Here b is listed although its row reads 0, unlike a and c; its pattern now equals
        // CommentRegexPattern. The order is that of the IDs, 2, 3 and 6, and not that of the
        // names.
        QCOMPARE(names(t->regexEntries()), QStringList({"b", "A", "a2"}));
    }

    void syncThatCannotBeginChangesNothing()
    {
        auto db = open();
        addRegex(*settings, {"late", "x", true, false});
        // SQLite does not nest transactions, so one already open on the workspace's own connection
        // makes the begin inside ReInitRegex fail. The new regex "late" must then show up neither
        // in the table nor in the list.
        QVERIFY(db->database().transaction());
        db->ReInitRegex();
        QVERIFY(db->database().rollback());
        QCOMPARE(regexRows(), QString("a|1\nb|1\nA|1\nc|0\nMovan-Comments|1"));
        QCOMPARE(names(db->regexMatches()->regexEntries()), QStringList({"a", "b", "A"}));
    }

    // Follows one store through a whole cycle: a first page, the choice of a regex, a replacing
    // page, a change of tab and a clear. The steps build on each other's state, so their order
    // matters.
    void matchingCountsAndLists()
    {
        auto db = open();
        TableRegex* t = db->regexMatches();
        t->setTab("tab-1");
        QSignalSpy countSpy(t, &TableRegex::matchesCountChanged);
        QSignalSpy loadingSpy(t, &TableRegex::isLoadingChanged);
        const QString page = "111 222 333 ABC DEF GHI JKL MNO PQR STU bee";
        t->AddPage("https://one.example/", page, "res-1", "tab-1", Enums::Common);
        // Loading is over once the call returns, and the spy has still seen at least two changes,
        // on and off.
        QVERIFY(!t->isLoading());
        QVERIFY(loadingSpy.count() >= 2);
        QVERIFY(countSpy.count() >= 1);
        // Three numbers match a, seven capital triples match A and "bee" matches b, which gives 11
        // over all enabled regexes.
        QCOMPARE(t->matchesCount(), 3 + 7 + 1);
        // Larger counts first, with the count in the display name.
        QCOMPARE(names(t->regexEntries(), true), QStringList({"(7) A", "(3) a", "(1) b"}));

        QSignalSpy idSpy(t, &TableRegex::regexIDChanged);
        QSignalSpy matchesSpy(t, &TableRegex::matchesChanged);
        // Choosing a regex lists its matches at once, without a separate loadMaches(). The ID is
        // looked up through the entry, so the test does not depend on row numbers.
        t->setRegexID(byName(t->regexEntries(), "a")->id());
        QCOMPARE(idSpy.count(), 1);
        QCOMPARE(matchesSpy.count(), 1);
        QStringList values;
        for (const QVariant& v : t->matches()) {
            auto* m = qobject_cast<ObjectBase*>(v.value<QObject*>());
            QCOMPARE(m->name(), QString("https://one.example/"));
            QVERIFY(m->timeStampDateTime().isValid());
            values << m->value();
        }
        // Sorted because this check is about which values are listed; the order of storage has a
        // test of its own.
        values.sort();
        QCOMPARE(values, QStringList({"111", "222", "333"}));
        // Setting the ID it already has must stay silent, so the count remains at 1.
        t->setRegexID(t->regexID());
        QCOMPARE(idSpy.count(), 1);

        // A second page of the same tab replaces the first.
        t->AddPage("https://two.example/", "444 XYZ", "res-1", "tab-1", Enums::Common);
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Regex_Source"), 1);
        QCOMPARE(sqlite(path, "SELECT Url, CAST(Source AS TEXT) FROM Regex_Source"),
                 QString("https://two.example/|444 XYZ"));
        // "444" and "XYZ" give one match each. The chosen regex is still a, so the list holds one
        // of the two.
        QCOMPARE(t->matchesCount(), 2);
        QCOMPARE(t->matches().size(), 1);

        // Another tab sees none of it; the first tab's pages stay.
        t->setTab("tab-2");
        t->loadMaches();
        QCOMPARE(t->matchesCount(), 0);
        QVERIFY(t->matches().isEmpty());
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Regex_Match"), 2);

        // Clearing a tab without an id zeroes the counts and deletes nothing.
        t->setTab("tab-1");
        // Brings the counts of tab-1 back to 2. Without this reload they would still be zero from
        // tab-2, and the check after clear() would prove nothing.
        t->loadMaches();
        t->setTab("no-such-tab");
        t->clear(Enums::Common);
        QCOMPARE(t->matchesCount(), 0);
        // All three enabled regexes stay listed with a zero count instead of dropping out of the
        // list.
        QCOMPARE(names(t->regexEntries(), true).filter("(0)").size(), 3);
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Regex_Match"), 2);
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Tab WHERE UID='no-such-tab'"), 0);
    }

    void oldObjectsLiveUntilAnnounced()
    {
        // Qt Quick may hold listed entries and matches: a relisting announces
        // the new lists while the old objects still live; they go afterwards.
        auto db = open();
        TableRegex* t = db->regexMatches();
        t->setTab("tab-1");
        t->AddPage("https://one.example/", "111 ABC", "res-1", "tab-1", Enums::Common);
        t->setRegexID(byName(t->regexEntries(), "a")->id());
        QCOMPARE(t->matches().size(), 1);
        // A QPointer turns null when its object is destroyed, so it can tell a living object from
        // a deleted one without touching it.
        QPointer<QObject> entry = t->regexEntries().first().value<QObject*>();
        QPointer<QObject> match = t->matches().first().value<QObject*>();
        QPointer<QObject> comment = t->commentEntry();
        bool entryAlive = false;
        bool matchAlive = false;
        // The flags keep the state at the latest signal, so each announcement has to come before
        // the deletion, including a repeated one.
        connect(t, &TableRegex::regexEntriesChanged, this, [&] { entryAlive = !entry.isNull(); });
        connect(t, &TableRegex::matchesChanged, this, [&] { matchAlive = !match.isNull(); });
        db->ReInitRegex();
        t->loadMaches();
        QVERIFY(entryAlive && matchAlive);
        // No event loop has run since the relisting, so the old comment entry must still exist
        // here. The wait on the next line runs the loop, and the objects go then.
        QVERIFY(!comment.isNull());
        QTRY_VERIFY(entry.isNull() && match.isNull() && comment.isNull());
        // The lambdas refer to local variables, and those are destroyed before db is.
        // Disconnecting keeps a late signal from writing to them.
        disconnect(t, nullptr, this, nullptr);
    }

    void failedListingLogsItsOwnStatement()
    {
        auto db = open();
        TableRegex* t = db->regexMatches();
        t->setTab("tab-1");
        t->AddPage("https://one.example/", "111", "res-1", "tab-1", Enums::Common);
        // The listing joins Regex_Source's Url; the count does not need it.
        QSqlQuery(db->database()).exec("ALTER TABLE Regex_Source RENAME COLUMN Url TO Gone");
        LogCatcher log;
        t->loadMaches();
        QString line;
        // Keeps the last line that names the method. If there is none, line stays empty and the
        // first check below fails.
        for (const QString& l : log.lines())
            if (l.contains("TableRegex::entries"))
                line = l;
        QVERIFY2(line.contains("Gone") || line.contains(".Url"), qPrintable(line));
        QVERIFY2(!line.contains("COUNT(*)"), qPrintable(line));
    }

    void emptyPageAndNoRegexes()
    {
        // Replaces the settings from init() before the workspace is opened, since opening is what
        // runs the sync.
        settings = std::make_unique<ZarvoDatabase>(env->root() + "/empty.sqlite");
        auto db = open();
        TableRegex* t = db->regexMatches();
        QVERIFY(t->regexEntries().isEmpty());
        t->setTab("t");
        t->AddPage("u", "", "r", "t", Enums::Common);
        // The page is stored even though nothing can match it: its length reads 0, where a missing
        // source would give NULL, and it is tied to a real tab row.
        QCOMPARE(sqlite(path, "SELECT length(Source), Tab_ID > 0 FROM Regex_Source"), QString("0|1"));
        QCOMPARE(t->matchesCount(), 0);
    }

    void commentsOfOneLine()
    {
        auto db = open();
        TableRegex* t = db->regexMatches();
        t->setTab("tab-c");
        // A common page goes in first, so that the checks at the end can show that its two number
        // matches outlive the comment handling.
        t->AddPage("u", "111 222", "r", "tab-c", Enums::Common);
        QSignalSpy commentsSpy(t, &TableRegex::commentsChanged);
        t->AddPage("u", "<p><!-- first --></p><!-- spans\ntwo lines --><i><!--second--></i>", "r", "tab-c",
                   Enums::Comments);
        QCOMPARE(commentsSpy.count(), 1);
        // The comment that runs over two lines is left out. The other two appear in text order,
        // each ended by a line break.
        QCOMPARE(t->comments(), QString("<!-- first -->\n<!--second-->\n"));
        // Comments again replace the comment matches only.
        t->AddPage("u", "<!-- third -->", "r", "tab-c", Enums::Comments);
        QCOMPARE(t->comments(), QString("<!-- third -->\n"));
        // One common page and two comment pages: the second comment page replaced the matches of
        // the first but left its source row in place, and clear() below leaves the three rows too.
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Regex_Source"), 3);

        t->clear(Enums::Comments);
        QCOMPARE(t->comments(), QString());
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Regex_Source"), 3);
        t->loadMaches();
        QCOMPARE(byName(t->regexEntries(), "a")->count(), 2);
    }

    void waitingServesNoEvents()
    {
        auto db = open();
        TableRegex* t = db->regexMatches();
        t->setTab("t");
        bool ran = false;
        // A timer of zero fires as soon as an event loop runs. If AddPage waited for its worker in
        // a nested loop, ran would already be true when it returns.
        QTimer::singleShot(0, this, [&ran] { ran = true; });
        t->AddPage("u", QString("123 ").repeated(2000), "r", "t", Enums::Common);
        QVERIFY(!ran);
        t->AddPage("u", "QUJD", "r", "t", Enums::Base64);
        QVERIFY(!ran);
        // Shows that the timer was really pending, without which the two earlier checks would hold
        // for no reason.
        QTRY_VERIFY(ran);
    }

    void failuresKeepPagesAndMatchesOutOfTheLog()
    {
        auto db = open();
        TableRegex* t = db->regexMatches();
        t->setTab("t");
        sqlite(path, "CREATE TRIGGER nomatch BEFORE INSERT ON Regex_Match BEGIN SELECT RAISE(ABORT, 'refused'); END");
        LogCatcher log;
        // "777" matches a, so the insert of a match is what the first trigger refuses. The page
        // itself must still be stored.
        t->AddPage("u", "secret-777 mark", "r", "t", Enums::Common);
        QVERIFY(log.contains("TableRegex::AddPage::AddRegexMatch "));
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Regex_Source"), 1);
        sqlite(path, "CREATE TRIGGER nopage BEFORE INSERT ON Regex_Source BEGIN SELECT RAISE(ABORT, 'refused'); END");
        t->AddPage("u", "secret-888 mark", "r", "t", Enums::Common);
        // The trailing space matters: it separates this message from the one for a refused match,
        // where "::" follows the same words.
        QVERIFY(log.contains("TableRegex::AddPage "));
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains("777") && !line.contains("888") && !line.contains("secret"), qPrintable(line));
        }
        // The task committed and let go of the lock: a later write goes through.
        QVERIFY(db->mutexedTransaction());
        QVERIFY(db->mutexedTransactionCommit());
    }

    // Pages dense with matches go in batches: every occurrence in text order,
    // and a refused match still keeps the ones before it and the next regex.
    void denseMatchesStoredInOrder_data()
    {
        QTest::addColumn<QString>("refused");
        QTest::addColumn<int>("stored");
        QTest::newRow("all") << "" << 250;
        // The numbers start at 100, so 149 of them stand before "249", and 245 before "345" in the
        // next row.
        QTest::newRow("refused in the second batch") << "249" << 149;
        QTest::newRow("refused in the tail") << "345" << 245;
    }
    void denseMatchesStoredInOrder()
    {
        QFETCH(QString, refused);
        QFETCH(int, stored);
        QStringList numbers;
        for (int i = 100; i < 350; ++i)
            numbers << QString::number(i);
        // The capital triple at the end belongs to another regex, A. Its count shows that a
        // refusal under a does not stop the rest of the matching.
        const QString page = numbers.join(' ') + " XYZ";

        auto db = open();
        TableRegex* t = db->regexMatches();
        t->setTab("t");
        if (!refused.isEmpty())
            sqlite(path, QString("CREATE TRIGGER refuse BEFORE INSERT ON Regex_Match WHEN NEW.Match = '%1' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                             .arg(refused));
        LogCatcher log;
        t->AddPage("u", page, "r", "t", Enums::Common);
        QCOMPARE(log.contains("TableRegex::AddPage::AddRegexMatch "), !refused.isEmpty());
        const QString a = QString::number(byName(t->regexEntries(), "a")->id());
        // The inner query sorts by ID before the values are joined, so the comparison fails if
        // matches were inserted out of text order. Comparing with the first numbers of the page
        // also rules out gaps before the refused one.
        QCOMPARE(sqlite(path, "SELECT group_concat(Match, ' ') FROM (SELECT Match FROM Regex_Match WHERE Regex_ID = "
                                  + a + " ORDER BY ID)"),
                 numbers.mid(0, stored).join(' '));
        QCOMPARE(byName(t->regexEntries(), "a")->count(), stored);
        QCOMPARE(byName(t->regexEntries(), "A")->count(), 1);
    }

    void base64Collection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii") << "see aGVsbG8gV29ybGQ= here"
                               << "aGVsbG8gV29ybGQ= - hello World\n";
        QTest::newRow("too short") << "QUI ab"
                                   << "";
        QTest::newRow("no capital after the first") << "Zm9v d2lu"
                                                    << "";
        QTest::newRow("not utf-8") << "QUL/"
                                   << "";
        // A line break inside the run does not split it: the listed text keeps the break, and the
        // value beside it is decoded from both halves together.
        QTest::newRow("line break joins") << "QUJD\nQUJD"
                                          << "QUJD\nQUJD - ABCABC\n";
        // Equal runs are not merged; each occurrence gets its own line.
        QTest::newRow("twice") << "QUJD x QUJD"
                               << "QUJD - ABC\nQUJD - ABC\n";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void base64Collection()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        auto db = open();
        TableRegex* t = db->regexMatches();
        t->setTab("t");
        // Gives the tab one stored page and one match, so the last two checks can tell whether the
        // Base64 pass touched either.
        t->AddPage("u", "111", "r", "t", Enums::Common);
        QSignalSpy spy(t, &TableRegex::base64Changed);
        t->AddPage("u", text, "r", "t", Enums::Base64);
        QCOMPARE(t->base64(), expected);
        // The signal is expected just for rows with some text to show, so a page without a usable
        // run does not notify.
        QCOMPARE(spy.count(), expected.isEmpty() ? 0 : 1);
        QVERIFY(!t->isLoading());
        // Base64 stores and clears nothing.
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Regex_Source"), 1);
        QCOMPARE(t->matchesCount(), 1);
    }

    // Page matching on a small global pool, several pages at once: tables
    // of one workspace each matched from a thread of its own while the pool
    // also indexes documents.
    void matchingOnASmallPool_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("two threads") << 2;
    }
    void matchingOnASmallPool()
    {
        QFETCH(int, threads);
        QThreadPool* pool = QThreadPool::globalInstance();
        const int previous = pool->maxThreadCount();
        pool->setMaxThreadCount(threads);
        // Restores the shared pool on every way out, including the early return of a failed check,
        // so that later tests get the usual thread count.
        auto restore = qScopeGuard([pool, previous] { pool->setMaxThreadCount(previous); });

        // A hang fails the run at once instead of at the test's time-out.
        std::mutex lock;
        std::condition_variable finished;
        bool done = false;
        // A joinable std::thread must be joined before it is destroyed, or the program terminates.
        // No check that can return early may therefore stand between here and the join.
        std::thread watchdog([&] {
            std::unique_lock<std::mutex> l(lock);
            // The predicate covers the case where done is set before this wait begins, as well as
            // spurious wake-ups.
            if (!finished.wait_for(l, std::chrono::seconds(120), [&] { return done; }))
                qFatal("page matching did not finish on a pool of %d thread(s)", threads);
        });

        auto db = open();
        const QString page = "111 222 ABC bee " + QString("333 XYZ ").repeated(300);
        // "111", "222" and 300 times "333" make 302, "ABC" and 300 times "XYZ" make 301, and "bee"
        // adds one: 604 matches per page.
        const int expected = 302 + 301 + 1;
        const int pages = 3;
        std::atomic<int> matched{0};
        QList<QThread*> workers;
        for (int i = 0; i < pages; ++i) {
            auto* t = new TableRegex(settings.get(), db.get());
            // Qt does not move an object that has a parent to another thread, so the table is
            // detached first. From then on the worker's function owns it and deletes it in the
            // thread it lives in.
            t->setParent(nullptr);
            // The values are copied into the function; just the counter is shared, and it is
            // atomic because several workers may raise it at once.
            QThread* worker = QThread::create([t, i, page, expected, &matched] {
                const QString tab = QString("tab-%1").arg(i);
                t->setTab(tab);
                t->AddPage("u", page, "r", tab, Enums::Common);
                if (t->matchesCount() == expected)
                    ++matched;
                delete t;
            });
            t->moveToThread(worker);
            workers << worker;
        }
        // The workers start after all of them are set up, so that their pages overlap with each
        // other and with the documents and the page added from this thread.
        for (QThread* worker : workers)
            worker->start();
        for (int i = 0; i < 4; ++i)
            db->documents()->add(QString("<p>page %1</p>").arg(i), QString("page %1").arg(i), "u", "e");
        TableRegex* t = db->regexMatches();
        t->setTab("tab-main");
        t->AddPage("u", page, "r", "tab-main", Enums::Common);
        for (QThread* worker : workers) {
            worker->wait();
            delete worker;
        }
        // Waits for the indexing as well while the watchdog is still armed, so a hang there is
        // caught too.
        db->waitForTasks();
        {
            // The flag is changed under the watchdog's mutex, so the change cannot slip in between
            // its test of the predicate and its wait.
            std::lock_guard<std::mutex> l(lock);
            done = true;
        }
        finished.notify_one();
        watchdog.join();

        QCOMPARE(t->matchesCount(), expected);
        QCOMPARE(matched.load(), pages);
        // Three worker pages and the one from this thread, each under its own tab, so none
        // replaces another.
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Regex_Source"), pages + 1);
    }

    // The setters differ: a repeated count is silent, while setting the name and the ID to the
    // values they were constructed with still notifies once each. The display name is derived from
    // count and name, so a text passed to setDisplayName does not stick.
    void entryProperties()
    {
        RegexEntry e(4, "Emails", "x");
        QSignalSpy name(&e, &RegexEntry::nameChanged);
        QSignalSpy display(&e, &RegexEntry::displayNameChanged);
        QSignalSpy count(&e, &RegexEntry::countChanged);
        QSignalSpy id(&e, &RegexEntry::idChanged);
        e.setCount(12);
        QCOMPARE(e.displayName(), QString("(12) Emails"));
        e.setCount(12);
        e.setName("Emails");
        e.setId(4);
        e.setDisplayName("ignored");
        QCOMPARE(count.count(), 1);
        QCOMPARE(name.count(), 1);
        QCOMPARE(display.count(), 2);
        QCOMPARE(id.count(), 1);
        QCOMPARE(e.displayName(), QString("(12) Emails"));
    }
};

QTEST_MAIN(TestTableRegex)
#include "tst_tableregex.moc"
