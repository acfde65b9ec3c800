#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWindow>

// The stand-in browser: connects to the main program's local server, shows one
// window and speaks the socket protocol. Test hooks come from ZARVO_STANDIN_*
// variables, never from the main program's own ones.
class StandInBrowser : public QObject
{
    Q_OBJECT
public:
    StandInBrowser(const QString& instanceName, bool withWeb, QObject* parent = nullptr);
    ~StandInBrowser() override;

    bool init();

    // Same mapping as the main program's server name.
    static QString serverName(const QString& prefix, const QString& instanceName);

    // The page's loads, for the log (called by the page).
    Q_INVOKABLE void pageEvent(const QString& url, int status);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectToServer();
    // The user closed a workspace window: hidden at once, the program told,
    // and the process ends on its answer ("close").
    void closeWorkspaceWindow();
    void onConnected();
    void reportWindowWhenShown(int waitedMs);
    void onReadyRead();
    void handle(const QJsonObject& message, const QByteArray& raw);
    void runScript();
    void runStep();
    void log(const QJsonObject& event);
    QString startUrl() const;
    QByteArray encode(const QJsonObject& o) const;

    QString m_instanceName;
    bool m_withWeb = false;
    QWindow* m_window = nullptr;
    QObject* m_webRoot = nullptr;
    QLocalSocket m_socket;
    QByteArray m_buffer;
    QFile m_log;
    QFile m_raw;
    QJsonArray m_script;
    int m_step = 0;
    int m_repeatDone = 0;
    int m_connectAttempts = 0;
    bool m_closing = false;
};
