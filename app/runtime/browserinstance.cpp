/*
 * Turns what a browser sends over its local socket into actions. proceessData(), which the base
 * class connects to the socket's readyRead, splits the input with readUnits() and passes each unit
 * to dispatch(). There "+" and "-" move the owner's notification count, "inject" becomes a signal,
 * and the other known actions go to the host.
 */
#include "browserinstance.h"
#include "logruntime.h"

#include "browserhost.h"
#include "browserinstancebase.h"

#include <QDebug>
#include <QLocalSocket>
#include <QPointer>

BrowserInstance::BrowserInstance(BrowserHost* host, BrowserInstanceBase* owner)
    : BrowserProcess(owner)
    , m_host(host)
{
}

void BrowserInstance::proceessData()
{
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    // The sender is no socket when processNewConnection() queued this call, so the current
    // connection is used.
    if (!socket)
        socket = this->socket();
    if (!socket)
        return;
    // A message may stop this workspace and so delete the socket or this
    // object; the rest of the read is then dropped.
    QPointer<BrowserInstance> self(this);
    QPointer<QLocalSocket> guard(socket);
    // An unfinished message stays in the base class's buffer until a later read completes it.
    const QList<Unit> units = readUnits(socket);
    for (const Unit& unit : units) {
        if (!self || !guard)
            return;
        dispatch(socket, unit);
    }
}

void BrowserInstance::dispatch(QLocalSocket*, const Unit& unit)
{
    if (unit.kind != Unit::Json) {
        if (BrowserInstanceBase* o = owner())
            o->setNotificationCount(o->notificationCount() + (unit.kind == Unit::Plus ? 1 : -1));
        return;
    }
    const QJsonObject& msg = unit.object;
    const QString action = msg.value(QStringLiteral("action")).toString();
    if (action == QLatin1String("inject")) {
        // Here the id is a number, 0 if missing; the workspace actions below carry a string.
        emit readyToInject(msg.value(QStringLiteral("id")).toInt(0));
        return;
    }
    if (action == QLatin1String("show_main_screen")) {
        if (m_host)
            m_host->raiseMainWindow();
        return;
    }
    if (action != QLatin1String("start_evidence") && action != QLatin1String("end_evidence")
        && action != QLatin1String("close_workspace") && action != QLatin1String("open_workspace")
        && action != QLatin1String("workspace_update"))
        return;

    const QString id = msg.value(QStringLiteral("id")).toString();
    // A missing or non-string id reads as empty and ends here.
    if (!m_host || id.isEmpty() || !m_host->hasWorkspace(id))
        return;
    // The host gets the original bytes to send on; a missing coordinate or size reads as 0.
    if (action == QLatin1String("open_workspace")) {
        // Opening another workspace is what this message is for.
        m_host->openWorkspaceFromBrowser(
            id, unit.bytes, msg.value(QStringLiteral("x")).toInt(), msg.value(QStringLiteral("y")).toInt(),
            msg.value(QStringLiteral("width")).toInt(), msg.value(QStringLiteral("height")).toInt());
        return;
    }
    // The rest changes a workspace: only the one this browser serves.
    if (workspaceId().isEmpty() || id != workspaceId()) {
        qCWarning(lcRuntime).noquote() << "BrowserInstance::proceessData" << instanceName() << "sent" << action
                                       << "for a workspace it does not serve; ignored";
        return;
    }
    // The host call comes last in each branch because it may delete this object; no member may be
    // touched after it.
    if (action == QLatin1String("start_evidence")) {
        m_host->setWorkspaceAcquiring(id, true);
    } else if (action == QLatin1String("end_evidence")) {
        m_host->setWorkspaceAcquiring(id, false);
    } else if (action == QLatin1String("close_workspace")) {
        m_host->sleepWorkspaceOf(id);
    } else if (action == QLatin1String("workspace_update")) {
        m_host->reloadWorkspace(id);
    }
}
