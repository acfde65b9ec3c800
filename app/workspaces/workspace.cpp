/*
 * Runs the one browser that shows a workspace. Show creates the view, whose construction starts
 * the browser; startBrowserInstance then launches the process from a pool thread, and Destroy ends
 * browser and view. The saved state is created on Show and cleaned up on closing, but not before
 * the browser has ended. The pool task works on copies and guarded pointers, so the workspace may
 * be deleted while it runs.
 */
#include "workspace.h"

#include "browserinstance.h"
#include "filesystemutil.h"
#include "modelhost.h"
#include "processutil.h"
#include "resource.h"
#include "systemvars.h"
#include "workspaceview.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

Workspace::Workspace(ModelHost* host, QObject* parent)
    : WorkspaceBase(parent)
    , m_host(host)
{
    attach();
}

Workspace::Workspace(ModelHost* host, QObject* parent, const QString& storedId)
    : WorkspaceBase(parent, storedId)
    , m_host(host)
{
    attach();
}

void Workspace::attach()
{
    ModelHost* host = m_host;
    // No saved-state check here: a fresh id has no state yet, and a stored
    // workspace is checked once its row has given it its id.
    m_browserInstance = new BrowserInstance(host, this);
    if (host)
        connect(this, &WorkspaceBase::resourceRemoved, this,
                [host](Resource* resource) { host->resourceGone(resource); });
}

Workspace::~Workspace()
{
    // Freed here, while the members and the WorkspaceBase part of this object still exist.
    delete m_view;
    m_view = nullptr;
}

void Workspace::Show(const int& x, const int& y, const int& width, const int& height, const int& footExpanded)
{
    // A second Show makes no second browser: a connected one is told to activate, one that is not
    // connected yet is left alone.
    if (isRunning()) {
        if (m_browserInstance->isConnected()) {
            m_browserInstance->sendMessage(QJsonObject{{QStringLiteral("action"), QStringLiteral("activate")},
                                                       {QStringLiteral("footExpanded"), footExpanded != 0 ? 1 : 0}});
        }
        return;
    }
    // Raised for a real show only, so a clean-up that noted count 2 finds 3 and drops itself.
    ++m_showCount;
    setHasSavedState(ProcessUtil::ManageState(Enum::Create, crc(), true));
    delete m_view;
    m_view = nullptr;
    m_view = new WorkspaceView(m_host, this, x, y, width, height, footExpanded != 0);
    setIsRunning(true);
}

void Workspace::Destroy(const Enum::ManageStateAction& action)
{
    setIsRunning(false);
    m_browserInstance->destroy();
    delete m_view;
    m_view = nullptr;
    if (action == Enum::None)
        return;
    if (action != Enum::Destroy && action != Enum::DeleteState) {
        setHasSavedState(ProcessUtil::ManageState(action, crc(), true));
        return;
    }
    // The browser may still write into its cache folder until it has ended:
    // clean only afterwards, and not when the workspace was shown again.
    setHasSavedState(false);
    const QString id = crc();
    const int shows = m_showCount;
    QPointer<Workspace> self(this);
    // The context is qApp and not this, so the clean-up also runs after the workspace was deleted;
    // the id is a copy for the same reason.
    m_browserInstance->whenEnded(qApp, [self, id, action, shows]() {
        if (self && self->m_showCount != shows)
            return;
        const bool state = ProcessUtil::ManageState(action, id, true);
        if (self)
            self->setHasSavedState(state);
    });
}

void Workspace::updateAll(const QVariantList& workspaces, BrowserProcess::UpdateAction action)
{
    for (const QVariant& v : workspaces)
        if (Workspace* workspace = qobject_cast<Workspace*>(v.value<QObject*>()))
            workspace->update(action);
}

void Workspace::update(const BrowserProcess::UpdateAction& action)
{
    if (m_view)
        m_browserInstance->update(action);
}

void Workspace::initBrowserInstance()
{
    m_browserInstance->setInstanceName(QStringLiteral("ws: %1").arg(name()));
    m_browserInstance->setWorkspaceId(id());
    m_browserInstance->StartServer(SystemVars::GetInstance()->domain);
}

void Workspace::startBrowserInstance(const int& isRestored, const bool& footExpanded)
{
    if (!m_view)
        return;
    // Everything the task needs is taken here; the task itself reads no
    // object that a stop or a delete could free.
    const ProcessUtil::LaunchSpec spec =
        ProcessUtil::prepareLaunch(this, nullptr, m_browserInstance, isRestored, true, m_view->x(), m_view->y(),
                                   m_view->width(), m_view->height(), footExpanded);
    const QPointer<BrowserInstance> instance(m_browserInstance);
    const QPointer<Workspace> self(this);
    // Waiting, launching and measuring the folder happen off the calling thread. The result goes
    // back through the queue of qApp, so the workspace is changed on the application's thread.
    QThreadPool::globalInstance()->start([spec, instance, self]() {
        QThread::msleep(100);
        ProcessUtil::launch(spec, instance);
        const QString cacheDir = FileSystemUtil::GetCacheDirectory(spec.crc, true);
        const qint64 size = FileSystemUtil::getDirSize(cacheDir);
        QMetaObject::invokeMethod(
            qApp,
            [self, size]() {
                // Whole megabytes, rounded down: 5767168 bytes show as 5MB.
                if (self)
                    self->setStorageUsage(QStringLiteral("%1MB").arg(size / 1048576));
            },
            Qt::QueuedConnection);
    });
}

int Workspace::getMemoryUsage()
{
    quint64 bytes = 0;
    // A failed reading counts as a lost browser only while there is a view; a workspace that is
    // not shown has none to lose.
    if (!m_browserInstance->MemUsage(bytes) && m_view)
        m_view->browserLost();
    // Shifting by 20 bits divides by 1048576 and drops the rest: 157286400 bytes give 150.
    const int mib = int(bytes >> 20);
    setMemoryUsage(QStringLiteral("%1MB").arg(mib));
    return mib;
}

void Workspace::getStorageUsage()
{
    // Measured on the calling thread, so a large cache folder holds the caller until it is summed
    // up.
    const qint64 size = FileSystemUtil::getDirSize(m_browserInstance->cacheDir());
    setStorageUsage(QStringLiteral("%1MB").arg(size / 1048576));
}
