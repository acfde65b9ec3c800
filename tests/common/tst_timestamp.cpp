/*
 * Checks the conversions between QDateTime and the texts built from it: raw UTC stamps such as
 * 20230702-101500123, ids made of a prefix, a stamp and "UTC", and the display forms. The main
 * path is a round trip, in which ForFileName() builds an id and FromFileName() turns it back into
 * a UTC time. The process runs in the Berlin time zone, set before the first test, so that digits
 * wrongly read as local time give a different result.
 */
#include "timestamp.h"

#include <QtTest>
#include <ctime>

class TestTimeStamp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rawUtc();
    void formatters_data();
    void formatters();
    void fromFileName_data();
    void fromFileName();
    void utcReadBackInDaylightSavingGap();
    void duration();
};

void TestTimeStamp::initTestCase()
{
    // A zone with a daylight-saving gap, so a local reading of UTC digits shows.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take up the changed TZ variable.
    tzset();
}

void TestTimeStamp::rawUtc()
{
    // The stamp is taken between two clock readings, so the time read back must lie between them,
    // with one millisecond of slack at the lower end.
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const QString raw = TimeStamp::RawUTC();
    const QDateTime after = QDateTime::currentDateTimeUtc();
    // Eight date digits, a hyphen and nine digits for the time with milliseconds: 8 + 1 + 9 = 18.
    QCOMPARE(raw.size(), 18);
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{8}-\\d{9}$")).match(raw).hasMatch());
    const QDateTime back = TimeStamp::FromRawUTC(raw);
    QVERIFY(back >= before.addMSecs(-1) && back <= after);

    const QString id = TimeStamp::ForFileName(QStringLiteral("C-"));
    QVERIFY(id.startsWith("C-") && id.endsWith("UTC"));
    QCOMPARE(id.size(), 2 + 18 + 3);
}

void TestTimeStamp::formatters_data()
{
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("gui");
    QTest::addColumn<QString>("guiUtc");
    QTest::addColumn<QString>("guiShort");
    QTest::addColumn<QString>("grid");

    // Seven milliseconds show whether the fraction is padded: it must print as .007, not .7.
    const QDateTime july(QDate(2023, 7, 2), QTime(10, 15, 0, 7), Qt::UTC);
    QTest::newRow("milliseconds padded") << july << "2023-07-02 10:15:00.007"
                                         << "2023-07-02 10:15:00.007 UTC"
                                         << "02/07/23 10:15"
                                         << "02 Jul 2023 - 10:15:00";
    // An invalid time gives an empty text, but ForGUIUTC() still appends its suffix, so " UTC"
    // remains.
    QTest::newRow("invalid") << QDateTime() << ""
                             << " UTC"
                             << ""
                             << "";
}

void TestTimeStamp::formatters()
{
    QFETCH(QDateTime, value);
    QFETCH(QString, gui);
    QFETCH(QString, guiUtc);
    QFETCH(QString, guiShort);
    QFETCH(QString, grid);
    QCOMPARE(TimeStamp::ForGUI(value), gui);
    QCOMPARE(TimeStamp::ForGUIUTC(value), guiUtc);
    QCOMPARE(TimeStamp::ForGUIShort(value), guiShort);
    QCOMPARE(TimeStamp::ForGrid(value), grid);
    if (value.isValid())
        QCOMPARE(value.toString(TimeStamp::_format), QStringLiteral("20230702-101500007"));
}

void TestTimeStamp::fromFileName_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("gui"); // empty: invalid

    QTest::newRow("evidence id") << "E-"
                                 << "E-20230702-101500123UTC"
                                 << "2023-07-02 10:15:00.123";
    // Both the prefix and the "UTC" ending are optional when reading.
    QTest::newRow("raw without prefix") << "C-"
                                        << "20230702-101500123"
                                        << "2023-07-02 10:15:00.123";
    // Only the prefix passed in is removed. The "C-" that stays in front makes the text unreadable
    // as a stamp.
    QTest::newRow("other prefix left") << "E-"
                                       << "C-20230702-101500123UTC"
                                       << "";
    // "UTC" is dropped only from the very end, so a file extension has to be cut off by the
    // caller.
    QTest::newRow("trailing text") << "E-"
                                   << "E-20230702-101500123UTC.zip"
                                   << "";
    QTest::newRow("case-sensitive UTC") << "E-"
                                        << "E-20230702-101500123utc"
                                        << "";
    QTest::newRow("month 13") << "A-"
                              << "A-20231302-101500123UTC"
                              << "";
    // After the six time digits 101500 only two remain, and the milliseconds need three.
    QTest::newRow("short milliseconds") << "A-"
                                        << "A-20230702-10150012UTC"
                                        << "";
}

void TestTimeStamp::fromFileName()
{
    QFETCH(QString, prefix);
    QFETCH(QString, text);
    QFETCH(QString, gui);
    const QDateTime value = TimeStamp::FromFileName(prefix, text);
    QCOMPARE(value.isValid(), !gui.isEmpty());
    QCOMPARE(TimeStamp::ForGUI(value), gui);
    if (value.isValid()) {
        // ForGUI() prints the same digits for a local and a UTC time, so the time specification is
        // compared separately.
        QCOMPARE(value.timeSpec(), Qt::UTC);
        QCOMPARE(TimeStamp::ForGUIUTC(value), gui + " UTC");
    }
}

void TestTimeStamp::utcReadBackInDaylightSavingGap()
{
    // 02:30 on 26 March 2023 does not exist in Berlin local time; as UTC it does.
    const QString id = TimeStamp::ForFileName(QStringLiteral("A-"), QStringLiteral("20230326-023000000"));
    const QDateTime value = TimeStamp::FromFileName(QStringLiteral("A-"), id);
    QVERIFY(value.isValid());
    QCOMPARE(TimeStamp::ForGUIUTC(value), QStringLiteral("2023-03-26 02:30:00.000 UTC"));
    // Formatting the value gives the digits the id was built from, so nothing was shifted on the
    // way.
    QCOMPARE(value.toString(TimeStamp::_format), QStringLiteral("20230326-023000000"));
}

void TestTimeStamp::duration()
{
    // The QTime stands for a length, so it stays below 24 hours. The parts are printed without
    // padding, and zero parts are not left out.
    QCOMPARE(TimeStamp::DurationForGUI(QTime(1, 5, 9)), QStringLiteral("1 hours and 5 minutes and 9 secodns"));
    QCOMPARE(TimeStamp::DurationForGUI(QTime(0, 0, 0)), QStringLiteral("0 hours and 0 minutes and 0 secodns"));
}

QTEST_GUILESS_MAIN(TestTimeStamp)
#include "tst_timestamp.moc"
