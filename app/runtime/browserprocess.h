#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <atomic>
#include <functional>

class QLocalServer;
class QLocalSocket;
class BrowserInstanceBase;

// One browser child and the local-socket link to it. The owner (a workspace
// or a screen) is the QObject parent. The child is started on the GUI thread
// (a pool thread only prepares the environment) so that its notifications
// arrive where the rest of the link lives.
class BrowserProcess : public QObject
{
    Q_OBJECT
public:
    // A fixed underlying type: a value without a key is a defined value that
    // update() sends as a theme reload.
    enum UpdateAction : int {
        UpdateData = 0,
        UpdateTheme = 1,
        UpdateBookmarklets = 2,
        UpdateRegex = 3
    };
    Q_ENUM(UpdateAction)

    explicit BrowserProcess(BrowserInstanceBase* owner);
    ~BrowserProcess() override;

    // The owner's identity text: names the cache folder and the saved-state marker.
    QString crc() const;

    QString instanceName() const { return m_instanceName; }
    void setInstanceName(const QString& name) { m_instanceName = name; }
    QString cacheDir() const { return m_cacheDir; }
    void setCacheDir(const QString& dir) { m_cacheDir = dir; }
    BrowserInstanceBase* owner() const { return m_owner; }

    // The workspace whose messages the child may act on ("start_evidence",
    // "close_workspace" ...). Empty: none.
    QString workspaceId() const { return m_workspaceId; }
    void setWorkspaceId(const QString& id) { m_workspaceId = id; }

    void StartServer(const QString& prefix);
    // Starts "browser" from the program's folder with the instance name as its
    // only argument. Callable from any thread: off the GUI thread the start is
    // queued to it, and dropped when the link was taken down in between.
    void start(QProcessEnvironment& env);
    // As start, but only while the link is still the one of the given epoch.
    void start(QProcessEnvironment& env, quint64 epoch);
    void update(const UpdateAction& action);
    void destroy();
    bool MemUsage(quint64& bytes) const;

    // Runs fn once the child of the last destroy() has ended (at once when
    // none is running). The child is asked to close first; one that does not
    // end within the grace period is killed.
    void whenEnded(QObject* context, std::function<void()> fn);

    // Changes whenever the link is taken down; a start prepared for an older
    // epoch is dropped.
    quint64 epoch() const { return m_epoch.load(); }
    bool isConnected() const;
    bool isListening() const;
    QString serverName() const { return m_serverName; }
    qint64 processId() const { return m_pid; }
    // How many children were started through this object.
    int startCount() const { return m_startCount; }
    QProcess* process() const { return m_process; }
    QLocalSocket* socket() const { return m_socket; }
    QLocalServer* server() const { return m_server; }

    // The name the server listens on for prefix + instance name: "/" cannot
    // lead outside the socket folder and an over-long name is shortened to a
    // hash (a socket path has at most 107 bytes).
    static QString safeServerName(const QString& prefix, const QString& instanceName);
    // The program to start: "browser" in the folder of the running program.
    static QString browserProgram();
    // Milliseconds a child may take to end after "close" before it is killed.
    static int closeGraceMs();

    // Writes raw bytes to the connected child. While the child is starting
    // (the link listens, nobody connected yet) the latest message of each
    // kind is kept and delivered on connection; false when there is no link.
    bool writeRaw(const QByteArray& bytes);
    bool sendMessage(const QJsonObject& message);
    static QByteArray encode(const QJsonObject& message);

signals:
    void readyToInject(int wid);
    void exited();

public slots:
    void browserFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void browserErrorOccurred(QProcess::ProcessError error);
    void processNewConnection();
    virtual void proceessData() = 0;

protected:
    // One complete unit taken from a socket's stream.
    struct Unit
    {
        enum Kind {
            Plus,
            Minus,
            Json
        } kind;
        QByteArray bytes; // the object's text for Json
        QJsonObject object;
    };
    // How far the unfinished object at the head of a buffer has been scanned,
    // so that the next piece resumes there instead of rescanning it.
    struct SplitState
    {
        int scanned = 0; // bytes of the object already scanned; 0: none
        int depth = 0;
        bool inString = false;
        bool escape = false;
    };
    // Appends the socket's available bytes to its buffer and takes every
    // complete unit out of it. Bytes that are not valid JSON are logged and
    // skipped; an unfinished object stays buffered for the next read.
    QList<Unit> readUnits(QLocalSocket* socket);
    static QList<Unit> splitUnits(QByteArray& buffer, int* skipped, SplitState* state = nullptr);

private:
    void startOnGuiThread(const QProcessEnvironment& env, quint64 epoch);
    void retireProcess();
    // Closes and drops the local server; its sockets no longer reach this.
    void closeServer();
    bool peerAllowed(QLocalSocket* socket) const;

    QProcess* m_process = nullptr;
    QString m_instanceName;
    QString m_cacheDir;
    QLocalSocket* m_socket = nullptr;
    QLocalServer* m_server = nullptr;
    BrowserInstanceBase* m_owner = nullptr;

    QString m_workspaceId;
    QString m_serverName;
    qint64 m_pid = 0;
    bool m_ended = false;
    int m_startCount = 0;
    std::atomic<quint64> m_epoch{1};
    QHash<QLocalSocket*, QByteArray> m_buffers;
    // Kind ("action") and bytes of what was sent before the child connected.
    QList<QPair<QString, QByteArray>> m_pending;
    QHash<QLocalSocket*, SplitState> m_splitStates;
    // Children asked to close that may still run; tracked until they end.
    QList<QPointer<QProcess>> m_retired;
};
