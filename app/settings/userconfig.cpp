#include "userconfig.h"
#include "logsettings.h"

#include "filesystemutil.h"
#include "storenotice.h"
#include "timestamp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {
struct Contents
{
    UserConfig::State state = UserConfig::State::Missing;
    QJsonObject object;
    QString problem; // why a damaged file cannot be used
};

// A file that failed to be kept aside is told once, not at every read.
QString g_toldInPlace;

QString configPath()
{
    return FileSystemUtil::getUserFileName(FileSystemUtil::ConfigFileName);
}

Contents inspect(const QString& path)
{
    Contents c;
    QFile file(path);
    if (!file.exists())
        return c;
    c.state = UserConfig::State::Damaged;
    if (!file.open(QIODevice::ReadOnly)) {
        c.problem = UserConfig::tr("it cannot be read (%1)").arg(file.errorString());
        return c;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        c.problem = UserConfig::tr("it cannot be read (%1)").arg(file.errorString());
        return c;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        c.problem = UserConfig::tr("%1 at offset %2").arg(error.errorString()).arg(error.offset);
        return c;
    }
    if (!doc.isObject()) {
        c.problem = UserConfig::tr("it holds a JSON array, not an object, at offset 0");
        return c;
    }
    c.state = UserConfig::State::Read;
    c.object = doc.object();
    return c;
}

// Renames the damaged file to a name of its own beside it and tells the user.
// False when it could not be moved: it then stays where it is, untouched.
bool keepAside(const QString& path, const QString& problem, const char* operation)
{
    const QString base = path + QStringLiteral(".unreadable-") + TimeStamp::RawUTC();
    QString kept = base;
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = QStringLiteral("%1-%2").arg(base).arg(n);
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFile::rename(path, kept)) {
        const QString key = path + QLatin1Char('\n') + problem;
        if (g_toldInPlace == key)
            return false;
        g_toldInPlace = key;
        qCCritical(lcSettings).noquote() << QString::fromLatin1(operation) + " cannot use " + shown + ": " + problem
                                                + "; it could not be kept aside either, so it is left unchanged and "
                                                  "nothing is written to it";
        StoreNotice::showBox(QMessageBox::Warning, UserConfig::tr("Attention"),
                             UserConfig::tr("Your settings file %1 could not be read: %2.\n\nIt is left unchanged. "
                                            "This run uses the default settings, and settings you change now "
                                            "cannot be saved.")
                                 .arg(shown, problem));
        return false;
    }
    // It may hold keys: the owner's alone, whatever it had been.
    QFile::setPermissions(kept, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QString keptShown = QDir::toNativeSeparators(kept);
    qCCritical(lcSettings).noquote() << QString::fromLatin1(operation) + " cannot use " + shown + ": " + problem
                                            + "; kept it unchanged as " + keptShown + "; the defaults hold this run";
    StoreNotice::showBox(QMessageBox::Warning, UserConfig::tr("Attention"),
                         UserConfig::tr("Your settings file %1 could not be read: %2.\n\nIt was kept unchanged as %3. "
                                        "This run uses the default settings, and settings you change now are saved "
                                        "in a new %4.")
                             .arg(shown, problem, keptShown, FileSystemUtil::ConfigFileName));
    return true;
}
} // namespace

QJsonObject UserConfig::read(State* state)
{
    const QString path = configPath();
    const Contents c = inspect(path);
    if (c.state == State::Damaged)
        keepAside(path, c.problem, "UserConfig::read");
    if (state)
        *state = c.state;
    return c.object;
}

bool UserConfig::write(const QJsonObject& config)
{
    const QString path = configPath();
    // A writer that read the file before it was damaged must not replace it.
    const Contents c = inspect(path);
    if (c.state == State::Damaged && !keepAside(path, c.problem, "UserConfig::write")) {
        qCWarning(lcSettings) << "UserConfig::write did not replace the unreadable" << path;
        return false;
    }
    if (!FileSystemUtil::writeWhole(path, QJsonDocument(config).toJson(QJsonDocument::Indented))) {
        qCWarning(lcSettings) << "UserConfig::write cannot write" << path;
        return false;
    }
    return true;
}
