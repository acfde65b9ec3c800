#pragma once

#include "enum.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>

class BrowserInstance;
class Resource;
class WorkspaceBase;

// Process-level services around a browser child: its environment and start,
// the saved-state marker and cache clean-up. Never instantiated.
class ProcessUtil : public QObject
{
    Q_OBJECT
public:
    // Everything a start needs, taken on the GUI thread so that the pool
    // task that finishes the start never reads the owner objects.
    struct LaunchSpec
    {
        QString crc; // owner's identity text
        QString instanceName;
        QString workspaceId; // workspace the child may act on
        QString resourceId;  // pane only; empty without a resource
        QString domain;
        bool isWorkspace = true;
        int isRestored = 0;
        int x = -1;
        int y = -1;
        int width = -1;
        int height = -1;
        bool footExpanded = false;
        quint64 epoch = 0; // the instance's link epoch at preparation
    };

    // GUI thread: collects the values of a start.
    static LaunchSpec prepareLaunch(WorkspaceBase* workspace, Resource* resource, BrowserInstance* instance,
                                    const int& isRestored, const bool& isWorkspace, const int& x, const int& y,
                                    const int& width, const int& height, const bool& footExpanded);
    // Any thread: the child's environment (creates the cache folder and takes
    // a debug port). cacheDir receives the cache folder.
    static QProcessEnvironment buildEnvironment(const LaunchSpec& spec, QString* cacheDir);
    // Any thread: builds the environment and hands the start to the instance
    // on the GUI thread. The guarded pointer is made on the GUI thread and
    // only read there, so the instance may go away meanwhile.
    static void launch(const LaunchSpec& spec, const QPointer<BrowserInstance>& instance);

    static void createBrowserProcess(WorkspaceBase* workspace, Resource* resource, BrowserInstance* instance,
                                     const int& isRestored, const bool& isWorkspace, const int& x, const int& y,
                                     const int& width, const int& height, const bool& footExpanded);
    static QString getUserAgent();
    static bool ManageState(const Enum::ManageStateAction& action, const QString& crc, const bool& isWorkspace);
    static void lazyDelete(const QString& path);

    // Next free loopback port above the last one handed out.
    static int nextDebugPort();

    static int _port;
    static QMutex _mutex;

private:
    static void cleanWorkspaceCache(const QString& cacheDir, const QString& crc);
    static void repeatWorkspaceClean(const QString& crc, int passesLeft);
};
