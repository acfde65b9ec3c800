/*
 * Builds the paths of the user and application-data folders of the current domain and reads,
 * writes, copies and clears files in and around them. Paths are put together at each call from two
 * static roots and the domain held by SystemVars, so these must be set before the first call.
 * Whole writes fill a temporary file beside the target and swap it in at the end: writeWhole does
 * this for bytes in hand, writeWholeVia for a writer that needs a path. The copying of defaults,
 * the machine id and text written without append all end in writeWhole.
 */
#include "filesystemutil.h"
#include "logcommon.h"

#include "ziparchive.h"

#include "systemvars.h"
#include "timestamp.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#include <QTextStream>
#include <QUuid>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Both roots start empty. With an empty root, userDir and appDir would give "/" plus the domain, a
// folder at the top of the file system.
QString FileSystemUtil::UserDataDir;
QString FileSystemUtil::AppDataDir;

const QString FileSystemUtil::ConfigFileName = QStringLiteral("config.json");
const QString FileSystemUtil::DatabaseFileName = QStringLiteral("db.sqlite");
const QString FileSystemUtil::ThemeDarkFileName = QStringLiteral("theme-dark.json");
const QString FileSystemUtil::ThemeLightFileName = QStringLiteral("theme-light.json");
const QString FileSystemUtil::ThemeBlueFileName = QStringLiteral("theme-blue.json");
const QString FileSystemUtil::NRVOsintFileName = QStringLiteral("osint.json");
const QString FileSystemUtil::NRVDomainFileName = QStringLiteral("domains_settings.json");
const QString FileSystemUtil::BookmarkletsBuiltInDir = QStringLiteral("Built-in Scripts");
const QString FileSystemUtil::BookmarkletsUserDir = QStringLiteral("User Scripts");
const QString FileSystemUtil::DomainInfoFileName = QStringLiteral("domains_info.json");
const QString FileSystemUtil::MachineIdFileName = QStringLiteral("machine-id");

namespace {
const QString Slash = QStringLiteral("/");
// Folders that cannot be removed (a file held open) are given up after this.
const int EraseAttempts = 5;
const QFileDevice::Permissions OwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions OwnerDir = OwnerFile | QFileDevice::ExeOwner;
// Qt reports the current user's access in the User flags beside the Owner flags. Without them in
// the mask, tighten would take a 0600 file for one open to others and set its rights again at each
// call.
const QFileDevice::Permissions OwnerBits =
    OwnerDir | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

// Drops every right of group and others; the owner keeps what it had.
void tighten(const QString& path)
{
    const QFileDevice::Permissions now = QFile::permissions(path);
    // A folder at 0755 becomes 0700 and a file at 0644 becomes 0600; one at 0400 has no outside
    // bits and is not touched.
    if ((now & ~OwnerBits) && !QFile::setPermissions(path, now & OwnerBits))
        qCWarning(lcCommon) << "FileSystemUtil::restrictUserFiles cannot tighten" << path;
}
} // namespace

QString FileSystemUtil::userDir()
{
    // All parts go in through one arg call, so a "%1" inside a folder or domain name stays text
    // and is not taken for a place marker.
    return QStringLiteral("%1%2%3").arg(UserDataDir, Slash, SystemVars::GetInstance()->domain);
}

QString FileSystemUtil::appDir()
{
    return QStringLiteral("%1%2%3").arg(AppDataDir, Slash, SystemVars::GetInstance()->domain);
}

QString FileSystemUtil::getUserFileName(const QString& name)
{
    return QStringLiteral("%1%2%3%4%5").arg(UserDataDir, Slash, SystemVars::GetInstance()->domain, Slash, name);
}

QString FileSystemUtil::getInstallDirJsonPath(const QString& name)
{
    // Resolved against the working directory at the moment of the call, so the process must stand
    // in its install folder for the defaults to be found.
    return QStringLiteral("%1%2jsons%2%3").arg(QDir::currentPath(), Slash, name);
}

void FileSystemUtil::copyDefaultUserFiles()
{
    copyDefaultUserFile(ConfigFileName);
    copyDefaultUserFile(DatabaseFileName);
}

void FileSystemUtil::copyDefaultUserFile(const QString& name)
{
    const QString target = getUserFileName(name);
    // A file the user already has is never replaced, which makes it harmless to call this at each
    // start.
    if (QFileInfo::exists(target))
        return;
    const QString source = getInstallDirJsonPath(name);
    // An installation may ship no default for a file (the settings database
    // is then created empty by its first user): nothing to copy, no fault.
    if (!QFileInfo::exists(source)) {
        qCDebug(lcCommon) << "FileSystemUtil::copyDefaultUserFile no installed default for" << name;
        return;
    }
    // writeWhole does not create folders, so the domain's folder has to exist before it runs.
    QDir().mkpath(QFileInfo(target).absolutePath());
    // Not QFile::copy: the user's copy must not take the installed file's
    // rights, and is in place whole or not at all.
    QFile in(source);
    // A failed open leaves the bytes empty but sets the error, and the test below then stops
    // before an empty file is written as the user's copy. A default that really is empty has no
    // error and is copied.
    const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    if (in.error() != QFileDevice::NoError || !writeWhole(target, bytes))
        qCWarning(lcCommon) << "FileSystemUtil::copyDefaultUserFile could not copy" << name;
}

QString FileSystemUtil::CreateCacheDirectory()
{
    const QString path = QStringLiteral("%1%2cache").arg(appDir(), Slash);
    QDir().mkpath(path);
    return path;
}

QString FileSystemUtil::CreateTempDirectory()
{
    const QString path =
        QStringLiteral("%1%2%3%2%4").arg(appDir(), Slash, SystemVars::GetInstance()->tempDirName, TimeStamp::RawUTC());
    QDir().mkpath(path);
    return path;
}

QString FileSystemUtil::CreateCacheDirectory(const QString& crc, const QString& name, bool isWorkspace)
{
    // A workspace gets one folder, A/w/crc, and its name is not used; anything else gets
    // A/s/crc/name, so several names can share one crc. EraseCacheDirs relies on "w" and "s" being
    // the only two parents.
    const QString path = isWorkspace ? QStringLiteral("%1%2w%2%3").arg(appDir(), Slash, crc)
                                     : QStringLiteral("%1%2s%2%3%2%4").arg(appDir(), Slash, crc, name);
    QDir().mkpath(path);
    return path;
}

QString FileSystemUtil::GetCacheDirectory(const QString& crc, bool isWorkspace)
{
    // Only builds the path and creates nothing. For "s" it is the crc folder, the parent of the
    // name folders that CreateCacheDirectory makes.
    return QStringLiteral("%1%2%3%2%4")
        .arg(appDir(), Slash, isWorkspace ? QStringLiteral("w") : QStringLiteral("s"), crc);
}

void FileSystemUtil::EraseCacheDirs()
{
    for (const QString& sub : {QStringLiteral("w"), QStringLiteral("s")}) {
        const QString path = QStringLiteral("%1%2%3").arg(appDir(), Slash, sub);
        int attempts = 0;
        while (QDir(path).exists()) {
            // The counter rises before each removal: five removals are tried, and if the folder
            // still exists at the sixth look, the loop warns and goes on to the next folder. A
            // folder that is missing from the start costs no attempt.
            if (attempts++ >= EraseAttempts) {
                qCWarning(lcCommon) << "FileSystemUtil::EraseCacheDirs could not remove" << path;
                break;
            }
            QDir(path).removeRecursively();
        }
    }
}

void FileSystemUtil::deleteDirFiles(const QString& folder)
{
    QDir dir(folder);
    // The filter names plain files only, so subfolders and hidden files stay.
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString& file : files)
        dir.remove(file);
}

qint64 FileSystemUtil::getDirSize(const QString& folder)
{
    qint64 size = 0;
    // Folder entries are counted too, with the size the file system reports for them, so the sum
    // can exceed the bytes held in files. Hidden entries are left out, and a missing folder gives
    // 0.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        size += it.fileInfo().size();
    }
    return size;
}

QString FileSystemUtil::backup(const QString& databaseCopy)
{
    const QString folder = getUserFileName(QStringLiteral("Backup"));
    QDir().mkpath(folder);
    // A missing file (a configuration kept aside as unreadable, with nothing
    // set since) must not cost the backup of the other.
    QStringList files;
    for (const QString& path :
         {getUserFileName(ConfigFileName), databaseCopy.isEmpty() ? getUserFileName(DatabaseFileName) : databaseCopy}) {
        if (QFileInfo::exists(path))
            files << path;
        else
            qCWarning(lcCommon).noquote() << "FileSystemUtil::backup no " + path + " to back up";
    }
    if (files.isEmpty())
        return QString();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The first archive of a second carries no number; the next one gets "-2" after the stamp,
    // then "-3", until a free name is found.
    QString archive = QStringLiteral("%1%2%3%4").arg(folder, Slash, stamp, QStringLiteral("-ZarvoBrowser-Backup.zip"));
    // A second backup within the same second must not replace the first.
    for (int n = 2; QFileInfo::exists(archive); ++n)
        archive = QStringLiteral("%1%2%3-%4%5")
                      .arg(folder, Slash, stamp)
                      .arg(n)
                      .arg(QStringLiteral("-ZarvoBrowser-Backup.zip"));
    // Packed beside its place and the owner's alone from the start: it holds
    // the configuration and the database.
    if (!ZipArchive::packFiles(archive, files)) {
        qCWarning(lcCommon) << "FileSystemUtil::backup could not write" << archive;
        return QString();
    }
    return archive;
}

bool FileSystemUtil::createPrivateFile(const QString& path)
{
    // An existing file is accepted with whatever rights it has; narrowing those is the work of
    // restrictUserFiles.
    if (QFileInfo::exists(path))
        return true;
    QFile file(path);
    // NewOnly makes the open fail if the file appeared after the check above. The rights are part
    // of the creating call, so there is no moment at which others could open the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCWarning(lcCommon).noquote() << "FileSystemUtil::createPrivateFile cannot make " + path + ": "
                                             + file.errorString();
        return false;
    }
    return true;
}

// A caller cannot tell an empty file from one that failed to open, except by the log line;
// readRegularFile reports the difference.
QByteArray FileSystemUtil::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(lcCommon).noquote() << "Couldn't find file " + path;
        return QByteArray();
    }
    return file.readAll();
}

FileSystemUtil::ReadOutcome FileSystemUtil::readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes,
                                                            int* error)
{
    bytes->clear();
    // Must run directly after the failed system call, before anything else can overwrite errno.
    const auto failed = [error](ReadOutcome outcome) {
        if (error)
            *error = errno;
        return outcome;
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Missing leaves the caller's error value unset, as does each outcome other than Unreadable.
    if (fd < 0)
        return errno == ENOENT ? ReadOutcome::Missing : failed(ReadOutcome::Unreadable);
    ReadOutcome outcome = ReadOutcome::Read;
    struct stat st = {};
    // Asks about the open descriptor and not the path, so the answer holds for the very file that
    // is read below, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0)
        outcome = failed(ReadOutcome::Unreadable);
    else if (S_ISDIR(st.st_mode))
        outcome = ReadOutcome::Folder;
    else if (!S_ISREG(st.st_mode))
        outcome = ReadOutcome::NotRegular;
    else if (st.st_size > maxBytes)
        outcome = ReadOutcome::TooLarge;
    char chunk[64 * 1024];
    // The size is checked again after each chunk, as the one from fstat may be out of date. A file
    // of exactly maxBytes passes; one byte more ends the loop, so at most one chunk beyond the
    // limit is ever held.
    while (outcome == ReadOutcome::Read) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the read before any byte arrived; this is no error, and the read is
        // repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            outcome = failed(ReadOutcome::Unreadable);
        else if (n == 0)
            break;
        else if (bytes->append(chunk, n).size() > maxBytes)
            outcome = ReadOutcome::TooLarge;
    }
    ::close(fd);
    // Bytes gathered before a failure or before the limit was passed are dropped, so the caller
    // sees content only together with Read.
    if (outcome != ReadOutcome::Read)
        bytes->clear();
    return outcome;
}

bool FileSystemUtil::writeToBinFile(const QString& path, const QByteArray& bytes)
{
    return writeWhole(path, bytes);
}

bool FileSystemUtil::writeWhole(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcCommon).noquote() << "FileSystemUtil::writeWhole cannot write " + path + ": " + file.errorString();
        return false;
    }
    // Before the first byte: an export to Downloads or the home folder holds
    // the same secrets as the user folder. An existing file's looser rights
    // are not carried over.
    if (!file.setPermissions(OwnerFile)) {
        qCWarning(lcCommon).noquote() << "FileSystemUtil::writeWhole cannot make " + path
                                             + " the owner's alone: " + file.errorString();
        // After cancelWriting, commit replaces nothing and merely discards the temporary file.
        file.cancelWriting();
        file.commit();
        return false;
    }
    // A short or failed write makes the comparison false. commitWhole is still called then,
    // because it logs the failure and cancels the file.
    return commitWhole(file, file.write(bytes) == bytes.size());
}

bool FileSystemUtil::writeWholeVia(const QString& path, const std::function<bool(const QString& part)>& fill)
{
    // The temporary file goes into the target's own folder because rename works only within one
    // file system.
    const QFileInfo target(path);
    // A temporary file is made for the owner alone and removed unless it
    // takes the target's place.
    QTemporaryFile part(target.absolutePath() + Slash + QLatin1Char('.') + target.fileName()
                        + QStringLiteral(".part-XXXXXX"));
    if (!part.open()) {
        qCWarning(lcCommon).noquote() << "FileSystemUtil::writeWholeVia cannot write beside " + path + ": "
                                             + part.errorString();
        return false;
    }
    part.close();
    // On Linux a QTemporaryFile may have no name until fileName is called, so this call is what
    // gives `fill` a path it can open.
    const QString partPath = part.fileName();
    if (!fill(partPath)) {
        qCWarning(lcCommon).noquote() << "FileSystemUtil::writeWholeVia " + path + " was not written";
        return false;
    }
    // The writer may have made the file anew: its rights are set again, and
    // its bytes reach the disk before the name does.
    QFile written(partPath);
    // The writer used a handle of its own, but fsync acts on the file and not on one handle, so a
    // read-only one opened here is enough. The rights come first, and a failure in any step skips
    // the rest.
    const bool synced = QFile::setPermissions(partPath, OwnerFile) && written.open(QIODevice::ReadOnly)
                        && ::fsync(written.handle()) == 0;
    written.close();
    if (!synced) {
        qCWarning(lcCommon).noquote() << "FileSystemUtil::writeWholeVia cannot finish " + partPath;
        return false;
    }
    // The system's rename replaces an existing target in one step, while QFile::rename refuses
    // when the target exists. A link at `path` is itself replaced, not the file it points to.
    if (::rename(QFile::encodeName(partPath).constData(), QFile::encodeName(path).constData()) != 0) {
        // Saved first, because building the log line may change errno.
        const int why = errno;
        qCWarning(lcCommon).noquote() << "FileSystemUtil::writeWholeVia cannot put " + path
                                             + " in place: " + qt_error_string(why);
        return false;
    }
    // The temporary name is free again after the rename, so the destructor must not remove
    // whatever may stand there by then.
    part.setAutoRemove(false);
    return true;
}

bool FileSystemUtil::commitWhole(QSaveFile& file, bool written)
{
    // A buffered QSaveFile commits even when its last bytes never reached the
    // disk (full file system): flush first and look at the error ourselves.
    if (!written || !file.flush() || file.error() != QFileDevice::NoError) {
        qCWarning(lcCommon).noquote() << "FileSystemUtil::commitWhole cannot write " + file.fileName() + ": "
                                             + file.errorString();
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        qCWarning(lcCommon).noquote() << "FileSystemUtil::commitWhole cannot replace " + file.fileName() + ": "
                                             + file.errorString();
        return false;
    }
    return true;
}

void FileSystemUtil::createPrivateDir(const QString& path)
{
    if (!QFileInfo(path).isDir()) {
        // Only the parents are made here, with ordinary rights; the last folder is left to the
        // mkdir below, which can set its rights at creation.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Made with the owner's rights only: no moment in which others may look in.
        if (!QDir().mkdir(path, OwnerDir) && !QFileInfo(path).isDir()) {
            qCWarning(lcCommon) << "FileSystemUtil::createPrivateDir cannot create" << path;
            return;
        }
    }
    // Matters for a folder that existed before or was made by another process in between; one just
    // created has no outside rights to drop.
    tighten(path);
}

void FileSystemUtil::restrictUserFiles()
{
    // The folders come first: once they are closed to others, the files inside cannot be reached
    // by path while the loop is still working on them.
    createPrivateDir(userDir());
    createPrivateDir(appDir());
    const QStringList names{ConfigFileName, DatabaseFileName, DomainInfoFileName, NRVOsintFileName, NRVDomainFileName};
    for (const QString& name : names)
        if (QFileInfo::exists(getUserFileName(name)))
            tighten(getUserFileName(name));
    // The id lies in the application-data folder, not in the user folder, so the loop above cannot
    // cover it.
    const QString id = appDir() + Slash + MachineIdFileName;
    if (QFileInfo::exists(id))
        tighten(id);
}

QString FileSystemUtil::machineUniqueId(const QByteArray& systemId)
{
    if (!systemId.isEmpty())
        return QString::fromUtf8(systemId);
    const QString path = appDir() + Slash + MachineIdFileName;
    QFile stored(path);
    if (stored.open(QIODevice::ReadOnly)) {
        // A stored id has 36 characters; 64 bytes leave room for a line break, which trimmed
        // removes, and bound the read if the file holds something else.
        const QString id = QString::fromUtf8(stored.read(64)).trimmed();
        // Text that is no UUID parses as null, and a new id then replaces the file's content.
        if (!QUuid::fromString(id).isNull())
            return id;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    createPrivateDir(appDir());
    if (!writeWhole(path, id.toUtf8()))
        qCWarning(lcCommon) << "FileSystemUtil::machineUniqueId cannot keep the id in" << path;
    // Returned even when it could not be stored; the next call then finds no valid file and makes
    // a different id.
    return id;
}

bool FileSystemUtil::writeToFile(const QString& path, const QString& text, bool append)
{
    if (append) {
        // Appending writes straight into the file, without a temporary one, and an existing file
        // keeps its rights.
        QFile file(path);
        // A new file is the owner's alone, as a whole write makes it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, OwnerFile))
            return false;
        QTextStream stream(&file);
        stream << text;
        // The stream buffers its text, so without the flush the status would be read before the
        // write was tried.
        stream.flush();
        return stream.status() == QTextStream::Ok;
    }
    return writeWhole(path, text.toUtf8());
}

QString FileSystemUtil::getSaveFileName(const QString&, const QString& fileName, const SaveDialog& dialog)
{
    // Calling an empty std::function throws, so a missing dialog is answered like a cancelled one,
    // with an empty text.
    if (!dialog) {
        qCWarning(lcCommon) << "FileSystemUtil::getSaveFileName no dialog to ask with";
        return QString();
    }
    // Only the part after the last dot counts: "a.tar.gz" gives the filter "GZ (*.gz)".
    const QString suffix = QFileInfo(fileName).suffix();
    const QString filter = suffix.isEmpty() ? QString() : QStringLiteral("%1 (*.%2)").arg(suffix.toUpper(), suffix);
    const QString start = QStringLiteral("%1%2%3").arg(
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), Slash, fileName);
    return dialog(QStringLiteral("Select File"), start, filter);
}

void FileSystemUtil::copyAndReplaceFolderContents(const QString& source, const QString& target, bool deleteSource)
{
    const QString root = QFileInfo(source).absoluteFilePath();
    const int prefix = root.size();
    // The top-level files need the target itself to exist.
    if (QFileInfo(root).isDir())
        QDir().mkpath(target);
    // A folder is listed before its contents, so its counterpart exists by the time its files are
    // copied. Files that only the target has are left alone.
    QDirIterator it(source, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isHidden())
            continue;
        // With source "/a/src" the prefix is 6, so "/a/src/x/y.txt" leaves "/x/y.txt", and target
        // "/b" gives "/b/x/y.txt".
        const QString destination = target + info.absoluteFilePath().mid(prefix);
        if (info.isDir()) {
            QDir().mkpath(destination);
        } else {
            // QFile::copy does not overwrite, so an existing file has to be removed first.
            if (QFileInfo::exists(destination))
                QFile::remove(destination);
            QFile::copy(info.absoluteFilePath(), destination);
        }
    }
    if (deleteSource)
        QDir(source).removeRecursively();
}
