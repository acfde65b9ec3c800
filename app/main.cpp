// Entry of zarvo: log, arguments, internet test, domain information behind a
// spinner, telemetry Start, controller, machine minimums, single-instance lock,
// main window, event loop, telemetry Close.
#include "application.h"
#include "messagehandlerimpl.h"
#include "logapp.h"

#include "enums.h"
#include "filesystemutil.h"
#include "hash.h"
#include "networkutil.h"
#include "sessioninfo.h"
#include "systemvars.h"
#include "telemetry.h"
#include "timestamp.h"

#include <QWindow> // controller.h converts a QPointer<QWindow> inline
#include "controller.h"
#include "exportimport.h"
#include "util.h"
#include "workspacebase.h"

#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QIcon>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSharedPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QtConcurrent>
#include <QtWebEngineQuick/QQuickWebEngineProfile>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Which product variant this program is, and its own file name beside the
// browser and the launcher.
constexpr Enums::AppTypes kAppType = Enums::AppTypes(ZARVO_APP_TYPE);
const QString kProgramName = QStringLiteral(ZARVO_PROGRAM_NAME);
const QString kVersion = QStringLiteral("2.1.0.6");
const QString kReleaseDate = QStringLiteral("2023.07.02");
const int kMinThreads = 4;
const qint64 kMinRamMiB = 8000;
const int kRefusedStatus = -42;

// A logout or a kill ends the program as a confirmed close would: the handler
// only wakes the event loop, which does the shut-down.
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    const ssize_t ignored = ::write(signalPipe[1], &byte, 1);
    (void)ignored;
}

void watchTerminationSignals(Controller* controller)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qCWarning(lcApp) << "main cannot watch for termination signals";
        return;
    }
    ::fcntl(signalPipe[1], F_SETFL, ::fcntl(signalPipe[1], F_GETFL) | O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, controller);
    QObject::connect(notifier, &QSocketNotifier::activated, controller, [controller] {
        char byte = 0;
        const ssize_t ignored = ::read(signalPipe[0], &byte, 1);
        (void)ignored;
        qCDebug(lcApp) << "main termination signal: closing";
        controller->closeWithoutPrompt();
    });
    struct sigaction action
    {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

void logArguments(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i)
        qCDebug(lcApp) << QString::fromLocal8Bit(argv[i]);
}
} // namespace

int main(int argc, char** argv)
{
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    logging = environment.value(QStringLiteral("MOVAN_LOG"), QStringLiteral("0")) == QLatin1String("1");

    // The installed settings (domain, service addresses) beside the program.
    // Created here, on the GUI thread, before any other thread exists.
    SystemVars* vars = SystemVars::GetInstance();
    vars->loadSettings();
    const QString domain = vars->configDomain.isEmpty() ? SystemVars::defaultDomain : vars->configDomain;

    FileSystemUtil::UserDataDir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    FileSystemUtil::AppDataDir = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    qCDebug(lcApp) << "application data:" << FileSystemUtil::AppDataDir;

    // The domain's folders hold keys and enciphered passwords: the owner's alone.
    FileSystemUtil::createPrivateDir(QStringLiteral("%1/%2").arg(FileSystemUtil::AppDataDir, domain));
    FileSystemUtil::createPrivateDir(QStringLiteral("%1/%2").arg(FileSystemUtil::UserDataDir, domain));
    const QString logDir = QStringLiteral("%1%2%3%2log").arg(FileSystemUtil::AppDataDir, QStringLiteral("/"), domain);
    QDir().mkpath(logDir);
    const QString logPath = QStringLiteral("%1%2%3-main-log.txt").arg(logDir, QStringLiteral("/"), TimeStamp::RawUTC());
    // The log names workspaces, addresses and files: the owner's alone.
    const int logFd = ::open(QFile::encodeName(logPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    logFilePtr = logFd >= 0 ? ::fdopen(logFd, "w") : nullptr;
    qInstallMessageHandler(MessageHandlerImpl);

    QString scale;
    bool restart = false;
    for (int i = 0; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        qCDebug(lcApp) << argument;
        if (argument.startsWith(QLatin1String("QT_SCALE_FACTOR=")))
            scale = QString(argument).remove(QStringLiteral("QT_SCALE_FACTOR="));
        if (argument.startsWith(QLatin1String("RESTART=")))
            restart = true;
    }
    if (!scale.isEmpty())
        qputenv("QT_SCALE_FACTOR", scale.toUtf8());

    // Declared before the application so that it is destroyed last.
    QSharedPointer<Telemetry> telemetry;

    QtWebEngineQuick::initialize();
    Application app(argc, argv);

    if (!NetworkUtil::CheckInternetConnection()) {
        Application::critical(QStringLiteral("Error"), QStringLiteral("No Internet Connection"));
        return 1;
    }

    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    QQuickWebEngineProfile::defaultProfile()->setCachePath(
        QStringLiteral("%1%2%3").arg(home, QStringLiteral("/"), QStringLiteral("Qt")));
    QQuickWebEngineProfile::defaultProfile()->setPersistentStoragePath(
        QStringLiteral("%1%2%3").arg(home, QStringLiteral("/"), QStringLiteral("Qt")));

    SystemVars::GetInstance();

    QQmlApplicationEngine engine;
    // A real file URL: "file:///" pasted before an absolute path gives four slashes.
    engine.rootContext()->setContextProperty(
        QStringLiteral("loader"), QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/loader.gif")).toString());

    QSharedPointer<SessionInfo> session(new SessionInfo(kVersion, kReleaseDate, nullptr));
    engine.rootContext()->setContextProperty(QStringLiteral("session"), session.data());

    engine.load(QUrl(QStringLiteral("qrc:/SpinnerWindow.qml")));
    QObject* spinner = engine.rootObjects().value(0);

    // The executables beside the program (no ".exe" names on Linux) are hashed
    // on pool threads meanwhile; the results join before the telemetry Start.
    const QString appDir = QCoreApplication::applicationDirPath();
    auto hashOf = [&appDir](const QString& name) {
        const QString path = appDir + QLatin1Char('/') + name;
        return QtConcurrent::run([path] { return Hash::FileChecksum(path, QCryptographicHash::Sha256); });
    };
    QFuture<QString> hashMainTask = hashOf(kProgramName);
    QFuture<QString> hashBrowserTask = hashOf(QStringLiteral("browser"));
    QFuture<QString> hashLauncherTask = hashOf(QStringLiteral("launcher"));

    // The domain information loads on a pool thread while this thread keeps the
    // spinner turning and serves the loader's calls (its failure box).
    QFuture<void> domainTask = QtConcurrent::run([vars, domain, spinner] {
        vars->Load(domain, kAppType, false, spinner,
                   [](const QString& message) { Application::critical(QStringLiteral("Error"), message); });
    });
    {
        QFutureWatcher<void> watcher;
        QEventLoop wait;
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &wait, &QEventLoop::quit);
        watcher.setFuture(domainTask);
        if (!domainTask.isFinished())
            wait.exec();
    }
    if (spinner)
        QMetaObject::invokeMethod(spinner, "closeWindow");

    const QString hashMain = hashMainTask.result();
    const QString hashBrowser = hashBrowserTask.result();
    const QString hashLauncher = hashLauncherTask.result();

    telemetry.reset(
        new Telemetry(hashMain, hashBrowser, hashLauncher, kVersion, FileSystemUtil::machineUniqueId(), QString()));
    telemetry->send(Enums::TelemetryActionTypes::Start, QString(), QString(), QString(), true);

    int exitCode = 0;
    try {
        // The lock comes before anything that writes the user folder (default
        // files, content downloads, database): a refused second instance must
        // leave the running one's files alone.
        if (!restart && !app.lock()) {
            qCDebug(lcApp) << "exiting only one instance allowed";
            // Waited for (within the telemetry bound): the process ends next.
            telemetry->send(Enums::TelemetryActionTypes::Close, QStringLiteral("exiting only one instance allowed"),
                            QString(), QString(), false);
            Application::critical(QStringLiteral("Attention"), QStringLiteral("Only one instance allowed"));
            return kRefusedStatus;
        }

        FileSystemUtil::copyDefaultUserFiles();

        // The controller: configuration merge, content downloads, database.
        Controller* controller = new Controller(telemetry.data(), &app);
        FileSystemUtil::restrictUserFiles();
        // An unusable settings database is told before the main window: the
        // program would run on with nothing saved.
        const QString databaseProblem = controller->databaseProblem();
        if (!databaseProblem.isEmpty()) {
            qCCritical(lcApp).noquote() << "main " + databaseProblem;
            Application::critical(QStringLiteral("Attention"), databaseProblem);
        }
        app.setWindowIcon(QIcon(vars->getQIcon()));
        qRegisterMetaType<WorkspaceBase*>("WorkspaceBase*");
        qRegisterMetaType<ExportImport*>("ExportImport*");

        const int cores = QThread::idealThreadCount();
        const qint64 ram = qint64(Util::totalRAM());
        qCDebug(lcApp) << "cores: " << cores;
        qCDebug(lcApp) << "ram: " << ram;
        if (cores < kMinThreads || ram < kMinRamMiB) {
            const QString text = QStringLiteral("Dear User, a minimum of 8GB ram and 4 cores are required to run this "
                                                "Application. Your actual resources are: %2 GB ram and %1 cores.")
                                     .arg(cores)
                                     .arg(ram / 1024);
            qCDebug(lcApp).noquote() << text;
            telemetry->send(Enums::TelemetryActionTypes::Close, text, QString(), QString(), false);
            Application::critical(QStringLiteral("Attention"), text);
            return kRefusedStatus;
        }

        logArguments(argc, argv);
        watchTerminationSignals(controller);
        // The controller loads and wires everything, then the main window.
        controller->Init(&engine);
        QCoreApplication::setOrganizationName(QStringLiteral("movan"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("movan"));
        engine.rootContext()->setContextProperty(QStringLiteral("controller"), QVariant::fromValue(controller));
        engine.load(QUrl(QStringLiteral("qrc:/WelcomeScreen.qml")));

        // A signal during the start has closed everything already.
        if (!controller->isCloseConfirmed())
            exitCode = app.exec();
    } catch (...) {
        telemetry->send(Enums::TelemetryActionTypes::AppCrash, QString(), QStringLiteral("Unhandled exception"),
                        QString(), false);
        exitCode = 1;
    }

    telemetry->send(Enums::TelemetryActionTypes::Close, QString(), QString(), QString(), false);
    return exitCode;
}
