// The controller's helpers on their own: what the update check reads from
// the maintenance tool's answer and which reason it logs for each failure,
// and that the counters report on their own tick once started.
#include "testenv.h"
#include "updatecheck.h"
#include "usagecounters.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Global because a Qt message handler is a plain function and cannot carry state of its own. The
// test clears it before each run of the check.
QStringList g_lines;

// While this is installed, messages of other categories are dropped and not passed on, so it
// should stay in place only around the call under test.
void keepLine(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    // The category is a C string; wrapping both sides compares the characters, not the pointers.
    if (QLatin1String(context.category) == QLatin1String("zarvo.upkeep"))
        g_lines << message;
}
} // namespace

class TestUpkeep : public QObject
{
    Q_OBJECT

private slots:
    // Filter rules act before the message handler, so a line of a level that is switched off would
    // never reach keepLine().
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("zarvo.upkeep.debug=true")); }

    void updateAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("version");
        QTest::newRow("one update") << QByteArray("<updates><update name=\"zarvo\" version=\"2.1.0.7\"/></updates>")
                                    << "2.1.0.7";
        QTest::newRow("the first of two")
            << QByteArray("<updates><update version=\"3.0\"/><update version=\"2.9\"/></updates>") << "3.0";
        QTest::newRow("update without version") << QByteArray("<updates><update name=\"zarvo\"/></updates>") << "";
        // The stray "<" signs keep the whole answer from being well-formed XML, and it names no
        // update either.
        QTest::newRow("text before the XML") << QByteArray("Warning: offline <<<\n<updates/>") << "";
    }

    void updateAnswer()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, version);
        QCOMPARE(UpdateCheck::parseAnswer(answer), version);
    }

    // Each failure gives the empty text, says why and ends within its bound;
    // a hanging tool is not left running.
    void updateCheckFailures_data()
    {
        // The reasons are spelt like the values of QProcess::ProcessError.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("withTool");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no tool") << "" << false << "FailedToStart";
        QTest::newRow("crash") << "crash" << true << "Crashed";
        QTest::newRow("time-out") << "hang" << true << "Timedout";
    }

    void updateCheckFailures()
    {
        QFETCH(QString, answer);
        QFETCH(bool, withTool);
        QFETCH(QString, reason);
        TestEnv env;
        const QString log = env.root() + "/tool.log";
        // Set before the check starts the tool, because a child process gets its environment when
        // it starts.
        qputenv("ZARVO_MAINTENANCE_ANSWER", answer.toUtf8());
        qputenv("ZARVO_MAINTENANCE_LOG", log.toUtf8());
        UpdateCheck check;
        // Nothing here creates the "nowhere" folder, so in that row there is no program to start.
        check.setToolDir(withTool ? QStringLiteral(ZARVO_BIN_DIR) : env.root() + "/nowhere");
        check.setTimeout(1500);

        g_lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepLine);
        QElapsedTimer timer;
        timer.start();
        const QString version = check.check();
        const qint64 elapsed = timer.elapsed();
        // Put back before the first check below: a failing check returns at once and would leave
        // keepLine() swallowing the messages of later tests.
        qInstallMessageHandler(previous);
        qunsetenv("ZARVO_MAINTENANCE_ANSWER");

        QCOMPARE(version, QString());
        // Looks for a logged line equal to the reason, not for one that merely contains it.
        QVERIFY2(g_lines.contains(reason), qPrintable(g_lines.join('\n')));
        QVERIFY(g_lines.contains(QStringLiteral("Error checking for updates.")));
        // Far above the time-out of 1500, so a slow machine passes but a check that waits on the
        // hanging tool without end does not.
        QVERIFY2(elapsed < 10000, qPrintable(QString::number(elapsed)));
        if (withTool)
            QVERIFY(QFileInfo::exists(log)); // the tool did run
    }

    void countersTickOnceStarted()
    {
        const QVariantList none;
        // The lambdas hold `none` by reference, so it is declared first and outlives the counters.
        UsageCounters counters([&] { return none; }, [&] { return none; });
        QSignalSpy counted(&counters, &UsageCounters::memoryCounted);
        // Waits a little longer than one full tick with the event loop running, so a timer started
        // too early would have fired by now.
        QTest::qWait(UsageCounters::memoryTickMs + 200);
        QCOMPARE(counted.count(), 0); // no tick before start
        counters.start();
        // Runs the event loop until the first signal comes, 5 seconds at most; with both lists
        // empty its texts show zero.
        QTRY_VERIFY_WITH_TIMEOUT(counted.count() >= 1, 5000);
        QCOMPARE(counted.first().at(0).toString(), QString("WORKSPACES OCCUPIED MEMORY 0MB/0%"));
        QCOMPARE(counted.first().at(1).toString(), QString("SCREENS OCCUPIED MEMORY 0MB/0%"));
    }
};

QTEST_MAIN(TestUpkeep)
#include "tst_upkeep.moc"
