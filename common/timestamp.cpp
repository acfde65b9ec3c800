#include "timestamp.h"

const QString TimeStamp::_format = QStringLiteral("yyyyMMdd-HHmmsszzz");

namespace {
// QDateTime::toString with a format text uses the C locale (English month
// names, Gregorian calendar), never the system locale.
QString formatted(const QDateTime& dateTime, const QString& format)
{
    if (!dateTime.isValid())
        return QString();
    return dateTime.toString(format);
}
} // namespace

QString TimeStamp::RawUTC()
{
    return QDateTime::currentDateTimeUtc().toString(_format);
}

QDateTime TimeStamp::FromRawUTC(const QString& text)
{
    // Date and time are parsed apart and joined as UTC: parsing the whole text
    // as local time would make a stamp inside a daylight-saving gap invalid.
    if (text.size() != 18 || text.at(8) != QLatin1Char('-'))
        return QDateTime();
    const QDate date = QDate::fromString(text.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(text.mid(9), QStringLiteral("HHmmsszzz"));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

QDateTime TimeStamp::FromFileName(const QString& prefix, const QString& text)
{
    QString raw = text;
    if (!prefix.isEmpty())
        raw.remove(prefix, Qt::CaseSensitive);
    raw.remove(QStringLiteral("UTC"), Qt::CaseSensitive);
    return FromRawUTC(raw);
}

QString TimeStamp::ForGUI(const QDateTime& dateTime)
{
    return formatted(dateTime, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString TimeStamp::ForGUIUTC(const QDateTime& dateTime)
{
    return ForGUI(dateTime) + QStringLiteral(" UTC");
}

QString TimeStamp::ForGUIShort(const QDateTime& dateTime)
{
    return formatted(dateTime, QStringLiteral("dd/MM/yy HH:mm"));
}

QString TimeStamp::ForGrid(const QDateTime& dateTime)
{
    return formatted(dateTime, QStringLiteral("dd MMM yyyy - HH:mm:ss"));
}

QString TimeStamp::ForFileName(const QString& prefix, const QString& raw)
{
    return QStringLiteral("%1%2UTC").arg(prefix, raw);
}

QString TimeStamp::ForFileName(const QString& prefix)
{
    return ForFileName(prefix, RawUTC());
}

QString TimeStamp::DurationForGUI(const QTime& time)
{
    return QStringLiteral("%1 hours and %2 minutes and %3 secodns")
        .arg(time.hour())
        .arg(time.minute())
        .arg(time.second());
}
