/*
 * Packs files and folders into zip archives and unpacks them through QuaZip, keeping no state
 * between calls; what the functions share is the QuaZip object passed along. For packing, create
 * opens the zip and a callback fills it through addFile and addFolder, which refuse a zip not open
 * for adding. For unpacking, extractInto walks the entries, turns a name into a path with
 * safeTarget and hands it to extractCurrent, which works on the entry the zip currently stands at.
 * File contents go through copyData both ways. Zip errors can surface as late as closing, so the
 * error is read again afterwards.
 */
#include "ziparchive.h"
#include "logcommon.h"

#include "filesystemutil.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>
#include <QUuid>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

namespace {
// Used as a mask on the rights an archive names: 0755 keeps only the owner's 0700. Qt has separate
// flags for the owner and the current user, so both sets are listed.
const QFile::Permissions ownerRights =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;

bool openForAdding(QuaZip* zip)
{
    return zip
           && (zip->getMode() == QuaZip::mdCreate || zip->getMode() == QuaZip::mdAppend
               || zip->getMode() == QuaZip::mdAdd);
}

// True when no folder between `root` and `path` is a symbolic link, so
// writing `path` cannot be redirected outside `root` by links on disk.
bool noLinkOnTheWay(const QString& root, const QString& path)
{
    // cleanPath drops the trailing slash of the root, so its length compares properly with the
    // folder paths below, which have none.
    const QString cleanRoot = QDir::cleanPath(root);
    // For "/d/a/b.txt" the walk starts at "/d/a", for the folder target "/d/a/b/" at "/d/a/b"
    // itself. A link in the place of the final file is therefore not seen here; extractCurrent
    // looks for that one. Folders that do not exist yet count as no link.
    QString current = QFileInfo(path).absolutePath();
    // Stops on reaching the root, which is not tested itself: the root may be a link, the folders
    // below it may not.
    while (current.size() > cleanRoot.size() && current.startsWith(cleanRoot)) {
        if (QFileInfo(current).isSymLink())
            return false;
        current = QFileInfo(current).absolutePath();
    }
    return true;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString withSlash(const QString& dir)
{
    // The closing slash is what safeTarget's prefix test relies on: with "/d" instead of "/d/", a
    // path such as "/data/x" would pass as lying inside.
    QString root = QDir(QDir::cleanPath(dir)).absolutePath();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}
} // namespace

bool ZipArchive::copyData(QIODevice& in, QIODevice& out, qint64 maxBytes, QString* error)
{
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    while (!in.atEnd()) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            setError(error, QStringLiteral("read error"));
            return false;
        }
        if (n == 0)
            break;
        // Counted before writing, so `out` never receives more than the limit. With a limit of
        // 100000 and full reads, the first 65536 bytes are written; a second read of 34465 makes
        // 100001 and fails before its write. What was already written is left for the caller to
        // remove.
        total += n;
        if (maxBytes >= 0 && total > maxBytes) {
            setError(error, QStringLiteral("larger than %1 bytes").arg(maxBytes));
            return false;
        }
        if (out.write(buffer.constData(), n) != n) {
            setError(error, QStringLiteral("write error: ") + out.errorString());
            return false;
        }
    }
    return true;
}

bool ZipArchive::create(const QString& archive, const std::function<bool(QuaZip*)>& add)
{
    QDir().mkpath(QFileInfo(archive).absolutePath());
    // Packed beside its place and moved there once complete: an earlier
    // archive of that name stays whole until then, none is left half-written,
    // and the new one is the owner's alone.
    return FileSystemUtil::writeWholeVia(archive, [&add](const QString& part) {
        QuaZip zip(part);
        if (!zip.open(QuaZip::mdCreate))
            return false;
        // The result is kept rather than returned at once, so the zip is closed after a failed
        // fill too. Closing writes the archive's central directory, which is why the zip error is
        // read only after it.
        const bool added = add(&zip);
        zip.close();
        return added && zip.getZipError() == 0;
    });
}

bool ZipArchive::addFile(QuaZip* zip, const QString& file, const QString& entryName, const char* password)
{
    if (!openForAdding(zip))
        return false;
    QuaZipFile outFile(zip);
    // The negative window size asks zlib for a bare deflate stream without its own header, the
    // form zip entries use.
    if (!outFile.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName, file), password, 0, Z_DEFLATED,
                      Z_DEFAULT_COMPRESSION, false, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY))
        return false;

    const QFileInfo source(file);
    // Tested before the file is opened, because opening a link would read the file it points to. A
    // link "/data/a/l" to "/data/b/x" is stored as the text "../b/x".
    if (source.isSymLink()) {
        const QString target = QDir(source.absolutePath()).relativeFilePath(source.symLinkTarget());
        const QByteArray data = target.toLocal8Bit();
        if (outFile.write(data) != data.size())
            return false;
        outFile.close();
        return outFile.getZipError() == UNZ_OK;
    }

    QFile inFile(file);
    if (!inFile.open(QIODevice::ReadOnly))
        return false;
    if (!copyData(inFile, outFile) || outFile.getZipError() != UNZ_OK)
        return false;
    inFile.close();
    outFile.close();
    return outFile.getZipError() == UNZ_OK;
}

bool ZipArchive::addFolder(QuaZip* zip, const QString& dir, const QString& origin, bool recursive,
                           QDir::Filters filters)
{
    if (!openForAdding(zip))
        return false;
    QDir directory(dir);
    if (!directory.exists())
        return false;
    const QDir originDir(origin);

    // The top folder gets no entry, as its name relative to itself would be empty of meaning. With
    // origin "/data", the folder "/data/img" becomes "img/"; the closing slash is what marks a
    // folder when extracting. It is written ahead of its contents, so parents come before children
    // in the archive.
    if (dir != origin) {
        QuaZipFile dirEntry(zip);
        if (!dirEntry.open(QIODevice::WriteOnly, QuaZipNewInfo(originDir.relativeFilePath(dir) + QLatin1Char('/'), dir),
                           nullptr, 0, 0))
            return false;
        dirEntry.close();
    }

    if (recursive) {
        // The caller's filters are added to the fixed ones, so they can widen the listing, for
        // instance with QDir::Hidden. They may also let in other kinds of items, hence the isDir
        // test here and the isFile test further down.
        const QFileInfoList folders = directory.entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot | filters);
        for (const QFileInfo& folder : folders) {
            // A link to a folder is not walked: it could lead out of the
            // packed tree or back into one of its own ancestors.
            if (!folder.isDir() || folder.isSymLink())
                continue;
            if (!addFolder(zip, folder.absoluteFilePath(), origin, true, filters))
                return false;
        }
    }

    const QFileInfoList files = directory.entryInfoList(QDir::Files | filters);
    // The zip being written may lie inside the packed folder; without this comparison it would be
    // read into itself while it grows.
    const QString zipName = QFileInfo(zip->getZipName()).absoluteFilePath();
    for (const QFileInfo& file : files) {
        if (!file.isFile() || file.absoluteFilePath() == zipName)
            continue;
        if (!addFile(zip, file.absoluteFilePath(), originDir.relativeFilePath(file.absoluteFilePath())))
            return false;
    }
    return true;
}

bool ZipArchive::packFiles(const QString& archive, const QStringList& files, const char* password)
{
    return create(archive, [&](QuaZip* zip) {
        // One missing or unreadable file fails the whole pack, and create then reports failure.
        for (const QString& file : files) {
            const QFileInfo info(file);
            if (!info.exists() || !addFile(zip, info.absoluteFilePath(), info.fileName(), password))
                return false;
        }
        return true;
    });
}

bool ZipArchive::packFolder(const QString& archive, const QString& dir, bool recursive, QDir::Filters filters)
{
    // Passing `dir` as its own origin makes entry names start below it and keeps the folder itself
    // out of the archive.
    return create(archive, [&](QuaZip* zip) { return addFolder(zip, dir, dir, recursive, filters); });
}

QString ZipArchive::safeTarget(const QString& root, const QString& entryName)
{
    if (entryName.isEmpty() || entryName.contains(QChar(0)) || entryName.contains(QLatin1Char('\\'))
        || QDir::isAbsolutePath(entryName))
        return QString();
    const QString joined = QDir(root).filePath(entryName);
    // cleanPath resolves "..", but also strips a closing slash; it is put back because
    // extractCurrent tells folders from files by it.
    QString cleaned = QDir::cleanPath(joined);
    if (entryName.endsWith(QLatin1Char('/')))
        cleaned += QLatin1Char('/');
    // With root "/d/", the name "a/../b" becomes "/d/b" and passes, while "a/../../e" becomes "/e"
    // and is refused. The length test refuses names such as "./" that resolve to the root itself.
    // `root` must be clean and end in a slash, as withSlash makes it.
    if (!cleaned.startsWith(root) || cleaned.size() <= root.size())
        return QString();
    if (!noLinkOnTheWay(root, cleaned))
        return QString();
    return cleaned;
}

bool ZipArchive::extractCurrent(QuaZip* zip, const QString& destination, const char* password, qint64 maxBytes,
                                QString* error)
{
    if (!zip || zip->getMode() != QuaZip::mdUnzip) {
        setError(error, QStringLiteral("archive not open"));
        return false;
    }
    QuaZipFileInfo64 info;
    if (!zip->getCurrentFileInfo(&info)) {
        setError(error, QStringLiteral("damaged entry"));
        return false;
    }
    // Links are never recreated: an archive must not plant a path that later
    // writes would follow.
    if (info.isSymbolicLink()) {
        setError(error, QStringLiteral("link entry"));
        return false;
    }
    // The declared size is a first answer; the running count below is the
    // one that holds when the header lies.
    if (maxBytes >= 0 && info.uncompressedSize > quint64(maxBytes)) {
        setError(error, QStringLiteral("larger than %1 bytes").arg(maxBytes));
        return false;
    }

    QuaZipFile inFile(zip);
    if (!inFile.open(QIODevice::ReadOnly, password) || inFile.getZipError() != UNZ_OK) {
        setError(error, QStringLiteral("cannot read the entry"));
        return false;
    }

    const bool isFolder = destination.endsWith(QLatin1Char('/'));
    const QString folder = isFolder ? destination : QFileInfo(destination).absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("cannot make ") + folder);
        return false;
    }
    // What an archive brings in is the user's: the owner's rights it names,
    // never those of group or others.
    const QFile::Permissions permissions = info.getPermissions() & ownerRights;
    if (isFolder && QFileInfo(destination).isDir()) {
        // An archive that names no owner rights leaves the folder as it was made; applying an
        // empty set would lock the owner out.
        if (permissions != 0)
            QFile::setPermissions(destination, permissions);
        return true;
    }
    // Opening for writing would follow an existing link and overwrite the file behind it.
    // safeTarget checks only the folders on the way, so the last part of the path is checked here.
    if (QFileInfo(destination).isSymLink()) {
        setError(error, QStringLiteral("the target is a link"));
        return false;
    }

    QFile outFile(destination);
    if (!outFile.open(QIODevice::WriteOnly | QIODevice::Truncate, QFile::ReadOwner | QFile::WriteOwner)) {
        setError(error, QStringLiteral("cannot write ") + destination);
        return false;
    }
    if (!copyData(inFile, outFile, maxBytes, error) || inFile.getZipError() != UNZ_OK) {
        outFile.close();
        QFile::remove(destination);
        // Keeps the more exact text copyData may have set, and fills one in when only the zip
        // reported an error.
        if (error && error->isEmpty())
            *error = QStringLiteral("damaged entry");
        return false;
    }
    outFile.close();
    inFile.close();
    // Closing checks the CRC of what was read.
    if (inFile.getZipError() != UNZ_OK || outFile.error() != QFile::NoError) {
        QFile::remove(destination);
        setError(error, QStringLiteral("damaged entry"));
        return false;
    }
    if (permissions != 0)
        QFile::setPermissions(destination, permissions);
    return true;
}

bool ZipArchive::extractEntry(const QString& archive, const QString& entryName, const QString& destination,
                              qint64 maxBytes, QString* error)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip)) {
        setError(error, QStringLiteral("not a zip archive"));
        return false;
    }
    // The match is by exact case, since an archive can hold names that differ only in case.
    if (!zip.setCurrentFile(entryName, QuaZip::csSensitive)) {
        setError(error, QStringLiteral("no entry ") + entryName);
        return false;
    }
    const bool ok = extractCurrent(&zip, destination, nullptr, maxBytes, error);
    zip.close();
    if (ok && zip.getZipError() != UNZ_OK) {
        QFile::remove(destination);
        setError(error, QStringLiteral("damaged archive"));
        return false;
    }
    return ok;
}

bool ZipArchive::extractInto(QuaZip& zip, const QString& dir, QStringList* written, const char* password)
{
    if (!zip.open(QuaZip::mdUnzip))
        return false;
    const QString root = withSlash(dir);
    QStringList extracted;
    // Closes the zip and takes back the entries finished so far; the entry that failed is not in
    // the list, as extractCurrent removes its own partial file.
    auto fail = [&] {
        zip.close();
        removeFiles(extracted);
        return false;
    };
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return fail();
        // Entries that would land outside the folder and links are skipped.
        const QString target = safeTarget(root, info.name);
        if (target.isEmpty() || info.isSymbolicLink()) {
            // A skipped entry does not fail the call and does not appear in `written`.
            qCWarning(lcCommon) << "ZipArchive::extractInto skipped the entry" << info.name;
            continue;
        }
        if (!extractCurrent(&zip, target, password))
            return fail();
        extracted.append(target);
    }
    // goToNextFile returns false both after the last entry and on an error; only the zip error
    // tells the two apart.
    if (zip.getZipError() != UNZ_OK)
        return fail();
    zip.close();
    if (zip.getZipError() != UNZ_OK) {
        removeFiles(extracted);
        return false;
    }
    if (written)
        *written = extracted;
    return true;
}

bool ZipArchive::replaceFolder(const QString& archive, const QString& folder)
{
    const QFileInfo target(folder);
    // For "/data/scripts" this makes a folder like "/data/.scripts-" plus a random ending. Being a
    // sibling, it can normally be renamed into place without copying. Until auto-removal is
    // switched off below, each early return deletes it.
    QTemporaryDir staging(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral("-XXXXXX"));
    if (!staging.isValid()) {
        qCWarning(lcCommon) << "ZipArchive::replaceFolder no staging folder beside" << folder;
        return false;
    }
    QuaZip zip(archive);
    if (!extractInto(zip, staging.path(), nullptr)) {
        qCWarning(lcCommon) << "ZipArchive::replaceFolder the archive is damaged:" << archive;
        return false;
    }

    // Swap the folders: the old one goes only once the new one is in place.
    const QString old = folder + QStringLiteral(".old-") + QUuid::createUuid().toString(QUuid::Id128);
    // The existing folder has to move away first, because the rename does not replace a folder
    // that is already there. If the second rename fails, the old one is moved back.
    const bool hadFolder = QFileInfo::exists(folder);
    if (hadFolder && !QDir().rename(folder, old)) {
        qCWarning(lcCommon) << "ZipArchive::replaceFolder cannot move aside" << folder;
        return false;
    }
    if (!QDir().rename(staging.path(), folder)) {
        qCWarning(lcCommon) << "ZipArchive::replaceFolder cannot put in place" << folder;
        if (hadFolder)
            QDir().rename(old, folder);
        return false;
    }
    staging.setAutoRemove(false);
    if (hadFolder)
        QDir(old).removeRecursively();
    return true;
}

QStringList ZipArchive::entryNames(QuaZip* zip)
{
    QStringList names;
    // Opens the zip itself, so it must be passed in closed. The names are returned as stored,
    // without the checks of safeTarget, and an empty list can also mean an archive without
    // entries.
    if (!zip || !zip->open(QuaZip::mdUnzip))
        return names;
    for (bool more = zip->goToFirstFile(); more; more = zip->goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip->getCurrentFileInfo(&info)) {
            zip->close();
            return QStringList();
        }
        names.append(info.name);
    }
    zip->close();
    return zip->getZipError() == UNZ_OK ? names : QStringList();
}

bool ZipArchive::removeFiles(const QStringList& paths)
{
    bool ok = true;
    QStringList folders;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (path.endsWith(QLatin1Char('/')) || (info.isDir() && !info.isSymLink())) {
            // Prepending reverses the order: "a/" then "a/b/" is removed as "a/b/" then "a/".
            // rmdir takes only empty folders, so the inner one must go first.
            folders.prepend(path);
            continue;
        }
        // exists() is false for a link whose target is gone, hence the second test. A path already
        // gone or listed twice is no failure. The removal stands left of && so that it still runs
        // after an earlier one failed.
        if (info.exists() || info.isSymLink())
            ok = QFile::remove(path) && ok;
    }
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isDir())
            ok = QDir().rmdir(folder) && ok;
    }
    return ok;
}
