// The main of every Qt Quick test program: WebEngine is initialised before
// the application exists, and the setup object gives each test engine the
// program's context properties.
#include "quickharness.h"

#include <QApplication>
#include <QQmlEngine>
#include <QtQuickTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <unistd.h>

class QuickSetup : public QObject
{
    Q_OBJECT

public:
    QuickSetup() = default;

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // One controller for the whole program; every test file's engine gets it.
        if (!m_harness) {
            m_harness = new QuickHarness(this);
            if (!m_harness->setUp())
                qFatal("Quick test set-up failed: %s", qPrintable(m_harness->error()));
        }
        m_harness->attach(engine);
    }

    void cleanupTestCase()
    {
        if (m_harness)
            m_harness->tearDown();
    }

private:
    QuickHarness* m_harness = nullptr;
};

int main(int argc, char** argv)
{
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Quick Test's waitForRendering() (Qt 6.4) counts frameSwapped() in a
    // signal spy without a lock; with a render thread that thread fills the
    // spy while this one reads and destroys it, and a run now and then
    // crashed in it. Rendered on this thread, the frames come where the spy is.
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    QtWebEngineQuick::initialize();
    // The program's application object has widgets (its message boxes); the
    // test main then uses this one instead of making a plain one.
    QApplication app(argc, argv);
    QuickSetup setup;
    return quick_test_main_with_setup(argc, argv, ZARVO_QUICK_TEST_NAME, ZARVO_QUICK_TEST_DIR, &setup);
}

#include "quicktestmain.moc"
