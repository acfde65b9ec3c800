/*
 * Checks how the launcher chooses a scale factor, recognises a restart and picks the program to
 * start, then runs the built launcher to see these work together. The first three tests call
 * static functions of Launcher with table rows and touch no files or processes. The last one
 * copies the launcher into a temporary folder beside two shell scripts that pose as the main
 * programs. The started script records its name, folder and arguments in a file, which the test
 * reads back.
 */
#include "launcher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestLauncher : public QObject
{
    Q_OBJECT
private slots:
    // The expected factor is the smaller of width / 1100 and height / 770, capped at 1, as text
    // with up to six significant digits. For 1024x768 that is the smaller of 0.930909 and
    // 0.997403, so the width decides.
    void scale_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("full hd") << QSize(1920, 1080) << "1";
        QTest::newRow("reference") << QSize(1100, 770) << "1";
        QTest::newRow("1280x1024") << QSize(1280, 1024) << "1";
        QTest::newRow("width decides") << QSize(1024, 768) << "0.930909";
        QTest::newRow("height decides") << QSize(1366, 768) << "0.997403";
        QTest::newRow("1280x720") << QSize(1280, 720) << "0.935065";
        QTest::newRow("800x600") << QSize(800, 600) << "0.727273";
        QTest::newRow("wide but low") << QSize(3000, 700) << "0.909091";
        QTest::newRow("narrow but tall") << QSize(550, 2000) << "0.5";
        // Dividing would give a factor of 0 here; an empty geometry must count as unscaled.
        QTest::newRow("no geometry") << QSize(0, 0) << "1";
    }
    void scale()
    {
        QFETCH(QSize, size);
        QFETCH(QString, text);
        // The rectangle starts at x 1920, like a screen to the right of another. Code that took
        // the right edge for the width would see 2719 for an 800 wide screen.
        QCOMPARE(Launcher::factorText(Launcher::scaleFactor(QRect(QPoint(1920, 0), size))), text);
    }

    // An argument counts when it begins with RESTART= in capitals, whatever follows, so even
    // RESTART=0 means a restart. The program path in first place is looked at too.
    void restart_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("restart");
        QTest::newRow("none") << QStringList{"./launcher"} << false;
        QTest::newRow("empty value") << QStringList{"./launcher", "RESTART="} << true;
        QTest::newRow("any value") << QStringList{"./launcher", "-platform", "xcb", "RESTART=0"} << true;
        QTest::newRow("program path") << QStringList{"RESTART=x"} << true;
        QTest::newRow("lower case") << QStringList{"./launcher", "restart=1"} << false;
        QTest::newRow("prefixed") << QStringList{"./launcher", "--RESTART=1"} << false;
    }
    void restart()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, restart);
        QCOMPARE(Launcher::isRestart(args), restart);
        // The factor comes first and the mark second, and the mark is left out entirely when this
        // is no restart.
        QCOMPARE(Launcher::childArguments(1.0, restart),
                 restart ? QStringList({"QT_SCALE_FACTOR=1", "RESTART=1"}) : QStringList({"QT_SCALE_FACTOR=1"}));
    }

    // The name has to match a whole argument exactly, case included, and anything else falls back
    // to zarvo. A path is therefore not accepted as a choice of program. Unlike the restart mark,
    // the first argument is skipped.
    void programName_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("program");
        QTest::newRow("none") << QStringList{"./launcher"} << "zarvo";
        QTest::newRow("gadrell") << QStringList{"./launcher", "gadrell"} << "gadrell";
        QTest::newRow("among Qt's options")
            << QStringList{"./launcher", "-platform", "xcb", "gadrell", "RESTART=1"} << "gadrell";
        QTest::newRow("zarvo") << QStringList{"./launcher", "zarvo"} << "zarvo";
        QTest::newRow("other case") << QStringList{"./launcher", "Gadrell"} << "zarvo";
        QTest::newRow("a path") << QStringList{"./launcher", "/tmp/gadrell"} << "zarvo";
        QTest::newRow("program path") << QStringList{"gadrell"} << "zarvo";
    }
    void programName()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, program);
        QCOMPARE(Launcher::programName(args), program);
    }

    void startsProgramBesideItself_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("program");
        QTest::newRow("zarvo by default") << QStringList{"RESTART=7"} << "zarvo";
        QTest::newRow("gadrell by name") << QStringList{"gadrell", "RESTART=7"} << "gadrell";
    }
    // The launcher is run from some other folder: the main program beside it is
    // started, in its own folder, with the factor and the restart mark.
    void startsProgramBesideItself()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, program);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString appDir = dir.filePath("app");
        const QString elsewhere = dir.filePath("elsewhere");
        QVERIFY(QDir().mkpath(appDir) && QDir().mkpath(elsewhere));
        // The copy gives the launcher a folder of its own, where the test decides what lies beside
        // it.
        QVERIFY(QFile::copy(QStringLiteral(ZARVO_BIN_DIR "/launcher"), appDir + "/launcher"));
        const QString record = dir.filePath("record.txt");
        // Both programs beside it, each writing its name first.
        for (const QString name : {"zarvo", "gadrell"}) {
            QFile fake(appDir + "/" + name);
            QVERIFY(fake.open(QIODevice::WriteOnly));
            // The script writes to a .part file and renames it at the end, so once the record
            // exists it is complete.
            fake.write("#!/bin/sh\n{ echo " + name.toUtf8() + "; pwd; for a in \"$@\"; do echo \"$a\"; done; } > '"
                       + record.toUtf8()
                       + ".part'\n"
                         "mv '"
                       + record.toUtf8() + ".part' '" + record.toUtf8() + "'\n");
            fake.close();
            QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            // A stray program in the current folder must not be the one started.
            QVERIFY(QFile::copy(appDir + "/" + name, elsewhere + "/" + name));
            // The stray copy is executable too, so starting it would work and the recorded folder
            // could give it away.
            QFile::setPermissions(elsewhere + "/" + name, QFile::ReadOwner | QFile::ExeOwner);
        }

        QProcess p;
        p.setWorkingDirectory(elsewhere);
        p.start(appDir + "/launcher", args);
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        // The launcher's exit doesn't mean the started program has finished writing, so the record
        // is polled for.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QFile f(record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        // A failed comparison returns here, before the indexing below could run past the end.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], program);
        // Both sides are resolved, since the temporary path may contain links that pwd reports
        // differently.
        QCOMPARE(QDir(lines[1]).canonicalPath(), QDir(appDir).canonicalPath());
        QVERIFY2(lines[2].startsWith("QT_SCALE_FACTOR="), qPrintable(lines[2]));
        bool ok = false;
        // QT_SCALE_FACTOR= is 16 characters long, so the number starts at index 16.
        const double factor = lines[2].mid(16).toDouble(&ok);
        // The screen of the machine isn't known, so just the range is checked.
        QVERIFY(ok && factor > 0 && factor <= 1.0);
        // The launcher was given RESTART=7; the program gets a new mark, not the original
        // argument.
        QCOMPARE(lines[3], QStringLiteral("RESTART=1"));
    }
};

QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
