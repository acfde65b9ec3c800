#pragma once
// What a browser's messages reach beyond its own process: the main window
// and the workspaces, named by their ids. Runtime sees no workspace itself;
// the program's host (ModelHost) answers these.
#include <QByteArray>
#include <QString>

class BrowserHost
{
public:
    virtual ~BrowserHost() = default;

    // "show_main_screen": the main window in front.
    virtual void raiseMainWindow() = 0;
    // Whether a listed workspace has this id.
    virtual bool hasWorkspace(const QString& id) const = 0;
    // "open_workspace": the message goes on to the workspace's browser when
    // that runs and is connected; a workspace not running is shown at the
    // given place.
    virtual void openWorkspaceFromBrowser(const QString& id, const QByteArray& message, int x, int y, int width,
                                          int height) = 0;
    // "start_evidence" and "end_evidence".
    virtual void setWorkspaceAcquiring(const QString& id, bool acquiring) = 0;
    // "close_workspace": the workspace put to sleep.
    virtual void sleepWorkspaceOf(const QString& id) = 0;
    // "workspace_update": the workspace read again from the settings database.
    virtual void reloadWorkspace(const QString& id) = 0;
};
