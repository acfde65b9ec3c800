// How the program's reads and writes of the settings file fare while a
// browser writes the same file, in each journal mode: nothing else writing
// (the baseline), a browser holding its write transaction past the 5 s wait,
// a browser writing most of the time (40 ms held, 10 ms free) and one
// writing now and then (10 ms held, 40 ms free). One line per mode, writer
// and operation: how many ran, how many failed, mean and longest time.
#include "resource.h"
#include "workspacebase.h"
#include "zarvodatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cstdio>

namespace {

// The browser: its own connection, a 5 s wait and the journal the file has.
class BrowserWriter : public QThread
{
public:
    enum Kind {
        Holds,
        Busy,
        Bursts
    };
    BrowserWriter(const QString& path, Kind kind)
        : m_path(path)
        , m_kind(kind)
    {
    }
    std::atomic<bool> stop{false};
    std::atomic<bool> holding{false};
    std::atomic<int> commits{0};

protected:
    void run() override
    {
        const QString name = QStringLiteral("browser-writer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(m_path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
            db.open();
            QSqlQuery q(db);
            int n = 0;
            while (!stop) {
                if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
                    msleep(5);
                    continue;
                }
                q.exec(QStringLiteral("UPDATE header SET header = '%1'").arg(++n));
                holding = true;
                if (m_kind == Holds) {
                    while (!stop)
                        msleep(5);
                } else {
                    msleep(m_kind == Busy ? 40 : 10);
                }
                q.exec(QStringLiteral("COMMIT"));
                ++commits;
                holding = false;
                msleep(m_kind == Busy ? 10 : 40);
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QString m_path;
    Kind m_kind;
};

struct Figures
{
    int runs = 0;
    int failed = 0;
    qint64 totalMs = 0;
    qint64 maxMs = 0;
    void add(bool ok, qint64 ms)
    {
        ++runs;
        failed += ok ? 0 : 1;
        totalMs += ms;
        maxMs = qMax(maxMs, ms);
    }
};

void line(const char* mode, const char* writer, const char* op, const Figures& f)
{
    std::printf("%-7s %-8s %-6s %5d %7d %9.1f %8lld\n", mode, writer, op, f.runs, f.failed,
                f.runs ? double(f.totalMs) / f.runs : 0.0, static_cast<long long>(f.maxMs));
    std::fflush(stdout);
}

void seed(ZarvoDatabase& db, WorkspaceBase& workspace)
{
    workspace.setName(QStringLiteral("W"));
    for (int i = 0; i < 20; ++i) {
        auto* resource = new Resource;
        resource->setName(QStringLiteral("R%1").arg(i));
        resource->setValue(QStringLiteral("https://r%1.example/").arg(i));
        for (int h = 0; h < 2; ++h) {
            auto* header = new ObjectBase(resource);
            header->setName(QStringLiteral("X-%1").arg(h));
            header->setValue(QStringLiteral("1"));
            resource->addHeader(header);
        }
        workspace.addResource(resource);
    }
    db.storeWorkspace(&workspace);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-critical}%{message}%{endif}"));
    std::printf("%-7s %-8s %-6s %5s %7s %9s %8s\n", "journal", "browser", "op", "runs", "failed", "mean_ms", "max_ms");
    for (const char* mode : {"delete", "wal"}) {
        for (const char* writer : {"none", "holds", "busy", "bursts"}) {
            QTemporaryDir dir;
            const QString path = dir.path() + QStringLiteral("/db.sqlite");
            ZarvoDatabase db(path);
            QSqlQuery(db.connection()).exec(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(mode)));
            WorkspaceBase workspace;
            seed(db, workspace);
            Resource* resource = workspace.resources().value(1).value<Resource*>();

            std::unique_ptr<BrowserWriter> browser;
            if (qstrcmp(writer, "none") != 0) {
                browser = std::make_unique<BrowserWriter>(path, qstrcmp(writer, "holds") == 0 ? BrowserWriter::Holds
                                                                                              : BrowserWriter::Bursts);
                browser->start();
                while (!browser->holding)
                    QThread::msleep(1);
            }
            // A held lock costs a full wait per failure: a few runs tell.
            const int runs = qstrcmp(writer, "holds") == 0 ? 3 : 40;
            Figures reads, writes;
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer timer;
                timer.start();
                const bool read = db.loadWorkspaceResources(&workspace);
                reads.add(read, timer.elapsed());
                timer.restart();
                resource->setUserAgent(QStringLiteral("agent %1").arg(i));
                const bool written = db.updateResource(resource);
                writes.add(written, timer.elapsed());
                resource = workspace.resources().value(1).value<Resource*>();
            }
            if (browser) {
                browser->stop = true;
                browser->wait();
            }
            line(mode, writer, "read", reads);
            line(mode, writer, "write", writes);
        }
    }
    return 0;
}
