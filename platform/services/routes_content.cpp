// Content downloads of the program's start-up, under "/content/":
//   desktop_domains_settings.json, desktop_config_osint.json, config.json,
//   scripts/regex.json, scripts/LatestScripts.zip, policies/3rdparties.pdf
// Each answers with sample content of our own. Switches, per file name
// (the part after "/content/"):
//   content.<name>=ok|empty|notjson|hang|<status>
//   content.scripts/LatestScripts.zip=ok|evil|truncated|empty|...
// "evil" is an archive with entries that point outside its folder ("..",
// an absolute name, a symbolic link) beside one sound entry.
// Every request is logged in "content.log" in arrival order.
#include "samplepdf.h"
#include "serviceroutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Base64 text, decoded anew for each request. Mode "truncated" cuts this archive, since a switch
// holds one mode at a time and cannot ask for "evil" as well.
const char* kScriptsZip =
    "UEsDBBQAAAAIAGpzlV0AAAAAAgAAAAAAAAAHAAAAU2VhcmNoLwMAUEsDBBQAAAAIAGpzlV1wA/bFZwAAAGoAAAAVAAAAU2VhcmNo"
    "L0ZpbmQgZW1haWxzLmpz00grzUsuyczP09CsLkssUsi1TclPLs1NzSvRS8pPqdTLzMtLLQpJrSjRy00sSc7Q0I+OKdfT1o3VdgAy"
    "gFSMHkggVls/XbOmJjrWOjEntahEI1cvKz8zT0MpJk9JU9O6VlND05oLAFBLAwQUAAAACABqc5Vdy4ViF2kAAABtAAAAHAAAAFNl"
    "YXJjaC9GaW5kIHBob25lIG51bWJlcnMuanPTSCvNSy7JzM/T0KwuSyxSyLVNyU8uzU3NK9FLyk+p1MvMy0stCkmtKNHLTSxJztDQ"
    "j9G2jzbQtYwFEQoamrqx1eY6tWAR/XTNmproWOvEnNSiEo1cvaz8zDwNpZg8JU1N61pNDU1rLgBQSwMEFAAAAAgAanOVXZwXwT9W"
    "AAAAYAAAABIAAABQYWdlL1Nob3cgbGlua3MuanM9yjEOgCAMAMDdVximdukHnPyHS4MlolBMhcEQ/66T4yUHoamvsShg5yRWYTbj"
    "m4KVDGvxLYtWSlGPCynzCf9n7Ca1mY5Mm0mYHqS9RAW3qEP8CDgNL1BLAwQUAAAACABqc5VdzPHZ1zAAAAAwAAAAEgAAAFBhZ2Uv"
    "V29yZCBjb3VudC5wecvMLcgvKlEorizmKijKzCvRyEnN0wDy9IpLUjLz9IpSE1M0NPWKC3IySzQ0NTW5AFBLAQIUAxQAAAAIAGpz"
    "lV0AAAAAAgAAAAAAAAAHAAAAAAAAAAAAEAD9QQAAAABTZWFyY2gvUEsBAhQDFAAAAAgAanOVXXAD9sVnAAAAagAAABUAAAAAAAAA"
    "AAAAAIABJwAAAFNlYXJjaC9GaW5kIGVtYWlscy5qc1BLAQIUAxQAAAAIAGpzlV3LhWIXaQAAAG0AAAAcAAAAAAAAAAAAAACAAcEA"
    "AABTZWFyY2gvRmluZCBwaG9uZSBudW1iZXJzLmpzUEsBAhQDFAAAAAgAanOVXZwXwT9WAAAAYAAAABIAAAAAAAAAAAAAAIABZAEA"
    "AFBhZ2UvU2hvdyBsaW5rcy5qc1BLAQIUAxQAAAAIAGpzlV3M8dnXMAAAADAAAAASAAAAAAAAAAAAAACAAeoBAABQYWdlL1dvcmQg"
    "Y291bnQucHlQSwUGAAAAAAUABQBCAQAASgIAAAAA";
// Sent in place of kScriptsZip when the mode is "evil", and under the same name and content type,
// so a client can tell the two apart only by looking at the entries.
const char* kEvilZip =
    "UEsDBBQAAAAAAGpzlV3opv8oBgAAAAYAAAAKAAAARmluZS9vay5qc29rKCk7ClBLAwQUAAAAAABqc5VdWHMioAcAAAAHAAAADQAA"
    "AC4uL2VzY2FwZWQuanNiYWQoKTsKUEsDBBQAAAAAAGpzlV1YcyKgBwAAAAcAAAAWAAAAL3RtcC96YXJ2by1hYnNvbHV0ZS5qc2Jh"
    "ZCgpOwpQSwMEFAAAAAAAAAAhAAq5HykLAAAACwAAAAwAAABGaW5lL2xpbmsuanMvZXRjL3Bhc3N3ZFBLAQIUAxQAAAAAAGpzlV3o"
    "pv8oBgAAAAYAAAAKAAAAAAAAAAAAAACAAQAAAABGaW5lL29rLmpzUEsBAhQDFAAAAAAAanOVXVhzIqAHAAAABwAAAA0AAAAAAAAA"
    "AAAAAIABLgAAAC4uL2VzY2FwZWQuanNQSwECFAMUAAAAAABqc5VdWHMioAcAAAAHAAAAFgAAAAAAAAAAAAAAgAFgAAAAL3RtcC96"
    "YXJ2by1hYnNvbHV0ZS5qc1BLAQIUAxQAAAAAAAAAIQAKuR8pCwAAAAsAAAAMAAAAAAAAAAAAAAD/oZsAAABGaW5lL2xpbmsuanNQ"
    "SwUGAAAAAAQABADxAAAA0AAAAAAA";

// Builds an object whose "domains" array pairs each domain with its login address. It is built per
// request from constants, so no switch alters the content, only whether it is sent.
QByteArray domainsSettings()
{
    QJsonObject o;
    o["domains"] = QJsonArray{QJsonObject{{"domain", "example.org"}, {"login", "https://example.org/login"}},
                              QJsonObject{{"domain", "example.net"}, {"login", "https://example.net/signin"}}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QByteArray osintSettings()
{
    QJsonObject o;
    // "%1" is sent literally: no arg() is applied here, so the placeholder reaches the client for
    // it to fill in.
    o["tools"] = QJsonArray{QJsonObject{{"name", "Whois"}, {"url", "https://whois.example/?q=%1"}},
                            QJsonObject{{"name", "Archive"}, {"url", "https://archive.example/%1"}}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

QByteArray configJson()
{
    QJsonObject o;
    o["defaulturl"] = "https://start.zarvo.example/";
    o["useragents_win"] = QJsonArray{"Mozilla/5.0 (Windows NT 10.0; Win64; x64) Sample/1.0"};
    o["useragents_unix"] = QJsonArray{"Mozilla/5.0 (X11; Linux x86_64) Sample/1.0"};
    // The dots in this key and the next are part of flat names; they do not stand for nested
    // objects.
    o["password.managers"] = QJsonArray{"KeyKeeper", "VaultBox"};
    o["search.engines"] = QJsonArray{"https://search.example/?q=", "https://find.example/search?q="};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// The top level is an array here, whereas the other three JSON files are objects. The order of the
// entries is kept in the output.
QByteArray regexJson()
{
    QJsonArray a;
    // The doubled backslash is C++ escaping for a single one in the pattern; toJson() doubles it
    // again on the wire, and a JSON parser gives back the single one.
    a.append(QJsonObject{{"name", "Email"}, {"value", "[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}"}});
    a.append(QJsonObject{{"name", "IPv4"}, {"value", "\\b(?:[0-9]{1,3}\\.){3}[0-9]{1,3}\\b"}});
    a.append(QJsonObject{{"name", "Bitcoin address"}, {"value", "\\b[13][a-km-zA-HJ-NP-Z1-9]{25,34}\\b"}});
    return QJsonDocument(a).toJson(QJsonDocument::Indented);
}

ServiceRegistrar registrar("content", [](ServiceContext& ctx) {
    // A prefix route for the whole folder. The list of special pages has a longer route of its own
    // below "/content/", and the longest prefix wins, so its requests do not arrive here.
    ctx.server->route(QStringLiteral("/content/"), [&ctx](const StandInRequest& r) {
        // Logged before the mode is looked at, so requests that hang or fail are recorded too.
        ctx.log(QStringLiteral("content"), r);
        // 9 is the length of "/content/": "/content/scripts/regex.json" gives
        // "scripts/regex.json", and its switch is "content.scripts/regex.json".
        const QString name = r.path.mid(9);
        const QString mode = ctx.option(QStringLiteral("content.") + name);
        if (mode == QLatin1String("hang"))
            return StandInResponse::never();
        // An unset switch and words such as "ok" do not parse as numbers and fall through. "200"
        // falls through as well and gets the normal content, while "503" ends here with that
        // status.
        bool isNumber = false;
        const int status = mode.toInt(&isNumber);
        if (isNumber && status != 200)
            return StandInResponse::bytes("failure", "text/plain", status);
        // This and the modes before it are tested ahead of the name, so they also apply to names
        // that are not served: with "empty" set, such a name gets an empty body instead of the 404
        // at the end.
        if (mode == QLatin1String("empty"))
            return StandInResponse::bytes(QByteArray(), "application/octet-stream");
        if (mode == QLatin1String("notjson"))
            return StandInResponse::bytes("<html><body>Service unavailable</body></html>", "text/html");

        if (name == QLatin1String("desktop_domains_settings.json"))
            return StandInResponse::json(domainsSettings());
        if (name == QLatin1String("desktop_config_osint.json"))
            return StandInResponse::json(osintSettings());
        if (name == QLatin1String("config.json"))
            return StandInResponse::json(configJson());
        if (name == QLatin1String("scripts/regex.json"))
            return StandInResponse::json(regexJson());
        if (name == QLatin1String("scripts/LatestScripts.zip")) {
            // "evil" and "truncated" matter for this file alone; for the other names they act like
            // "ok".
            QByteArray zip = QByteArray::fromBase64(mode == QLatin1String("evil") ? kEvilZip : kScriptsZip);
            // Drops the last third, so 900 bytes would become 600. A ZIP keeps its central
            // directory at the end, so the archive still starts like a ZIP but has lost its index.
            if (mode == QLatin1String("truncated"))
                zip.chop(zip.size() / 3);
            return StandInResponse::bytes(zip, "application/zip");
        }
        if (name == QLatin1String("policies/3rdparties.pdf"))
            return StandInResponse::bytes(
                samplePdf({QStringLiteral("Third-party notices"), QString(), QStringLiteral("Qt 6: LGPL-3.0"),
                           QStringLiteral("QuaZip: LGPL-2.1 with static linking exception"),
                           QStringLiteral("zlib: zlib licence")}),
                "application/pdf");
        // Reached for names without sample content, unless one of the general modes above has
        // already answered.
        return StandInResponse::bytes("not found", "text/plain", 404);
    });
});
} // namespace
