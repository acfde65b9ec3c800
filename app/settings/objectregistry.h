#pragma once
// The program's lists of proxies, workspaces and screens and its settings
// database, as export and import reach them. The controller implements it.
#include <QObject>
#include <QVariantList>

class DatabaseWrapper;
class Resource;
class WorkspaceBase;

class ObjectRegistry
{
public:
    virtual ~ObjectRegistry() = default;

    virtual QVariantList workspaces() const = 0;
    virtual QVariantList screens() const = 0;
    virtual QVariantList proxies() const = 0;
    // Null when there is none.
    virtual DatabaseWrapper* database() const = 0;
    // What objects loaded or made for the lists are given as parent; the
    // workspaces and screens loaded with it find their host in it.
    virtual QObject* objectOwner() = 0;

    // Takes imported objects into the lists, in this order.
    virtual void addImported(const QVariantList& proxies, const QVariantList& workspaces,
                             const QVariantList& screens) = 0;
    // Resource placement as the pages' addGroup and addResource do it.
    virtual void addGroupTo(WorkspaceBase* workspace, Resource* group) = 0;
    virtual void addResourceTo(WorkspaceBase* workspace, Resource* resource, Resource* group) = 0;
};
