// maintenancetool: the installer's maintenance tool as zarvo uses it.
//   --checkupdates ...   prints the update XML; what it offers comes from
//                        ZARVO_MAINTENANCE_ANSWER, else from the first line of
//                        "maintenancetool-answer.txt" beside the program:
//                          a version ("2.1.0.7")  one offered update
//                          "none" or nothing     no update (no output)
//                          "noupdate"            XML without an update element
//                          "garbage"             output that is no XML
//                          "hang"                never ends
//                          "crash"               aborts
//   --updater ...        appends its arguments as one line to
//                        ZARVO_MAINTENANCE_LOG, else to "maintenancetool.log"
//                        beside the program, and ends.
// Every run is logged the same way, one line per run.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <cstdlib>

namespace {
QString besideProgram(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

void logRun(const QStringList& args)
{
    QString path = qEnvironmentVariable("ZARVO_MAINTENANCE_LOG");
    if (path.isEmpty())
        path = besideProgram(QStringLiteral("maintenancetool.log"));
    QFile log(path);
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    log.write((QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + args.join(QLatin1Char(' '))
               + QLatin1Char('\n'))
                  .toUtf8());
}

QString answerSetting()
{
    if (qEnvironmentVariableIsSet("ZARVO_MAINTENANCE_ANSWER"))
        return qEnvironmentVariable("ZARVO_MAINTENANCE_ANSWER").trimmed();
    QFile file(besideProgram(QStringLiteral("maintenancetool-answer.txt")));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readLine()).trimmed();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    logRun(args);

    if (args.contains(QStringLiteral("--updater")))
        return 0;
    if (!args.contains(QStringLiteral("--checkupdates"))) {
        std::fprintf(stderr, "maintenancetool: nothing to do\n");
        return 1;
    }

    const QString answer = answerSetting();
    if (answer == QLatin1String("hang")) {
        for (;;)
            QThread::sleep(60);
    }
    if (answer == QLatin1String("crash"))
        std::abort();
    if (answer.isEmpty() || answer == QLatin1String("none"))
        return 0;
    QByteArray out;
    if (answer == QLatin1String("garbage"))
        out = "Warning: could not reach the repository <<<\n";
    else if (answer == QLatin1String("noupdate"))
        out = "<updates>\n</updates>\n";
    else
        out = "<updates>\n    <update name=\"zarvo\" version=\"" + answer.toHtmlEscaped().toUtf8()
              + "\" size=\"104857600\"/>\n</updates>\n";
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
