#pragma once
// Anchors a file's SHA-256 with the time-stamp service and keeps the
// transactions it reports; the service's receipt is stored beside the file.
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QVariantList>

class BlockChainInfo;
class Telemetry;

class BlockChain : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isTransactionDone READ isTransactionDone WRITE setIsTransactionDone NOTIFY isTransactionDoneChanged)
    Q_PROPERTY(QVariantList transactions READ transactions WRITE setTransactions NOTIFY transactionsChanged)
public:
    explicit BlockChain(QObject* parent = nullptr);

    static QString RawFileSuffix;

    // Settings of the time-stamp service: the API key sent for the Norvalin
    // application type, the one for every other type, and the longest wait
    // for an answer. The keys are empty unless the environment sets them.
    static QString apiKeyNorvalin();
    static QString apiKeyDefault();
    static void setApiKeys(const QString& norvalin, const QString& other);
    static int timeoutMs();
    static void setTimeoutMs(int ms);

    // True when the service answered with a receipt, which then replaces the
    // one stored for `basePath`; a failure writes nothing there.
    bool submitBlockchain(const QString& requestId, const QString& hash, const QString& basePath, const QFileInfo& file,
                          Telemetry* telemetry, const QString& telemetryText);
    void fromRaw(const QString& text);
    void fromRawFile(const QString& path);
    BlockChainInfo* getByName(const QString& name) const;

    // The text of the last failed submission, empty after a success.
    QString lastError() const { return m_lastError; }

    bool isTransactionDone() const { return m_isTransactionDone; }
    void setIsTransactionDone(const bool& value);
    QVariantList transactions() const { return m_transactions; }
    void setTransactions(const QVariantList& value);

signals:
    void isTransactionDoneChanged();
    void transactionsChanged();

private:
    bool m_isTransactionDone = false;
    QVariantList m_transactions;
    QString m_requestId;
    QString m_hash;
    QString m_lastError;
};
