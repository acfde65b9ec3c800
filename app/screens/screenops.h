#pragma once
// The operations on screens: open, sleep, close, hide, add and delete, and
// their order by rating. It owns the screen list and the screens in it (they
// have no QObject parent), and keeps the screen an open refused for the
// editor to take up.
#include "browserprocess.h"
#include "storenotice.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

class DatabaseWrapper;
class ModelHost;
class QQmlApplicationEngine;
class Resource;
class Screen;

class ScreenOps : public QObject
{
    Q_OBJECT
public:
    // How long after a change its delayed list signal comes.
    static constexpr int delayedSignalMs = 100;

    // The screens and their windows see host; every store is reported to check.
    ScreenOps(DatabaseWrapper* database, ModelHost* host, StoreNotice::Check check, QObject* parent = nullptr);
    // Frees the screens.
    ~ScreenOps() override;

    // Reads the screens, their cells naming resources of these workspaces.
    void load(const QVariantList& workspaces);

    // ---- The list
    QVariantList screens() const { return m_screens; }
    void setScreens(const QVariantList& screens);
    // Imported screens join the list.
    void addScreens(const QVariantList& list);
    void sortByRating();
    void emitScreensChangedLater();

    // ---- Operations
    // False, keeping the screen for the editor, when its cells do not validate.
    bool openScreen(const QVariant& object, const QVariant& objectFrom);
    void sleepScreen(const QVariant& object);
    void closeScreen(const QVariant& object);
    void hideScreen(const QVariant& object);
    // Asks the main window's page to add one (its dialog).
    void addScreen(QQmlApplicationEngine* engine);
    // Returns its index in the list; -1, unlisted, when it could not be stored.
    int addScreen(const QString& name, const QString& image, int logoType);
    // What the screen dialog and the screen editor change, each storing only
    // its own columns. False, with the screen as it was before and the
    // failed-store notice, when the file refuses.
    bool editScreen(const QVariant& object, const QString& name, const QString& image, int logoType);
    bool setScreenLayout(const QVariant& object, const QString& layout);
    // A resource no longer stored leaves the cell empty.
    bool setScreenCell(const QVariant& object, int index, const QString& resourceId);
    void deleteScreen(const QVariant& object);
    // Index of the screen an open refused, once (-1: none).
    int takeScreenToEdit();

    // ---- What the rest of the program tells the screens
    void screenRated(Screen* screen);
    // Whatever shows the resource lets go of it.
    void resourceGone(Resource* resource);
    void updateAll(BrowserProcess::UpdateAction action);
    // Every screen put to sleep (shut-down).
    void sleepAll();

signals:
    void screensChanged();

private:
    DatabaseWrapper* m_database = nullptr;
    ModelHost* m_host = nullptr;
    StoreNotice::Check m_check;
    QVariantList m_screens;
    QString m_screenToEditId;
};
