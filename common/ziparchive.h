#pragma once
// The one place that reads and writes zip archives (backups, the downloaded
// script archive, export files, the evidence store's archives).
//
// Extraction checks every entry name (no absolute paths, no "..", no
// backslashes, no folder link on the way), never creates links, streams each
// entry with a running byte count against a limit, gives what it writes only
// the owner's rights of those the archive names, and replaces a folder only
// after a complete extraction into a staging folder beside it. Packing never
// walks into a folder link and leaves no half-written archive behind.
#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class QuaZip;

class ZipArchive
{
public:
    ZipArchive() = delete;

    // No limit on an entry's size.
    static constexpr qint64 noLimit = -1;

    // ---- Packing
    // Creates `archive` (the owner's alone), lets `add` fill it, and puts it
    // in place only when that went through; an earlier file of that name
    // stays as it was on any failure.
    static bool create(const QString& archive, const std::function<bool(QuaZip*)>& add);
    // Adds one file as `entryName`; a link is stored as its relative target.
    static bool addFile(QuaZip* zip, const QString& file, const QString& entryName, const char* password = nullptr);
    // Adds the folder `dir` below `origin` (entry names relative to `origin`).
    static bool addFolder(QuaZip* zip, const QString& dir, const QString& origin, bool recursive,
                          QDir::Filters filters = QDir::Filters());
    // The files by their own names, flat.
    static bool packFiles(const QString& archive, const QStringList& files, const char* password = nullptr);
    static bool packFolder(const QString& archive, const QString& dir, bool recursive = true,
                           QDir::Filters filters = QDir::Filters());

    // ---- Reading
    // The absolute target for an entry name inside `root` (which ends in "/"),
    // or an empty text when the name would lead outside it.
    static QString safeTarget(const QString& root, const QString& entryName);
    // Extracts the zip's current entry to `destination` (a folder when it ends
    // in "/"), at most `maxBytes` bytes; refuses links. Removes a partial file.
    static bool extractCurrent(QuaZip* zip, const QString& destination, const char* password = nullptr,
                               qint64 maxBytes = noLimit, QString* error = nullptr);
    // One named entry of `archive` to the file `destination`.
    static bool extractEntry(const QString& archive, const QString& entryName, const QString& destination,
                             qint64 maxBytes = noLimit, QString* error = nullptr);
    // Every safe entry into `dir` (unsafe names and links are skipped with a
    // log line), the paths written into `written`. False on a damaged archive;
    // nothing written then stays.
    static bool extractInto(QuaZip& zip, const QString& dir, QStringList* written, const char* password = nullptr);
    // Extracts `archive` beside `folder` and, only when every entry read back
    // complete, puts the result in the folder's place.
    static bool replaceFolder(const QString& archive, const QString& folder);
    // Entry names, empty on a damaged archive.
    static QStringList entryNames(QuaZip* zip);

    static bool copyData(QIODevice& in, QIODevice& out, qint64 maxBytes = noLimit, QString* error = nullptr);
    // Files first, then the folders, so one folder does not stop the rest.
    static bool removeFiles(const QStringList& paths);
};
