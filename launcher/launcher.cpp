/*
 * Works out a display scale from the screen under the pointer and starts the chosen program with
 * it. The argument helpers read the launcher's own command line; run then chains screen, factor,
 * child arguments and path, and starts the child detached, so that it outlives the launcher.
 */
#include "launcher.h"
#include "loglauncher.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>

QStringList Launcher::rawArguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    return arguments;
}

bool Launcher::isRestart(const QStringList& arguments)
{
    for (const QString& a : arguments)
        if (a.startsWith(QLatin1String("RESTART=")))
            return true;
    return false;
}

QString Launcher::programName(const QStringList& arguments)
{
    // A fixed choice of two: no argument names a path to run.
    const QString gadrell = QStringLiteral("gadrell");
    // mid(1) leaves out the program path, and contains compares whole entries, so "gadrell2" does
    // not count.
    return arguments.mid(1).contains(gadrell) ? gadrell : QStringLiteral("zarvo");
}

double Launcher::scaleFactor(const QRect& screenGeometry)
{
    // An empty geometry would give a factor of zero or less.
    if (screenGeometry.width() <= 0 || screenGeometry.height() <= 0)
        return 1.0;
    // The references are doubles, so this is no integer division: 1024 x 768 gives 0.930909 and
    // 0.997403, and the smaller is returned.
    const double widthRatio = screenGeometry.width() / referenceWidth;
    const double heightRatio = screenGeometry.height() / referenceHeight;
    if (widthRatio < 1.0 || heightRatio < 1.0)
        return qMin(widthRatio, heightRatio);
    return 1.0;
}

QString Launcher::factorText(double factor)
{
    return QString::number(factor, 'g', 6);
}

QStringList Launcher::childArguments(double factor, bool restart)
{
    // The factor travels as an ordinary argument in NAME=value form, not as an environment
    // variable of the child.
    QStringList args{QStringLiteral("QT_SCALE_FACTOR=") + factorText(factor)};
    if (restart)
        args << QStringLiteral("RESTART=1");
    return args;
}

QString Launcher::programPath(const QString& launcherDir, const QString& program)
{
    return QDir(launcherDir).filePath(program);
}

QScreen* Launcher::screenUnderPointer()
{
    if (QScreen* s = QGuiApplication::screenAt(QCursor::pos()))
        return s;
    return QGuiApplication::primaryScreen();
}

int Launcher::run(bool restart, const QString& program)
{
    const QScreen* screen = screenUnderPointer();
    // With no screen at all the child is started unscaled.
    const double factor = screen ? scaleFactor(screen->geometry()) : 1.0;
    const QStringList args = childArguments(factor, restart);
    qCDebug(lcLauncher) << args.first();
    // The main program reads jsons/ from its working folder, which is its own
    // folder; so it is found and started there whatever the current folder is.
    const QString dir = QCoreApplication::applicationDirPath();
    QProcess::startDetached(programPath(dir, program), args, dir);
    return 0;
}
