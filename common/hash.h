#pragma once
// Identity texts of stored objects and file checksums.
#include <QCryptographicHash>
#include <QString>

class Hash
{
public:
    // Lower-case hexadecimal CRC-32 of the UTF-8 bytes, without leading zeros:
    // 1 to 8 characters ("abc" -> "352441c2", "" -> "0").
    static QString crc(const QString& text);
    // Lower-case hex digest of the whole file; a null text when it cannot be read.
    static QString FileChecksum(const QString& path, QCryptographicHash::Algorithm algorithm);
};
