#include "launcher.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Scanned before the application object takes Qt's own options out.
    const bool restart = Launcher::isRestart(argc, argv);
    QApplication app(argc, argv);
    return Launcher::run(restart);
}
