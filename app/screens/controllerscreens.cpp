// The controller's operations on screens.
#include <QWindow>
#include "logscreens.h"

#include "controller.h"

#include "databasewrapper.h"
#include "enum.h"
#include "screen.h"

#include <QQmlApplicationEngine>
#include <QtDebug>

bool Controller::openScreen(QVariant object)
{
    return openScreenFromScreen(object, QVariant());
}

// A variant that holds no Screen converts to null. That refuses the call for the screen to open,
// but a null origin is passed on to Show().
bool Controller::openScreenFromScreen(QVariant object, QVariant objectFrom)
{
    Screen* screen = object.value<Screen*>();
    if (!screen)
        return false;
    if (!screen->Validate()) {
        // The screen is not shown; its id is kept so that the one needing changes can be
        // identified after the false result.
        m_screenToEditId = screen->id();
        return false;
    }
    screen->Show(this, objectFrom.value<Screen*>());
    return true;
}

void Controller::sleepScreen(QVariant object)
{
    if (Screen* screen = object.value<Screen*>())
        screen->Destroy(Enum::None);
}

void Controller::closeScreen(QVariant object)
{
    if (Screen* screen = object.value<Screen*>())
        screen->Destroy(Enum::Destroy);
}

void Controller::hideScreen(QVariant object)
{
    if (Screen* screen = object.value<Screen*>())
        screen->hide();
}

void Controller::addScreen()
{
    // The call below uses the root object at index 1, so at least two must be loaded.
    if (!m_engine || m_engine->rootObjects().size() < 2) {
        qCWarning(lcScreens) << "Controller::addScreen the main window is not loaded";
        return;
    }
    QMetaObject::invokeMethod(m_engine->rootObjects().at(1), "addScreen");
}

int Controller::addScreen(QString name, QString image, int logoType)
{
    qCDebug(lcScreens) << "addScreens";
    // The fields are filled before the screen is listed and stored, so neither sees a half-set
    // one. The result is its index: with two screens already listed it is 2.
    auto* screen = new Screen(this, nullptr);
    screen->setName(name);
    screen->setLogoType(logoType);
    screen->setImage(image);
    m_screens.append(QVariant::fromValue(screen));
    checkStored(m_database->updateScreen(screen), tr("screen %1").arg(name));
    emit screensChanged();
    return m_screens.size() - 1;
}

void Controller::deleteScreen(QVariant object)
{
    Screen* screen = object.value<Screen*>();
    if (!screen)
        return;
    for (int i = 0; i < m_screens.size(); ++i) {
        // Matches by object identity; the loop stops at once because removal shifts the later
        // indices.
        if (m_screens.at(i).value<Screen*>() == screen) {
            m_screens.removeAt(i);
            break;
        }
    }
    checkStored(m_database->deleteScreen(screen->id()), tr("removal of screen %1").arg(screen->name()));
    screen->Destroy(Enum::Destroy);
    emit screensChanged();
    // Comes last and is deferred: the id, the name and Destroy() above need the live object, and
    // so may handlers of screensChanged.
    screen->deleteLater();
}

void Controller::screenRated(Screen* screen)
{
    // The order is updated even without a database; only the storing is skipped then.
    sortScreensByRating();
    if (m_database)
        m_database->updateScreenRating(screen);
}
