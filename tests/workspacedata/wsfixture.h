#pragma once
// Shared pieces of the workspace-data tests: a settings database with regular
// expressions, the sqlite3 command line for reading a file from outside, and
// a catcher of log lines.
#include "regex.h"
#include "zarvodatabase.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace wsfixture {

struct RegexRow
{
    QString name;
    QString pattern;
    bool enabled;
    bool builtIn;
};

inline void addRegex(ZarvoDatabase& settings, const RegexRow& row)
{
    Regex regex;
    regex.setName(row.name);
    regex.setValue(row.pattern);
    regex.setChecked(row.enabled);
    regex.setBuildIn(row.builtIn);
    settings.updateRegex(&regex, false, false);
}

// Output of one statement run by the sqlite3 program on the file; rows are
// lines, columns are separated by "|".
inline QString sqlite(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(30000))
        return QStringLiteral("<sqlite3 timed out>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

inline int sqliteInt(const QString& file, const QString& sql)
{
    return sqlite(file, sql).toInt();
}

// Collects every log line while it lives (and still prints them).
class LogCatcher
{
public:
    LogCatcher()
    {
        instance() = this;
        m_previous = qInstallMessageHandler(&LogCatcher::handler);
    }
    ~LogCatcher()
    {
        qInstallMessageHandler(m_previous);
        instance() = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker l(&m_mutex);
        return m_lines;
    }
    bool contains(const QString& text) const
    {
        const QStringList all = lines();
        for (const QString& line : all)
            if (line.contains(text))
                return true;
        return false;
    }
    void clear()
    {
        QMutexLocker l(&m_mutex);
        m_lines.clear();
    }

private:
    static LogCatcher*& instance()
    {
        static LogCatcher* current = nullptr;
        return current;
    }
    static void handler(QtMsgType type, const QMessageLogContext& ctx, const QString& msg)
    {
        if (LogCatcher* c = instance()) {
            {
                QMutexLocker l(&c->m_mutex);
                c->m_lines.append(msg);
            }
            if (c->m_previous)
                c->m_previous(type, ctx, msg);
        }
    }

    mutable QMutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace wsfixture
