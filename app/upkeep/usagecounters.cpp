/*
 * Turns two timer ticks into figures for the workspaces and screens that are running at that
 * moment. No list is held: a tick calls the look-ups given to the constructor and visits the
 * running objects of the wanted type. start has to come before the percentages mean anything,
 * since it sets the total they are taken from.
 */
#include "usagecounters.h"

#include "screen.h"
#include "util.h"
#include "workspace.h"

#include <QTimer>

const int UsageCounters::memoryTickMs = 1000;
const int UsageCounters::storageTickMs = 60000;

namespace {
QString memoryText(const QString& head, quint64 used, quint64 total)
{
    // Cut off, not rounded: 512 of 3072 is 16.67 percent and shows as 16. A total of 0, as before
    // start, gives 0 instead of a division by zero.
    const int percent = total == 0 ? 0 : int(double(used) / double(total) * 100.0);
    return QStringLiteral("%1 OCCUPIED MEMORY %2MB/%3%").arg(head).arg(used).arg(percent);
}

// Calls f with every running object of type T in list.
template<typename T, typename F> void forEachRunning(const QVariantList& list, F f)
{
    for (const QVariant& v : list)
        if (T* object = qobject_cast<T*>(v.value<QObject*>()); object && object->isRunning())
            f(object);
}
} // namespace

UsageCounters::UsageCounters(ListLookup workspaces, ListLookup screens, QObject* parent)
    : QObject(parent)
    , m_workspaces(std::move(workspaces))
    , m_screens(std::move(screens))
{
}

void UsageCounters::start()
{
    m_totalRam = quint64(Util::totalRAM());
    // A second start keeps the existing timers and only restarts their intervals, so no tick is
    // connected twice.
    if (!m_memoryTimer) {
        m_memoryTimer = new QTimer(this);
        connect(m_memoryTimer, &QTimer::timeout, this, &UsageCounters::countMemory);
        m_storageTimer = new QTimer(this);
        connect(m_storageTimer, &QTimer::timeout, this, &UsageCounters::countStorage);
    }
    m_memoryTimer->start(memoryTickMs);
    m_storageTimer->start(storageTickMs);
}

QString UsageCounters::workspaceMemoryText(quint64 usedMiB, quint64 totalMiB)
{
    return memoryText(QStringLiteral("WORKSPACES"), usedMiB, totalMiB);
}

QString UsageCounters::screenMemoryText(quint64 usedMiB, quint64 totalMiB)
{
    return memoryText(QStringLiteral("SCREENS"), usedMiB, totalMiB);
}

void UsageCounters::countMemory()
{
    // Copies: a lost browser's restart may change the lists meanwhile.
    quint64 workspacesUsed = 0;
    // A negative figure counts as 0, because cast to quint64 it would wrap round to a huge number.
    forEachRunning<Workspace>(m_workspaces(),
                              [&](Workspace* w) { workspacesUsed += quint64(qMax(0, w->getMemoryUsage())); });
    quint64 screensUsed = 0;
    forEachRunning<Screen>(m_screens(), [&](Screen* s) { screensUsed += quint64(qMax(0, s->getMemoryUsage())); });
    emit memoryCounted(workspaceMemoryText(workspacesUsed, m_totalRam), screenMemoryText(screensUsed, m_totalRam));
}

void UsageCounters::countStorage()
{
    forEachRunning<Workspace>(m_workspaces(), [](Workspace* w) { w->getStorageUsage(); });
    forEachRunning<Screen>(m_screens(), [](Screen* s) { s->getStorageUsage(); });
}
