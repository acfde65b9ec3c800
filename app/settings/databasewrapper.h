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

    // Writes only these columns of the screen's row (the whole row when it
    // is not stored yet); the edits of the screen dialog and editor.
    bool updateScreenColumns(Screen* screen, const QStringList& columns);
    // The column that stores a cell of a layout; empty for none.
    QString cellColumn(const QString& layout, int index) const;

public slots:
    // Inserts or rewrites the screen's row; false when it was not written.
    // A cell that names a resource no longer stored is stored empty.
    bool updateScreen(Screen* screen);

private:
    QStringList allScreenColumns() const;
    QVariant screenValue(Screen* screen, const QString& column) const;
    QString screenValueExpression(const QString& column) const;
    bool isScreenStored(Screen* screen, bool& stored);
    bool writeScreenColumns(Screen* screen, const QStringList& columns, bool insert);
};
