#pragma once

#include "zarvodatabase.h"

#include <QString>
#include <QVariantList>

Q_MOC_INCLUDE("screen.h")

class ModelHost;
class Screen;

// The settings database as the application core uses it: stores and loads
// screens, and loads workspaces as the program's own workspace objects.
class DatabaseWrapper : public ZarvoDatabase
{
    Q_OBJECT
public:
    explicit DatabaseWrapper(const QString& path, QObject* parent = nullptr);

    // One new parentless screen per row, cells resolved against the resources
    // of the given workspaces; the caller owns them.
    QVariantList loadScreens(ModelHost* host, const QVariantList& workspaces);
    // One new workspace per row, child of parent when that is their host
    // (the controller), else without parent.
    QVariantList loadWorkspaces(QObject* parent, const QVariantList& proxies) override;
    // As above, with the host given apart from the QObject parent (which may be none).
    QVariantList loadWorkspaces(ModelHost* host, QObject* parent, const QVariantList& proxies);

public slots:
    // Inserts or rewrites the screen's row; false when it was not written.
    bool updateScreen(Screen* screen);
};
