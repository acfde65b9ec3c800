/*
 * Checks what MessageHandlerImpl writes to the log file for a given level, text and message
 * context. Each test points the global logFilePtr at a temporary file, sets the global logging
 * switch, sends a message, closes the stream and reads the text back. The last test goes through
 * qWarning with the handler installed; the others call the handler directly.
 */
#include "messagehandlerimpl.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

class TestMessageHandler : public QObject
{
    Q_OBJECT
private slots:
    void filter_data()
    {
        QTest::addColumn<bool>("debugOn");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("level"); // empty: dropped
        QTest::newRow("debug off") << false << int(QtDebugMsg) << "hello"
                                   << "";
        QTest::newRow("info off") << false << int(QtInfoMsg) << "hello"
                                  << "";
        // Warnings and critical messages are expected even with logging off, unlike debug and
        // info.
        QTest::newRow("warning off") << false << int(QtWarningMsg) << "hello"
                                     << "Warning";
        QTest::newRow("critical off") << false << int(QtCriticalMsg) << "hello"
                                      << "Critical";
        QTest::newRow("debug on") << true << int(QtDebugMsg) << "hello"
                                  << "Debug";
        QTest::newRow("info on") << true << int(QtInfoMsg) << "hello"
                                 << "Info";
        // Logging is on here, so an empty result comes from the text of the message and not from
        // its level.
        QTest::newRow("style noise") << true << int(QtWarningMsg)
                                     << "qml: The current style does not support customization of this control (x)"
                                     << "";
        QTest::newRow("scene graph noise")
            << true << int(QtCriticalMsg) << "a used with different accesses within the same pass, this is not allowed."
            << "";
    }
    void filter()
    {
        QFETCH(bool, debugOn);
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(QString, level);
        QTemporaryFile file;
        QVERIFY(file.open());
        // A second handle on the same file: the handler writes through it, while the
        // QTemporaryFile keeps its own read position at the start.
        logFilePtr = std::fopen(file.fileName().toUtf8().constData(), "w");
        QVERIFY(logFilePtr);
        logging = debugOn;
        const QMessageLogContext context("source.cpp", 42, "void f()", "default");
        MessageHandlerImpl(QtMsgType(type), context, message);
        // Closing flushes the buffered text; a readAll before this could come back empty.
        std::fclose(logFilePtr);
        logFilePtr = nullptr;

        const QString written = QString::fromLocal8Bit(file.readAll());
        if (level.isEmpty()) {
            QCOMPARE(written, QString());
            return;
        }
        // The row "warning off" needs "Warning: ", eight digits, a dash, nine digits, then "hello
        // (source.cpp:42, void f())" and a line end. Escaping makes the message match literally.
        const QRegularExpression line("^" + level + ": \\d{8}-\\d{9} " + QRegularExpression::escape(message)
                                      + " \\(source\\.cpp:42, void f\\(\\)\\)\n$");
        QVERIFY2(line.match(written).hasMatch(), qPrintable(written));
    }

    // Builds without message context print empty fields and line 0.
    void noContext()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        logFilePtr = std::fopen(file.fileName().toUtf8().constData(), "w");
        logging = false;
        MessageHandlerImpl(QtWarningMsg, QMessageLogContext(), "bare");
        std::fclose(logFilePtr);
        logFilePtr = nullptr;
        QVERIFY(QString::fromLocal8Bit(file.readAll()).endsWith(" bare (:0, )\n"));
        // Without a log file the handler still works (standard error only).
        MessageHandlerImpl(QtWarningMsg, QMessageLogContext(), "to stderr only");
    }

    // A line written through Qt's own logging names its source place in
    // every build, release builds included.
    void realLinesCarryTheirPlace()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        logFilePtr = std::fopen(file.fileName().toUtf8().constData(), "w");
        logging = false;
        // The old handler is put back before the file is closed, so that later Qt messages do not
        // reach MessageHandlerImpl with a closed stream.
        const QtMessageHandler previous = qInstallMessageHandler(MessageHandlerImpl);
        // The qWarning must stay directly beneath this statement, as the + 1 counts on it.
        const int line = __LINE__ + 1;
        qWarning() << "placed";
        qInstallMessageHandler(previous);
        std::fclose(logFilePtr);
        logFilePtr = nullptr;
        const QString written = QString::fromLocal8Bit(file.readAll());
        QVERIFY2(written.contains(QStringLiteral("tst_messagehandler.cpp:%1, ").arg(line)), qPrintable(written));
        // The place is named from the source tree, not the build machine's root.
        QVERIFY2(written.contains(QStringLiteral(" (tests/app/tst_messagehandler.cpp:%1, ").arg(line)),
                 qPrintable(written));
        QVERIFY2(written.contains(QStringLiteral("realLinesCarryTheirPlace")), qPrintable(written));
    }
};

QTEST_GUILESS_MAIN(TestMessageHandler)
#include "tst_messagehandler.moc"
