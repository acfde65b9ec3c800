#pragma once
// The update check and the update through the installer's maintenance tool
// ("maintenancetool" in the program's folder).
#include <QByteArray>
#include <QString>

class UpdateCheck
{
public:
    static const int defaultTimeoutMs; // 30000

    // Folder of the maintenance tool (the program's folder unless set).
    void setToolDir(const QString& dir) { m_toolDir = dir; }
    QString toolDir() const;
    // How long the check waits for the tool to start and to finish (tests shorten it).
    void setTimeout(int ms) { m_timeoutMs = ms; }

    // The version the tool offers; empty for every failure (no tool, a
    // crash, the time-out, no or unreadable answer), whose reason is logged.
    // Blocks without processing events while the tool runs.
    QString check() const;
    // Starts the tool detached to install the update; false when it did not start.
    bool startUpdate() const;

    // The "version" of the first "update" element of the tool's answer;
    // empty when there is none or the answer is no XML.
    static QString parseAnswer(const QByteArray& answer);

private:
    QString m_toolDir;
    int m_timeoutMs = defaultTimeoutMs;
};
