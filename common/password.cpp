/*
 * Holds a password in both forms, deriving one from the other on each change.
 */
#include "password.h"

Password::Password(const QString& encrypted, QObject* parent)
    : QObject(parent)
{
    m_encryptedPassword = encrypted;
    m_plainPassword = decipher(encrypted);
}

QString Password::decipher(const QString& encrypted)
{
    if (encrypted.isEmpty())
        return QString();
    const QString plain = m_crypt.decryptToString(encrypted);
    // The error state belongs to the latest decryption, so it is read straight after it.
    return m_crypt.errorState() == SimpleCrypt::NoError ? plain : QString();
}

void Password::setPlainPassword(const QString& password)
{
    const QString encrypted = m_crypt.encryptToString(password);
    if (encrypted == m_encryptedPassword)
        return;
    m_encryptedPassword = encrypted;
    m_plainPassword = password;
    emit plainPasswordChanged();
}

// Text that cannot be deciphered is still kept, so saving writes it back unchanged.
void Password::setEncryptedPassword(const QString& encrypted)
{
    m_encryptedPassword = encrypted;
    m_plainPassword = decipher(encrypted);
}

void Password::setPassword(const QString& password)
{
    setPlainPassword(password);
}
