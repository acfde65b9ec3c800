// bench_startup: the time from starting zarvo until its main window has
// registered with the controller, and the program's resident memory then,
// with an empty settings database and with 1000 and 5000 workspaces of 20
// resources and 100 screens. Each case runs in a private copy of the program's folder
// against the services stand-in, several times in turn; the medians print.
//   bench_startup [--runs N] [--bin DIR]
#include "databasewrapper.h"
#include "resource.h"
#include "screen.h"
#include "settingsdbbaseline.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {
// Both values stay -1 until the main window has been seen, and runOnce returns them as they are
// when it stops early. main tests ms < 0 to tell a failed run from a measured one.
struct Figures
{
    qint64 ms = -1;
    qint64 rssKiB = -1;
};

// Copies the files under from into to, rebuilding their relative paths. The prefix test runs on
// the relative path, so it drops bench_ names at the top level but not deeper ones. The first file
// that cannot be copied ends the walk with false and leaves a partial copy behind; an existing
// target counts as such a failure, because QFile::copy does not overwrite.
bool copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString rel = QDir(from).relativeFilePath(file);
        if (rel.startsWith(QLatin1String("bench_")))
            continue;
        const QString target = to + "/" + rel;
        // QFile::copy does not create folders, so the target's parent must exist first.
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(file, target))
            return false;
        QFile::setPermissions(target, QFile::permissions(file));
    }
    return true;
}

// Reads the VmRSS line of /proc/PID/status. From "VmRSS:   123456 kB" the first six characters are
// cut, the rest is trimmed and the first word gives 123456. The result is -1 when the file cannot
// be opened or has no such line, as when the process is gone.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The settings database of one case, written before the program starts.
bool fillDatabase(const QString& path, int workspaces, int screens)
{
    {
        DatabaseWrapper schema(path);
        if (!schema.isValid())
            return false;
        // The empty case keeps the database just as DatabaseWrapper leaves it, with no rows added.
        if (workspaces == 0)
            return true;
        const QList<SettingsDbBaseline::WorkspaceRow> rows = SettingsDbBaseline::makeRows(workspaces, 20, 2);
        {
            // The inner block makes the db handle go out of scope before removeDatabase, which
            // warns about a connection still in use otherwise.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(path);
            if (!db.open() || SettingsDbBaseline::store(db, rows) < 0)
                return false;
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
        schema.beginTransaction();
        for (int s = 0; s < screens; ++s) {
            Screen screen(nullptr);
            screen.setName(QStringLiteral("Screen %1").arg(s));
            screen.setCurrentLayout(QStringLiteral("four"));
            QList<Resource*> cells;
            for (int c = 0; c < 4; ++c) {
                // Cells walk through the workspaces in order: screen 3 takes rows 12 to 15. 100
                // screens need 400 workspaces, so at 1000 or 5000 the modulo does not wrap and no
                // two cells share one.
                const auto& w = rows.at((s * 4 + c) % rows.size());
                auto* r = new Resource;
                // A bare Resource carrying an existing id stands for the second resource of that
                // workspace, so the rows need at least two resources.
                r->setId(w.resources.at(1).uid);
                cells << r;
                screen.setCellResource(QStringLiteral("four"), c, r);
            }
            schema.updateScreen(&screen);
            // The screen was given plain pointers, so the cells are freed after updateScreen has
            // run and not before.
            qDeleteAll(cells);
        }
        schema.commitTransaction();
    }
    return true;
}

// One cold start in a throwaway folder: copy the program, point its config at the local services,
// fill the database, start it and poll its log until the main window is reported. Copying and
// filling happen before the timer starts, so they do not count. The temporary folder goes away
// when the function returns.
Figures runOnce(const QString& bin, const QString& servicesBase, int workspaces, int screens)
{
    Figures f;
    QTemporaryDir dir;
    const QString app = dir.path() + "/app";
    const QString home = dir.path() + "/home";
    if (!copyFolder(bin, app))
        return f;
    QFile configFile(app + "/jsons/config.json");
    if (!configFile.open(QIODevice::ReadOnly))
        return f;
    QJsonObject config = QJsonDocument::fromJson(configFile.readAll()).object();
    configFile.close();
    // The domain names both the documents folder that gets the database and the home folder where
    // the log is looked for, so it is read before the config is rewritten.
    const QString domain = config.value("domain").toString();
    config["content_host"] = servicesBase;
    config["connectivity_url"] = servicesBase + "/";
    if (!configFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return f;
    configFile.write(QJsonDocument(config).toJson());
    configFile.close();

    const QString user = home + "/Documents/" + domain;
    QDir().mkpath(user);
    QDir().mkpath(dir.path() + "/tmp");
    if (!fillDatabase(user + "/db.sqlite", workspaces, screens)) {
        std::fprintf(stderr, "bench_startup: cannot fill the database\n");
        return f;
    }

    QProcess zarvo;
    // Starts from the caller's environment so that things like PATH survive, then moves home,
    // documents, temporary and runtime folders into the private directory. XDG_DOCUMENTS_DIR has
    // to agree with the folder db.sqlite was written to above.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("TMPDIR", dir.path() + "/tmp");
    env.insert("XDG_DOCUMENTS_DIR", home + "/Documents");
    env.insert("XDG_RUNTIME_DIR", dir.path() + "/tmp");
    env.insert("MOVAN_LOG", "1");
    // Chromium refuses to start as root with its sandbox on.
    if (::geteuid() == 0)
        env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // A platform chosen by the caller wins; offscreen lets the bench run without a display.
    if (!env.contains("QT_QPA_PLATFORM"))
        env.insert("QT_QPA_PLATFORM", "offscreen");
    zarvo.setProcessEnvironment(env);
    zarvo.setWorkingDirectory(app);
    // Nothing reads the child's output during the polling loop, so a pipe could fill up and stall
    // it; the null device cannot.
    zarvo.setStandardErrorFile(QProcess::nullDevice());
    zarvo.setStandardOutputFile(QProcess::nullDevice());

    const QString logDir = home + "/" + domain + "/log";
    QElapsedTimer timer;
    // Started just before the process, so launching it is part of the measured time.
    timer.start();
    // RESTART=1 skips the single-instance lock: runs follow each other quickly.
    zarvo.start(app + "/zarvo", {QStringLiteral("RESTART=1")});
    if (!zarvo.waitForStarted(10000))
        return f;
    // Polls every 5 ms for at most 120 s, which makes the time late by up to about one pause plus
    // one read of the log.
    while (timer.elapsed() < 120000 && zarvo.state() == QProcess::Running) {
        const QStringList logs = QDir(logDir).entryList({"*-main-log.txt"}, QDir::Files);
        if (!logs.isEmpty()) {
            QFile log(logDir + "/" + logs.first());
            if (log.open(QIODevice::ReadOnly)
                && log.readAll().contains("Controller::setWindow main window registered")) {
                // The time is taken before the memory, so reading /proc does not add to it.
                f.ms = timer.elapsed();
                f.rssKiB = residentKiB(zarvo.processId());
                break;
            }
        }
        QThread::msleep(5);
    }
    if (f.ms < 0)
        std::fprintf(stderr, "bench_startup: no main window (exit %d)\n", zarvo.exitCode());
    zarvo.kill();
    zarvo.waitForFinished(5000);
    return f;
}

// Sorts its own copy and takes the middle: 310, 290, 305 gives 305. An even count gives the upper
// of the two middle values, and an empty list gives -1.
qint64 median(QList<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? -1 : v.at(v.size() / 2);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 3;
    QString bin = QStringLiteral(ZARVO_BIN_DIR);
    const QStringList args = app.arguments();
    // The bound i + 1 < size guarantees that a value follows the option, so a trailing --runs or
    // --bin is ignored. A count that is not a number becomes 0 and is raised to 1.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs")
            runs = qMax(1, args[++i].toInt());
        else if (args[i] == "--bin")
            bin = args[++i];
    }

    QTemporaryDir servicesData;
    QProcess services;
    services.start(bin + "/zarvo-services", {"--port", "0", "--data-dir", servicesData.path()});
    QByteArray out;
    // The line may arrive in pieces, so output is gathered until a newline; the loop also ends
    // when 10 s pass without output. "PORT 43121" then yields 43121 below.
    while (!out.contains('\n') && services.waitForReadyRead(10000))
        out += services.readAllStandardOutput();
    if (!out.startsWith("PORT ")) {
        std::fprintf(stderr, "bench_startup: the services stand-in did not start\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(out.mid(5, out.indexOf('\n') - 5).trimmed().toInt());

    const int sizes[] = {1000, 5000};
    QList<qint64> emptyMs, emptyRss;
    QList<qint64> largeMs[2], largeRss[2];
    // The three cases take turns within a round, so a slow drift in machine load touches them all
    // instead of one.
    for (int r = 0; r < runs; ++r) {
        const Figures e = runOnce(bin, base, 0, 0);
        Figures l[2];
        for (int c = 0; c < 2; ++c)
            l[c] = runOnce(bin, base, sizes[c], 100);
        if (e.ms < 0 || l[0].ms < 0 || l[1].ms < 0) {
            services.kill();
            services.waitForFinished(5000);
            return 1;
        }
        emptyMs << e.ms;
        emptyRss << e.rssKiB;
        for (int c = 0; c < 2; ++c) {
            largeMs[c] << l[c].ms;
            largeRss[c] << l[c].rssKiB;
        }
    }
    services.kill();
    services.waitForFinished(5000);

    const qint64 em = median(emptyMs);
    // KiB to MiB by whole division, so the fraction is dropped.
    const qint64 er = median(emptyRss) / 1024;
    std::printf("start-up until the main window, median of %d runs\n", runs);
    std::printf("  empty database:                      %6lld ms  %5lld MiB resident\n", em, er);
    for (int c = 0; c < 2; ++c) {
        const qint64 lm = median(largeMs[c]), lr = median(largeRss[c]) / 1024;
        std::printf("  %4d workspaces x 20, 100 screens:   %6lld ms  %5lld MiB resident\n", sizes[c], lm, lr);
        std::printf("    large / empty time: %.2f (aim <= 1.30)   memory difference: %lld MiB (aim <= 100)\n",
                    em > 0 ? double(lm) / double(em) : 0.0, lr - er);
    }
    return 0;
}
