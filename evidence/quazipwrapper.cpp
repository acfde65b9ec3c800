/*
 * Packs and unpacks zip archives through many overloads that differ in how the archive is given:
 * by file name, by device or as a QuaZip. The work on entries is handed to ZipArchive, while this
 * code opens and closes archives for the extraction of named files and shapes the results.
 * Overloads that take a name or device build a QuaZip and pass it to the one that does the work.
 * Failure shows as false, an empty string or an empty list.
 */
#include "quazipwrapper.h"

#include "ziparchive.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <zlib.h>

bool QuaZipWrapper::copyData(QIODevice& inFile, QIODevice& outFile)
{
    return ZipArchive::copyData(inFile, outFile);
}

// Works on an archive the caller already holds and does not open or close it here.
bool QuaZipWrapper::compressFile(QuaZip* zip, QString fileName, QString fileDest, const char* password)
{
    return ZipArchive::addFile(zip, fileName, fileDest, password);
}

bool QuaZipWrapper::compressSubDir(QuaZip* zip, QString dir, QString origDir, bool recursive, QDir::Filters filters)
{
    return ZipArchive::addFolder(zip, dir, origDir, recursive, filters);
}

bool QuaZipWrapper::createArchive(const QString& fileCompressed, const std::function<bool(QuaZip*)>& add)
{
    return ZipArchive::create(fileCompressed, add);
}

bool QuaZipWrapper::compressDir(QString fileCompressed, QString dir, bool recursive, QDir::Filters filters)
{
    // The same folder is passed as dir and as origDir, since the walk starts at the top.
    return createArchive(fileCompressed,
                         [&](QuaZip* zip) { return compressSubDir(zip, dir, dir, recursive, filters); });
}

bool QuaZipWrapper::compressDir(QString fileCompressed, QString dir, bool recursive)
{
    return compressDir(fileCompressed, dir, recursive, QDir::Filters());
}

bool QuaZipWrapper::compressFile(QString fileCompressed, QString file)
{
    // The entry is given the bare file name, so "/data/a/b.txt" is added as "b.txt" without its
    // folders.
    return createArchive(fileCompressed,
                         [&](QuaZip* zip) { return compressFile(zip, file, QFileInfo(file).fileName(), nullptr); });
}

bool QuaZipWrapper::compressFiles(QString fileCompressed, QStringList files, const char* password)
{
    return ZipArchive::packFiles(fileCompressed, files, password);
}

bool QuaZipWrapper::extractFile(QuaZip* zip, QString fileName, QString fileDest, const char* password)
{
    // The archive must already be open for reading; this overload neither opens nor closes it.
    if (!zip || zip->getMode() != QuaZip::mdUnzip)
        return false;
    // An empty name means the entry the archive currently stands on. A given name moves that
    // position, which stays moved after the call.
    if (!fileName.isEmpty() && !zip->setCurrentFile(fileName))
        return false;
    return ZipArchive::extractCurrent(zip, fileDest, password);
}

// Opens the archive itself, so it must be passed closed, and it is closed again on every path that
// follows a successful open.
QString QuaZipWrapper::extractFile(QuaZip& zip, QString fileName, QString fileDest)
{
    if (!zip.open(QuaZip::mdUnzip))
        return QString();
    // Without a destination the entry name serves as the path, and a relative one is resolved
    // against the working directory.
    if (fileDest.isEmpty())
        fileDest = fileName;
    if (!extractFile(&zip, fileName, fileDest, nullptr)) {
        zip.close();
        return QString();
    }
    zip.close();
    // Closing can report an error of its own; the extracted file is then removed and the call
    // counts as failed.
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

// All or nothing: when one entry fails, the files extracted before it are removed and the list
// comes back empty. An empty request also gives an empty list.
QStringList QuaZipWrapper::extractFiles(QuaZip& zip, const QStringList& files, const QString& dir)
{
    if (!zip.open(QuaZip::mdUnzip))
        return QStringList();
    QStringList extracted;
    // An absolute, normalised folder with a slash at its end: "out" under "/tmp" becomes
    // "/tmp/out/".
    const QString root = QDir::cleanPath(QDir(dir).absolutePath()) + QLatin1Char('/');
    for (const QString& name : files) {
        const QString target = safeTarget(root, name);
        // An empty target means safeTarget() refused the name, which fails the whole request just
        // as a failed extraction does.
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
    return ZipArchive::safeTarget(root, entryName);
}

QStringList QuaZipWrapper::extractDir(QuaZip& zip, const QString& dir, const char* password)
{
    QStringList extracted;
    // The list may be partly filled when extractInto() fails, so it is dropped and not returned.
    if (!ZipArchive::extractInto(zip, dir, &extracted, password))
        return QStringList();
    return extracted;
}

QStringList QuaZipWrapper::extractDir(QString fileCompressed, QTextCodec* fileNameCodec, QString dir,
                                      const char* password)
{
    QuaZip zip(fileCompressed);
    // The codec has to be set before the archive is read, because entry names are decoded with it.
    // A null codec leaves QuaZip's default in place.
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
    // This overload takes no password, so null is passed on for it.
    return extractDir(zip, dir, nullptr);
}

QStringList QuaZipWrapper::extractDir(QIODevice* ioDevice, QString dir)
{
    return extractDir(ioDevice, nullptr, dir);
}

// Takes ownership: the archive is deleted here, so it must come from new and must not be used
// afterwards. The names are collected before that.
QStringList QuaZipWrapper::getFileList(QuaZip* zip)
{
    const QStringList names = ZipArchive::entryNames(zip);
    delete zip;
    return names;
}

QStringList QuaZipWrapper::getFileList(QString fileCompressed)
{
    // The QuaZip made here is freed by the overload it is passed to.
    return getFileList(new QuaZip(QFileInfo(fileCompressed).absoluteFilePath()));
}

QStringList QuaZipWrapper::getFileList(QIODevice* ioDevice)
{
    return getFileList(new QuaZip(ioDevice));
}

bool QuaZipWrapper::removeFile(QStringList listFile)
{
    return ZipArchive::removeFiles(listFile);
}
