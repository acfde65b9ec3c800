/*
 * Stores screens in the database and loads screens and workspaces from it. Writes go through
 * writeScreenColumns, which builds one statement from a list of column names and asks screenValue
 * for what to bind; kCells links each cell column to its layout and cell, for reading as well as
 * writing. loadScreens needs the workspaces that loadWorkspaces returned, because a row holds just
 * the ids of its cells' resources. Loaded screens have no parent, so the caller has to free them.
 */
#include "databasewrapper.h"
#include "logsettings.h"

#include "modelhost.h"
#include "enum.h"
#include "filesystemutil.h"
#include "processutil.h"
#include "resource.h"
#include "screen.h"
#include "workspace.h"
#include "workspacebase.h"

#include <QDir>
#include <QHash>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QtDebug>

#include <iterator>

namespace {
// One cell of one layout. An entry's place in kCells is also the place of its column in
// screenCellColumns, so the two lists must keep the same order.
struct CellColumn
{
    const char* layout;
    int index;
};
} // namespace

DatabaseWrapper::DatabaseWrapper(const QString& path, QObject* parent)
    : ZarvoDatabase(path, parent)
{
}

// The layout and cell that each of the 21 cell columns stores, in table order.
static const CellColumn kCells[] = {
    {"four", 0},        {"four", 1},        {"four", 2},        {"four", 3},      {"single", 0},    {"twoh", 0},
    {"twoh", 1},        {"twov", 0},        {"twov", 1},        {"threeleft", 0}, {"threeleft", 1}, {"threeleft", 2},
    {"threeright", 0},  {"threeright", 1},  {"threeright", 2},  {"threetop", 0},  {"threetop", 1},  {"threetop", 2},
    {"threebottom", 0}, {"threebottom", 1}, {"threebottom", 2},
};

// Finds the column by its place in kCells: "twov" with index 1 is entry 8, counted from 0, and
// gives screenCellColumns.at(8). A pair that no layout has, such as "twov" with 2, gives an empty
// string. The smaller of the two sizes bounds the loop, so neither list is read past its end.
QString DatabaseWrapper::cellColumn(const QString& layout, int index) const
{
    for (int i = 0; i < qMin(screenCellColumns.size(), int(std::size(kCells))); ++i)
        if (layout == QLatin1String(kCells[i].layout) && index == kCells[i].index)
            return screenCellColumns.at(i);
    return QString();
}

// The value to bind for a column, the opposite direction to cellColumn. A column that is neither
// one of the named ones nor a cell gives an invalid QVariant.
QVariant DatabaseWrapper::screenValue(Screen* screen, const QString& column) const
{
    if (column == colName)
        return screen->name();
    if (column == colLogo)
        return screen->imageByteArray();
    if (column == colLogoType)
        return screen->logoType();
    if (column == colType)
        return screen->currentLayout();
    if (column == colRating)
        return screen->rating();
    if (column == colCrc)
        return screen->crc();
    const int cell = screenCellColumns.indexOf(column);
    if (cell < 0 || cell >= int(std::size(kCells)))
        return QVariant();
    const QString id = screen->cellResourceId(QString::fromLatin1(kCells[cell].layout), kCells[cell].index);
    // An empty cell is bound as a null string and so reaches the database as NULL, not as an empty
    // text.
    return id.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(id);
}

QString DatabaseWrapper::screenValueExpression(const QString& column) const
{
    // A cell that names a resource no longer stored (a browser deleted it)
    // is stored empty, as the file's own foreign key would have made it.
    if (screenCellColumns.contains(column))
        return QStringLiteral("(SELECT %1 FROM %2 WHERE %1 = :%3)").arg(colUid, tableResource, column);
    return QLatin1Char(':') + column;
}

// Two answers: the return value says whether the look-up worked, stored whether the row is there.
// After a failure stored is false, which then means unknown rather than absent.
bool DatabaseWrapper::isScreenStored(Screen* screen, bool& stored)
{
    stored = false;
    QSqlQuery query = createQuery(QString());
    query.prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :%2").arg(tableScreen, colUid));
    query.bindValue(QLatin1Char(':') + colUid, screen->id());
    if (!exec(query)) {
        qCCritical(lcSettings).noquote() << "DatabaseWrapper::updateScreen" << query.lastError().text();
        return false;
    }
    stored = query.next();
    return true;
}

// Inserts or updates one row with the named columns. Each placeholder carries its column's name,
// so the same binding loop serves both statements whatever the order. The names become part of the
// SQL text and must be real column names; for an update the list must not be empty, or SET would
// have nothing to assign.
bool DatabaseWrapper::writeScreenColumns(Screen* screen, const QStringList& columns, bool insert)
{
    QString statement;
    if (insert) {
        QStringList names{colUid};
        QStringList values{QLatin1Char(':') + colUid};
        for (const QString& column : columns) {
            names << column;
            values << screenValueExpression(column);
        }
        statement = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(tableScreen, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (const QString& column : columns)
            sets << QStringLiteral("%1 = %2").arg(column, screenValueExpression(column));
        statement =
            QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :%3").arg(tableScreen, sets.join(QStringLiteral(", ")), colUid);
    }
    QSqlQuery query = createQuery(QString());
    query.prepare(statement);
    // Needed in both cases: the insert stores the id, the update finds its row by it.
    query.bindValue(QLatin1Char(':') + colUid, screen->id());
    for (const QString& column : columns)
        query.bindValue(QLatin1Char(':') + column, screenValue(screen, column));
    return exec(query);
}

QStringList DatabaseWrapper::allScreenColumns() const
{
    // Columns 2 to 28 of the row, in the order the statements name them.
    QStringList columns{colName, colLogo, colLogoType, colType};
    // Four columns before the 21 cells and two after them make 27, which with the id in front
    // gives the 28 of a full row.
    columns << screenCellColumns;
    columns << colRating << colCrc;
    return columns;
}

// Writes the whole row, updating it when it is there and inserting it otherwise.
// updateScreenColumns is the one that leaves the other columns alone.
bool DatabaseWrapper::updateScreen(Screen* screen)
{
    if (!screen)
        return false;
    if (failInvalid("updateScreen"))
        return false;
    bool exists = false;
    // A failed look-up leads to the insert, which the key refuses when the row is there.
    isScreenStored(screen, exists);
    return writeScreenColumns(screen, allScreenColumns(), !exists);
}

bool DatabaseWrapper::updateScreenColumns(Screen* screen, const QStringList& columns)
{
    if (!screen || failInvalid("updateScreenColumns"))
        return false;
    // Look-up and write share one batch, so that the choice between update and insert and the
    // write itself belong together. From here on every path has to reach endBatch.
    if (!beginBatch())
        return false;
    bool exists = false;
    bool ok = isScreenStored(screen, exists);
    // A screen not stored yet is inserted with all its columns, as a row made from the few named
    // ones would lack the rest.
    if (ok)
        ok = exists ? writeScreenColumns(screen, columns, false) : writeScreenColumns(screen, allScreenColumns(), true);
    // endBatch stands first so that it runs after a failure too; with ok in front, the short
    // circuit would leave the batch open. The result is true only when both the write and the end
    // of the batch succeeded.
    return endBatch(ok) && ok;
}

QVariantList DatabaseWrapper::loadScreens(ModelHost* host, const QVariantList& workspaces)
{
    QVariantList screens;
    if (!isValid()) {
        failInvalid("loadScreens");
        return screens;
    }
    // A cell resolves by id among the workspaces read already. One whose
    // workspace has not read its list yet keeps the ids and finds its
    // resource when first asked for: a start reads no list for the screens.
    QHash<QString, WorkspaceBase*> workspacesById;
    for (const QVariant& entry : workspaces)
        if (WorkspaceBase* workspace = entry.value<WorkspaceBase*>())
            if (!workspacesById.contains(workspace->id()))
                workspacesById.insert(workspace->id(), workspace);
    QHash<QString, Resource*> resourcesById;
    QSet<WorkspaceBase*> indexed;
    auto index = [&resourcesById, &indexed](WorkspaceBase* workspace) {
        if (!workspace || indexed.contains(workspace))
            return;
        indexed.insert(workspace);
        for (const QVariant& item : workspace->resources()) {
            Resource* resource = item.value<Resource*>();
            if (resource && !resourcesById.contains(resource->id()))
                resourcesById.insert(resource->id(), resource);
        }
    };
    for (const QVariant& entry : workspaces)
        if (WorkspaceBase* workspace = entry.value<WorkspaceBase*>(); workspace && !workspace->resourcesPending())
            index(workspace);
    // The workspace of every resource a cell names, in one select.
    QHash<QString, QString> owners;
    {
        QStringList cells;
        for (const QString& column : screenCellColumns)
            cells << QStringLiteral("SELECT %1 FROM %2").arg(column, tableScreen);
        QSqlQuery owner = createQuery(QString());
        owner.setForwardOnly(true);
        // UNION drops repeated ids, so a resource used in several cells or screens is asked for
        // once. If the select fails, owners stays empty: cells of resources already read are still
        // filled, the others stay empty.
        if (owner.exec(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %1 IN (%4)")
                           .arg(colUid, colWorkspaceId, tableResource, cells.join(QStringLiteral(" UNION "))))) {
            while (owner.next())
                owners.insert(owner.value(0).toString(), owner.value(1).toString());
        } else {
            qCWarning(lcSettings) << "DatabaseWrapper::loadScreens" << owner.lastError().text();
        }
    }
    auto fill = [&](Screen* screen, const QString& layout, int cell, const QString& id) {
        if (id.isEmpty())
            return;
        // A resource already read is set directly. Otherwise the id needs an owner whose workspace
        // is still pending, and the cell keeps the id with that workspace. An id without an owner
        // is no longer stored, and its cell stays empty, as it does when the workspace is not in
        // the list.
        if (Resource* found = resourcesById.value(id, nullptr)) {
            screen->setCellResource(layout, cell, found);
            return;
        }
        const auto owner = owners.constFind(id);
        if (owner == owners.constEnd())
            return;
        WorkspaceBase* workspace = workspacesById.value(*owner, nullptr);
        if (workspace && workspace->resourcesPending())
            screen->setCellReference(layout, cell, id, workspace);
    };
    QSqlQuery query = createQuery(tableScreen);
    // Column positions once, not by name on every row.
    const QSqlRecord record = query.record();
    const int uid = record.indexOf(colUid), name = record.indexOf(colName), rating = record.indexOf(colRating),
              logoType = record.indexOf(colLogoType), logo = record.indexOf(colLogo), type = record.indexOf(colType);
    QList<int> cellPositions;
    for (const QString& column : screenCellColumns)
        cellPositions << record.indexOf(column);
    while (query.next()) {
        // Created without a parent: the returned list holds plain pointers, and whoever takes it
        // owns the screens.
        auto* screen = new Screen(host, nullptr);
        screen->setId(query.value(uid).toString());
        screen->setName(query.value(name).toString());
        screen->setRating(query.value(rating).toInt());
        screen->setLogoType(query.value(logoType).toInt());
        screen->setImageByteArray(query.value(logo).toByteArray());
        for (int i = 0; i < qMin(screenCellColumns.size(), int(std::size(kCells))); ++i)
            fill(screen, QString::fromLatin1(kCells[i].layout), kCells[i].index,
                 query.value(cellPositions.at(i)).toString());
        screen->setCurrentLayout(query.value(type).toString());
        screen->setHasSavedState(ProcessUtil::ManageState(Enum::Check, screen->crc(), false));
        screens.append(QVariant::fromValue(screen));
    }
    return screens;
}

// The parent is passed on only when it is a ModelHost. With any other object, or null, the
// workspaces get neither host nor parent, and the caller has to free them.
QVariantList DatabaseWrapper::loadWorkspaces(QObject* parent, const QVariantList& proxies)
{
    ModelHost* host = qobject_cast<ModelHost*>(parent);
    return loadWorkspaces(host, host ? parent : nullptr, proxies);
}

QVariantList DatabaseWrapper::loadWorkspaces(ModelHost* host, QObject* parent, const QVariantList& proxies)
{
    QVariantList workspaces;
    if (!isValid()) {
        failInvalid("loadWorkspaces");
        return workspaces;
    }
    // Resources and headers come from two whole-table reads, not two selects
    // per workspace; or, deferred, per workspace when first needed.
    const bool bulk = !defersResources() && beginBulkLoad();
    QSqlQuery query = createQuery(tableWorkspace);
    // Column positions are looked up once from the record, not by name for every row.
    const WorkspaceColumns columns(*this, query.record());
    // A saved state lies in a folder named after the workspace: one listing
    // of those folders instead of a look-up for every workspace.
    const QStringList stateFolders =
        QDir(FileSystemUtil::GetCacheDirectory(QString(), true)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const QSet<QString> withState(stateFolders.cbegin(), stateFolders.cend());
    while (query.next()) {
        auto* workspace = new Workspace(host, parent, query.value(columns.uid).toString());
        loadWorkspaceFromQuery(workspace, query, columns, proxies, true);
        const QString crc = workspace->crc();
        // The set is asked first, so ManageState runs only for a workspace whose folder exists.
        // The last argument is true here, while loadScreens passes false for a screen.
        workspace->setHasSavedState(withState.contains(crc) && ProcessUtil::ManageState(Enum::Check, crc, true));
        workspaces.append(QVariant::fromValue(workspace));
    }
    // Ends the bulk load only if it was begun, and only after the last row, because the loop above
    // still draws on it.
    if (bulk)
        endBulkLoad();
    return workspaces;
}
