// zarvo-services: the maker's web services, played on loopback for tests and
// for running the program on a machine without them.
//   --port N         0 (default) picks a free port; "PORT <n>" is printed first
//   --data-dir DIR   logs: requests.log (every request) and one <area>.log each
//   --set key=value  switches a behaviour; repeatable. POST /_control changes
//                    them while running (key=value pairs in query or body).
//   --write-config F after listening, points the program's settings file F
//                    ("content_host", "connectivity_url") at these services,
//                    keeping every other key.
#include "serviceroutes.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QFile>
#include <QSaveFile>
#include <QRegularExpression>
#include <QStringList>
#include <cstdio>

namespace {
// Base64 text that defaultDomainInfo sends on undecoded. The PNG goes out behind a
// "data:image/png;base64," prefix, while kLogoSvg is sent bare, so the two are not
// interchangeable.
const char* kLogoPng =
    "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAFklEQVR4nGOQi1pAEmIY1TCqYfhqAABaJBgQW+XgqwAAAABJRU5ErkJggg==";
const char* kLogoSvg = "PHN2ZyB4bWxucz0iaHR0cDovL3d3dy53My5vcmcvMjAwMC9zdmciIHdpZHRoPSI2NCIgaGVpZ2h0PSI2NCI+"
                       "PHJlY3Qgd2lkdGg9IjY0IiBoZWlnaHQ9IjY0IiBmaWxsPSIjMWU1YWEwIi8+PC9zdmc+";

// Merges "key=value" pairs into the options; it serves --set as well as the query and body of
// /_control. The text is split before percent-decoding, so an encoded separator stays inside its
// value: "telemetry=a%26b" stores "a&b".
void addPairs(QMap<QString, QString>& options, const QString& text)
{
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[&\\n]")), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        // Only the first '=' separates, so "a=b=c" gives key "a" and value "b=c". Trimming comes
        // before decoding: the '\r' of a CRLF body goes, but an encoded blank at either end stays.
        const int eq = p.indexOf('=');
        const QString key = QUrl::fromPercentEncoding((eq < 0 ? p : p.left(eq)).trimmed().toUtf8());
        const QString value = eq < 0 ? QString() : QUrl::fromPercentEncoding(p.mid(eq + 1).trimmed().toUtf8());
        if (key.isEmpty())
            continue;
        // "reports=" and a bare "reports" both drop the key, which puts that switch back to its
        // default; an empty value therefore cannot be stored.
        if (value.isEmpty())
            options.remove(key);
        else
            options.insert(key, value);
    }
}

// Reads the old settings, replaces two keys and writes the whole object back. A file that is
// absent or holds no JSON object counts as empty, and the result then has just these two keys.
bool pointConfigAt(const QString& path, const QString& base)
{
    QJsonObject config;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly))
        config = QJsonDocument::fromJson(in.readAll()).object();
    // Closed before the commit below replaces the file, because Windows can refuse to replace a
    // file that is still open.
    in.close();
    config["content_host"] = base;
    // The trailing slash makes this the bare path "/", which the self-test route answers.
    config["connectivity_url"] = base + "/";
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(QJsonDocument(config).toJson(QJsonDocument::Indented));
    // QSaveFile writes to a temporary file and renames it here. An earlier write error also makes
    // commit() return false, and the old settings then stay as they were.
    return out.commit();
}

// Every key the program reads from the domain information; areas replace the
// addresses of the endpoints they serve.
QJsonObject defaultDomainInfo(const QString& base)
{
    QJsonObject o;
    o["app_logo"] = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(kLogoPng);
    o["app_logo_big_white"] = QString::fromLatin1(kLogoSvg);
    o["app_logo_big_dark"] = QString::fromLatin1(kLogoSvg);
    o["www_page"] = base + "/www";
    o["app_title"] = QStringLiteral("Zarvo Browser");
    o["myportal_page"] = base + "/myportal";
    o["content"] = base + "/content/";
    o["news_page"] = base + "/news";
    o["news_feed"] = base + "/news/feed";
    o["support_email"] = QStringLiteral("support@example.invalid");
    o["telemetry"] = base + "/telemetry";
    o["support_page"] = base + "/support";
    o["reports"] = base + "/reports/";
    o["timestamp"] = base + "/timestamp";
    o["casereportcreation"] = base + "/casereportcreation";
    o["whois_page"] = base + "/whois";
    o["loadingintro"] = base + "/loadingintro";
    o["guide_acqend_page"] = base + "/guide/acqend";
    o["evidencereportcreation"] = base + "/evidencereportcreation";
    // One route serves all three: the last path segment picks the switch, so "/ip/2" obeys "ip.2".
    o["ip"] = QJsonArray{base + "/ip/1", base + "/ip/2", base + "/ip/3"};
    return o;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    quint16 port = 0;
    ServiceContext ctx;
    QString configPath;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option given last, without its value, fails each test below and is reported as an
        // unknown argument.
        const bool hasValue = i + 1 < args.size();
        if (a == "--port" && hasValue)
            port = quint16(args[++i].toUInt());
        else if (a == "--data-dir" && hasValue)
            ctx.dataDir = args[++i];
        else if (a == "--write-config" && hasValue)
            configPath = args[++i];
        else if (a == "--set" && hasValue)
            addPairs(ctx.options, args[++i]);
        else {
            std::fprintf(stderr, "zarvo-services: unknown argument %s\n", qPrintable(a));
            return 2;
        }
    }
    if (!ctx.dataDir.isEmpty() && !QDir().mkpath(ctx.dataDir)) {
        std::fprintf(stderr, "zarvo-services: cannot create %s\n", qPrintable(ctx.dataDir));
        return 2;
    }

    StandInHttpServer server;
    if (!server.listen(port)) {
        std::fprintf(stderr, "zarvo-services: cannot listen on port %u\n", unsigned(port));
        return 2;
    }
    ctx.server = &server;
    // Read after listen(), since with port 0 the real port is known only then. The areas use the
    // server, the base address and the domain information while they register, so all three are
    // set before installAll; filling domainInfo later would wipe out the addresses they put in.
    ctx.baseUrl = server.baseUrl();
    ctx.domainInfo = defaultDomainInfo(ctx.baseUrl);

    // The handlers hold ctx by reference. It lives in main's frame, as the server does, and so
    // stays valid until exec() returns.
    server.onRequest = [&ctx](const StandInRequest& r) { ctx.log(QStringLiteral("requests"), r); };
    server.route(QStringLiteral("/_control"), [&ctx](const StandInRequest& r) {
        // Kept fully encoded because addPairs splits first and decodes afterwards. The body is
        // applied second and wins when both name the same key.
        addPairs(ctx.options, r.query.toString(QUrl::FullyEncoded));
        addPairs(ctx.options, QString::fromUtf8(r.body));
        QJsonObject o;
        // The answer lists the whole set after the change, so a request without pairs simply reads
        // the current switches.
        for (auto it = ctx.options.constBegin(); it != ctx.options.constEnd(); ++it)
            o[it.key()] = it.value();
        return StandInResponse::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
    });
    ServiceRoutes::installAll(ctx);
    if (!configPath.isEmpty() && !pointConfigAt(configPath, ctx.baseUrl)) {
        std::fprintf(stderr, "zarvo-services: cannot write %s\n", qPrintable(configPath));
        return 2;
    }

    // Printed once the port is open, the routes are installed and the settings file is written, so
    // whoever waits for this line can start sending requests at once.
    std::printf("PORT %u\n", unsigned(server.port()));
    // Output to a pipe is buffered, and exec() below keeps the process running; without the flush
    // the reader could wait for the port without end.
    std::fflush(stdout);
    return app.exec();
}
