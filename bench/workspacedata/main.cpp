// Speed of the workspace tables against the bare work they wrap:
//  1. full-text index: pages filed through TableDocumentsFTS::add against the
//     same statements run directly on one connection; searches through
//     TableDocumentsFTS::search against the sqlite3 command running the
//     statement the table runs on the same file (and, for scale, full rows
//     through the command and through Qt's driver);
//  2. page matching: TableRegex::AddPage of a 1 MB page against 50 enabled
//     expressions, against plain QRegularExpression over the same text.
// Usage: bench_workspacedata [pages=10000] [searches=100]
#include "regex.h"
#include "tabledocumentsfts.h"
#include "tableregex.h"
#include "workspacedatabase.h"
#include "zarvodatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

// Words are 4 to 10 letters long, as bounded(7) gives 0 to 6. Repeats are not filtered out. The
// four-letter minimum matters to main, which cuts four-letter prefixes for its expressions.
QStringList makeVocabulary(int size, QRandomGenerator& rng)
{
    QStringList words;
    const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
    while (words.size() < size) {
        QString w;
        const int len = 4 + int(rng.bounded(7));
        for (int i = 0; i < len; ++i)
            w += letters.at(int(rng.bounded(26)));
        words << w;
    }
    return words;
}

// A captured page: about 20 KB of HTML around its visible text.
void makePage(const QStringList& vocab, QRandomGenerator& rng, QString& html, QString& text)
{
    text.clear();
    html = QStringLiteral("<html><head><title>page</title></head><body>");
    // The size is tested before a paragraph is added, so html ends up past 20000 characters by at
    // most one paragraph and the closing tags. A paragraph averages about 338 characters with its
    // tags, which makes some 60 paragraphs or 2400 words a page. The same words go into text and
    // html.
    while (html.size() < 20000) {
        QString para;
        for (int i = 0; i < 40; ++i) {
            para += vocab.at(int(rng.bounded(vocab.size())));
            para += QLatin1Char(' ');
        }
        text += para + QLatin1Char('\n');
        html += QStringLiteral("<p class=\"c\">") + para + QStringLiteral("</p>\n");
    }
    html += QStringLiteral("</body></html>");
}

// A ratio above 1 means the table is slower than its baseline: 150 ms against 100 ms prints 1.50x.
// A baseline of zero or below, such as the -1 of a command that could not run, prints 0.00x.
void report(const char* what, double ours, double base)
{
    std::printf("%-34s ours %9.1f ms   baseline %9.1f ms   ratio %.2fx\n", what, ours, base,
                base > 0 ? ours / base : 0.0);
    std::fflush(stdout);
}

// Runs the queries one after the other. Waiting after setQuery makes the ids read next belong to
// that query and puts the search itself inside the timing. rows is reset first, so it holds the
// total of the latest pass.
double timeSearchesOurs(WorkspaceDatabase& db, const QStringList& queries, qint64& rows)
{
    TableDocumentsFTS* docs = db.documents();
    QElapsedTimer t;
    t.start();
    rows = 0;
    for (const QString& q : queries) {
        docs->setQuery(q);
        db.waitForTasks();
        rows += docs->resultsIds().size();
    }
    return t.nsecsElapsed() / 1e6;
}

// The same searches through Qt's SQLite driver on a connection of its own, fetching whole rows.
// rows counts distinct EvidenceIDs per query, to be comparable with the number of ids the table
// returns.
double timeSearchesBaseline(const QString& file, const QStringList& queries, qint64& rows)
{
    double ms = 0;
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-search"));
        c.setDatabaseName(file);
        c.open();
        QElapsedTimer t;
        t.start();
        rows = 0;
        for (const QString& q : queries) {
            QSqlQuery s(c);
            // Forward-only keeps the driver from caching rows that are read once.
            s.setForwardOnly(true);
            // Calling an FTS5 table like a function is the same as a MATCH on it, with the
            // argument as the search expression.
            s.prepare(QStringLiteral("SELECT Content, ContentHTML, EvidenceID FROM Documents_FTS_0_1(?)"));
            s.addBindValue(q);
            s.exec();
            QSet<QString> ids;
            while (s.next()) {
                // text and html are not used further; converting them is the cost of full rows
                // that this baseline is meant to show.
                const QString text = s.value(0).toString();
                const QString html = s.value(1).toString();
                ids.insert(s.value(2).toString());
            }
            rows += ids.size();
        }
        ms = t.nsecsElapsed() / 1e6;
        c.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-search"));
    return ms;
}

// The sqlite3 command running the given statement for every query on the
// same file, all in one run, its output thrown away; -1 when it cannot run.
double timeSearchesCommand(const QString& file, const QString& statement, const QStringList& queries,
                           const QString& scriptPath)
{
    QFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    // q is a copy because replace changes it in place. Doubling the quotes keeps the SQL literal
    // whole: it's becomes 'it''s'.
    for (QString q : queries) {
        const QString literal =
            QLatin1Char('\'') + q.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        script.write(statement.arg(literal).toUtf8() + ";\n");
    }
    script.close();
    QProcess p;
    p.setStandardInputFile(scriptPath);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    // With -bail the command stops at the first SQL error and exits with a nonzero code, so a
    // broken statement gives -1 instead of a time that looks fast. The measured time includes
    // starting the process.
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pages = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int searches = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100;
    QTemporaryDir dir;
    // The fixed seed gives the same words, pages and queries on every run with the same arguments,
    // so figures from different runs can be compared. An added or moved rng call changes
    // everything drawn after it.
    QRandomGenerator rng(20240601);
    const QStringList vocab = makeVocabulary(30000, rng);

    std::printf("full-text index: %d pages of about 20 KB, %d searches\n", pages, searches);
    // The pages are built before any timer starts, so generating them is not measured. They are
    // held as UTF-16, about 80 KB for html and text together, which comes to some 800 MB for 10000
    // pages. In each pair, first is the html and second the text.
    QList<QPair<QString, QString>> corpus;
    corpus.reserve(pages);
    for (int i = 0; i < pages; ++i) {
        QString html, text;
        makePage(vocab, rng, html, text);
        corpus.append(qMakePair(html, text));
    }
    QStringList queries;
    // Two words with a space between them mean that FTS5 wants both in a page. A page of about
    // 2400 words drawn from 30000 holds a given word with a chance near 7.7 %, so both occur in
    // about 0.6 %, or roughly 60 of 10000 pages.
    for (int i = 0; i < searches; ++i)
        queries << vocab.at(int(rng.bounded(2000))) + QLatin1Char(' ') + vocab.at(int(rng.bounded(2000)));

    ZarvoDatabase settings(dir.filePath(QStringLiteral("db.sqlite")));
    const QString oursFile = dir.filePath(QStringLiteral("ours.sqlite"));
    const QString baseFile = dir.filePath(QStringLiteral("baseline.sqlite"));
    double addOurs = 0;
    double addBase = 0;
    {
        WorkspaceDatabase db(oursFile, &settings);
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < pages; ++i)
            db.documents()->add(corpus[i].first, corpus[i].second, QStringLiteral("https://bench.example/%1").arg(i),
                                QStringLiteral("E-%1").arg(i));
        // Inside the timing, so that work which add leaves queued is counted before the clock is
        // read.
        db.waitForTasks();
        addOurs = t.nsecsElapsed() / 1e6;
    }
    {
        // The same statements, each page in its own transaction as the table does.
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-add"));
        c.setDatabaseName(baseFile);
        c.open();
        // The UNINDEXED columns are stored with the row but cannot be searched, so they add no
        // terms to the index.
        QSqlQuery(c).exec(
            QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS `Documents_FTS_0_1` USING fts5(ContentHTML, "
                           "Content, Source UNINDEXED, EvidenceID UNINDEXED)"));
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < pages; ++i) {
            c.transaction();
            QSqlQuery q(c);
            // Prepared anew for each page, so parsing the statement is part of the baseline.
            q.prepare(QStringLiteral("INSERT INTO Documents_FTS_0_1 VALUES(?, ?, ?, ?)"));
            q.addBindValue(corpus[i].first);
            q.addBindValue(corpus[i].second);
            q.addBindValue(QStringLiteral("https://bench.example/%1").arg(i));
            q.addBindValue(QStringLiteral("E-%1").arg(i));
            q.exec();
            c.commit();
        }
        addBase = t.nsecsElapsed() / 1e6;
        c.close();
    }
    // The handle c and its queries left scope with the block above, as removeDatabase needs.
    QSqlDatabase::removeDatabase(QStringLiteral("bench-add"));
    // Frees the page texts before the searches are timed; the pages are in both files by now.
    corpus.clear();
    report("index (add) all pages", addOurs, addBase);

    {
        // Opens the file the first part filled, so the table and its baselines search the same
        // index.
        WorkspaceDatabase db(oursFile, &settings);
        qint64 rowsOurs = 0;
        qint64 rowsBase = 0;
        const QString script = dir.filePath(QStringLiteral("searches.sql"));
        const QString statement = QStringLiteral("SELECT rowid, EvidenceID FROM Documents_FTS_0_1(%1)");
        const QString fullStatement =
            QStringLiteral("SELECT Content, ContentHTML, EvidenceID FROM Documents_FTS_0_1(%1)");
        // One warm-up pass each, so all read a warm file; then rounds in turn,
        // medians reported.
        timeSearchesBaseline(oursFile, queries.mid(0, 5), rowsBase);
        timeSearchesCommand(oursFile, statement, queries.mid(0, 5), script);
        // One time per round goes into each list. The kinds take turns within a round, so a
        // disturbance hits one sample of several kinds instead of all samples of one, and the
        // median then drops it.
        QList<double> ours, driver, command, commandFull, empty;
        for (int r = 0; r < 5; ++r) {
            command << timeSearchesCommand(oursFile, statement, queries, script);
            commandFull << timeSearchesCommand(oursFile, fullStatement, queries, script);
            // No queries means an empty script, so this measures the start of the sqlite3 process,
            // which is also contained in the other command times.
            empty << timeSearchesCommand(oursFile, statement, {}, script);
            driver << timeSearchesBaseline(oursFile, queries, rowsBase);
            ours << timeSearchesOurs(db, queries, rowsOurs);
        }
        // Of five rounds it takes the third smallest. It needs at least one value, since at() on
        // an empty list is out of range.
        auto median = [](QList<double> v) {
            std::sort(v.begin(), v.end());
            return v.at(v.size() / 2);
        };
        // Both totals come from the last round. If they differ, the two sides did not find the
        // same pages and their times are not comparable.
        std::printf("searches found %lld results (baseline %lld)\n", static_cast<long long>(rowsOurs),
                    static_cast<long long>(rowsBase));
        std::printf("sqlite3 command: %s; its start alone %.1f ms\n", qPrintable(statement.arg(QStringLiteral("?"))),
                    median(empty));
        report("searches vs sqlite3 command", median(ours), median(command));
        report("searches vs sqlite3, full rows", median(ours), median(commandFull));
        report("searches vs Qt driver, full rows", median(ours), median(driver));
    }

    // Page matching: 50 expressions (addresses, numbers, word prefixes).
    QStringList patterns{QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"),
                         QStringLiteral("\\+\\d-\\d{3}-\\d{4}"), QStringLiteral("https?://\\S+"),
                         QStringLiteral("\\b(?:[0-9]{1,3}\\.){3}[0-9]{1,3}\\b")};
    // Fills up to 50 with 46 word prefixes: a word starting with abcd gives \babcd\w*, which
    // matches every word beginning with those letters.
    while (patterns.size() < 50)
        patterns << QStringLiteral("\\b%1\\w*").arg(vocab.at(int(rng.bounded(vocab.size()))).left(4));
    for (int i = 0; i < patterns.size(); ++i) {
        Regex r;
        // Padding to two digits gives names of equal width, "bench 07" before "bench 10", so
        // sorting by name keeps the order of the list.
        r.setName(QStringLiteral("bench %1").arg(i, 2, 10, QLatin1Char('0')));
        r.setValue(patterns.at(i));
        r.setChecked(true);
        // Stored in the settings database, which the WorkspaceDatabase created below is given; the
        // expressions must be there before it is made.
        settings.updateRegex(&r, false, false);
    }

    // Two 1 MB pages: a contact line after every line (dense) or every 20th.
    for (const int every : {1, 20}) {
        // The page is plain ASCII, so its length in characters is also its length in bytes.
        QString page;
        int line = 0;
        while (page.size() < 1024 * 1024) {
            for (int i = 0; i < 30; ++i) {
                page += vocab.at(int(rng.bounded(vocab.size())));
                page += QLatin1Char(' ');
            }
            if (++line % every == 0)
                page += QStringLiteral("mail %1@%2.example call +1-555-%3 ")
                            .arg(vocab.at(int(rng.bounded(vocab.size()))), vocab.at(int(rng.bounded(vocab.size()))))
                            .arg(rng.bounded(1000, 9999));
            page += QLatin1Char('\n');
        }

        const int rounds = 7;
        double matchOurs = 0;
        double matchBase = 0;
        qint64 matchesBase = 0;
        // Each page density gets its own file, so matches stored for the dense page do not weigh
        // on the typical one.
        WorkspaceDatabase db(dir.filePath(QStringLiteral("regex%1.sqlite").arg(every)), &settings);
        TableRegex* t = db.regexMatches();
        t->setTab(QStringLiteral("tab"));
        // An untimed first call keeps one-time costs, such as preparing the expressions, out of
        // the rounds.
        t->AddPage(QStringLiteral("https://warm.example/"), page, QStringLiteral("res"), QStringLiteral("tab"),
                   Enums::Common);
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer timer;
            timer.start();
            t->AddPage(QStringLiteral("https://bench.example/"), page, QStringLiteral("res"), QStringLiteral("tab"),
                       Enums::Common);
            matchOurs += timer.nsecsElapsed() / 1e6;

            timer.restart();
            // Reset in each round, so the printed count is that of one pass and not of seven.
            matchesBase = 0;
            // The expression is built again in each round, so compiling it belongs to the baseline
            // time. Copying out the matched text is included as well, and empty matches are not
            // counted.
            for (const QString& p : std::as_const(patterns)) {
                const QRegularExpression re(p);
                QRegularExpressionMatchIterator it = re.globalMatch(page);
                while (it.hasNext()) {
                    const QString m = it.next().captured(0);
                    matchesBase += !m.isEmpty();
                }
            }
            matchBase += timer.nsecsElapsed() / 1e6;
        }
        std::printf("page matching (%s): %lld bytes, %lld expressions, %d matches stored (baseline found %lld)\n",
                    every == 1 ? "dense" : "typical", static_cast<long long>(page.toUtf8().size()),
                    static_cast<long long>(t->regexEntries().size()), t->matchesCount(),
                    static_cast<long long>(matchesBase));
        // Unlike the searches, this reports the mean over the rounds, so one slow round does show
        // in the figure.
        report(every == 1 ? "match 1 MB dense page" : "match 1 MB typical page", matchOurs / rounds,
               matchBase / rounds);
    }
    return 0;
}
