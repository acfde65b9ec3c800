/*
 * Runs the maintenance tool as a separate process, either to ask it for a newer version or to hand
 * the update over to it. check waits for the process, passes its whole output to parseAnswer and
 * turns a failure into an empty string, while startUpdate does not wait. Both find the tool
 * through toolDir, so setToolDir has to be called before them.
 */
#include "updatecheck.h"
#include "logupkeep.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QMetaEnum>
#include <QProcess>

const int UpdateCheck::defaultTimeoutMs = 30000;

QString UpdateCheck::toolDir() const
{
    return m_toolDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_toolDir;
}

QString UpdateCheck::parseAnswer(const QByteArray& answer)
{
    QDomDocument doc;
    if (!doc.setContent(answer))
        return QString();
    const QDomNodeList updates = doc.elementsByTagName(QStringLiteral("update"));
    if (updates.isEmpty())
        return QString();
    // An element without the attribute gives an empty string, which callers cannot tell from no
    // update.
    return updates.at(0).toElement().attribute(QStringLiteral("version"));
}

QString UpdateCheck::check() const
{
    const QString tool = toolDir() + QStringLiteral("/maintenancetool");
    const QString targetDir = QStringLiteral("TargetDir=") + QDir::currentPath();
    qCDebug(lcUpkeep).noquote() << "starting " + tool + " --checkupdates  CheckUpdatesOnly=true " + targetDir;

    QProcess process;
    process.start(tool, {QStringLiteral("--checkupdates"), QStringLiteral("CheckUpdatesOnly=true"), targetDir},
                  QIODevice::ReadWrite);
    // The limit holds for each wait separately: with 30000 ms the two can block for up to about 60
    // seconds together.
    const bool finished = process.waitForStarted(m_timeoutMs) && process.waitForFinished(m_timeoutMs);
    // QProcess reports UnknownError as long as nothing has failed, so another value counts as a
    // failure.
    if (!finished || process.exitStatus() == QProcess::CrashExit || process.error() != QProcess::UnknownError) {
        QProcess::ProcessError error = process.error();
        if (error == QProcess::UnknownError)
            error = finished ? QProcess::Crashed : QProcess::Timedout;
        // A tool that ran past the limit is still alive here; it is killed and given a second to
        // end before process is destroyed.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
        }
        qCDebug(lcUpkeep) << QMetaEnum::fromType<QProcess::ProcessError>().valueToKey(error);
        qCDebug(lcUpkeep) << process.readAllStandardError();
        qCDebug(lcUpkeep) << "Error checking for updates.";
        return QString();
    }
    const QByteArray data = process.readAllStandardOutput();
    qCDebug(lcUpkeep) << data;
    if (data.isEmpty()) {
        qCDebug(lcUpkeep) << "data.isEmpty()";
        return QString();
    }
    const QString version = parseAnswer(data);
    qCDebug(lcUpkeep) << version;
    return version;
}

// True means only that the process was started; how the update went is not known here.
bool UpdateCheck::startUpdate() const
{
    const QString dir = toolDir();
    if (QProcess::startDetached(
            dir + QStringLiteral("/maintenancetool"),
            {QStringLiteral("--updater"), QStringLiteral("--script"), dir + QStringLiteral("/auto_updater.qs")}))
        return true;
    qCWarning(lcUpkeep) << "UpdateCheck::startUpdate cannot start the maintenance tool in" << dir;
    return false;
}
