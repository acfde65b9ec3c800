// Domain information, connectivity self-test, public-IP endpoints, telemetry.
//   domaininfo=ok|404|notjson|hang        domaininfo.<key>=text (ip: a,b,c)
//   selftest=ok|404|hang
//   ip.<n>=ok|hang|notjson|<status>       ip.address=..., ip.ciso2=...
//   telemetry=ok|hang|<status>
#include "serviceroutes.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// "hang" never answers, a number answers with that status, anything else is ok.
bool special(const QString& mode, StandInResponse& out)
{
    // Returns true when it has filled "out", which the caller must then send as it is. On false
    // "out" is untouched, and the caller goes on to its own modes and the normal answer.
    if (mode == QLatin1String("hang")) {
        out = StandInResponse::never();
        return true;
    }
    bool isNumber = false;
    // "404" answers with status 404; "ok", "notjson" and an unset switch are not numbers and
    // return false, as does 200.
    const int status = mode.toInt(&isNumber);
    if (isNumber && status != 200) {
        out = StandInResponse::bytes("failure", "text/plain", status);
        return true;
    }
    return false;
}

ServiceRegistrar registrar("domain", [](ServiceContext& ctx) {
    ctx.server->route(QStringLiteral("/domain_info.json"), [&ctx](const StandInRequest& r) {
        ctx.log(QStringLiteral("domain"), r);
        StandInResponse out;
        const QString mode = ctx.option(QStringLiteral("domaininfo"));
        if (special(mode, out))
            return out;
        if (mode == QLatin1String("notjson"))
            return StandInResponse::bytes("<html>not json</html>", "text/html");
        // Works on a copy, so an override lasts only as long as its option: once
        // "domaininfo.telemetry" is removed, the next request shows the address from
        // ctx.domainInfo again.
        QJsonObject info = ctx.domainInfo;
        for (auto it = ctx.options.constBegin(); it != ctx.options.constEnd(); ++it) {
            // The dot matters: the plain "domaininfo" switch holds the mode and must not turn into
            // a key of the answer.
            if (!it.key().startsWith(QLatin1String("domaininfo.")))
                continue;
            // 11 is the length of "domaininfo.", so "domaininfo.news_page" sets "news_page". A key
            // that the defaults lack is added.
            const QString key = it.key().mid(11);
            // The one key sent as an array. "a, b,,c" gives three entries: the empty part is
            // skipped and the blank before "b" trimmed.
            if (key == QLatin1String("ip")) {
                QJsonArray list;
                for (const QString& u : it.value().split(',', Qt::SkipEmptyParts))
                    list.append(u.trimmed());
                info[key] = list;
            } else {
                info[key] = it.value();
            }
        }
        return StandInResponse::json(QJsonDocument(info).toJson(QJsonDocument::Indented));
    });

    ctx.server->route(QStringLiteral("/"), [&ctx](const StandInRequest& r) {
        // "/" is also the longest-prefix fallback: only the bare path is the self-test.
        if (r.path != QLatin1String("/"))
            return StandInResponse::bytes("not found", "text/plain", 404);
        // Logged after the path check, so stray requests that end up at this fallback do not count
        // as self-tests.
        ctx.log(QStringLiteral("selftest"), r);
        StandInResponse out;
        if (special(ctx.option(QStringLiteral("selftest")), out))
            return out;
        return StandInResponse::bytes("ok", "text/plain");
    });

    ctx.server->route(QStringLiteral("/ip/"), [&ctx](const StandInRequest& r) {
        ctx.log(QStringLiteral("ip"), r);
        // 4 is the length of "/ip/", so "/ip/2" gives "2" and the switch "ip.2". Other endpoints
        // keep answering when one is made to fail.
        const QString n = r.path.mid(4);
        StandInResponse out;
        const QString mode = ctx.option(QStringLiteral("ip.") + n);
        if (special(mode, out))
            return out;
        if (mode == QLatin1String("notjson"))
            return StandInResponse::bytes("plain text", "text/plain");
        QJsonObject o;
        // Address and country are shared by all endpoints; only "endpoint" tells which one
        // answered.
        o["ip"] = ctx.option(QStringLiteral("ip.address"), QStringLiteral("203.0.113.7"));
        o["ciso2"] = ctx.option(QStringLiteral("ip.ciso2"), QStringLiteral("DE"));
        o["endpoint"] = n;
        return StandInResponse::json(QJsonDocument(o).toJson(QJsonDocument::Compact));
    });

    ctx.server->route(QStringLiteral("/telemetry"), [&ctx](const StandInRequest& r) {
        ctx.log(QStringLiteral("telemetry"), r);
        StandInResponse out;
        // Only "hang" and a status other than 200 change the answer here; a word such as "notjson"
        // counts as ok.
        if (special(ctx.option(QStringLiteral("telemetry")), out))
            return out;
        return StandInResponse::json("{\"status\":\"ok\"}");
    });
});
} // namespace
