// Redirects, for checking where a request's headers may follow one:
//   /redirect/<status>/<rest>  answers <status> (301, 302, 303, 307, 308)
//                              with Location <redirect.to>/<rest>, the query kept
//   redirect.to=http://127.0.0.1:PORT   where they point (default: these
//                                       services themselves, the same origin)
// Point any address of the domain information at it, e.g.
//   domaininfo.telemetry=http://127.0.0.1:P/redirect/307/telemetry
// Every request is logged in "redirect.log".
#include "serviceroutes.h"

namespace {
ServiceRegistrar registrar("redirect", [](ServiceContext& ctx) {
    ctx.server->route(QStringLiteral("/redirect/"), [&ctx](const StandInRequest& r) {
        ctx.log(QStringLiteral("redirect"), r);
        const QString tail = r.path.mid(10); // after "/redirect/"
        const int slash = tail.indexOf(QLatin1Char('/'));
        bool isNumber = false;
        const int status = tail.left(slash < 0 ? tail.size() : slash).toInt(&isNumber);
        if (!isNumber || status < 300 || status > 399)
            return StandInResponse::bytes("no such redirect", "text/plain", 404);
        QString target = ctx.option(QStringLiteral("redirect.to"), ctx.baseUrl);
        while (target.endsWith(QLatin1Char('/')))
            target.chop(1);
        QByteArray location = target.toUtf8() + (slash < 0 ? QByteArray("/") : tail.mid(slash).toUtf8());
        const int query = r.target.indexOf('?');
        if (query >= 0)
            location += r.target.mid(query);
        StandInResponse out = StandInResponse::bytes("moved", "text/plain", status);
        out.extraHeaders.append({"Location", location});
        return out;
    });
});
} // namespace
