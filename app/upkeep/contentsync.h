#pragma once
// The start-up content sync: the files the content service keeps current
// (domain settings, OSINT settings, the built-in script archive), the merge
// of its configuration into the user's "config.json", and the built-in
// regular expressions. Nothing that is not sound replaces what the user has.
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

#include <functional>

class DatabaseWrapper;

class ContentSync
{
    Q_DECLARE_TR_FUNCTIONS(ContentSync)

public:
    // How a failed store is reported: passed ok on, told the user once.
    using StoreCheck = std::function<bool(bool ok, const QString& what)>;

    // Downloads the domain settings, the script archive and the OSINT
    // settings, then merges the downloaded configuration unless the user
    // turned that off ("update.from.cloud") or the user configuration could
    // not be read (what it holds is then unknown). Returns the user
    // configuration as it is afterwards.
    static QJsonObject syncFiles();
    // Downloads the built-in regular expressions and stores them in db as
    // built-in rows, in one batch.
    static void syncRegexes(DatabaseWrapper* db, const StoreCheck& check);

    // Merges the downloaded configuration into the user's one; keys that the
    // merge does not own are kept.
    static QJsonObject mergeConfiguration(const QJsonObject& user, const QJsonObject& downloaded);
    // Extracts a zip archive into folder, refusing entries that would land
    // outside it (absolute names, "..", links). The folder is replaced only
    // when every entry extracted. Returns false and leaves folder alone else.
    static bool extractArchiveSafely(const QString& archive, const QString& folder);
};
