/*
 * Owns the list of screens and carries out what the interface asks of them, keeping memory and
 * database in step. An edit is first made on the screen, because the database call takes its
 * values from there; m_check then judges the result, and a refused write puts the old values back.
 * Adding and deleting change the list only after the database has accepted them. Screens arrive
 * wrapped in a QVariant, and one that holds no Screen is ignored or answered with false.
 */
#include "screenops.h"
#include "logscreens.h"

#include "databasewrapper.h"
#include "enum.h"
#include "screen.h"
#include "util.h"

#include <QQmlApplicationEngine>
#include <QTimer>
#include <QtDebug>

ScreenOps::ScreenOps(DatabaseWrapper* database, ModelHost* host, StoreNotice::Check check, QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_host(host)
    , m_check(std::move(check))
{
}

ScreenOps::~ScreenOps()
{
    // Screens made by addScreen have no parent, so the list has to free them.
    Util::freeVariantList(m_screens);
}

void ScreenOps::load(const QVariantList& workspaces)
{
    // No signal is needed here: sortByRating queues screensChanged.
    m_screens = m_database->loadScreens(m_host, workspaces);
    sortByRating();
}

// ---- The list

void ScreenOps::setScreens(const QVariantList& screens)
{
    if (Util::sameObjects(m_screens, screens))
        return;
    m_screens = screens;
    emit screensChanged();
}

void ScreenOps::addScreens(const QVariantList& list)
{
    if (list.isEmpty())
        return;
    m_screens.append(list);
    sortByRating();
    emitScreensChangedLater();
}

void ScreenOps::sortByRating()
{
    Util::sortVariantListByRating(m_screens);
    emitScreensChangedLater();
}

void ScreenOps::emitScreensChangedLater()
{
    // With this as context, the timer does not fire into a deleted object. Calls are not merged:
    // two sorts in a row give two signals.
    QTimer::singleShot(delayedSignalMs, this, [this] { emit screensChanged(); });
}

// ---- Operations

bool ScreenOps::openScreen(const QVariant& object, const QVariant& objectFrom)
{
    Screen* screen = object.value<Screen*>();
    if (!screen)
        return false;
    // A screen with an empty cell is not opened. Its id is kept for takeScreenToEdit, so the
    // caller can lead the user to the editor.
    if (!screen->Validate()) {
        m_screenToEditId = screen->id();
        return false;
    }
    screen->Show(m_host, objectFrom.value<Screen*>());
    return true;
}

// None ends the browsers but leaves the saved state; closeScreen passes Destroy, which has it
// cleaned as well.
void ScreenOps::sleepScreen(const QVariant& object)
{
    if (Screen* screen = object.value<Screen*>())
        screen->Destroy(Enum::None);
}

void ScreenOps::closeScreen(const QVariant& object)
{
    if (Screen* screen = object.value<Screen*>())
        screen->Destroy(Enum::Destroy);
}

void ScreenOps::hideScreen(const QVariant& object)
{
    if (Screen* screen = object.value<Screen*>())
        screen->hide();
}

void ScreenOps::addScreen(QQmlApplicationEngine* engine)
{
    // The main window is the second root object, so fewer than two mean it is not there yet.
    if (!engine || engine->rootObjects().size() < 2) {
        qCWarning(lcScreens) << "ScreenOps::addScreen the main window is not loaded";
        return;
    }
    QMetaObject::invokeMethod(engine->rootObjects().at(1), "addScreen");
}

int ScreenOps::addScreen(const QString& name, const QString& image, int logoType)
{
    qCDebug(lcScreens) << "addScreens";
    auto* screen = new Screen(m_host, nullptr);
    screen->setName(name);
    screen->setLogoType(logoType);
    screen->setImage(image);
    // Listed only once stored: the page shows what the file holds.
    if (!m_check(m_database->updateScreen(screen), tr("screen %1").arg(name))) {
        delete screen;
        return -1;
    }
    m_screens.append(QVariant::fromValue(screen));
    emit screensChanged();
    // The new screen sits at the end, unsorted: as the sixth it returns 5. The index holds until
    // the next sort.
    return m_screens.size() - 1;
}

bool ScreenOps::editScreen(const QVariant& object, const QString& name, const QString& image, int logoType)
{
    Screen* screen = object.value<Screen*>();
    if (!screen)
        return false;
    const QString oldName = screen->name();
    // Kept as bytes, because setImage takes a string and could not put the old picture back from
    // them.
    const QByteArray oldImage = screen->imageByteArray();
    const int oldLogoType = screen->logoType();
    screen->setName(name);
    screen->setImage(image);
    screen->setLogoType(logoType);
    if (m_check(m_database->updateScreenColumns(screen,
                                                {m_database->colName, m_database->colLogo, m_database->colLogoType}),
                tr("screen %1").arg(name)))
        return true;
    screen->setName(oldName);
    screen->setImageByteArray(oldImage);
    screen->setLogoType(oldLogoType);
    return false;
}

bool ScreenOps::setScreenLayout(const QVariant& object, const QString& layout)
{
    Screen* screen = object.value<Screen*>();
    if (!screen)
        return false;
    const QString old = screen->currentLayout();
    screen->setCurrentLayout(layout);
    if (m_check(m_database->updateScreenColumns(screen, {m_database->colType}),
                tr("layout of screen %1").arg(screen->name())))
        return true;
    // Also signals again, so the interface returns to the old layout.
    screen->setCurrentLayout(old);
    return false;
}

bool ScreenOps::setScreenCell(const QVariant& object, int index, const QString& resourceId)
{
    Screen* screen = object.value<Screen*>();
    if (!screen)
        return false;
    const QString layout = screen->currentLayout();
    const QString column = m_database->cellColumn(layout, index);
    if (column.isEmpty()) {
        qCWarning(lcScreens) << "ScreenOps::setScreenCell index" << index << "is outside layout" << layout;
        return false;
    }
    // Taken before setCell, and as a whole cell, so one that was still pending goes back with its
    // ids.
    const Screen::Cell before = screen->cellState(layout, index);
    // A resource whose row went meanwhile (a browser deleted it) leaves the
    // cell empty, as stored; the reload of its workspace tells the rest.
    QString id = resourceId;
    bool stored = true;
    // The id is dropped only when the query worked and found no row. If the query itself fails,
    // the id is used as given.
    if (!id.isEmpty() && m_database->isResourceStored(id, stored) && !stored) {
        qCWarning(lcScreens) << "ScreenOps::setScreenCell" << id << "is no longer stored; the cell stays empty";
        id.clear();
    }
    screen->setCell(index, id);
    if (m_check(m_database->updateScreenColumns(screen, {column}), tr("screen %1").arg(screen->name())))
        return true;
    screen->restoreCell(layout, index, before);
    return false;
}

void ScreenOps::deleteScreen(const QVariant& object)
{
    Screen* screen = object.value<Screen*>();
    if (!screen)
        return;
    // It leaves the page only once its row has left the file.
    if (!m_check(m_database->deleteScreen(screen->id()), tr("removal of screen %1").arg(screen->name())))
        return;
    for (int i = 0; i < m_screens.size(); ++i) {
        if (m_screens.at(i).value<Screen*>() == screen) {
            m_screens.removeAt(i);
            break;
        }
    }
    // The row and the list entry are gone by now. Deletion is deferred, so receivers of
    // screensChanged can still touch the object, and the clean-up that Destroy set up does not
    // need the screen.
    screen->Destroy(Enum::Destroy);
    emit screensChanged();
    screen->deleteLater();
}

// Answers once: the id is cleared, so a second call gives -1. Keeping an id rather than an index
// lets the list be sorted in between.
int ScreenOps::takeScreenToEdit()
{
    const int index = m_screenToEditId.isEmpty() ? -1 : Util::findIndexById(m_screenToEditId, m_screens);
    m_screenToEditId.clear();
    return index;
}

// ---- What the rest of the program tells the screens

void ScreenOps::screenRated(Screen* screen)
{
    sortByRating();
    if (m_database)
        m_database->updateScreenRating(screen);
}

// Must run before the resource is freed, as the screens read its id.
void ScreenOps::resourceGone(Resource* resource)
{
    for (const QVariant& s : qAsConst(m_screens)) {
        if (Screen* screen = qobject_cast<Screen*>(s.value<QObject*>()))
            screen->resourceDeleted(resource);
    }
}

void ScreenOps::updateAll(BrowserProcess::UpdateAction action)
{
    // Walks a copy, so a change to m_screens during a call does not disturb the loop; sleepAll
    // does the same.
    for (const QVariant& v : QVariantList(m_screens))
        if (Screen* screen = qobject_cast<Screen*>(v.value<QObject*>()))
            screen->update(action);
}

void ScreenOps::sleepAll()
{
    for (const QVariant& v : QVariantList(m_screens))
        if (Screen* screen = qobject_cast<Screen*>(v.value<QObject*>()))
            screen->Destroy(Enum::None);
}
