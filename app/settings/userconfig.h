#pragma once
// The user's "config.json": every key is kept, also those this program does
// not know. The file holds what the user set, so one that cannot be read or
// parsed is never written over: it is kept beside itself, the user is told
// once, and the run goes on with the defaults. A write changes only the values
// this program changed: the rest of the user's text stays as it was, byte for
// byte (numbers too large for a double, repeated keys, spacing and order).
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

    // The configuration; empty when the file is missing or damaged. Only a
    // regular file (or a link to one) of at most
    // FileSystemUtil::ConfigMaxBytes (16 MiB) is read. A damaged
    // file (unreadable, too large, not a regular file, empty, not JSON, or
    // JSON that is not an object) is renamed to
    // "config.json.unreadable-<raw UTC time stamp>" as it is (a folder or a
    // link is moved untouched, a regular file loses only the rights of group
    // and others) and told in the log and in a box that does not wait, with
    // its path and the reason. Every key then takes its default and the next
    // write starts a fresh file. state receives which of the three it was.
    static QJsonObject read(State* state = nullptr);
    // Makes the file hold config: each top-level key whose value differs from
    // the file's gets the new value in place, a key config lacks is taken out
    // and a new one is added at the end; nothing is written when nothing
    // differs. A missing file is written as indented JSON. False (and a log
    // line) when it could not be written. A damaged file in the way is kept
    // aside first; when that fails it is left as it is and nothing is written.
    static bool write(const QJsonObject& config);
};
