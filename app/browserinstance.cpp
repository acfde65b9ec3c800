/*
 * Takes the units read from a browser's local socket and passes them to dispatch in order; here
 * dispatch does nothing with them and findWorkspace answers null.
 */
#include "browserinstance.h"

#include <QLocalSocket>

BrowserInstance::BrowserInstance(Controller* controller, BrowserInstanceBase* owner)
    : BrowserProcess(owner)
    , m_controller(controller)
{
}

void BrowserInstance::proceessData()
{
    // sender() is null when no signal made the call; the process's own socket then stands in.
    auto* socket = qobject_cast<QLocalSocket*>(sender());
    if (!socket)
        socket = this->socket();
    if (!socket)
        return;
    const QList<Unit> units = readUnits(socket);
    for (const Unit& unit : units)
        dispatch(socket, unit);
}

void BrowserInstance::dispatch(QLocalSocket*, const Unit&)
{
}

Workspace* BrowserInstance::findWorkspace(const QString&) const
{
    return nullptr;
}
