// bench_growth: name look-ups of an import and the splitting of one large
// browser message, each at two sizes 4x apart; the growth of the median
// time prints beside the aim of at most 4.5x.
//   bench_growth [--runs N]
#include "browserinstance.h"
#include "objectbase.h"
#include "util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
struct Splitter : BrowserInstance {
    using BrowserProcess::SplitState;
    using BrowserProcess::splitUnits;
    using BrowserProcess::Unit;
};

QVariantList objects(int n, const QString &pattern)
{
    QVariantList list;
    for (int i = 0; i < n; ++i) {
        auto *o = new ObjectBase();
        o->setName(pattern.arg(i));
        list << QVariant::fromValue(o);
    }
    return list;
}

double medianMs(int runs, const std::function<qint64()> &once)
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
        incoming[i].value<ObjectBase *>()->setName(QStringLiteral("Other %1").arg(i));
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
    existing.last().value<ObjectBase *>()->setName(QStringLiteral("Alpha"));
    QVariantList incoming = objects(1, QStringLiteral("Alpha%1"));
    incoming.first().value<ObjectBase *>()->setName(QStringLiteral("Alpha"));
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
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--runs")
            runs = qMax(1, args[++i].toInt());

    struct Case {
        const char *name;
        int small;
        std::function<qint64(int)> run;
    };
    const Case cases[] = {
        {"Util::removeDuplicateNames, import of n into n", 1000, removeDuplicates},
        {"Util::renameDuplicateNames, one name, n taken", 500, renameDuplicates},
        {"BrowserProcess::splitUnits, one message of n bytes", 1024 * 1024, splitMessage},
    };
    std::printf("median of %d runs; growth for 4x the input (aim <= 4.5)\n", runs);
    for (const Case &c : cases) {
        const double small = medianMs(runs, [&] { return c.run(c.small); });
        const double large = medianMs(runs, [&] { return c.run(4 * c.small); });
        std::printf("  %-52s n=%-8d %9.3f ms   n=%-8d %9.3f ms   growth %.2f\n", c.name, c.small, small, 4 * c.small,
                    large, small > 0 ? large / small : 0.0);
    }
    return 0;
}
