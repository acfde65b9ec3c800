#include "quazipwrapper.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

namespace {
bool openForAdding(QuaZip* zip)
{
    return zip && (zip->getMode() == QuaZip::mdCreate || zip->getMode() == QuaZip::mdAppend
                   || zip->getMode() == QuaZip::mdAdd);
}

// True when no folder between `root` and `path` is a symbolic link, so
// writing `path` cannot be redirected outside `root` by links on disk.
bool noLinkOnTheWay(const QString& root, const QString& path)
{
    const QString cleanRoot = QDir::cleanPath(root);
    QString current = QFileInfo(path).absolutePath();
    while (current.size() > cleanRoot.size() && current.startsWith(cleanRoot)) {
        if (QFileInfo(current).isSymLink())
            return false;
        current = QFileInfo(current).absolutePath();
    }
    return true;
}
} // namespace

bool QuaZipWrapper::copyData(QIODevice& inFile, QIODevice& outFile)
{
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    while (!inFile.atEnd()) {
        const qint64 n = inFile.read(buffer.data(), buffer.size());
        if (n <= 0)
            return false;
        if (outFile.write(buffer.constData(), n) != n)
            return false;
    }
    return true;
}

bool QuaZipWrapper::compressFile(QuaZip* zip, QString fileName, QString fileDest, const char* password)
{
    if (!openForAdding(zip))
        return false;
    QuaZipFile outFile(zip);
    if (!outFile.open(QIODevice::WriteOnly, QuaZipNewInfo(fileDest, fileName), password, 0, Z_DEFLATED,
                      Z_DEFAULT_COMPRESSION, false, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY))
        return false;

    const QFileInfo source(fileName);
    if (source.isSymLink()) {
        const QString target = QDir(source.absolutePath()).relativeFilePath(source.symLinkTarget());
        const QByteArray data = target.toLocal8Bit();
        if (outFile.write(data) != data.size())
            return false;
        outFile.close();
        return outFile.getZipError() == UNZ_OK;
    }

    QFile inFile(fileName);
    if (!inFile.open(QIODevice::ReadOnly))
        return false;
    if (!copyData(inFile, outFile) || outFile.getZipError() != UNZ_OK)
        return false;
    inFile.close();
    outFile.close();
    return outFile.getZipError() == UNZ_OK;
}

bool QuaZipWrapper::compressSubDir(QuaZip* zip, QString dir, QString origDir, bool recursive, QDir::Filters filters)
{
    if (!openForAdding(zip))
        return false;
    QDir directory(dir);
    if (!directory.exists())
        return false;
    const QDir origDirectory(origDir);

    if (dir != origDir) {
        QuaZipFile dirZipFile(zip);
        if (!dirZipFile.open(QIODevice::WriteOnly,
                             QuaZipNewInfo(origDirectory.relativeFilePath(dir) + QLatin1Char('/'), dir),
                             nullptr, 0, 0))
            return false;
        dirZipFile.close();
    }

    if (recursive) {
        const QFileInfoList folders = directory.entryInfoList(QDir::AllDirs | QDir::NoDotAndDotDot | filters);
        for (const QFileInfo& folder : folders) {
            // A link to a folder is not walked: it could lead out of the
            // packed tree or back into one of its own ancestors.
            if (!folder.isDir() || folder.isSymLink())
                continue;
            if (!compressSubDir(zip, folder.absoluteFilePath(), origDir, true, filters))
                return false;
        }
    }

    const QFileInfoList files = directory.entryInfoList(QDir::Files | filters);
    const QString zipName = QFileInfo(zip->getZipName()).absoluteFilePath();
    for (const QFileInfo& file : files) {
        if (!file.isFile() || file.absoluteFilePath() == zipName)
            continue;
        if (!compressFile(zip, file.absoluteFilePath(), origDirectory.relativeFilePath(file.absoluteFilePath()), nullptr))
            return false;
    }
    return true;
}

bool QuaZipWrapper::createArchive(const QString& fileCompressed, const std::function<bool(QuaZip*)>& add)
{
    QDir().mkpath(QFileInfo(fileCompressed).absolutePath());
    QuaZip zip(fileCompressed);
    if (!zip.open(QuaZip::mdCreate)) {
        QFile::remove(fileCompressed);
        return false;
    }
    const bool added = add(&zip);
    zip.close();
    // No half-written archive stays behind.
    if (!added || zip.getZipError() != 0) {
        QFile::remove(fileCompressed);
        return false;
    }
    return true;
}

bool QuaZipWrapper::compressDir(QString fileCompressed, QString dir, bool recursive, QDir::Filters filters)
{
    return createArchive(fileCompressed, [&](QuaZip* zip) { return compressSubDir(zip, dir, dir, recursive, filters); });
}

bool QuaZipWrapper::compressDir(QString fileCompressed, QString dir, bool recursive)
{
    return compressDir(fileCompressed, dir, recursive, QDir::Filters());
}

bool QuaZipWrapper::compressFile(QString fileCompressed, QString file)
{
    return createArchive(fileCompressed, [&](QuaZip* zip) {
        return compressFile(zip, file, QFileInfo(file).fileName(), nullptr);
    });
}

bool QuaZipWrapper::compressFiles(QString fileCompressed, QStringList files, const char* password)
{
    return createArchive(fileCompressed, [&](QuaZip* zip) {
        for (const QString& file : files) {
            const QFileInfo info(file);
            if (!info.exists() || !compressFile(zip, info.absoluteFilePath(), info.fileName(), password))
                return false;
        }
        return true;
    });
}

bool QuaZipWrapper::extractFile(QuaZip* zip, QString fileName, QString fileDest, const char* password)
{
    if (!zip || zip->getMode() != QuaZip::mdUnzip)
        return false;
    if (!fileName.isEmpty() && !zip->setCurrentFile(fileName))
        return false;

    QuaZipFileInfo64 info;
    if (!zip->getCurrentFileInfo(&info))
        return false;
    // Links are never recreated: an archive must not plant a path that later
    // writes would follow.
    if (info.isSymbolicLink())
        return false;

    QuaZipFile inFile(zip);
    if (!inFile.open(QIODevice::ReadOnly, password) || inFile.getZipError() != UNZ_OK)
        return false;

    const bool isFolder = fileDest.endsWith(QLatin1Char('/'));
    const QString folder = isFolder ? fileDest : QFileInfo(fileDest).absolutePath();
    if (!QDir().mkpath(folder))
        return false;

    const QFile::Permissions permissions = info.getPermissions();
    if (isFolder && QFileInfo(fileDest).isDir()) {
        if (permissions != 0)
            QFile::setPermissions(fileDest, permissions);
        return true;
    }
    if (QFileInfo(fileDest).isSymLink())
        return false;

    QFile outFile(fileDest);
    if (!outFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    if (!copyData(inFile, outFile) || inFile.getZipError() != UNZ_OK) {
        outFile.close();
        QFile::remove(fileDest);
        return false;
    }
    outFile.close();
    inFile.close();
    if (inFile.getZipError() != UNZ_OK) {
        QFile::remove(fileDest);
        return false;
    }
    if (permissions != 0)
        QFile::setPermissions(fileDest, permissions);
    return true;
}

QString QuaZipWrapper::extractFile(QuaZip& zip, QString fileName, QString fileDest)
{
    if (!zip.open(QuaZip::mdUnzip))
        return QString();
    if (fileDest.isEmpty())
        fileDest = fileName;
    if (!extractFile(&zip, fileName, fileDest, nullptr)) {
        zip.close();
        return QString();
    }
    zip.close();
    if (zip.getZipError() != UNZ_OK) {
        removeFile(QStringList(fileDest));
        return QString();
    }
    return QFileInfo(fileDest).absoluteFilePath();
}

QString QuaZipWrapper::extractFile(QString fileCompressed, QString fileName, QString fileDest)
{
    QuaZip zip(fileCompressed);
    return extractFile(zip, fileName, fileDest);
}

QString QuaZipWrapper::extractFile(QIODevice* ioDevice, QString fileName, QString fileDest)
{
    QuaZip zip(ioDevice);
    return extractFile(zip, fileName, fileDest);
}

QStringList QuaZipWrapper::extractFiles(QuaZip& zip, const QStringList& files, const QString& dir)
{
    if (!zip.open(QuaZip::mdUnzip))
        return QStringList();
    QStringList extracted;
    const QString root = QDir::cleanPath(QDir(dir).absolutePath()) + QLatin1Char('/');
    for (const QString& name : files) {
        const QString target = safeTarget(root, name);
        if (target.isEmpty() || !extractFile(&zip, name, target, nullptr)) {
            zip.close();
            removeFile(extracted);
            return QStringList();
        }
        extracted.append(target);
    }
    zip.close();
    if (zip.getZipError() != UNZ_OK) {
        removeFile(extracted);
        return QStringList();
    }
    return extracted;
}

QStringList QuaZipWrapper::extractFiles(QString fileCompressed, QStringList files, QString dir)
{
    QuaZip zip(fileCompressed);
    return extractFiles(zip, files, dir);
}

QStringList QuaZipWrapper::extractFiles(QIODevice* ioDevice, QStringList files, QString dir)
{
    QuaZip zip(ioDevice);
    return extractFiles(zip, files, dir);
}

QString QuaZipWrapper::safeTarget(const QString& root, const QString& entryName)
{
    if (entryName.isEmpty() || entryName.contains(QChar(0)) || entryName.contains(QLatin1Char('\\')))
        return QString();
    const QString joined = QDir(root).filePath(entryName);
    QString cleaned = QDir::cleanPath(joined);
    if (entryName.endsWith(QLatin1Char('/')))
        cleaned += QLatin1Char('/');
    if (!cleaned.startsWith(root) || cleaned.size() <= root.size())
        return QString();
    if (!noLinkOnTheWay(root, cleaned))
        return QString();
    return cleaned;
}

QStringList QuaZipWrapper::extractDir(QuaZip& zip, const QString& dir, const char* password)
{
    if (!zip.open(QuaZip::mdUnzip))
        return QStringList();
    QString root = QDir(QDir::cleanPath(dir)).absolutePath();
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');

    QStringList extracted;
    if (!zip.goToFirstFile()) {
        zip.close();
        return QStringList();
    }
    do {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            zip.close();
            removeFile(extracted);
            return QStringList();
        }
        // Entries that would land outside the folder and links are skipped.
        const QString target = safeTarget(root, info.name);
        if (target.isEmpty() || info.isSymbolicLink())
            continue;
        if (!extractFile(&zip, QString(), target, password)) {
            zip.close();
            removeFile(extracted);
            return QStringList();
        }
        extracted.append(target);
    } while (zip.goToNextFile());

    zip.close();
    if (zip.getZipError() != UNZ_OK) {
        removeFile(extracted);
        return QStringList();
    }
    return extracted;
}

QStringList QuaZipWrapper::extractDir(QString fileCompressed, QTextCodec* fileNameCodec, QString dir, const char* password)
{
    QuaZip zip(fileCompressed);
    if (fileNameCodec)
        zip.setFileNameCodec(fileNameCodec);
    return extractDir(zip, dir, password);
}

QStringList QuaZipWrapper::extractDir(QString fileCompressed, QString dir, const char* password)
{
    return extractDir(fileCompressed, nullptr, dir, password);
}

QStringList QuaZipWrapper::extractDir(QIODevice* ioDevice, QTextCodec* fileNameCodec, QString dir)
{
    QuaZip zip(ioDevice);
    if (fileNameCodec)
        zip.setFileNameCodec(fileNameCodec);
    return extractDir(zip, dir, nullptr);
}

QStringList QuaZipWrapper::extractDir(QIODevice* ioDevice, QString dir)
{
    return extractDir(ioDevice, nullptr, dir);
}

QStringList QuaZipWrapper::getFileList(QuaZip* zip)
{
    QStringList names;
    if (!zip)
        return names;
    if (!zip->open(QuaZip::mdUnzip)) {
        delete zip;
        return QStringList();
    }
    for (bool more = zip->goToFirstFile(); more; more = zip->goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip->getCurrentFileInfo(&info)) {
            delete zip;
            return QStringList();
        }
        names.append(info.name);
    }
    zip->close();
    const bool ok = zip->getZipError() == UNZ_OK;
    delete zip;
    return ok ? names : QStringList();
}

QStringList QuaZipWrapper::getFileList(QString fileCompressed)
{
    return getFileList(new QuaZip(QFileInfo(fileCompressed).absoluteFilePath()));
}

QStringList QuaZipWrapper::getFileList(QIODevice* ioDevice)
{
    return getFileList(new QuaZip(ioDevice));
}

bool QuaZipWrapper::removeFile(QStringList listFile)
{
    // Files first, then the folders, deepest last-written first, so that one
    // folder in the list does not stop the clean-up of everything after it.
    bool ok = true;
    QStringList folders;
    for (const QString& path : listFile) {
        const QFileInfo info(path);
        if (path.endsWith(QLatin1Char('/')) || (info.isDir() && !info.isSymLink())) {
            folders.prepend(path);
            continue;
        }
        if (info.exists() || info.isSymLink())
            ok = QFile::remove(path) && ok;
    }
    for (const QString& folder : folders) {
        if (QFileInfo(folder).isDir())
            ok = QDir().rmdir(folder) && ok;
    }
    return ok;
}
