#pragma once
// Date-time formatters around one raw UTC form "yyyyMMdd-HHmmsszzz" used in
// ids, file and folder names and the main log. Formatting never follows the
// system locale: Gregorian calendar, English month names.
#include <QDateTime>
#include <QString>
#include <QTime>

class TimeStamp
{
public:
    static const QString _format; // "yyyyMMdd-HHmmsszzz"

    static QString RawUTC();
    // Parses a raw stamp; the digits are taken as UTC (so a valid stamp never
    // falls into a local daylight-saving gap). A mismatch gives an invalid value.
    static QDateTime FromRawUTC(const QString& text);
    // Removes every prefix, then every "UTC", and parses the rest.
    static QDateTime FromFileName(const QString& prefix, const QString& text);
    static QString ForGUI(const QDateTime& dateTime);
    static QString ForGUIUTC(const QDateTime& dateTime);
    static QString ForGUIShort(const QDateTime& dateTime);
    static QString ForGrid(const QDateTime& dateTime);
    static QString ForFileName(const QString& prefix, const QString& raw);
    static QString ForFileName(const QString& prefix);
    static QString DurationForGUI(const QTime& time);
};
