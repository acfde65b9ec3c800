#pragma once

#include "browserprocess.h"
#include "enum.h"
#include "workspacebase.h"

class BrowserInstance;
class ModelHost;
class WorkspaceView;

// The runtime of one stored workspace: its fields plus the one browser
// process that shows it.
class Workspace : public WorkspaceBase
{
    Q_OBJECT
public:
    // The host answers its browser and view; the parent owns the object.
    Workspace(ModelHost* host, QObject* parent);
    // A stored workspace: starts with the row's id.
    Workspace(ModelHost* host, QObject* parent, const QString& storedId);
    ~Workspace() override;

    void Show(const int& x, const int& y, const int& width, const int& height, const int& footExpanded);
    void Destroy(const Enum::ManageStateAction& action);
    void update(const BrowserProcess::UpdateAction& action);
    // Tells every running browser of the listed workspaces.
    static void updateAll(const QVariantList& workspaces, BrowserProcess::UpdateAction action);
    void initBrowserInstance();
    void startBrowserInstance(const int& isRestored, const bool& footExpanded);
    int getMemoryUsage();
    void getStorageUsage();

    BrowserInstance* browserInstance() const { return m_browserInstance; }
    WorkspaceView* view() const { return m_view; }
    // The view's constructor already starts the browser, which reads the
    // view's geometry: it announces itself before that.
    void attachView(WorkspaceView* view) { m_view = view; }

private:
    // The browser instance and the host's hearing of dropped resources.
    void attach();

    BrowserInstance* m_browserInstance = nullptr;
    ModelHost* m_host = nullptr;
    WorkspaceView* m_view = nullptr;
    // Counts the shows: a clean-up that waits for an old browser to end is
    // dropped when the workspace was shown again meanwhile.
    int m_showCount = 0;
};
