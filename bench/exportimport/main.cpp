// bench_exportimport: export of 1000 workspaces of 20 resources, 100 screens
// and 50 proxies into a ".bex" file and its import into an empty user
// folder, against the plain-SQL store of the same workspace rows.
#include "controller.h"
#include "databasewrapper.h"
#include "exportimport.h"
#include "filesystemutil.h"
#include "proxy.h"
#include "resource.h"
#include "screen.h"
#include "settingsdbbaseline.h"
#include "systemvars.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {
// The same text goes into SystemVars and into the paths built by useFolder and userDb, so all
// three have to keep using this one constant.
const QString kDomain = QStringLiteral("bench.test");

// Points the static folders of FileSystemUtil at a root. It has to run before userDb is called or
// a Controller is created for that root, because both depend on the folders set at that moment.
void useFolder(const QString& root)
{
    FileSystemUtil::UserDataDir = root + "/Documents";
    FileSystemUtil::AppDataDir = root;
    // SQLite creates a missing database file but not a missing directory, so the folder is made
    // here.
    QDir().mkpath(FileSystemUtil::UserDataDir + "/" + kDomain);
}

QString userDb()
{
    return FileSystemUtil::UserDataDir + "/" + kDomain + "/" + FileSystemUtil::DatabaseFileName;
}

// Builds the source database in two steps: workspaces over a raw connection, then proxies and
// screens through the wrapper. Returns false if opening, storing or the final commit fails.
bool fill(const QString& path, const QList<SettingsDbBaseline::WorkspaceRow>& rows)
{
    // The wrapper comes first because store only inserts and needs the tables to exist.
    DatabaseWrapper schema(path);
    {
        // The inner block ends the life of this handle before removeDatabase, since Qt warns about
        // removing a connection that is still in use. store has committed by then, so the
        // wrapper's transaction below does not compete for the write lock.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        if (!db.open() || SettingsDbBaseline::store(db, rows) < 0)
            return false;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    schema.beginTransaction();
    for (int p = 0; p < 50; ++p) {
        Proxy proxy(QStringLiteral("10.0.%1.1").arg(p), QStringLiteral("3128"));
        proxy.setName(QStringLiteral("Proxy %1").arg(p));
        schema.updateProxy(&proxy);
    }
    for (int s = 0; s < 100; ++s) {
        Screen screen(nullptr);
        screen.setName(QStringLiteral("Screen %1").arg(s));
        screen.setCurrentLayout(QStringLiteral("four"));
        QList<Resource*> cells;
        for (int c = 0; c < 4; ++c) {
            auto* r = new Resource;
            // Cells refer to stored resources by id alone. Index 1 is the first entry that is not
            // a group, so the rows need at least two resources per workspace. Screen 2, cell 3
            // takes workspace 11; the remainder keeps the index in range for shorter lists.
            r->setId(rows.at((s * 4 + c) % rows.size()).resources.at(1).uid);
            cells << r;
            screen.setCellResource(QStringLiteral("four"), c, r);
        }
        schema.updateScreen(&screen);
        // The screen was given bare pointers, so the cells may be freed only after updateScreen
        // has run.
        qDeleteAll(cells);
    }
    return schema.commitTransaction();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    SystemVars* vars = SystemVars::GetInstance();
    vars->domain = kDomain;
    vars->contentUrl = QStringLiteral("http://127.0.0.1:9/content/"); // no downloads
    QDir::setCurrent(QStringLiteral(ZARVO_BIN_DIR));

    // Makes 20,000 resources and 40,000 headers; the same rows feed the baseline and the source
    // database.
    const QList<SettingsDbBaseline::WorkspaceRow> rows = SettingsDbBaseline::makeRows(1000, 20, 2);

    // Baseline: the same workspace rows written with plain SQL.
    qint64 baseline = -1;
    {
        const QString path = dir.path() + "/baseline.sqlite";
        {
            DatabaseWrapper schema(path);
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline"));
            db.setDatabaseName(path);
            // If opening or storing fails, baseline stays negative and the ratio line at the end
            // is left out.
            if (db.open())
                baseline = SettingsDbBaseline::store(db, rows);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("baseline"));
    }

    useFolder(dir.path() + "/source");
    if (!fill(userDb(), rows)) {
        std::fprintf(stderr, "bench_exportimport: cannot fill the source database\n");
        return 1;
    }
    const QString bex = dir.path() + "/all.bex";
    qint64 exportMs = -1;
    {
        auto source = std::make_unique<Controller>(nullptr, nullptr);
        source->Init(nullptr);
        source->exportImport()->checkAll(true);
        // The clock starts after Init and checkAll, so loading the source is not counted as export
        // time.
        QElapsedTimer t;
        t.start();
        source->exportImport()->doExport(QStringLiteral("file://") + bex);
        exportMs = t.elapsed();
        std::printf("source: %d workspaces, %d screens, %d proxies\n", int(source->workspaces().size()),
                    int(source->screens().size()), int(source->proxies().size()));
    }

    useFolder(dir.path() + "/target");
    int imported = 0;
    qint64 importMs = -1;
    {
        // The source controller is gone by now, and this one is created only after the folders
        // were switched, so it starts on the empty target.
        auto target = std::make_unique<Controller>(nullptr, nullptr);
        target->Init(nullptr);
        QElapsedTimer t;
        t.start();
        imported = target->exportImport()->doImport(QStringLiteral("file://") + bex);
        importMs = t.elapsed();
    }

    std::printf("export: %lld ms (%lld KiB file)\n", exportMs, QFileInfo(bex).size() / 1024);
    std::printf("import: %lld ms, %d objects\n", importMs, imported);
    std::printf("plain-SQL store of the same workspace rows: %lld ms\n", baseline);
    if (baseline > 0)
        std::printf("ratio export/baseline %.2f, import/baseline %.2f (aim: import <= 3)\n",
                    double(exportMs) / baseline, double(importMs) / baseline);
    // 1000 workspaces, 100 screens and 50 proxies make 1150. The exit code depends on this count
    // and not on the times.
    return imported == 1150 ? 0 : 1;
}
