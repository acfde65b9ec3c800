// What the running browsers hear of the OSINT editor's changes: every script
// added, saved or deleted and every regular expression added, edited or
// deleted is announced; a refused change and an enabled-box store are not.
#include "standinbrowserlog.h"
#include "testenv.h"
#include "loopbackcontent.h"
#include "standinhttpserver.h"

#include "browserinstance.h"
#include "controller.h"
#include "filesystemutil.h"
#include "regex.h"
#include "systemvars.h"
#include "telemetry.h"
#include "workspace.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTest>
#include <QWindow>

#include <memory>

using StandInBrowserLog::messages;

// Both tests share one controller, one connected workspace and one growing log. Each notes the
// length of the log first and compares only what came after, so neither depends on what the other
// left there.
class TestOsintNotices : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    StandInHttpServer m_http;
    // Lent to the controller as a raw pointer, so it must outlive it: cleanupTestCase deletes the
    // controller before the members go.
    std::unique_ptr<Telemetry> m_telemetry;
    Controller* m_controller = nullptr;
    Workspace* m_workspace = nullptr;
    QWindow m_mainWindow;
    QString m_log;

    // Reads the log anew on each call, which lets the QTRY comparisons see entries that arrive
    // while they wait.
    QStringList actions() const
    {
        QStringList out;
        for (const QJsonObject& m : messages(m_log))
            out << m.value("action").toString();
        return out;
    }

    QString scripts(const QString& name) const
    {
        return FileSystemUtil::getUserFileName(QStringLiteral("User Scripts")) + "/" + name;
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>();
        qputenv("ZARVO_STANDIN_NOWEB", "1");
        // Both static folders are set before the first path is asked for and before the controller
        // exists, so that the test works inside its own environment.
        FileSystemUtil::UserDataDir = m_env->documents();
        FileSystemUtil::AppDataDir = m_env->home();
        QVERIFY(serveNoContent(m_http, QStringLiteral("notices.test")));
        QDir().mkpath(FileSystemUtil::getUserFileName(QString()));
        m_telemetry = std::make_unique<Telemetry>("m", "b", "l", "1", "hw", "session");
        m_controller = new Controller(m_telemetry.get(), nullptr);
        m_controller->Init(nullptr);
        m_mainWindow.setGeometry(40, 50, 640, 480);
        m_controller->setWindow(QVariant::fromValue(static_cast<QObject*>(&m_mainWindow)));

        m_log = m_env->root() + "/browser.log";
        qputenv("ZARVO_STANDIN_LOG", m_log.toUtf8());
        m_controller->addWorkspace("Listener", false, QVariant(), QString(), 0, false, false, false, false, 0.0, 0.0,
                                   false, QString());
        // The workspace just added is taken to be the last in the list.
        m_workspace = qobject_cast<Workspace*>(m_controller->workspaces().last().value<QObject*>());
        QVERIFY(m_workspace);
        m_controller->openWorkspace(QVariant::fromValue(m_workspace));
        QElapsedTimer t;
        t.start();
        // qWait keeps the event loop running while the browser connects. The loop also ends after
        // 20 seconds, so the connection is checked once more below.
        while (!m_workspace->browserInstance()->isConnected() && t.elapsed() < 20000)
            QTest::qWait(20);
        QVERIFY(m_workspace->browserInstance()->isConnected());
    }

    void cleanupTestCase()
    {
        // Still null if initTestCase stopped before the workspace was found.
        if (m_workspace)
            m_workspace->Destroy(Enum::None);
        // Gives pending events time to run while the controller still exists.
        QTest::qWait(200);
        delete m_controller;
    }

    void scriptChanges()
    {
        Controller& c = *m_controller;
        const int before = actions().size();
        QVERIFY(c.addBookmarklet(QString(), "told", true, 0, "told();") >= 0);
        QTRY_COMPARE_WITH_TIMEOUT(actions().mid(before), QStringList{"UpdateBookmarklets"}, 10000);
        QCOMPARE(FileSystemUtil::readFile(scripts("told.js")), QByteArray("told();"));

        // Refused: the file stays and nobody is told.
        QCOMPARE(c.addBookmarklet(QString(), "told", true, 0, "other"), -1);
        QVERIFY(c.updateBookmarklet(scripts("told.js"), "told", "saved();", true, 1));
        c.deleteBookmarklet(scripts("told.py"));
        // Three entries for four calls: the first add, the save and the delete. The refused add
        // has none.
        QTRY_COMPARE_WITH_TIMEOUT(actions().mid(before),
                                  (QStringList{"UpdateBookmarklets", "UpdateBookmarklets", "UpdateBookmarklets"}),
                                  10000);
    }

    void regexChanges()
    {
        Controller& c = *m_controller;
        const int before = actions().size();
        QVERIFY(c.addRegex("Heard", "h+", true, QVariant()));
        // Refused although the pattern differs: the name matches "Heard" except for case.
        QVERIFY(!c.addRegex("heard", "x", true, QVariant()));
        Regex* regex = nullptr;
        // Updating and deleting take the Regex object itself, so it is looked up by name; the
        // pointer stays null if the add did not list it.
        for (const QVariant& v : c.regexesUser())
            if (Regex* r = qobject_cast<Regex*>(v.value<QObject*>()); r && r->name() == "Heard")
                regex = r;
        QVERIFY(regex);
        // The enabled box only stores.
        regex->setChecked(false);
        c.updateRegex(QVariant::fromValue(regex));
        c.deleteRegex(QVariant::fromValue(regex));
        // Two entries are expected, for the accepted add and the delete; the refused add and the
        // update after the box change leave none.
        QTRY_COMPARE_WITH_TIMEOUT(actions().mid(before), (QStringList{"UpdateRegex", "UpdateRegex"}), 10000);
        // The comparison above passes as soon as two entries are there, so a late third one would
        // go unseen without this wait and the second look.
        QTest::qWait(300);
        QCOMPARE(actions().mid(before), (QStringList{"UpdateRegex", "UpdateRegex"}));
    }
};

QTEST_MAIN(TestOsintNotices)
#include "tst_osintnotices.moc"
