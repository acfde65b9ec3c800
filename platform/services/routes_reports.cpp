// Report service: renders a case or evidence report as a small PDF.
//   reports=ok|error|hang|<status>
//   The body travels Base64-encoded in the "json" header; the answer names
//   the report's "caseId" or evidence "id" in its text.
#include "serviceroutes.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
// A one-page PDF showing `line`; offsets in the cross-reference table are
// computed so that readers accept it.
QByteArray smallPdf(const QString& line)
{
    QByteArray text = line.toLatin1();
    text.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    const QByteArray stream = "BT /F1 18 Tf 72 720 Td (" + text + ") Tj ET";
    QList<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << "
                                 "/Font << /F1 5 0 R >> >> >>",
                                 "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream
                                     + "\nendstream",
                                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

StandInResponse render(ServiceContext& ctx, const StandInRequest& r, const QString& kind)
{
    ctx.log(QStringLiteral("reports"), r);
    const QString mode = ctx.option(QStringLiteral("reports"), QStringLiteral("ok"));
    if (mode == QLatin1String("hang"))
        return StandInResponse::never();
    if (mode == QLatin1String("error"))
        return StandInResponse::json(R"({"message":"Unauthorized report request"})", 401);
    bool isNumber = false;
    const int status = mode.toInt(&isNumber);
    if (isNumber && status != 200)
        return StandInResponse::bytes("report service failure", "text/plain", status);

    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromBase64(r.header("json"))).object();
    const QString id =
        kind == QLatin1String("case")
            ? body.value(QStringLiteral("caseId")).toString()
            : body.value(QStringLiteral("evidenceSummary")).toObject().value(QStringLiteral("id")).toString();
    return StandInResponse::bytes(smallPdf(kind + QStringLiteral(" report ") + id), "application/pdf");
}

ServiceRegistrar registrar("reports", [](ServiceContext& ctx) {
    ctx.domainInfo[QStringLiteral("reports")] = ctx.baseUrl + QStringLiteral("/reports/view/");
    ctx.domainInfo[QStringLiteral("casereportcreation")] = ctx.baseUrl + QStringLiteral("/reports/case");
    ctx.domainInfo[QStringLiteral("evidencereportcreation")] = ctx.baseUrl + QStringLiteral("/reports/evidence");
    ctx.server->route(QStringLiteral("/reports/case"),
                      [&ctx](const StandInRequest& r) { return render(ctx, r, QStringLiteral("case")); });
    ctx.server->route(QStringLiteral("/reports/evidence"),
                      [&ctx](const StandInRequest& r) { return render(ctx, r, QStringLiteral("evidence")); });
});
} // namespace
