// Blockchain time-stamp service.
//   timestamp=ok|empty|error|hang|<status>
//   ok answers one transaction per chain for the hash in "X-Hash".
#include "serviceroutes.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
ServiceRegistrar registrar("timestamp", [](ServiceContext& ctx) {
    ctx.domainInfo[QStringLiteral("timestamp")] = ctx.baseUrl + QStringLiteral("/timestamp");
    ctx.server->route(QStringLiteral("/timestamp"), [&ctx](const StandInRequest& r) {
        ctx.log(QStringLiteral("timestamp"), r);
        // Read on each request, so a change through /_control takes effect with the next one.
        const QString mode = ctx.option(QStringLiteral("timestamp"), QStringLiteral("ok"));
        if (mode == QLatin1String("hang"))
            return StandInResponse::never();
        // A valid JSON object without transactions, so a client meets a well-formed answer that
        // lacks results, unlike "error", which fails by its status.
        if (mode == QLatin1String("empty"))
            return StandInResponse::json("{}");
        if (mode == QLatin1String("error"))
            return StandInResponse::json(R"({"error":"time-stamp service failure"})", 500);
        bool isNumber = false;
        const int status = mode.toInt(&isNumber);
        if (isNumber && status != 200)
            return StandInResponse::bytes("failure", "text/plain", status);

        // The hash is passed back unchecked in each transaction, which lets a client compare it
        // with what it sent.
        const QString hash = QString::fromUtf8(r.header("X-Hash"));
        const QString request = QString::fromUtf8(r.header("X-RequestID"));
        QJsonObject answer;
        const QStringList chains{QStringLiteral("Ethereum"), QStringLiteral("Bitcoin")};
        for (int i = 0; i < chains.size(); ++i) {
            QJsonObject tx;
            tx[QStringLiteral("BlockchainName")] = chains[i];
            // Built from the chain's index and the length of the request ID, so it is repeatable:
            // an ID of 36 characters gives "0x036" for Ethereum and "0x136" for Bitcoin. Two
            // requests with IDs of equal length get the same values.
            tx[QStringLiteral("TransactionID")] = QStringLiteral("0x%1%2").arg(i).arg(request.size());
            tx[QStringLiteral("ExplorerUrl")] = ctx.baseUrl + QStringLiteral("/explorer/") + chains[i].toLower();
            tx[QStringLiteral("SubmittedHash")] = hash;
            // Keys count from one, "tx1" and "tx2", while the index within the transaction ID
            // counts from zero.
            answer[QStringLiteral("tx%1").arg(i + 1)] = tx;
        }
        return StandInResponse::json(QJsonDocument(answer).toJson(QJsonDocument::Indented));
    });
});
} // namespace
