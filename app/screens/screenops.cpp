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
    Util::freeVariantList(m_screens);
}

void ScreenOps::load(const QVariantList& workspaces)
{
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
    QTimer::singleShot(delayedSignalMs, this, [this] { emit screensChanged(); });
}

// ---- Operations

bool ScreenOps::openScreen(const QVariant& object, const QVariant& objectFrom)
{
    Screen* screen = object.value<Screen*>();
    if (!screen)
        return false;
    if (!screen->Validate()) {
        m_screenToEditId = screen->id();
        return false;
    }
    screen->Show(m_host, objectFrom.value<Screen*>());
    return true;
}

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
    m_screens.append(QVariant::fromValue(screen));
    m_check(m_database->updateScreen(screen), tr("screen %1").arg(name));
    emit screensChanged();
    return m_screens.size() - 1;
}

void ScreenOps::deleteScreen(const QVariant& object)
{
    Screen* screen = object.value<Screen*>();
    if (!screen)
        return;
    for (int i = 0; i < m_screens.size(); ++i) {
        if (m_screens.at(i).value<Screen*>() == screen) {
            m_screens.removeAt(i);
            break;
        }
    }
    m_check(m_database->deleteScreen(screen->id()), tr("removal of screen %1").arg(screen->name()));
    screen->Destroy(Enum::Destroy);
    emit screensChanged();
    screen->deleteLater();
}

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

void ScreenOps::resourceGone(Resource* resource)
{
    for (const QVariant& s : qAsConst(m_screens)) {
        if (Screen* screen = qobject_cast<Screen*>(s.value<QObject*>()))
            screen->resourceDeleted(resource);
    }
}

void ScreenOps::updateAll(BrowserProcess::UpdateAction action)
{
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
