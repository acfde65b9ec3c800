// The full-text index: filing pages, searching them, the hit's texts and line
// models, the signals of a search, and searches that overlap.
#include "tabledocumentsfts.h"
#include "testenv.h"
#include "workspacedatabase.h"
#include "wsfixture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QSqlQuery>
#include <QtTest>
#include <QMutex>
#include <atomic>
#include <memory>

using namespace wsfixture;

// Each test function works on its own folder, settings and workspace file. Filing and searching
// run as background tasks, so the tests call waitForTasks() before they look at the outcome, and
// processEvents() where signals queued for the test's thread matter.
class TestTableDocumentsFTS : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ZarvoDatabase> settings;
    std::unique_ptr<WorkspaceDatabase> db;
    QString path;

    // Asks db every time, because one test replaces the database halfway through.
    TableDocumentsFTS* docs() { return db->documents(); }

    // Runs one search to its end. waitForTasks() finishes the background work and processEvents()
    // then delivers what it queued for this thread, after which the loading flag has to be down.
    void searchFor(const QString& query)
    {
        if (docs()->query() == query)
            docs()->search(); // writing the same text starts nothing
        else
            docs()->setQuery(query);
        db->waitForTasks();
        QCoreApplication::processEvents();
        QVERIFY(!docs()->isLoading());
    }

    // Files many pages at once, straight into the table.
    void fileMany(const QString& word, int count)
    {
        // A single transaction spares SQLite a commit for every row, which matters with thousands
        // of rows.
        QSqlDatabase c = db->database();
        QVERIFY(c.transaction());
        QSqlQuery q(c);
        q.prepare("INSERT INTO Documents_FTS_0_1 VALUES (?, ?, ?, ?)");
        // 18 characters repeated 50 times make 900 per page, so that reading many hits takes
        // noticeable time.
        const QString filler = QString("lorem ipsum dolor ").repeated(50);
        for (int i = 0; i < count; ++i) {
            // The INSERT names no columns, so the order of binding counts: HTML, text, URL,
            // evidence id.
            q.addBindValue(QString("<p>%1</p>").arg(word));
            q.addBindValue(word + " " + filler);
            q.addBindValue("https://many.example/");
            // Padded to five digits: 42 becomes "M-00042".
            q.addBindValue(QString("M-%1").arg(i, 5, 10, QChar('0')));
            QVERIFY(q.exec());
        }
        QVERIFY(c.commit());
    }

private slots:
    // The order matters: both database files lie under the folder of env, and the workspace
    // database is given a plain pointer to settings.
    void init()
    {
        env = std::make_unique<TestEnv>();
        settings = std::make_unique<ZarvoDatabase>(env->root() + "/db.sqlite");
        path = env->root() + "/workspace.sqlite";
        db = std::make_unique<WorkspaceDatabase>(path, settings.get());
    }
    // Takes down in the reverse order, so the files are closed before their folder is removed and
    // settings outlives db.
    void cleanup()
    {
        db.reset();
        settings.reset();
        env.reset();
    }

    void hitsAndMisses()
    {
        searchFor("alpha");
        QVERIFY(docs()->resultsIds().isEmpty());

        docs()->add("<html><b>alpha</b></html>", "alpha beta\nsecond line\n", "https://gamma.example/delta", "E-1");
        docs()->add("<i>other</i>", "nothing here", "https://x.example/", "E-2");
        docs()->add("<p>first copy</p>", "alpha copy one", "u", "E-3");
        db->waitForTasks(); // adds run in any order: keep these two in sequence
        docs()->add("<p>second copy</p>", "alpha copy two", "u", "E-3");
        db->waitForTasks();
        // Filing E-3 twice leaves two rows; the second does not replace the first.
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Documents_FTS_0_1"), 4);

        searchFor("alpha");
        // Three rows match, but E-3 is listed once.
        QCOMPARE(docs()->resultsIds(), QStringList({"E-1", "E-3"}));
        docs()->setCurrentId("E-1");
        QCOMPARE(docs()->currentContent(), QString("alpha beta\nsecond line\n"));
        QCOMPARE(docs()->currentContentHTML(), QString("<html><b>alpha</b></html>"));
        // The newline at the end of the text gives a last, empty line.
        QCOMPARE(docs()->currentContentModel()->stringList(), QStringList({"alpha beta", "second line", ""}));
        QCOMPARE(docs()->currentContentHTMLModel()->rowCount(), 1);
        // One result per evidence id: the row read last.
        docs()->setCurrentId("E-3");
        QCOMPARE(docs()->currentContent(), QString("alpha copy two"));
        docs()->setCurrentId("E-9");
        QCOMPARE(docs()->currentContent(), QString());
        // Even an unknown id leaves one line in the model, since splitting an empty text gives one
        // empty string.
        QCOMPARE(docs()->currentContentModel()->stringList(), QStringList({""}));

        // Text and HTML are searched; URL and evidence id are not.
        searchFor("other");
        QCOMPARE(docs()->resultsIds(), QStringList({"E-2"}));
        // The new search has dropped the E-3 and E-9 selections made before it.
        QVERIFY(docs()->currentId().isEmpty());
        // This word occurs only in the URL of E-1.
        searchFor("gamma");
        QVERIFY(docs()->resultsIds().isEmpty());
        // Quotes make it a phrase: both E-3 rows contain "copy", but only the second has "copy
        // two".
        searchFor("\"copy two\"");
        QCOMPARE(docs()->resultsIds(), QStringList({"E-3"}));

        // Writes from Qt Quick to the read-only views change nothing.
        searchFor("alpha");
        docs()->setResultsIds({});
        docs()->setCurrentContentModel(nullptr);
        QCOMPARE(docs()->resultsIds().size(), 2);
    }

    void badAndEmptyQueriesAreLogged()
    {
        LogCatcher log;
        // An operator without its right-hand side is a syntax error in a full-text query.
        searchFor("alpha AND");
        QVERIFY(log.contains("TableDocumentsFTS::search"));
        QVERIFY(docs()->resultsIds().isEmpty());
        // Without this the message of the first query would satisfy the check for the second.
        log.clear();
        searchFor("");
        QVERIFY(log.contains("TableDocumentsFTS::search"));
        QVERIFY(docs()->resultsIds().isEmpty());
    }

    void signalsOfANewQuery()
    {
        docs()->add("h", "alpha one", "u", "E-1");
        docs()->add("h", "alpha two", "u", "E-2");
        db->waitForTasks();
        // Gives the object results and a current id before recording starts, so the new query has
        // something to clear.
        searchFor("alpha");
        docs()->setCurrentId("E-1");

        QStringList order;
        // The receiver lives in the test's thread, so signals emitted by a worker are queued to it
        // and order needs no lock.
        auto record = [this, &order](auto signal, const char* name) {
            connect(docs(), signal, this, [&order, name] { order << name; });
        };
        record(&TableDocumentsFTS::resultsIdsChanged, "results");
        record(&TableDocumentsFTS::currentContentChanged, "content");
        record(&TableDocumentsFTS::currentIdChanged, "id");
        record(&TableDocumentsFTS::isLoadingChanged, "loading");
        record(&TableDocumentsFTS::currentContentModelChanged, "model");
        record(&TableDocumentsFTS::currentContentHTMLModelChanged, "htmlModel");
        record(&TableDocumentsFTS::queryChanged, "query");
        docs()->setQuery("alpha OR beta");
        // No events have been processed yet, so these seven signals come straight from setQuery().
        // "loading" is the flag going up, and "query" comes last.
        QCOMPARE(order, QStringList({"id", "htmlModel", "model", "content", "results", "loading", "query"}));
        db->waitForTasks();
        // Seven from setQuery(), two "results" for the two hits and one "loading" as the flag goes
        // down make ten. The worker's signals arrive through the event loop, hence the retrying
        // compare.
        QTRY_COMPARE(order.size(), 7 + 2 + 1);
        QCOMPARE(order.mid(7), QStringList({"results", "results", "loading"}));
        QVERIFY(!docs()->isLoading());

        // The same text again starts nothing.
        docs()->setQuery("alpha OR beta");
        // Gives a signal queued by mistake the chance to arrive before the count is checked.
        QCoreApplication::processEvents();
        QCOMPARE(order.size(), 10);
    }

    void olderSearchNeverMixesIn()
    {
        // Enough rows that the first search is likely to be still reading when the second one
        // starts.
        fileMany("common", 4000);
        docs()->add("h", "unique word", "u", "U-1");
        db->waitForTasks();

        docs()->setQuery("common");
        // Start the new search as soon as the old one has its first rows.
        QElapsedTimer started;
        started.start();
        // Polls without running the event loop, so it relies on rows becoming visible while the
        // worker is still searching. The 10 s limit keeps a search without hits from hanging the
        // test.
        while (docs()->resultsIds().isEmpty() && started.elapsed() < 10000)
            QThread::yieldCurrentThread();
        QVERIFY(!docs()->resultsIds().isEmpty());
        docs()->setQuery("unique");
        db->waitForTasks();
        QCoreApplication::processEvents();
        // One "common" row here would mean that the overtaken search still added to the new
        // results.
        QCOMPARE(docs()->resultsIds(), QStringList({"U-1"}));
        QVERIFY(!docs()->isLoading());
    }

    void loadingFollowsTheNewestSearch()
    {
        fileMany("common", 4000);
        docs()->add("h", "unique word", "u", "U-1");
        db->waitForTasks();

        // When the flag goes down, the search that ended must have all its rows.
        // The quick search may end before the slow one starts (that is a true
        // end); once the slow one runs, only its own end may lower the flag.
        QMutex lock;
        QList<QStringList> whenCleared;
        // The direct connection runs the lambda in the emitting thread at the moment the flag
        // changes; a queued one would see the results of a later moment. That is also why the list
        // needs the mutex.
        connect(
            docs(), &TableDocumentsFTS::isLoadingChanged, this,
            [this, &lock, &whenCleared] {
                // The signal also comes when the flag goes up, which is of no interest here.
                if (!docs()->isLoading()) {
                    QMutexLocker locker(&lock);
                    whenCleared << docs()->resultsIds();
                }
            },
            Qt::DirectConnection);
        docs()->setQuery("unique");
        docs()->setQuery("common");
        db->waitForTasks();
        QCoreApplication::processEvents();
        QMutexLocker locker(&lock);
        QVERIFY(!whenCleared.isEmpty());
        // If the quick search ended first, the list is one {"U-1"} followed by the 4000 rows. If
        // it was overtaken there may be only the 4000 rows, and the loop runs zero times.
        for (int i = 0; i < whenCleared.size() - 1; ++i)
            QCOMPARE(whenCleared[i], QStringList({"U-1"}));
        QCOMPARE(whenCleared.last().size(), 4000);
        QVERIFY(!whenCleared.last().contains("U-1"));
        QCOMPARE(docs()->resultsIds().size(), 4000);
    }

    void pendingAddsLandBeforeTheFileCloses()
    {
        // Nothing is waited for here, so adds and a search can still be pending when the database
        // is destroyed.
        for (int i = 0; i < 200; ++i)
            docs()->add("h", QString("page %1 zebra").arg(i), "u", QString("P-%1").arg(i));
        docs()->setQuery("zebra");
        db.reset(); // waits for every task started on it
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Documents_FTS_0_1"), 200);

        // Pool threads that served the first file now serve a second one.
        const QString other = env->root() + "/other.sqlite";
        // From here on docs() means the documents of the second file.
        db = std::make_unique<WorkspaceDatabase>(other, settings.get());
        for (int i = 0; i < 50; ++i)
            docs()->add("h", "second file", "u", QString("S-%1").arg(i));
        db->waitForTasks();
        QCOMPARE(sqliteInt(other, "SELECT COUNT(*) FROM Documents_FTS_0_1"), 50);
        // An unchanged count shows that no thread went on writing to the first file.
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Documents_FTS_0_1"), 200);
    }

    // Qt Test runs splitting() once for each row. The rule behind the rows is that n newlines give
    // n + 1 lines, blank ones included.
    void splitting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line") << "abc" << QStringList({"abc"});
        QTest::newRow("empty") << "" << QStringList({""});
        QTest::newRow("trailing") << "a\n" << QStringList({"a", ""});
        QTest::newRow("blank kept") << "a\n\nb" << QStringList({"a", "", "b"});
    }
    void splitting()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(TableDocumentsFTS::splitStringToModel(text), lines);
    }
};

// Supplies main(). The include after it is needed because a class with Q_OBJECT is declared in a
// .cpp file.
QTEST_MAIN(TestTableDocumentsFTS)
#include "tst_tabledocumentsfts.moc"
