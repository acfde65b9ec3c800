#pragma once
// The evidence store's names for the zip helpers, with an optional password
// per entry; the work is done by ZipArchive.
// Extraction never writes outside its target folder and never creates links.
#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class QTextCodec;
class QuaZip;

class QuaZipWrapper
{
public:
    QuaZipWrapper() = delete;

    static bool compressFile(QuaZip* zip, QString fileName, QString fileDest, const char* password = nullptr);
    static bool compressSubDir(QuaZip* zip, QString dir, QString origDir, bool recursive,
                               QDir::Filters filters = QDir::Filters());
    static bool compressDir(QString fileCompressed, QString dir, bool recursive, QDir::Filters filters);
    static bool compressDir(QString fileCompressed, QString dir = QString(), bool recursive = true);
    static bool compressFile(QString fileCompressed, QString file);
    static bool compressFiles(QString fileCompressed, QStringList files, const char* password = nullptr);

    static bool extractFile(QuaZip* zip, QString fileName, QString fileDest, const char* password = nullptr);
    static QString extractFile(QuaZip& zip, QString fileName, QString fileDest = QString());
    static QString extractFile(QString fileCompressed, QString fileName, QString fileDest = QString());
    static QString extractFile(QIODevice* ioDevice, QString fileName, QString fileDest = QString());

    static QStringList extractFiles(QuaZip& zip, const QStringList& files, const QString& dir);
    static QStringList extractFiles(QString fileCompressed, QStringList files, QString dir = QString());
    static QStringList extractFiles(QIODevice* ioDevice, QStringList files, QString dir = QString());

    static QStringList extractDir(QuaZip& zip, const QString& dir, const char* password = nullptr);
    static QStringList extractDir(QString fileCompressed, QTextCodec* fileNameCodec, QString dir = QString(),
                                  const char* password = nullptr);
    static QStringList extractDir(QString fileCompressed, QString dir = QString(), const char* password = nullptr);
    static QStringList extractDir(QIODevice* ioDevice, QTextCodec* fileNameCodec, QString dir = QString());
    static QStringList extractDir(QIODevice* ioDevice, QString dir = QString());

    static QStringList getFileList(QuaZip* zip);
    static QStringList getFileList(QString fileCompressed);
    static QStringList getFileList(QIODevice* ioDevice);

    static bool copyData(QIODevice& inFile, QIODevice& outFile);
    static bool removeFile(QStringList listFile);

private:
    // Creates the archive, lets `add` fill it and removes it on any failure.
    static bool createArchive(const QString& fileCompressed, const std::function<bool(QuaZip*)>& add);
    // The absolute target for an entry name inside `root` (ending in "/"),
    // or an empty text when the name would lead outside it.
    static QString safeTarget(const QString& root, const QString& entryName);
};
