#pragma once
// One password kept in plain and enciphered form in step; only the enciphered
// text is ever stored.
#include "simplecrypt.h"

#include <QObject>
#include <QString>

class Password : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString plainPassword READ plainPassword WRITE setPlainPassword NOTIFY plainPasswordChanged)

public:
    // An empty or undecipherable text gives an empty plain password.
    explicit Password(const QString& encrypted = QString(), QObject* parent = nullptr);

    QString plainPassword() const { return m_plainPassword; }
    QString encryptedPassword() const { return m_encryptedPassword; }
    // Enciphers anew; every encipherment differs, so this normally signals.
    void setPlainPassword(const QString& password);
    // Loading from storage: no signal.
    void setEncryptedPassword(const QString& encrypted);

public slots:
    void setPassword(const QString& password);

signals:
    void plainPasswordChanged();

private:
    QString decipher(const QString& encrypted);

    QString m_plainPassword;
    QString m_encryptedPassword;
    SimpleCrypt m_crypt;
};
