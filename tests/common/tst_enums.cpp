// Key names are stored data and travel in telemetry: every key and value must
// stay as it is.
#include "enums.h"

#include <QtTest>

// Pins the reflection data of Enums: keys() compares the keys and numbers the meta-object reports
// with fixed lists, and keyNameHelpers() checks the lookups from value to name and back. Adding,
// renaming, renumbering or reordering a key of a listed enum fails keys() until its row is changed
// as well.
class TestEnums : public QObject
{
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void keyNameHelpers();
};

// Qt Test runs keys() once for each row added here. The lists are typed out instead of being built
// from the enums, so a changed number cannot alter both sides of the comparison at once.
void TestEnums::keys_data()
{
    QTest::addColumn<QByteArray>("enumName");
    QTest::addColumn<QStringList>("expected"); // "Key=value" in declaration order

    QTest::newRow("BookmarkletTypes") << QByteArray("BookmarkletTypes") << QStringList{"JavaScript=0", "Python=1"};
    QTest::newRow("MSHTMLRequestTypes") << QByteArray("MSHTMLRequestTypes")
                                        << QStringList{"Start=0", "End=1", "None=2"};
    QTest::newRow("SideTypes") << QByteArray("SideTypes") << QStringList{"NoSide=0", "Left=1", "Right=2"};
    QTest::newRow("AppTypes") << QByteArray("AppTypes") << QStringList{"ZarvoBrowser=0", "Gadrell=1", "Norvalin=2"};
    QTest::newRow("RegexTypes") << QByteArray("RegexTypes") << QStringList{"Common=0", "Comments=1", "Base64=2"};
    // Values 2 to 4 have no key, so Close=1 is followed by 5. A key put into the gap would add an
    // entry and fail this row.
    QTest::newRow("TelemetryActionTypes")
        << QByteArray("TelemetryActionTypes")
        << QStringList{"Start=0",        "Close=1",   "AppCrash=5",       "TabCrash=6",
                       "NewTimestamp=7", "NewCase=8", "NewAcquisition=9", "NewEvidence=10"};
    QTest::newRow("EventType") << QByteArray("EventType")
                               << QStringList{"System=0",    "User=1",    "Timestamp=2", "Enviromental=3",
                                              "Exception=4", "Browser=5", "Hash=6"};
    QTest::newRow("EvidenceType") << QByteArray("EvidenceType")
                                  << QStringList{"Unknown=-1",
                                                 "Screenshot=0",
                                                 "Pageshot=1",
                                                 "PageSource=2",
                                                 "Log=3",
                                                 "Report=4",
                                                 "Summary=5",
                                                 "Hash=6",
                                                 "Archive=7",
                                                 "Video=8",
                                                 "FileDownload=9",
                                                 "AutoScrollPageSource=10",
                                                 "AutoScrollPageshot=11",
                                                 "AutoScrollPageSourcePageshot=12",
                                                 "DivAutoScrollPageSource=13",
                                                 "DivAutoScrollPageshot=14",
                                                 "DivAutoScrollPageSourcePageshot=15",
                                                 "WhoIs=16"};
    QTest::newRow("DataType") << QByteArray("DataType") << QStringList{"String=0", "Bool=1", "Number=2", "Image=3"};
}

void TestEnums::keys()
{
    QFETCH(QByteArray, enumName);
    QFETCH(QStringList, expected);
    const QMetaObject& mo = Enums::staticMetaObject;
    // indexOfEnumerator() gives -1 for an enum the meta-object doesn't know; the row then fails
    // with the enum's name as its message.
    const int index = mo.indexOfEnumerator(enumName.constData());
    QVERIFY2(index >= 0, enumName.constData());
    const QMetaEnum e = mo.enumerator(index);
    QStringList actual;
    // The loop counts key positions, not values, so gaps and negative numbers are covered:
    // position 2 of TelemetryActionTypes gives "AppCrash=5" and position 0 of EvidenceType gives
    // "Unknown=-1".
    for (int i = 0; i < e.keyCount(); ++i)
        actual << QStringLiteral("%1=%2").arg(QLatin1String(e.key(i))).arg(e.value(i));
    QCOMPARE(actual, expected);
}

void TestEnums::keyNameHelpers()
{
    QCOMPARE(Enums::keyName(Enums::TabCrash), QStringLiteral("TabCrash"));
    QCOMPARE(Enums::keyName(Enums::EventType::Enviromental), QStringLiteral("Enviromental"));
    QCOMPARE(Enums::keyName(Enums::EvidenceType::Unknown), QStringLiteral("Unknown"));
    QCOMPARE(Enums::keyName(static_cast<Enums::TelemetryActionTypes>(3)), QString()); // retired value

    // Numbers from outside: a retired value and one past the keys name
    // nothing; Unknown (-1) is a key of its own.
    QVERIFY(Enums::hasKey(Enums::NewEvidence));
    QVERIFY(!Enums::hasKey(static_cast<Enums::TelemetryActionTypes>(3)));
    QVERIFY(!Enums::hasKey(static_cast<Enums::AppTypes>(9)));
    QVERIFY(!Enums::hasKey(static_cast<Enums::SideTypes>(-1)));
    QVERIFY(Enums::hasKey(Enums::EvidenceType::Unknown));
    // WhoIs=16 is the last key, so 17 is the first number past the end.
    QVERIFY(!Enums::hasKey(static_cast<Enums::EvidenceType>(17)));

    bool ok = false;
    QCOMPARE(Enums::fromKeyName<Enums::EvidenceType>(QStringLiteral("WhoIs"), &ok), Enums::EvidenceType::WhoIs);
    QVERIFY(ok);
    // Names are matched with their case. ok is still true from the lookup before, so the next
    // check also shows that a failed lookup sets it to false.
    Enums::fromKeyName<Enums::EvidenceType>(QStringLiteral("whois"), &ok);
    QVERIFY(!ok);
}

// The tests need no GUI application. The moc output is included below because the Q_OBJECT class
// is defined in this .cpp file and its generated code must see that definition.
QTEST_GUILESS_MAIN(TestEnums)
#include "tst_enums.moc"
