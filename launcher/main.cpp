#include "launcher.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Scanned before the application object takes Qt's own options out.
    const QStringList arguments = Launcher::rawArguments(argc, argv);
    const bool restart = Launcher::isRestart(arguments);
    const QString program = Launcher::programName(arguments);
    QApplication app(argc, argv);
    return Launcher::run(restart, program);
}
