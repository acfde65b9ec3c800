#include "workspaceview.h"
#include "logworkspaces.h"

#include "browserinstance.h"
#include "modelhost.h"
#include "telemetry.h"
#include "workspace.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

WorkspaceView::WorkspaceView(ModelHost* host, Workspace* workspace, const int& x, const int& y, const int& width,
                             const int& height, const bool& footExpanded)
    : QObject(nullptr)
    , m_x(x)
    , m_y(y)
    , m_width(width)
    , m_height(height)
    , m_host(host)
    , m_workspace(workspace)
    , m_footExpanded(footExpanded)
{
    m_workspace->setRating(m_workspace->rating() + 1);
    if (m_host)
        m_host->workspaceRated(m_workspace);
    m_workspace->attachView(this);
    m_workspace->initBrowserInstance();
    addBrowser(false);
}

void WorkspaceView::addBrowser(const bool& restart)
{
    if (restart && m_host && m_host->telemetry()) {
        // The reply is awaited in a local event loop: this view may be gone
        // by the time it returns.
        QPointer<WorkspaceView> self(this);
        m_host->telemetry()->send(Enums::TabCrash, QString(), QStringLiteral("workspace"), QString(), false);
        if (!self)
            return;
    }
    m_pendingStartCount = m_workspace->browserInstance()->startCount();
    m_sinceStart.start();
    m_workspace->startBrowserInstance(restart ? 1 : 0, m_footExpanded);
}

void WorkspaceView::browserLost()
{
    // One restart per loss: while one is queued, or its child has not been
    // started yet, the poll keeps seeing the old one.
    if (m_restartPending || m_workspace->browserInstance()->startCount() == m_pendingStartCount)
        return;
    m_restartPending = true;
    QPointer<WorkspaceView> self(this);
    QTimer::singleShot(0, this, [self]() {
        if (self)
            self->restartNow();
    });
}

void WorkspaceView::restartNow()
{
    BrowserInstance* instance = m_workspace->browserInstance();
    if (m_sinceStart.isValid() && m_sinceStart.elapsed() < QuickRestartWindowMs)
        ++m_quickRestarts;
    else
        m_quickRestarts = 1;
    if (m_quickRestarts > MaxQuickRestarts) {
        qCWarning(lcWorkspaces).noquote()
            << "WorkspaceView::addBrowser the browser of" << instance->instanceName() << "ended" << MaxQuickRestarts
            << "times in a row soon after its start; it is left closed";
        // Stopping deletes this view: leave through the workspace.
        Workspace* workspace = m_workspace;
        workspace->Destroy(Enum::None);
        return;
    }
    qCInfo(lcWorkspaces).noquote() << "WorkspaceView::addBrowser restarting the lost browser of"
                                   << instance->instanceName();
    QPointer<WorkspaceView> self(this);
    addBrowser(true);
    if (self)
        m_restartPending = false;
}
