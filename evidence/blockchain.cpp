/*
 * Submits a file's hash to the time-stamp service by a bounded GET and turns the JSON receipt into
 * BlockChainInfo objects. submitBlockchain sends the request, sorts the answer into one kind of
 * failure or a receipt, and on success passes the text to fromRaw and stores it beside the base
 * path. fromRawFile later reads that stored file back through the same fromRaw. The keys and the
 * timeout are shared by all BlockChain objects of the process and are read at each submission.
 */
#include "blockchain.h"
#include "logevidence.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include "blockchaininfo.h"
#include "boundedget.h"
#include "enums.h"
#include "filesystemutil.h"
#include "networkutil.h"
#include "systemvars.h"
#include "telemetry.h"

// Appended to the base path both for writing and for reading: base "/e/a" gives
// "/e/a-summary-json-timestamp.json". With another suffix, receipts already stored would no longer
// be found.
QString BlockChain::RawFileSuffix = QStringLiteral("-summary-json-timestamp.json");

namespace {
// The keys come from the settings only: nothing secret is built in.
QString g_keyNorvalin = qEnvironmentVariable("MOVAN_TIMESTAMP_APIKEY_NORVALIN");
QString g_keyDefault = qEnvironmentVariable("MOVAN_TIMESTAMP_APIKEY");
// Read once at start-up. An unset, non-numeric, zero or negative variable gives 30000, since
// qEnvironmentVariableIntValue returns 0 for what it cannot parse.
int g_timeoutMs = qEnvironmentVariableIntValue("MOVAN_TIMESTAMP_TIMEOUT_MS") > 0
                      ? qEnvironmentVariableIntValue("MOVAN_TIMESTAMP_TIMEOUT_MS")
                      : 30000;

bool writeReceipt(const QString& path, const QByteArray& bytes)
{
    if (!FileSystemUtil::writeWhole(path, bytes)) {
        qCCritical(lcEvidence).noquote() << "BlockChain::submitBlockchain cannot write " + path;
        return false;
    }
    return true;
}

// A receipt is a JSON object of one or more transactions, each an object
// naming its chain and its transaction id. Anything else (a portal's page, an
// error text, an empty object) is not one.
bool isReceipt(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject() || doc.object().isEmpty())
        return false;
    const QJsonObject root = doc.object();
    // One bad entry rejects the whole receipt:
    // {"a":{"BlockchainName":"X","TransactionID":"1"},"b":{}} fails on b. A numeric TransactionID
    // fails too, because toString gives an empty string for a JSON number. ExplorerUrl and
    // SubmittedHash are not checked and may end up empty.
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const QJsonObject tx = it.value().toObject();
        if (!it.value().isObject() || tx.value(QLatin1String("BlockchainName")).toString().isEmpty()
            || tx.value(QLatin1String("TransactionID")).toString().isEmpty())
            return false;
    }
    return true;
}
} // namespace

BlockChain::BlockChain(QObject* parent)
    : QObject(parent)
{
}

QString BlockChain::apiKeyNorvalin()
{
    return g_keyNorvalin;
}
QString BlockChain::apiKeyDefault()
{
    return g_keyDefault;
}

void BlockChain::setApiKeys(const QString& norvalin, const QString& other)
{
    g_keyNorvalin = norvalin;
    g_keyDefault = other;
}

int BlockChain::timeoutMs()
{
    return g_timeoutMs;
}
void BlockChain::setTimeoutMs(int ms)
{
    g_timeoutMs = ms > 0 ? ms : 30000;
}

// The wait runs an event loop, so other slots can run on this thread meanwhile and the object must
// outlive the call. telemetry may be null, in which case nothing is sent to it.
bool BlockChain::submitBlockchain(const QString& requestId, const QString& hash, const QString& basePath,
                                  const QFileInfo& file, Telemetry* telemetry, const QString& telemetryText)
{
    m_requestId = requestId;
    m_hash = hash;
    const QString receiptPath = basePath + RawFileSuffix;

    SystemVars* vars = SystemVars::GetInstance();
    const QUrl url = QUrl(vars->timestampUrl, QUrl::TolerantMode);

    QString errorText;
    QByteArray body;
    bool ok = false;
    QNetworkRequest request(url);
    request.setRawHeader("X-Hash", hash.toUtf8());
    request.setRawHeader("X-Timestamp-Api", (vars->appType == Enums::Norvalin ? g_keyNorvalin : g_keyDefault).toUtf8());
    request.setRawHeader("X-Filename", file.fileName().toUtf8());
    request.setRawHeader("X-Filesize", QByteArray::number(file.size()));
    request.setRawHeader("X-RequestID", requestId.toUtf8());

    // The API key travels neither in the clear nor to a host outside the
    // configured domain, nor on to wherever a redirect points.
    BoundedGet get;
    get.run(request, g_timeoutMs, "BlockChain::submitBlockchain");
    // The order matters: refused and timed-out requests also carry a network error, so they are
    // told apart first. Status and body are looked at once the transfer itself has gone well.
    if (get.refused) {
        errorText = QStringLiteral("Time-stamp service address is not https on %1: %2")
                        .arg(vars->domain, NetworkUtil::originOf(url));
    } else if (get.timedOut) {
        errorText = QStringLiteral("Time-stamp service did not answer within %1 ms").arg(g_timeoutMs);
    } else if (get.error != QNetworkReply::NoError) {
        errorText = get.errorString;
        qCDebug(lcEvidence).noquote()
            << "HashData::SubmitBlockchain "
                   + QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(get.error));
    } else if (get.status < 200 || get.status > 299) {
        // A reply without an HTTP status has status 0 and fails here. A 204 passes, but its empty
        // body then fails isReceipt.
        errorText = QStringLiteral("Time-stamp service answered with status %1").arg(get.status);
    } else if (!isReceipt(get.body)) {
        errorText = QStringLiteral("Time-stamp service answered with something that is not a receipt (%1 bytes)")
                        .arg(get.body.size());
    } else {
        body = get.body;
        ok = true;
    }

    if (ok) {
        const QString text = QString::fromUtf8(body);
        // The list is filled before the signals below, so a slot reading transactions() finds the
        // new entries.
        fromRaw(text);
        if (telemetry)
            telemetry->send(Enums::NewTimestamp, QStringLiteral("%1 content %2").arg(telemetryText, text), QString(),
                            QString(), true);
        writeReceipt(receiptPath, text.toUtf8());
        m_lastError.clear();
        setIsTransactionDone(true);
        emit transactionsChanged();
        return true;
    }

    // No signal is sent on this path; isTransactionDone and the transactions keep what they held
    // before the call.
    m_lastError = errorText;
    qCWarning(lcEvidence).noquote() << "BlockChain::submitBlockchain failed for " + file.fileName() + ": " + errorText;
    if (telemetry)
        telemetry->send(Enums::NewTimestamp, QStringLiteral("%1 content %2").arg(telemetryText, errorText), QString(),
                        QString(), true);
    // Nothing is written at the receipt's path: an earlier receipt stays, and
    // the reason goes to the caller (lastError) and the log.
    return false;
}

// Adds one BlockChainInfo for each member of the root object, after those already in the list.
// Text that is not a JSON object yields an empty root and adds nothing. No signal is emitted here;
// submitBlockchain does that itself.
void BlockChain::fromRaw(const QString& text)
{
    const QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const QJsonObject tx = it.value().toObject();
        // Parented to this object, which frees it; the QVariant holds just the pointer.
        auto* info = new BlockChainInfo(tx.value(QLatin1String("BlockchainName")).toString(),
                                        tx.value(QLatin1String("TransactionID")).toString(),
                                        tx.value(QLatin1String("ExplorerUrl")).toString(),
                                        tx.value(QLatin1String("SubmittedHash")).toString(), this);
        m_transactions.append(QVariant::fromValue(info));
    }
}

void BlockChain::fromRawFile(const QString& path)
{
    const QString receipt = path + RawFileSuffix;
    if (!QFileInfo::exists(receipt)) {
        qCCritical(lcEvidence).noquote() << "BlockChain::fromRawFile not found " + receipt;
        return;
    }
    fromRaw(QString::fromUtf8(FileSystemUtil::readFile(receipt)));
}

// The match is exact and case-sensitive, and the first of several equal names wins. The result is
// null when there is none, and otherwise stays owned by this BlockChain.
BlockChainInfo* BlockChain::getByName(const QString& name) const
{
    for (const QVariant& v : m_transactions) {
        auto* info = v.value<BlockChainInfo*>();
        if (info && info->name() == name)
            return info;
    }
    return nullptr;
}

void BlockChain::setIsTransactionDone(const bool& value)
{
    m_isTransactionDone = value;
    emit isTransactionDoneChanged();
}

void BlockChain::setTransactions(const QVariantList&)
{
    qCCritical(lcEvidence) << "BlockChain::setTransactions is implemented";
}
