#pragma once

#include <QElapsedTimer>
#include <QObject>

class ModelHost;
class Workspace;

// Exists while a workspace is shown: the geometry and footer flag its browser
// starts with, and the restart of a browser that was lost.
class WorkspaceView : public QObject
{
    Q_OBJECT
public:
    WorkspaceView(ModelHost* host, Workspace* workspace, const int& x, const int& y, const int& width,
                  const int& height, const bool& footExpanded);

    void addBrowser(const bool& restart);
    // Called by the memory poll when the browser is gone: the restart runs
    // from the event loop, never inside the poll, and only once per loss.
    void browserLost();

    int x() const { return m_x; }
    int y() const { return m_y; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool footExpanded() const { return m_footExpanded; }

    // A browser that ends this often in a row, each time within the window
    // below of its start, is left closed.
    static constexpr int MaxQuickRestarts = 3;
    static constexpr int QuickRestartWindowMs = 60000;

private:
    void restartNow();

    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
    ModelHost* m_host = nullptr;
    Workspace* m_workspace = nullptr;
    bool m_footExpanded = false;

    bool m_restartPending = false;
    int m_pendingStartCount = -1;
    int m_quickRestarts = 0;
    QElapsedTimer m_sinceStart;
};
