#pragma once

#include "browserinstancebase.h"
#include "browserprocess.h"
#include "enum.h"
#include "resource.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class BrowserInstance;
class ModelHost;
class ScreenView;

// A named arrangement of one to four browser panes. Holds the cells of all
// eight layouts side by side, so switching the layout and back brings the
// earlier assignment back. While open it owns one browser instance per pane
// and its window.
class Screen : public BrowserInstanceBase
{
    Q_OBJECT
    Q_PROPERTY(
        bool screenListExpanded READ screenListExpanded WRITE setScreenListExpanded NOTIFY screenListExpandedChanged)
    Q_PROPERTY(bool isSaved READ isSaved WRITE setIsSaved NOTIFY isSavedChanged)
    Q_PROPERTY(QString currentLayout READ currentLayout WRITE setCurrentLayout NOTIFY currentLayoutChanged)
    Q_PROPERTY(int logoType READ logoType WRITE setLogoType NOTIFY logoTypeChanged)
    Q_PROPERTY(Resource* resource0 READ resource0 WRITE setResource0 NOTIFY resource0Changed)
    Q_PROPERTY(Resource* resource1 READ resource1 WRITE setResource1 NOTIFY resource1Changed)
    Q_PROPERTY(Resource* resource2 READ resource2 WRITE setResource2 NOTIFY resource2Changed)
    Q_PROPERTY(Resource* resource3 READ resource3 WRITE setResource3 NOTIFY resource3Changed)

public:
    explicit Screen(ModelHost* host, QObject* parent = nullptr);
    ~Screen() override;

    // The eight layout key names, and the cell count of one (0 for a name
    // that is no layout).
    static QStringList layoutNames();
    static int cellCount(const QString& layout);

    bool screenListExpanded() const { return m_screenListExpanded; }
    void setScreenListExpanded(bool expanded);
    bool isSaved() const { return m_isSaved; }
    void setIsSaved(bool saved);
    QString currentLayout() const { return m_currentLayout; }
    // Always signals, also for the same name or a name that is no layout.
    void setCurrentLayout(const QString& name);
    int logoType() const { return m_logoType; }
    void setLogoType(int type);

    Resource* resource0() const { return currentResource(0); }
    Resource* resource1() const { return currentResource(1); }
    Resource* resource2() const { return currentResource(2); }
    Resource* resource3() const { return currentResource(3); }
    void setResource0(Resource* resource);
    void setResource1(Resource* resource);
    void setResource2(Resource* resource);
    void setResource3(Resource* resource);
    // resourceN for n 0..3 (others: resource3), as the cells address them.
    Resource* resourceAt(int index) const;

    // Direct cell access for storage; a cell of the current layout also sets
    // its resource0..3, as setCell does. Out-of-range indexes and unknown
    // layouts read null and write nothing.
    Resource* cellResource(const QString& layout, int index) const;
    void setCellResource(const QString& layout, int index, Resource* resource);
    // A stored cell whose workspace has not read its list yet: it holds the
    // ids and finds its resource when first asked for, so a start does not
    // read every workspace a screen names.
    void setCellReference(const QString& layout, int index, const QString& resourceId, WorkspaceBase* workspace);
    // The id a cell stores: that of its resource, or the stored one while
    // that resource cannot be looked up yet (a cell never read is not empty).
    QString cellResourceId(const QString& layout, int index) const;

    // One cell: its resource once found, or the ids to find it by. Guarded:
    // a resource freed elsewhere reads as an empty cell, never as a dangling
    // pointer.
    struct Cell
    {
        QString id;
        QPointer<WorkspaceBase> workspace;
        QPointer<Resource> resource;
        bool found = true;
        bool sameAs(const Cell& other) const;
    };
    // A cell as it is, and put back as it was (a change the settings file
    // refused); an unknown layout or index reads an empty cell and takes nothing.
    Cell cellState(const QString& layout, int index) const;
    void restoreCell(const QString& layout, int index, const Cell& cell);

    void Show(ModelHost* host, Screen* from);
    void hide();
    void Destroy(Enum::ManageStateAction action);
    // Every cell of the current layout holds a resource. Invokable: the screen
    // editor checks it before a reload closes the screen.
    Q_INVOKABLE bool Validate() const;
    void initBrowserInstances();
    // Starts the browser of a pane. Called on the GUI thread once the pane's
    // pool task has done its waiting (restart telemetry, the start pause).
    void startBrowserInstance(int pane, QObject* host, int controlIndex, Resource* resource, int isRestored);
    void getStorageUsage();
    int getMemoryUsage();
    void update(BrowserProcess::UpdateAction action);
    void resourceDeleted(Resource* resource);
    void markWorkspacesForExport();

    ScreenView* window() const;
    QList<BrowserInstance*> browserInstances() const { return m_instances; }
    BrowserInstance* browserInstance(int pane) const;

public slots:
    void setCell(int index, QString id);
    void save();
    void showToolBox();
    void showFooter();
    void hideFooter();

signals:
    void screenListExpandedChanged();
    void currentLayoutChanged();
    void resource0Changed();
    void resource1Changed();
    void resource2Changed();
    void resource3Changed();
    void isSavedChanged();
    void logoTypeChanged();

private:
    void setResourceAt(int index, Resource* resource);
    void emitResourceChanged(int index);
    void paneReady(BrowserInstance* instance, int windowId);
    void panesEnded();

    struct PaneTarget
    {
        QPointer<QObject> host;
        int controlIndex = 0;
    };

    static Cell cellOf(Resource* resource);
    // Finds the resource of a cell that has only its ids; null while its
    // workspace's list cannot be read (the ids stay for the next ask).
    Resource* lookUp(Cell& cell) const;
    void setCurrentCell(int index, const Cell& cell);
    Resource* currentResource(int index) const;

    mutable QHash<QString, QVector<Cell>> m_cells;
    bool m_screenListExpanded = false;
    bool m_isSaved = true;
    int m_logoType = 0;
    mutable Cell m_resource[4];
    mutable QMetaObject::Connection m_resourceWatch[4];
    QString m_currentLayout;
    QList<BrowserInstance*> m_instances;
    // Where each instance's window goes on its latest start; its report is
    // connected once, so a restarted pane embeds once per report.
    QHash<BrowserInstance*, PaneTarget> m_targets;
    ModelHost* m_host = nullptr;
    QPointer<ScreenView> m_window;
    // Counts the shows: a pane start that waited for an earlier close is
    // dropped when the screen was closed and shown again meanwhile.
    quint64 m_showGeneration = 0;
    // Pane browsers of earlier closes that may still run in the screen's
    // folders, and the pane starts (and clean-ups) that wait for them.
    int m_ending = 0;
    QList<std::function<void()>> m_afterEnding;
};
