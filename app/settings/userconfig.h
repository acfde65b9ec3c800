#pragma once
// The user's "config.json", read whole and rewritten whole: every key is
// kept, also those this program does not know.
#include <QJsonObject>

class UserConfig
{
public:
    // Empty when the file is missing or unreadable.
    static QJsonObject read();
    // Indented JSON; false (and a log line) when it could not be written.
    static bool write(const QJsonObject& config);
};
