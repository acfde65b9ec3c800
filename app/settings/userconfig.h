#pragma once
// The user's "config.json", read whole and rewritten whole: every key is
// kept, also those this program does not know. The file holds what the user
// set, so one that cannot be read or parsed is never written over: it is kept
// beside itself, the user is told once, and the run goes on with the defaults.
#include <QCoreApplication>
#include <QJsonObject>
#include <QString>

class UserConfig
{
    Q_DECLARE_TR_FUNCTIONS(UserConfig)

public:
    enum class State {
        Missing,
        Read,
        Damaged
    };

    // The configuration; empty when the file is missing or damaged. A damaged
    // file (unreadable, empty, not JSON, or JSON that is not an object) is
    // renamed to "config.json.unreadable-<raw UTC time stamp>" and told in the
    // log and in a box that does not wait, with its path and the parser's
    // message and offset. Every key then takes its default and the next write
    // starts a fresh file. state receives which of the three it was.
    static QJsonObject read(State* state = nullptr);
    // Indented JSON; false (and a log line) when it could not be written. A
    // damaged file in the way is kept aside first; when that fails it is left
    // as it is and nothing is written.
    static bool write(const QJsonObject& config);
};
