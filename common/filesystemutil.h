#pragma once
// Where the system keeps its files: the user folder of the domain (U), the
// application-data folder of the domain (A) and the installed "jsons" folder
// beside the program. Every whole-file read and write goes through here.
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QSysInfo>
#include <QtGlobal>
#include <functional>

class QSaveFile;

class FileSystemUtil
{
public:
    static QString UserDataDir; // Documents location, set by main
    static QString AppDataDir;  // home location, set by main

    static const QString ConfigFileName;
    // Larger user configurations are not read: one is a few kilobytes.
    static constexpr qint64 ConfigMaxBytes = qint64(16) * 1024 * 1024;
    static const QString DatabaseFileName;
    static const QString ThemeDarkFileName;
    static const QString ThemeLightFileName;
    static const QString ThemeBlueFileName;
    static const QString NRVOsintFileName;
    static const QString NRVDomainFileName;
    static const QString BookmarkletsBuiltInDir;
    static const QString BookmarkletsUserDir;
    static const QString DomainInfoFileName;
    static const QString MachineIdFileName;

    static QString getUserFileName(const QString& name);
    static QString getInstallDirJsonPath(const QString& name);
    static void copyDefaultUserFiles();
    static void copyDefaultUserFile(const QString& name);

    static QString CreateCacheDirectory();
    static QString CreateTempDirectory();
    static QString CreateCacheDirectory(const QString& crc, const QString& name, bool isWorkspace);
    static QString GetCacheDirectory(const QString& crc, bool isWorkspace);
    static void EraseCacheDirs();
    static void deleteDirFiles(const QString& folder);
    static qint64 getDirSize(const QString& folder);

    // Zips U/config.json and U/db.sqlite (those of the two that exist) into
    // U/Backup, written whole and the owner's alone; returns the archive path,
    // or an empty text when it could not be written or there was nothing to
    // back up. databaseCopy, when given, is the file (named db.sqlite) that
    // goes in for the database: a consistent copy, as a database with a
    // write-ahead log is not whole in its main file alone; a path where no
    // file is leaves the database out.
    static QString backup(const QString& databaseCopy = QString());

    // Makes `path` an empty file only its owner may read and write, unless it
    // exists already; false when it cannot be made. For databases that hold
    // secrets: SQLite keeps the mode of an existing file.
    static bool createPrivateFile(const QString& path);

    // Missing file: empty bytes and a critical "Couldn't find file " line.
    static QByteArray readFile(const QString& path);
    enum class ReadOutcome {
        Read,
        Missing,
        Unreadable, // error receives errno
        Folder,
        NotRegular, // a fifo, a device, a socket
        TooLarge
    };
    // For files the user may have put anything in the place of (config.json):
    // reads `path` only when it is a regular file, or a link to one, of at
    // most maxBytes. It is opened without waiting, so a fifo does not block,
    // and read to its end, so a file that grows meanwhile is still measured.
    static ReadOutcome readRegularFile(const QString& path, qint64 maxBytes, QByteArray* bytes, int* error = nullptr);
    // Whole-file writes replace the file only once the new content is complete.
    static bool writeToBinFile(const QString& path, const QByteArray& bytes);
    // The one way every whole file is written: into a temporary file beside
    // it, which takes its place only once every byte reached the disk; the old
    // file stays otherwise. Whatever the folder and the umask, the file is
    // the owner's alone (0600): it holds the user's data.
    static bool writeWhole(const QString& path, const QByteArray& bytes);
    // The same for a file that a library writes by name (a zip archive):
    // `fill` writes the temporary file whose path it is given, which is the
    // owner's alone from its creation and replaces `path` only when `fill`
    // returned true; it is removed otherwise.
    static bool writeWholeVia(const QString& path, const std::function<bool(const QString& part)>& fill);
    // Ends a write into `file`: commits it only when `written` holds and the
    // buffer flushed without error, else cancels it and keeps the old file.
    static bool commitWhole(QSaveFile& file, bool written);

    // U and A for the owner only (0700); a missing one is created so.
    static void createPrivateDir(const QString& path);
    // Tightens U, A, the database, the configuration and the cached files to
    // the owner alone, content untouched.
    static void restrictUserFiles();

    // The machine's identity for telemetry. A machine without an id of its own
    // gets a random one, made once and kept in A, so it stays stable.
    static QString machineUniqueId(const QByteArray& systemId = QSysInfo::machineUniqueId());
    static bool writeToFile(const QString& path, const QString& text, bool append = false);

    // Asks the user where to save: the caller shows its save dialog (no
    // parent) with the title, the starting path and the filter it is given,
    // and returns the chosen path or an empty text.
    using SaveDialog = std::function<QString(const QString& title, const QString& start, const QString& filter)>;
    // Title "Select File", start at Downloads/fileName, the filter from the
    // file name's suffix ("JSON (*.json)"; none without a suffix).
    static QString getSaveFileName(const QString& unused, const QString& fileName, const SaveDialog& dialog);
    static void copyAndReplaceFolderContents(const QString& source, const QString& target, bool deleteSource);

private:
    static QString userDir();
    static QString appDir();
};
