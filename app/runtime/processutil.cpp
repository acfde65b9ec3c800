/*
 * Prepares and starts browser children and manages the marker, state files and cache folders kept
 * on disk for them. A start has two halves: values are first copied from the owner objects into a
 * plain spec, then the environment is built from that spec and the start is handed to the GUI
 * thread. The copied epoch ties the halves together, so a link taken down in between voids the
 * start. Clean-up enters through ManageState, and folders that resist deletion are tried again
 * from timers.
 */
#include "processutil.h"

#include "browserinstance.h"
#include "filesystemutil.h"
#include "systemvars.h"
#include "resource.h"
#include "workspacebase.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QPointer>
#include <QTcpServer>
#include <QThread>
#include <QCoreApplication>
#include <QTimer>

// The last number tried; nextDebugPort() adds one before probing, so the first candidate of a run
// is 6970.
int ProcessUtil::_port = 6969;
QMutex ProcessUtil::_mutex;

namespace {
// Passes of the workspace clean-up while "main" survives for another reason
// than evidence; bounded so a folder that cannot go never keeps a timer alive.
constexpr int kCleanPasses = 10;

// True only while "main" exists without an evidence folder, which means an earlier pass could not
// remove it.
bool mainNeedsAnotherPass(const QString& cacheDir)
{
    const QString mainDir = cacheDir + QStringLiteral("/main");
    if (!QFileInfo(mainDir).isDir())
        return false;
    // A "main" kept for its evidence is meant to stay.
    const QStringList subs = QDir(mainDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& s : subs) {
        if (s.compare(QLatin1String("evidences"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}
} // namespace

int ProcessUtil::nextDebugPort()
{
    // Held for the whole search, so two pool threads cannot probe and return the same number.
    QMutexLocker lock(&_mutex);
    _port += 1;
    for (;;) {
        // Ports are 16 bits: start over at the first one of a run. Children
        // that old are long gone and a busy port is skipped anyway.
        if (_port > 65535)
            _port = 6970;
        // A successful listen shows that the port is free now; the probe is closed again so that
        // the child can bind it. After 65535 the next candidate is 65536, which wraps to 6970.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(_port))) {
            probe.close();
            return _port;
        }
        _port += 1;
    }
}

QString ProcessUtil::getUserAgent()
{
    // Whatever stands in the file's place (a fifo, a device) is not read.
    QByteArray bytes;
    FileSystemUtil::readRegularFile(FileSystemUtil::getUserFileName(FileSystemUtil::ConfigFileName),
                                    FileSystemUtil::ConfigMaxBytes, &bytes);
    // Empty or malformed bytes give a document that is not an object, so the result is an empty
    // string, as it is when the key is missing or not a string.
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return QString();
    return doc.object().value(QStringLiteral("useragent")).toString();
}

// The instance must not be null here, while workspace and resource may be; a null one leaves its
// id empty.
ProcessUtil::LaunchSpec ProcessUtil::prepareLaunch(WorkspaceBase* workspace, Resource* resource,
                                                   BrowserInstance* instance, const int& isRestored,
                                                   const bool& isWorkspace, const int& x, const int& y,
                                                   const int& width, const int& height, const bool& footExpanded)
{
    LaunchSpec spec;
    spec.crc = instance->crc();
    spec.instanceName = instance->instanceName();
    spec.workspaceId = workspace ? workspace->id() : QString();
    spec.resourceId = resource ? resource->id() : QString();
    spec.domain = SystemVars::GetInstance()->domain;
    spec.isWorkspace = isWorkspace;
    spec.isRestored = isRestored;
    spec.x = x;
    spec.y = y;
    spec.width = width;
    spec.height = height;
    spec.footExpanded = footExpanded;
    // Taken now rather than at the start itself: if the link is taken down while the environment
    // is being built, the numbers differ and start() drops the request.
    spec.epoch = instance->epoch();
    return spec;
}

QProcessEnvironment ProcessUtil::buildEnvironment(const LaunchSpec& spec, QString* cacheDir)
{
    const SystemVars::KeysStruct& keys = SystemVars::GetInstance()->keys;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString cache = FileSystemUtil::CreateCacheDirectory(spec.crc, spec.instanceName, spec.isWorkspace);
    if (cacheDir)
        *cacheDir = cache;
    env.insert(keys.debugPort, QString::number(nextDebugPort()));
    env.insert(keys.appData, cache);
    env.insert(keys.userAgent, getUserAgent());
    env.insert(keys.x, QString::number(spec.x));
    env.insert(keys.y, QString::number(spec.y));
    env.insert(keys.width, QString::number(spec.width));
    env.insert(keys.height, QString::number(spec.height));
    env.insert(keys.isRestored, QString::number(spec.isRestored));
    env.insert(keys.footExpanded, spec.footExpanded ? QStringLiteral("1") : QStringLiteral("0"));
    env.insert(keys.domainName, spec.domain);
    // Variables of an earlier start of this program must not leak into a child.
    env.remove(keys.workspaceId);
    // Both ids are removed first because at most one is put back: a workspace start sets the
    // workspace id, a pane start the resource id if it has one.
    env.remove(keys.resourceId);
    if (spec.isWorkspace)
        env.insert(keys.workspaceId, spec.workspaceId);
    else if (!spec.resourceId.isEmpty())
        env.insert(keys.resourceId, spec.resourceId);
    return env;
}

void ProcessUtil::launch(const LaunchSpec& spec, const QPointer<BrowserInstance>& instance)
{
    QString cacheDir;
    QProcessEnvironment env = buildEnvironment(spec, &cacheDir);
    // The cache folder and the workspace id are written on the GUI thread,
    // together with the start.
    QPointer<BrowserInstance> guarded(instance);
    const QString workspaceId = spec.workspaceId;
    const quint64 epoch = spec.epoch;
    // Captures everything by value, since the spec may be gone when a queued call runs; mutable
    // because start() takes the environment by non-const reference.
    auto apply = [guarded, env, cacheDir, workspaceId, epoch]() mutable {
        if (!guarded)
            return;
        // Both setters come before start(), so the instance already holds its folder and workspace
        // id when the child begins to run.
        guarded->setCacheDir(cacheDir);
        guarded->setWorkspaceId(workspaceId);
        guarded->start(env, epoch);
    };
    // On the GUI thread the start happens before launch() returns; from elsewhere it waits for the
    // event loop.
    if (QThread::currentThread() == qApp->thread())
        apply();
    else
        QMetaObject::invokeMethod(qApp, apply, Qt::QueuedConnection);
}

void ProcessUtil::createBrowserProcess(WorkspaceBase* workspace, Resource* resource, BrowserInstance* instance,
                                       const int& isRestored, const bool& isWorkspace, const int& x, const int& y,
                                       const int& width, const int& height, const bool& footExpanded)
{
    // Checked before prepareLaunch(), which dereferences the instance.
    if (!instance)
        return;
    // Callers on a pool thread keep the instance alive for this call.
    launch(prepareLaunch(workspace, resource, instance, isRestored, isWorkspace, x, y, width, height, footExpanded),
           QPointer<BrowserInstance>(instance));
}

// Arms one timer per pass and calls itself with one pass less. Starting from 10, it cleans at most
// ten more times, half a second apart, so it gives up after about five seconds.
void ProcessUtil::repeatWorkspaceClean(const QString& crc, int passesLeft)
{
    if (passesLeft <= 0 || !mainNeedsAnotherPass(FileSystemUtil::GetCacheDirectory(crc, true)))
        return;
    QTimer::singleShot(500, qApp, [crc, passesLeft]() {
        const QString cacheDir = FileSystemUtil::GetCacheDirectory(crc, true);
        // Asked again because "main" may have vanished or gained evidence during the wait.
        if (!mainNeedsAnotherPass(cacheDir))
            return;
        cleanWorkspaceCache(cacheDir, crc);
        repeatWorkspaceClean(crc, passesLeft - 1);
    });
}

void ProcessUtil::cleanWorkspaceCache(const QString& cacheDir, const QString& crc)
{
    // The marker goes first, so a Check during the later passes no longer finds saved state even
    // if folders remain.
    const QString marker = cacheDir + QLatin1Char('/') + crc;
    if (QFile::exists(marker))
        QFile::remove(marker);
    const QDir root(cacheDir);
    const QStringList dirs = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& d : dirs) {
        const QString dPath = cacheDir + QLatin1Char('/') + d;
        bool holdsEvidence = false;
        const QStringList subs = QDir(dPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        // Subfolders are removed in every folder, also in those kept below; only "evidences" is
        // spared. With main/evidences and main/x, x goes and evidences stays.
        for (const QString& s : subs) {
            if (s.compare(QLatin1String("evidences"), Qt::CaseInsensitive) == 0)
                holdsEvidence = true;
            else
                QDir(dPath + QLatin1Char('/') + s).removeRecursively();
        }
        if (holdsEvidence) {
            FileSystemUtil::deleteDirFiles(dPath);
            // Skips the recursive removal at the end of the loop, which would take the evidence
            // with it.
            continue;
        }
        // These three folders stay along with the files directly in them; only their subfolders
        // were removed above.
        if (d.compare(QLatin1String("log"), Qt::CaseInsensitive) == 0
            || d.compare(QLatin1String("osint"), Qt::CaseInsensitive) == 0
            || d.compare(QLatin1String("db"), Qt::CaseInsensitive) == 0)
            continue;
        QDir(dPath).removeRecursively();
    }
    FileSystemUtil::deleteDirFiles(cacheDir);
}

// Only Check reports what is on disk. The two deleting actions return false and the default branch
// returns true, matching the state they are meant to leave behind.
bool ProcessUtil::ManageState(const Enum::ManageStateAction& action, const QString& crc, const bool& isWorkspace)
{
    const QString cacheDir = FileSystemUtil::GetCacheDirectory(crc, isWorkspace);
    const QString marker = cacheDir + QLatin1Char('/') + crc;
    switch (action) {
    case Enum::Check:
        return QFile::exists(marker);
    case Enum::Destroy:
        if (isWorkspace) {
            cleanWorkspaceCache(cacheDir, crc);
            // The first pass runs at once; this follows up if "main" is still there.
            repeatWorkspaceClean(crc, kCleanPasses);
        } else {
            lazyDelete(cacheDir);
        }
        return false;
    // Forgets the saved state but leaves the rest of the cache folder in place.
    case Enum::DeleteState: {
        if (QFile::exists(marker))
            QFile::remove(marker);
        const QString state = QStringLiteral("%1%2state.json").arg(cacheDir, QStringLiteral("/"));
        if (QFile::exists(state))
            QFile::remove(state);
        for (int i = 1; i <= 4; ++i) {
            // The placeholders are numbered out of order: for crc "abc" and i = 2 this gives
            // <cacheDir>/abc-2/state.json.
            const QString pane =
                QStringLiteral("%1%2%4-%3%2state.json").arg(cacheDir, QStringLiteral("/"), QString::number(i), crc);
            if (QFile::exists(pane))
                QFile::remove(pane);
        }
        return false;
    }
    default: {
        // The folder must exist before the marker can be created in it. The marker stays empty, as
        // Check looks only at its existence.
        QDir().mkpath(cacheDir);
        QFile f(marker);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.close();
        return true;
    }
    }
}

// Tries again every second until the path is gone, for instance while a closing child still holds
// files in it.
void ProcessUtil::lazyDelete(const QString& path)
{
    QDir(path).removeRecursively();
    if (QFileInfo::exists(path)) {
        const QString copy = path;
        QTimer::singleShot(1000, qApp, [copy]() { ProcessUtil::lazyDelete(copy); });
    }
}
