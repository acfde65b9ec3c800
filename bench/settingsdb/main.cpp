// Stores and loads N workspaces (20 entries, 2 headers each) through the
// settings database and, as the baseline, through plain SQL; prints one line
// per case: case, N, ms, baseline ms, ratio.
#include "proxy.h"
#include "resource.h"
#include "settingsdbbaseline.h"
#include "workspacebase.h"
#include "zarvodatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

namespace {
// Turns the plain rows into the object tree that storeWorkspaces takes. The list holds bare
// pointers to workspaces parented to owner, so it must not be used after owner is destroyed.
QVariantList toObjects(const QList<SettingsDbBaseline::WorkspaceRow>& rows, QObject* owner)
{
    QVariantList list;
    for (const auto& w : rows) {
        auto* workspace = new WorkspaceBase(owner);
        workspace->setId(w.uid);
        workspace->setName(w.name);
        workspace->setRating(w.rating);
        // The flag stays on for the whole run of addResource calls and is cleared before the
        // workspace joins the list.
        workspace->setIsImporting(true);
        for (const auto& r : w.resources) {
            auto* resource = new Resource();
            resource->setId(r.uid);
            resource->setName(r.name);
            resource->setValue(r.url);
            resource->setUserAgent(r.userAgent);
            resource->setIsGroup(r.isGroup);
            for (const auto& h : r.headers) {
                auto* header = new ObjectBase(resource);
                header->setId(h.uid);
                header->setName(h.name);
                header->setValue(h.value);
                resource->addHeader(header);
            }
            workspace->addResource(resource);
        }
        workspace->setIsImporting(false);
        list.append(QVariant::fromValue(workspace));
    }
    return list;
}

// Prints one table row. A baseline of zero or -1 gives the ratio 0.00 instead of a division; 30 ms
// against 20 ms prints 1.50.
void line(const char* what, int n, qint64 ms, qint64 baseline)
{
    const double ratio = baseline > 0 ? double(ms) / double(baseline) : 0.0;
    std::printf("%-6s %6d %8lld %8lld %6.2f\n", what, n, static_cast<long long>(ms), static_cast<long long>(baseline),
                ratio);
    // Rows show up as soon as a size is done, even when the output goes to a pipe, where it would
    // otherwise wait in the buffer.
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes{100, 1000, 5000};
    if (argc > 1) {
        // Sizes on the command line replace the defaults entirely. They must be positive whole
        // numbers, as the figures per workspace divide by them.
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes << QString::fromLocal8Bit(argv[i]).toInt();
    }
    // Debug and info messages format to nothing under this pattern, while warnings and critical
    // messages keep their bare text.
    qSetMessagePattern(QStringLiteral("%{if-critical}%{message}%{endif}%{if-warning}%{message}%{endif}"));
    std::printf("%-6s %6s %8s %8s %6s\n", "case", "N", "ms", "base_ms", "ratio");
    QHash<QString, double> perWorkspace;
    // Each case runs a few times on fresh files and keeps its best time, so
    // other load on the machine disturbs the figures less.
    const int repeats = 3;
    for (int n : sizes) {
        // Made once per size, so every repeat and both stores work on identical rows.
        const auto rows = SettingsDbBaseline::makeRows(n);
        qint64 storeMs = -1, loadMs = -1, baseStore = -1, baseLoad = -1;
        // Keeps the smallest time, with -1 meaning none yet. Times of 40, 35 and 38 leave 35, and
        // a later -1 from a failed baseline does not replace a good time.
        auto best = [](qint64& slot, qint64 value) {
            if (slot < 0 || (value >= 0 && value < slot))
                slot = value;
        };
        for (int repeat = 0; repeat < repeats; ++repeat) {
            QTemporaryDir dir;
            {
                // Declared first and so destroyed last: the database closes before the workspaces
                // are deleted.
                QObject owner;
                const QVariantList workspaces = toObjects(rows, &owner);
                ZarvoDatabase db(dir.path() + QStringLiteral("/db.sqlite"));
                QElapsedTimer timer;
                // Building the objects and opening the database stay outside the measured time.
                timer.start();
                if (!db.storeWorkspaces(workspaces))
                    std::fprintf(stderr, "store failed\n");
                best(storeMs, timer.elapsed());
            }
            {
                // A second instance opens the file again, so the load does not run on the object
                // that did the storing.
                ZarvoDatabase db(dir.path() + QStringLiteral("/db.sqlite"));
                QObject owner;
                QElapsedTimer timer;
                timer.start();
                const QVariantList workspaces = db.loadWorkspaces(&owner, {});
                best(loadMs, timer.elapsed());
                if (workspaces.size() != n)
                    std::fprintf(stderr, "loaded %d of %d workspaces\n", int(workspaces.size()), n);
            }

            const QString basePath = dir.path() + QStringLiteral("/baseline.sqlite");
            {
                ZarvoDatabase schema(basePath); // the same tables and indexes
            }
            {
                auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline"));
                db.setDatabaseName(basePath);
                db.open();
                QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = ON"));
                best(baseStore, SettingsDbBaseline::store(db, rows));
                QList<SettingsDbBaseline::WorkspaceRow> back;
                best(baseLoad, SettingsDbBaseline::load(db, &back));
                // The handle must be closed and out of scope before removeDatabase, which frees
                // the name for the next repeat.
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("baseline"));
        }

        line("store", n, storeMs, baseStore);
        line("load", n, loadMs, baseLoad);
        // The key joins case and size, as in "store1000", and the growth lines below build the
        // same key to find the value.
        perWorkspace.insert(QStringLiteral("store%1").arg(n), double(storeMs) / n);
        perWorkspace.insert(QStringLiteral("load%1").arg(n), double(loadMs) / n);
    }
    // Compares the first and last sizes in the order given. Cost that grows in step with N gives a
    // factor near 1: 10 ms for 100 is 0.100 each, 600 ms for 5000 is 0.120, factor 1.20.
    if (sizes.size() > 1) {
        const int first = sizes.first();
        const int last = sizes.last();
        for (const char* what : {"store", "load"}) {
            const double a = perWorkspace.value(QStringLiteral("%1%2").arg(QLatin1String(what)).arg(first));
            const double b = perWorkspace.value(QStringLiteral("%1%2").arg(QLatin1String(what)).arg(last));
            // Times are whole milliseconds, so a small first size can measure 0; the factor then
            // prints as 0.00.
            std::printf("growth %s: %.3f ms per workspace at N=%d, %.3f at N=%d, factor %.2f\n", what, a, first, b,
                        last, a > 0 ? b / a : 0.0);
        }
    }
    return 0;
}
