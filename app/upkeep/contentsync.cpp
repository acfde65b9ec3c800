/*
 * Fetches content over the network and puts it in place of the user's copy only after its form has
 * been checked. A request goes through download, which returns the body, and an empty body ends
 * that item with the old copy kept. syncFiles replaces the plain files first and merges the
 * configuration last, so the object it returns reflects config.json after the merge. syncRegexes
 * works independently of it and stores rows in a database. No state is held between calls.
 */
#include "contentsync.h"
#include "logupkeep.h"

#include "databasewrapper.h"
#include "filesystemutil.h"
#include "networkutil.h"
#include "regex.h"
#include "systemvars.h"
#include "userconfig.h"
#include "ziparchive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {
QString userFolder()
{
    // Ends without a slash, so the caller adds its own: for the domain "d" this is UserDataDir
    // followed by "/d".
    return QStringLiteral("%1/%2").arg(FileSystemUtil::UserDataDir, SystemVars::GetInstance()->domain);
}

// The error code is dropped here: callers judge a request by its body alone and take an empty one
// as nothing received.
QByteArray download(const QString& name)
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // The two parts are joined as they stand and the names passed in have no leading slash, so
    // contentUrl has to end with one.
    return NetworkUtil::GetResponse(SystemVars::GetInstance()->contentUrl + name, error);
}

// A downloaded settings document is only taken when it is JSON of the
// expected shape: an error page must not replace the user's copy.
bool isJsonDocument(const QByteArray& body, bool arrayOnly, bool objectOnly)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    // arrayOnly wins when both flags are set; with neither, an array and an object both pass.
    if (arrayOnly)
        return doc.isArray();
    if (objectOnly)
        return doc.isObject();
    return doc.isArray() || doc.isObject();
}

// Replaces path with the download of name when that is JSON; nothing
// downloaded keeps the file as it is.
void downloadJsonFile(const QString& name, const QString& path, const char* what)
{
    const QByteArray body = download(name);
    if (body.isEmpty())
        return;
    if (isJsonDocument(body, false, false))
        FileSystemUtil::writeToBinFile(path, body);
    else
        qCWarning(lcUpkeep).noquote() << "ContentSync::syncFiles the" << what << "are not JSON; kept" << path;
}

// The downloads that only replace files, in their order.
void downloadFiles()
{
    const QString domainsPath = FileSystemUtil::getUserFileName(FileSystemUtil::NRVDomainFileName);
    const QString osintPath = FileSystemUtil::getUserFileName(FileSystemUtil::NRVOsintFileName);
    const QString builtInDir = FileSystemUtil::getUserFileName(FileSystemUtil::BookmarkletsBuiltInDir);
    const QString archivePath = builtInDir + QStringLiteral(".zip");

    downloadJsonFile(QStringLiteral("desktop_domains_settings.json"), domainsPath, "domain settings");

    const QByteArray scripts = download(QStringLiteral("scripts/LatestScripts.zip"));
    if (!scripts.isEmpty()) {
        // Extract from a private copy first: the user's archive and folder are
        // only replaced by an archive that extracted completely.
        QTemporaryDir work(userFolder() + QStringLiteral("/.scripts-XXXXXX"));
        // The temporary folder is removed with its content when work leaves scope, so a candidate
        // that fails leaves nothing behind.
        const QString candidate = work.filePath(QStringLiteral("LatestScripts.zip"));
        if (work.isValid() && FileSystemUtil::writeToBinFile(candidate, scripts)
            && ContentSync::extractArchiveSafely(candidate, builtInDir)) {
            // Stored only once the folder has been replaced, so a rejected archive never becomes
            // the kept zip.
            FileSystemUtil::writeToBinFile(archivePath, scripts);
        } else {
            qCWarning(lcUpkeep) << "ContentSync::syncFiles the script archive did not extract; kept" << builtInDir;
        }
    }

    downloadJsonFile(QStringLiteral("desktop_config_osint.json"), osintPath, "OSINT settings");
}
} // namespace

QJsonObject ContentSync::syncFiles()
{
    downloadFiles();

    UserConfig::State state = UserConfig::State::Missing;
    // An empty object alone would not tell a first run from a damaged file. With Missing the merge
    // goes on and its result becomes the new config.json.
    QJsonObject config = UserConfig::read(&state);
    if (state == UserConfig::State::Damaged) {
        // What the user set, "update.from.cloud" too, is unknown this run:
        // nothing downloaded is merged in its place.
        qCWarning(lcUpkeep) << "ContentSync::syncFiles the user configuration could not be read; no configuration "
                               "merge this run";
        return config;
    }
    // Only a real false turns the merge off: an absent key, or another type such as the string
    // "false", leaves it on.
    const QJsonValue fromCloud = config.value(QStringLiteral("update.from.cloud"));
    if (fromCloud.isBool() && !fromCloud.toBool())
        return config;
    const QByteArray body = download(FileSystemUtil::ConfigFileName);
    if (body.isEmpty())
        return config;
    if (!isJsonDocument(body, false, true)) {
        qCWarning(lcUpkeep) << "ContentSync::syncFiles the downloaded configuration is not a JSON object; kept"
                            << FileSystemUtil::getUserFileName(FileSystemUtil::ConfigFileName);
        return config;
    }
    UserConfig::write(mergeConfiguration(config, QJsonDocument::fromJson(body).object()));
    // Read back rather than returning the merged object, so the caller gets what the file holds
    // even when the write failed.
    return UserConfig::read();
}

void ContentSync::syncRegexes(DatabaseWrapper* db, const StoreCheck& check)
{
    const QByteArray body = download(QStringLiteral("scripts/regex.json"));
    if (body.isEmpty())
        return;
    if (!isJsonDocument(body, true, false)) {
        qCWarning(lcUpkeep) << "ContentSync::syncRegexes the built-in regular expressions are not a JSON array";
        return;
    }
    const QJsonArray list = QJsonDocument::fromJson(body).array();
    // The rows are stored whether or not a batch began; the result only decides if there is one to
    // end.
    const bool batch = db->beginBatch();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        Regex regex;
        regex.setName(o.value(QStringLiteral("name")).toString());
        regex.setValue(o.value(QStringLiteral("value")).toString());
        regex.setBuildIn(true);
        regex.setChecked(true);
        // check is called for successes too and gets the outcome as its first argument; a failed
        // row does not stop the ones after it.
        check(db->updateRegex(&regex, true, true), tr("built-in regular expression %1").arg(regex.name()));
    }
    if (batch)
        db->endBatch(true);
}

QJsonObject ContentSync::mergeConfiguration(const QJsonObject& user, const QJsonObject& downloaded)
{
    QJsonObject merged = user;
    merged.remove(QStringLiteral("defaulturl"));
    merged.insert(QStringLiteral("defaulturl"), downloaded.value(QStringLiteral("defaulturl")));
    // useragents and useragent are not inserted again below, so they leave the user's file; the
    // two platform lists return with the downloaded values.
    merged.remove(QStringLiteral("useragents"));
    merged.remove(QStringLiteral("useragent"));
    merged.remove(QStringLiteral("useragents_win"));
    merged.remove(QStringLiteral("useragents_unix"));
    // value() gives Undefined for a key the download lacks, and inserting Undefined removes the
    // key: a download without "search.engines" takes the user's entry out.
    for (const char* key : {"useragents_win", "useragents_unix", "password.managers", "search.engines"})
        merged.insert(QLatin1String(key), downloaded.value(QLatin1String(key)));
    return merged;
}

bool ContentSync::extractArchiveSafely(const QString& archive, const QString& folder)
{
    return ZipArchive::replaceFolder(archive, folder);
}
