// Report service: renders a case or evidence report as a small PDF.
//   reports=ok|error|hang|<status>
//   The body travels Base64-encoded in the "json" header; the answer names
//   the report's "caseId" or evidence "id" in its text.
#include "samplepdf.h"
#include "serviceroutes.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Serves both report routes. "kind" is printed in the PDF and also decides where the id is looked
// up: "case" reads "caseId", and any other value reads "id" inside "evidenceSummary".
StandInResponse render(ServiceContext& ctx, const StandInRequest& r, const QString& kind)
{
    ctx.log(QStringLiteral("reports"), r);
    const QString mode = ctx.option(QStringLiteral("reports"), QStringLiteral("ok"));
    if (mode == QLatin1String("hang"))
        return StandInResponse::never();
    // Differs from the mode "401": both use that status, but this one carries a JSON message,
    // while a number gives plain text.
    if (mode == QLatin1String("error"))
        return StandInResponse::json(R"({"message":"Unauthorized report request"})", 401);
    bool isNumber = false;
    const int status = mode.toInt(&isNumber);
    if (isNumber && status != 200)
        return StandInResponse::bytes("report service failure", "text/plain", status);

    // Bad Base64 or JSON is not rejected: it ends as an empty object, the id is empty, and a PDF
    // is still sent. With {"caseId":"C-7"} the text is "case report C-7". An id must be a JSON
    // string, since toString() turns a number into an empty one.
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromBase64(r.header("json"))).object();
    const QString id =
        kind == QLatin1String("case")
            ? body.value(QStringLiteral("caseId")).toString()
            : body.value(QStringLiteral("evidenceSummary")).toObject().value(QStringLiteral("id")).toString();
    return StandInResponse::bytes(samplePdf({kind + QStringLiteral(" report ") + id}), "application/pdf");
}

ServiceRegistrar registrar("reports", [](ServiceContext& ctx) {
    ctx.domainInfo[QStringLiteral("reports")] = ctx.baseUrl + QStringLiteral("/reports/view/");
    // Replaces the default "/casereportcreation" with the path routed below; the address and the
    // route must change together, or clients would be sent to a path that is not served.
    ctx.domainInfo[QStringLiteral("casereportcreation")] = ctx.baseUrl + QStringLiteral("/reports/case");
    ctx.domainInfo[QStringLiteral("evidencereportcreation")] = ctx.baseUrl + QStringLiteral("/reports/evidence");
    // The word passed here must match the comparison in render(), or a case would be read as
    // evidence.
    ctx.server->route(QStringLiteral("/reports/case"),
                      [&ctx](const StandInRequest& r) { return render(ctx, r, QStringLiteral("case")); });
    ctx.server->route(QStringLiteral("/reports/evidence"),
                      [&ctx](const StandInRequest& r) { return render(ctx, r, QStringLiteral("evidence")); });
});
} // namespace
