#pragma once
#include <QRect>
#include <QString>
#include <QStringList>

class QScreen;

// Picks a display scale that makes the main program's windows fit the monitor
// under the pointer, and starts the main program with it.
class Launcher
{
public:
    static constexpr double referenceWidth = 1100.0;
    static constexpr double referenceHeight = 770.0;

    // The raw entries of the argument vector, the program path first.
    static QStringList rawArguments(int argc, char** argv);
    // True when any raw entry (the program path included) begins with "RESTART=".
    static bool isRestart(const QStringList& arguments);
    // The program to start: "gadrell" when an entry after the program path
    // is exactly that word (the variant with the OSINT editor), else "zarvo".
    static QString programName(const QStringList& arguments);
    // Only ever scales down: the smaller ratio when either is below 1, else 1.
    static double scaleFactor(const QRect& screenGeometry);
    // General format, six significant digits, no trailing zeros ("1", "0.930909").
    static QString factorText(double factor);
    static QStringList childArguments(double factor, bool restart);
    // The named program beside the launcher's own executable.
    static QString programPath(const QString& launcherDir, const QString& program);
    // The screen holding the pointer, else the primary one; may be null.
    static QScreen* screenUnderPointer();
    // The whole run; needs the application object. Always 0.
    static int run(bool restart, const QString& program);
};
