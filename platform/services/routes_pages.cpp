// The maker's web pages that the main window shows: the news page at home,
// the user portal (account page), the support page and the product site.
// Each answers a small HTML page naming itself, so a user of the stand-ins
// sees where the program went.
#include "serviceroutes.h"

namespace {
StandInResponse page(const QString& title, const QString& text)
{
    const QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                       "<style>body{font-family:sans-serif;margin:40px;color:#333}h1{font-weight:normal}</style></head>"
                       "<body><h1>%1</h1><p>%2</p></body></html>")
            .arg(title.toHtmlEscaped(), text.toHtmlEscaped());
    return StandInResponse::bytes(html.toUtf8(), "text/html; charset=utf-8");
}

ServiceRegistrar registrar("pages", [](ServiceContext& ctx) {
    // The portal's pages hang below one folder ("account?..." is appended).
    ctx.domainInfo["myportal_page"] = ctx.baseUrl + "/myportal/";
    ctx.server->route(QStringLiteral("/news"), [](const StandInRequest&) {
        return page(QStringLiteral("News"), QStringLiteral("The stand-in services' news page."));
    });
    ctx.server->route(QStringLiteral("/myportal/"), [](const StandInRequest& r) {
        return page(QStringLiteral("User portal"), QStringLiteral("Stand-in portal page ") + r.path);
    });
    ctx.server->route(QStringLiteral("/support"), [](const StandInRequest&) {
        return page(QStringLiteral("Support"), QStringLiteral("The stand-in services' support page."));
    });
    ctx.server->route(QStringLiteral("/www"), [](const StandInRequest&) {
        return page(QStringLiteral("Product site"), QStringLiteral("The stand-in services' product site."));
    });
});
} // namespace
