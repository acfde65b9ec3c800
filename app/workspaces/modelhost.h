#pragma once
// What the model objects (workspaces, screens, their browsers and windows)
// need of the program around them: objects by id, what a window shows, and
// the few events the program must hear, with what their browsers' messages
// reach (BrowserHost). The controller implements it.
#include "browserhost.h"

#include <QObject>
#include <QString>

class Design;
class Resource;
class Screen;
class Telemetry;
class Workspace;

class ModelHost : public BrowserHost
{
public:
    ~ModelHost() override = default;

    // Listed objects by id; null when there is none.
    virtual Workspace* findWorkspace(const QString& id) const = 0;
    virtual Resource* findResource(const QString& id) const = 0;
    // The same among the lists read already only: reads nothing.
    virtual Resource* findShownResource(const QString& id) const = 0;

    // The object a window's pages see as "controller".
    virtual QObject* controllerObject() = 0;
    virtual Design* designObject() const = 0;
    virtual Telemetry* telemetry() const = 0;

    // A workspace or screen was shown and its rating raised: stored, and its
    // list sorted again.
    virtual void workspaceRated(Workspace* workspace) = 0;
    virtual void screenRated(Screen* screen) = 0;
    // A reload dropped this resource from its workspace (its row is gone):
    // whatever shows it lets go now, before the object is freed.
    virtual void resourceGone(Resource* resource) = 0;
};

// Lets the database's loaders find the host in the parent they are given.
Q_DECLARE_INTERFACE(ModelHost, "zarvo.ModelHost")
