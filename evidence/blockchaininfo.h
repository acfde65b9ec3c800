/*
 * Carries what the service reported about one transaction as Qt properties, so that QML can bind
 * to it. BlockChain::fromRaw creates the objects from a receipt, with the BlockChain as parent,
 * and BlockChain::getByName finds them again by name.
 */
#pragma once
// One transaction of the time-stamp service.
#include <QObject>
#include <QString>

class BlockChainInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString submittedHash READ submittedHash WRITE setSubmittedHash NOTIFY submittedHashChanged)
public:
    // url and submittedHash may be empty, since a receipt is accepted without them.
    BlockChainInfo(const QString& name, const QString& id, const QString& url, const QString& submittedHash,
                   QObject* parent = nullptr);

    QString name() const { return m_name; }
    QString id() const { return m_id; }
    QString url() const { return m_url; }
    QString submittedHash() const { return m_submittedHash; }

    void setName(const QString& value);
    void setId(const QString& value);
    void setUrl(const QString& value);
    void setSubmittedHash(const QString& value);

signals:
    void nameChanged();
    void idChanged();
    void urlChanged();
    void submittedHashChanged();

private:
    QString m_name;
    QString m_id;
    QString m_url;
    QString m_submittedHash;
};
