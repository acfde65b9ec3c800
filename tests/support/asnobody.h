#pragma once
// File rights hold only for a user that is not root. A case that depends on
// them starts with
//
//   ZARVO_AS_NOBODY();
//
// Run by another user it goes on as it is. Run by root (CI, these machines),
// the test program runs that case alone again as the user nobody (setpriv),
// in a temporary folder nobody owns and offscreen, and takes its verdict; where that cannot
// be done (no setpriv, the program out of nobody's reach) the case is
// skipped with the reason.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace asnobody {

constexpr uid_t kNobody = 65534;

enum class Verdict {
    RunHere, // not root: the case runs in this process
    Done,    // the child ran it; its failure, if any, is recorded
    Skipped  // why says why
};

// Every folder on the way to path lets others through, and path itself
// lets them read (and run, for a program).
inline bool reachable(const QString& path, bool program, QString* why)
{
    const QFileInfo target(path);
    if (!(target.permissions() & QFile::ReadOther) || (program && !(target.permissions() & QFile::ExeOther))) {
        *why = QStringLiteral("the user nobody may not use ") + path;
        return false;
    }
    for (QDir dir(target.absolutePath());; dir.cdUp()) {
        if (!(QFileInfo(dir.absolutePath()).permissions() & QFile::ExeOther)) {
            *why = QStringLiteral("the user nobody may not pass ") + dir.absolutePath();
            return false;
        }
        if (dir.isRoot())
            return true;
    }
}

inline Verdict runAsNobody(QString* why)
{
    if (::geteuid() != 0)
        return Verdict::RunHere;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        *why = QStringLiteral("run as root without setpriv: file rights cannot be checked");
        return Verdict::Skipped;
    }
    const QString program = QCoreApplication::applicationFilePath();
    if (!reachable(program, true, why))
        return Verdict::Skipped;
#ifdef ZARVO_BIN_DIR
    if (!reachable(QStringLiteral(ZARVO_BIN_DIR "/jsons/config.json"), false, why))
        return Verdict::Skipped;
#endif
    // The child's own temporary folder: TestEnv makes its HOME there. Not
    // under this run's TMPDIR, which only root may pass.
    QTemporaryDir base(QStringLiteral("/tmp/zarvo-nobody-XXXXXX"));
    const QString own = base.path() + QStringLiteral("/nobody");
    if (!base.isValid() || !QDir().mkdir(own) || ::chmod(QFile::encodeName(base.path()).constData(), 0711) != 0
        || ::chown(QFile::encodeName(own).constData(), kNobody, kNobody) != 0) {
        *why = QStringLiteral("no folder for the user nobody");
        return Verdict::Skipped;
    }
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += QLatin1Char(':') + QString::fromLatin1(QTest::currentDataTag());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), own);
    env.insert(QStringLiteral("HOME"), own);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), own);
    // Root's X server is not nobody's: the case runs offscreen.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(own);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                          QStringLiteral("--clear-groups"), program, name});
    const bool finished = child.waitForFinished(120000);
    if (!finished)
        child.kill();
    child.waitForFinished(5000);
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("as the user nobody:\n") + output), __FILE__, __LINE__);
        return Verdict::Done;
    }
    if (output.contains(QLatin1String("SKIP   :"))) {
        *why = QStringLiteral("skipped as the user nobody:\n") + output;
        return Verdict::Skipped;
    }
    return Verdict::Done;
}

} // namespace asnobody

#define ZARVO_AS_NOBODY()                                                                                              \
    do {                                                                                                               \
        QString zarvoWhy_;                                                                                             \
        const asnobody::Verdict zarvoVerdict_ = asnobody::runAsNobody(&zarvoWhy_);                                     \
        if (zarvoVerdict_ == asnobody::Verdict::Skipped)                                                               \
            QSKIP(qPrintable(zarvoWhy_));                                                                              \
        if (zarvoVerdict_ == asnobody::Verdict::Done)                                                                  \
            return;                                                                                                    \
    } while (false)
