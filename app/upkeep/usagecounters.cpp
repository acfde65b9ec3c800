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
    const int percent = total == 0 ? 0 : int(double(used) / double(total) * 100.0);
    return QStringLiteral("%1 OCCUPIED MEMORY %2MB/%3%").arg(head).arg(used).arg(percent);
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
    for (const QVariant& v : m_workspaces()) {
        Workspace* workspace = qobject_cast<Workspace*>(v.value<QObject*>());
        if (workspace && workspace->isRunning())
            workspacesUsed += quint64(qMax(0, workspace->getMemoryUsage()));
    }
    quint64 screensUsed = 0;
    for (const QVariant& v : m_screens()) {
        Screen* screen = qobject_cast<Screen*>(v.value<QObject*>());
        if (screen && screen->isRunning())
            screensUsed += quint64(qMax(0, screen->getMemoryUsage()));
    }
    emit memoryCounted(workspaceMemoryText(workspacesUsed, m_totalRam), screenMemoryText(screensUsed, m_totalRam));
}

void UsageCounters::countStorage()
{
    for (const QVariant& v : m_workspaces()) {
        Workspace* workspace = qobject_cast<Workspace*>(v.value<QObject*>());
        if (workspace && workspace->isRunning())
            workspace->getStorageUsage();
    }
    for (const QVariant& v : m_screens()) {
        Screen* screen = qobject_cast<Screen*>(v.value<QObject*>());
        if (screen && screen->isRunning())
            screen->getStorageUsage();
    }
}
