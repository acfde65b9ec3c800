/*
 * Generates nested test rows, writes them to SQLite and rebuilds them from it, timing both
 * directions. makeRows builds the tree, store walks it from parent to child and turns the nesting
 * into uid references, and load turns those references back into nesting. The caller supplies an
 * open connection to a file that already has the tables, and no state is kept between calls. Both
 * timed functions report failure as -1, which callers have to tell apart from a time.
 */
#pragma once
// Plain-SQL baseline for the settings-database benchmarks: the same workspace,
// resource and header rows written in one transaction with prepared
// statements and read back with three selects, into plain structs. Other
// benchmarks reuse it to measure their own overhead against raw SQLite.
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QtDebug>

namespace SettingsDbBaseline {

// The value field is stored in the column called header.
struct HeaderRow
{
    QString uid;
    QString name;
    QString value;
};

// Holds no workspace uid: the link is the nesting, and store takes it from the enclosing row.
// makeRows and load fill these structs by brace lists, so a change in field order has to be made
// there too.
struct ResourceRow
{
    QString uid;
    QString name;
    QString url;
    QString userAgent;
    bool isGroup = false;
    // Position within the workspace, counted from 0 by makeRows; load sorts by it.
    int sequence = 0;
    QList<HeaderRow> headers;
};

struct WorkspaceRow
{
    QString uid;
    QString name;
    int rating = 0;
    QList<ResourceRow> resources;
};

// Random ids differ on every run, so rows from two makeRows calls can share a database without
// clashing.
inline QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithBraces);
}

// n workspaces of `resources` entries each (every fifth a group) with
// `headers` headers per non-group entry.
inline QList<WorkspaceRow> makeRows(int n, int resources = 20, int headers = 2)
{
    QList<WorkspaceRow> rows;
    rows.reserve(n);
    for (int w = 0; w < n; ++w) {
        // Ratings cycle through 0 to 6; workspace 9 gets 2.
        WorkspaceRow workspace{newId(), QStringLiteral("Workspace %1").arg(w), w % 7, {}};
        for (int r = 0; r < resources; ++r) {
            // With 20 entries, 0, 5, 10 and 15 become groups. Entry 1 is thus an ordinary page.
            ResourceRow resource{newId(),
                                 QStringLiteral("Page %1").arg(r),
                                 QStringLiteral("https://site%1.example/path/%2").arg(w).arg(r),
                                 QStringLiteral("Mozilla/5.0 bench"),
                                 r % 5 == 0,
                                 r,
                                 {}};
            // Runs for each entry, so 20 entries with 2 headers give 40 header rows per workspace.
            for (int h = 0; h < headers; ++h)
                resource.headers.append(
                    {newId(), QStringLiteral("X-Header-%1").arg(h), QStringLiteral("value %1").arg(h)});
            workspace.resources.append(resource);
        }
        rows.append(workspace);
    }
    return rows;
}

// Writes the rows into a file that already has the settings schema; returns
// the milliseconds taken, or -1 on failure.
inline qint64 store(QSqlDatabase db, const QList<WorkspaceRow>& rows)
{
    QElapsedTimer timer;
    // Started before the transaction and read after the commit, so the time includes writing to
    // disk.
    timer.start();
    // Without a transaction of its own, SQLite would commit after every single insert, and that
    // cost would swamp the figures.
    if (!db.transaction())
        return -1;
    // Each statement is prepared once and run again with new values, which spares parsing the SQL
    // for every row.
    QSqlQuery workspace(db), resource(db), header(db);
    workspace.prepare(QStringLiteral("INSERT INTO workspace (uid, name, rating) VALUES (?, ?, ?)"));
    resource.prepare(QStringLiteral("INSERT INTO resource (uid, workspace_id, name, url, user_agent, is_group, "
                                    "sequence) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    header.prepare(QStringLiteral("INSERT INTO header (uid, resource_id, name, header) VALUES (?, ?, ?, ?)"));
    for (const WorkspaceRow& w : rows) {
        // Values bind by position, so these calls must follow the column order of the statement.
        // Each exec starts the positions over for the next row.
        workspace.addBindValue(w.uid);
        workspace.addBindValue(w.name);
        workspace.addBindValue(w.rating);
        if (!workspace.exec()) {
            qWarning() << "SettingsDbBaseline::store" << workspace.lastError().text();
            // Every failure after this point on rolls back first, so no partial rows or open
            // transaction remain on the caller's connection.
            db.rollback();
            return -1;
        }
        for (const ResourceRow& r : w.resources) {
            resource.addBindValue(r.uid);
            // The workspace was inserted just before, so the reference already has its target when
            // foreign keys are enforced. Headers follow their resource for the same reason.
            resource.addBindValue(w.uid);
            resource.addBindValue(r.name);
            resource.addBindValue(r.url);
            resource.addBindValue(r.userAgent);
            resource.addBindValue(r.isGroup);
            resource.addBindValue(r.sequence);
            if (!resource.exec()) {
                db.rollback();
                return -1;
            }
            for (const HeaderRow& h : r.headers) {
                header.addBindValue(h.uid);
                header.addBindValue(r.uid);
                header.addBindValue(h.name);
                header.addBindValue(h.value);
                if (!header.exec()) {
                    db.rollback();
                    return -1;
                }
            }
        }
    }
    if (!db.commit())
        return -1;
    return timer.elapsed();
}

// Reads every workspace with its resources (in sequence order) and headers.
inline qint64 load(QSqlDatabase db, QList<WorkspaceRow>* out)
{
    QElapsedTimer timer;
    timer.start();
    QList<WorkspaceRow> rows;
    // Maps a uid to a list index, not to a pointer, because rows may move its elements as it
    // grows.
    QHash<QString, int> workspaceIndex;
    QSqlQuery query(db);
    // Must be set before exec; it lets Qt drop each record once passed instead of caching the
    // whole result.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT uid, name, rating FROM workspace")))
        return -1;
    while (query.next()) {
        workspaceIndex.insert(query.value(0).toString(), int(rows.size()));
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toInt(), {}});
    }
    QHash<QString, QPair<int, int>> resourceIndex;
    // Sorting by sequence within a workspace lets the loop simply append to get the stored order.
    if (!query.exec(QStringLiteral("SELECT uid, workspace_id, name, url, user_agent, is_group, sequence FROM "
                                   "resource ORDER BY workspace_id, sequence")))
        return -1;
    while (query.next()) {
        // A resource whose workspace was not loaded gets -1 and is skipped.
        const int w = workspaceIndex.value(query.value(1).toString(), -1);
        if (w < 0)
            continue;
        // The reference stays valid because rows no longer grows after the first loop.
        WorkspaceRow& workspace = rows[w];
        // The size before the append is the index the new entry will get: the third resource of
        // workspace 4 is recorded as 4 and 2.
        resourceIndex.insert(query.value(0).toString(), {w, int(workspace.resources.size())});
        workspace.resources.append({query.value(0).toString(),
                                    query.value(2).toString(),
                                    query.value(3).toString(),
                                    query.value(4).toString(),
                                    query.value(5).toInt() != 0,
                                    query.value(6).toInt(),
                                    {}});
    }
    if (!query.exec(QStringLiteral("SELECT uid, resource_id, name, header FROM header ORDER BY rowid")))
        return -1;
    while (query.next()) {
        // Both indexes come from one lookup, so a header finds its resource without a search; one
        // with no loaded resource is skipped.
        const auto at = resourceIndex.value(query.value(1).toString(), {-1, -1});
        if (at.first < 0)
            continue;
        rows[at.first].resources[at.second].headers.append(
            {query.value(0).toString(), query.value(2).toString(), query.value(3).toString()});
    }
    const qint64 ms = timer.elapsed();
    // A null out is allowed when only the time matters. The result is handed over only here, so a
    // failed select leaves the caller's list untouched.
    if (out)
        *out = rows;
    return ms;
}

} // namespace SettingsDbBaseline
