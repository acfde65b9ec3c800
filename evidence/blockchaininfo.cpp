/*
 * Takes a transaction's strings in the constructor, without signals, and lets the setters change
 * them later. Each setter emits its signal on every call, also when the new value equals the old
 * one, so a connected slot must not set the same property again.
 */
#include "blockchaininfo.h"

BlockChainInfo::BlockChainInfo(const QString& name, const QString& id, const QString& url, const QString& submittedHash,
                               QObject* parent)
    : QObject(parent)
    , m_name(name)
    , m_id(id)
    , m_url(url)
    , m_submittedHash(submittedHash)
{
}

void BlockChainInfo::setName(const QString& value)
{
    if (m_name != value)
        m_name = value;
    emit nameChanged();
}

void BlockChainInfo::setId(const QString& value)
{
    if (m_id != value)
        m_id = value;
    emit idChanged();
}

void BlockChainInfo::setUrl(const QString& value)
{
    if (m_url != value)
        m_url = value;
    emit urlChanged();
}

void BlockChainInfo::setSubmittedHash(const QString& value)
{
    if (m_submittedHash != value)
        m_submittedHash = value;
    emit submittedHashChanged();
}
