#pragma once
// Reading what the stand-in browser (platform/browser) logged: one JSON
// object per line, "event" = "start" (with "args", "env", "pid"),
// "connected", "message" (with "message" and "raw") or "disconnected".
#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace StandInBrowserLog {

inline QList<QJsonObject> events(const QString& path, const QString& kind = QString())
{
    QList<QJsonObject> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (kind.isEmpty() || o.value("event").toString() == kind)
            out.append(o);
    }
    return out;
}

// The messages the browser received, in order.
inline QList<QJsonObject> messages(const QString& path)
{
    QList<QJsonObject> out;
    for (const QJsonObject& e : events(path, QStringLiteral("message")))
        out.append(e.value("message").toObject());
    return out;
}

// Alive and not a zombie waiting to be reaped.
inline bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

} // namespace StandInBrowserLog
