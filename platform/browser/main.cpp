// Stand-in browser program. Started as "browser <instance name>" with the
// MOVAN_ environment. A workspace's window closed by the user tells the
// program ("close_workspace") and ends on its "close". See StandInBrowser for
// the test hooks:
//   ZARVO_STANDIN_LOG     file that receives one JSON line per event (start
//                         with arguments and MOVAN_ variables, every message),
//                         and <file>.raw with every byte received
//   ZARVO_STANDIN_SCRIPT  JSON array of steps played after connecting:
//                         {"send": text}, {"json": object}, either with
//                         "repeat": n, {"wait": ms}, {"await": file} (until the
//                         file exists; it is removed), {"exit": code}, {"crash": true},
//                         {"closeWindow": true} (as the title-bar button does)
//   ZARVO_STANDIN_NOWEB   plain window instead of a web view
//   ZARVO_STANDIN_URL     page to show instead of the workspace's resource
//   ZARVO_STANDIN_NOINJECT, ZARVO_STANDIN_IGNORE_CLOSE
#include "standinbrowser.h"

#include <QGuiApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <unistd.h>

int main(int argc, char* argv[])
{
    const bool withWeb = qEnvironmentVariableIsEmpty("ZARVO_STANDIN_NOWEB");
    if (withWeb) {
        // The engine's sandbox refuses to run as root.
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QtWebEngineQuick::initialize();
    }
    QGuiApplication app(argc, argv);
    const QString instanceName = app.arguments().value(1);
    StandInBrowser browser(instanceName, withWeb);
    if (!browser.init())
        return 2;
    return app.exec();
}
