/*
 * Keeps one map from area name to installer function, filled by add and walked by installAll, and
 * writes the services' logs. Both log methods of the context end in one helper that appends a line
 * to the file of the given area.
 */
#include "serviceroutes.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
QMap<QString, ServiceRoutes::Installer>& registry()
{
    // Function-local so registrars in other files never see it uninitialised.
    static QMap<QString, ServiceRoutes::Installer> r;
    return r;
}

void appendTo(const QString& dataDir, const QString& area, const QByteArray& line)
{
    // Without a data folder nothing is logged; the file would otherwise land in the current
    // folder.
    if (dataDir.isEmpty())
        return;
    QFile f(QDir(dataDir).filePath(area + QStringLiteral(".log")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(line + '\n');
}
} // namespace

void ServiceContext::log(const QString& area, const StandInRequest& request) const
{
    QJsonArray headers;
    for (const auto& h : request.headers)
        headers.append(QJsonArray{QString::fromUtf8(h.first), QString::fromUtf8(h.second)});
    QJsonObject o;
    o["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    o["method"] = QString::fromUtf8(request.method);
    o["path"] = request.path;
    o["target"] = QString::fromUtf8(request.target);
    o["headers"] = headers;
    o["body"] = QString::fromUtf8(request.body);
    appendTo(dataDir, area, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void ServiceContext::logLine(const QString& area, const QString& line) const
{
    appendTo(dataDir, area, line.toUtf8());
}

void ServiceRoutes::add(const QString& area, Installer installer)
{
    // A second add under the same name replaces the first installer.
    registry().insert(area, std::move(installer));
}

void ServiceRoutes::installAll(ServiceContext& context)
{
    // QMap iterates by key, so the order does not depend on which registrar ran first.
    for (auto it = registry().begin(); it != registry().end(); ++it)
        it.value()(context);
}

QStringList ServiceRoutes::areas()
{
    return registry().keys();
}
