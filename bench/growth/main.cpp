// bench_growth: name look-ups of an import, the splitting of one large
// browser message, adding resources to a large workspace and importing a
// resource list into one, each at two sizes 4x apart; the growth of the median time prints beside the aim of at
// most 4.5x.
//   bench_growth [--runs N]
#include "browserinstance.h"
#include "controller.h"
#include "databasewrapper.h"
#include "exportimport.h"
#include "filesystemutil.h"
#include "objectbase.h"
#include "resource.h"
#include "systemvars.h"
#include "util.h"
#include "workspace.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
struct Splitter : BrowserInstance
{
    using BrowserProcess::SplitState;
    using BrowserProcess::splitUnits;
    using BrowserProcess::Unit;
};

QVariantList objects(int n, const QString& pattern)
{
    QVariantList list;
    for (int i = 0; i < n; ++i) {
        auto* o = new ObjectBase();
        o->setName(pattern.arg(i));
        list << QVariant::fromValue(o);
    }
    return list;
}

double medianMs(int runs, const std::function<qint64()>& once)
{
    QList<qint64> v;
    for (int r = 0; r < runs; ++r)
        v << once();
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2) / 1e6;
}

// An import of n names into a list of n, half of them taken.
qint64 removeDuplicates(int n)
{
    QVariantList existing = objects(n, QStringLiteral("Name %1"));
    QVariantList incoming = objects(n, QStringLiteral("name %1"));
    for (int i = 0; i < n; i += 2)
        incoming[i].value<ObjectBase*>()->setName(QStringLiteral("Other %1").arg(i));
    QElapsedTimer t;
    t.start();
    Util::removeDuplicateNames(existing, incoming);
    const qint64 ns = t.nsecsElapsed();
    Util::freeVariantList(existing);
    Util::freeVariantList(incoming);
    return ns;
}

// One incoming name whose n numbered forms are taken already.
qint64 renameDuplicates(int n)
{
    QVariantList existing = objects(n, QStringLiteral("Alpha (%1)"));
    existing << objects(1, QStringLiteral("Alpha%1")).mid(0, 1);
    existing.last().value<ObjectBase*>()->setName(QStringLiteral("Alpha"));
    QVariantList incoming = objects(1, QStringLiteral("Alpha%1"));
    incoming.first().value<ObjectBase*>()->setName(QStringLiteral("Alpha"));
    QElapsedTimer t;
    t.start();
    Util::renameDuplicateNames(existing, incoming);
    const qint64 ns = t.nsecsElapsed();
    Util::freeVariantList(existing);
    Util::freeVariantList(incoming);
    return ns;
}

// One message of about the given size arriving in 64 KiB pieces.
qint64 splitMessage(int bytes)
{
    QByteArray message = "{\n    \"action\": \"inject\",\n    \"id\": 1,\n    \"data\": \"";
    message += QByteArray(bytes, 'x');
    message += "\"\n}\n";
    QByteArray buffer;
    Splitter::SplitState state;
    int skipped = 0;
    int units = 0;
    QElapsedTimer t;
    t.start();
    for (int at = 0; at < message.size(); at += 64 * 1024) {
        buffer.append(message.mid(at, 64 * 1024));
        units += Splitter::splitUnits(buffer, &skipped, &state).size();
    }
    const qint64 ns = t.nsecsElapsed();
    if (units != 1)
        std::fprintf(stderr, "bench_growth: the message did not come out whole\n");
    return ns;
}
Controller* s_controller = nullptr;

// A new workspace of n resources, stored.
QVariant storedWorkspace(const QString& name, int n)
{
    s_controller->addWorkspace(name, false, QVariant(), QString(), 0, false, false, false, false, 0, 0, false,
                               QString());
    auto* workspace = qobject_cast<Workspace*>(s_controller->workspaces().last().value<QObject*>());
    const QVariant target = QVariant::fromValue(workspace);
    workspace->setIsImporting(true);
    for (int i = 0; i < n; ++i) {
        auto* r = s_controller->createResource(target, false).value<Resource*>();
        r->setName(QStringLiteral("Resource %1").arg(i));
        workspace->addResource(r);
    }
    workspace->setIsImporting(false);
    s_controller->database()->storeWorkspace(workspace);
    return target;
}

// Ten resources added one by one, each at the top under the placeholder, to
// a stored workspace of n; the time is per add.
qint64 addResources(int n)
{
    const int adds = 10;
    const QVariant target = storedWorkspace(QStringLiteral("Bench %1").arg(n), n);
    QList<QVariant> fresh;
    for (int i = 0; i < adds; ++i) {
        const QVariant r = s_controller->createResource(target, false);
        r.value<Resource*>()->setName(QStringLiteral("Added %1").arg(i));
        s_controller->database()->updateResource(r.value<Resource*>());
        fresh << r;
    }
    QElapsedTimer t;
    t.start();
    for (const QVariant& r : std::as_const(fresh))
        s_controller->addResource(target, r, QVariant());
    const qint64 ns = t.nsecsElapsed() / adds;
    s_controller->deleteWorkspace(target);
    return ns;
}

// A resource list of n entries (a group every 20, a third of the names taken)
// imported into a stored workspace of n: every entry's name is checked
// against those in use.
qint64 importResourceList(int n)
{
    const QVariant target = storedWorkspace(QStringLiteral("Import %1").arg(n), n);
    QJsonArray list;
    for (int i = 0; i < n; ++i) {
        if (i % 20 == 0)
            list.append(QJsonObject{{QStringLiteral("n"), QStringLiteral("Group %1").arg(i / 20)},
                                    {QStringLiteral("?"), true}});
        list.append(QJsonObject{{QStringLiteral("n"), i % 3 == 0 ? QStringLiteral("resource %1").arg(i)
                                                                 : QStringLiteral("Imported %1").arg(i)},
                                {QStringLiteral("v"), QStringLiteral("https://bench.example/%1").arg(i)},
                                {QStringLiteral("u"), QString()}});
    }
    const QString path = FileSystemUtil::AppDataDir + QStringLiteral("/list.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(QJsonDocument(list).toJson(QJsonDocument::Compact));
    file.close();
    QElapsedTimer t;
    t.start();
    const int imported = s_controller->exportImport()->doImportCsv(QStringLiteral("file://") + path, target);
    const qint64 ns = t.nsecsElapsed();
    const int expected = n / 20 + n - (n + 2) / 3;
    if (imported != expected)
        std::fprintf(stderr, "bench_growth: imported %d of the list, not %d\n", imported, expected);
    s_controller->deleteWorkspace(target);
    return ns;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A controller on a user folder of its own, with no downloads.
    QTemporaryDir dir;
    FileSystemUtil::UserDataDir = dir.path() + QStringLiteral("/Documents");
    FileSystemUtil::AppDataDir = dir.path();
    SystemVars* vars = SystemVars::GetInstance();
    vars->domain = QStringLiteral("bench.test");
    vars->contentUrl = QStringLiteral("http://127.0.0.1:9/content/");
    QDir().mkpath(FileSystemUtil::getUserFileName(QString()));
    QDir::setCurrent(QStringLiteral(ZARVO_BIN_DIR));
    Controller controller(nullptr, nullptr);
    controller.Init(nullptr);
    s_controller = &controller;

    int runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--runs")
            runs = qMax(1, args[++i].toInt());

    struct Case
    {
        const char* name;
        int small;
        std::function<qint64(int)> run;
    };
    const Case cases[] = {
        {"Util::removeDuplicateNames, import of n into n", 1000, removeDuplicates},
        {"Util::renameDuplicateNames, one name, n taken", 500, renameDuplicates},
        {"BrowserProcess::splitUnits, one message of n bytes", 1024 * 1024, splitMessage},
        {"Controller::addResource, per add into n resources", 500, addResources},
        {"ExportImport::doImportCsv, list of n into n resources", 1000, importResourceList},
    };
    std::printf("median of %d runs; growth for 4x the input (aim <= 4.5)\n", runs);
    for (const Case& c : cases) {
        const double small = medianMs(runs, [&] { return c.run(c.small); });
        const double large = medianMs(runs, [&] { return c.run(4 * c.small); });
        std::printf("  %-52s n=%-8d %9.3f ms   n=%-8d %9.3f ms   growth %.2f\n", c.name, c.small, small, 4 * c.small,
                    large, small > 0 ? large / small : 0.0);
    }
    return 0;
}
