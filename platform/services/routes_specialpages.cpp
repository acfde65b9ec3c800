// The published list of special pages, "desktop_osint_specialpages.json"
// under the content base ("/content/"):
//   specialpages=ok|empty|notjson|hang|mixed|<status>   (mixed: a number and a null join the names)
//   specialpages.names=a,b,c      the page names listed (default: three)
// Every request is logged in "specialpages.log".
#include "serviceroutes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

ServiceRegistrar registrar("specialpages", [](ServiceContext& ctx) {
    ctx.server->route(QStringLiteral("/content/desktop_osint_specialpages.json"), [&ctx](const StandInRequest& r) {
        ctx.log(QStringLiteral("specialpages"), r);
        const QString mode = ctx.option(QStringLiteral("specialpages"));
        if (mode == QLatin1String("hang"))
            return StandInResponse::never();
        bool isNumber = false;
        const int status = mode.toInt(&isNumber);
        if (isNumber && status != 200)
            return StandInResponse::bytes("failure", "text/plain", status);
        if (mode == QLatin1String("empty"))
            return StandInResponse::bytes(QByteArray(), "application/json");
        if (mode == QLatin1String("notjson"))
            return StandInResponse::bytes("<html><body>Service unavailable</body></html>", "text/html");

        QJsonArray names;
        const QString listed = ctx.option(QStringLiteral("specialpages.names"),
                                          QStringLiteral("robots.txt,humans.txt,.well-known/security.txt"));
        for (const QString& name : listed.split(QLatin1Char(','), Qt::SkipEmptyParts))
            names.append(name);
        if (mode == QLatin1String("mixed")) {
            names.append(7);
            names.append(QJsonValue());
        }
        QJsonObject o;
        o[QStringLiteral("special_sites")] = names;
        return StandInResponse::json(QJsonDocument(o).toJson(QJsonDocument::Indented));
    });
});

} // namespace
