#pragma once
// Registry of the stand-in services' areas. Each area is one routes_<area>.cpp
// with a static ServiceRegistrar that installs its routes on the server:
//
//   static ServiceRegistrar reg("timestamp", [](ServiceContext &ctx) {
//       ctx.domainInfo["timestamp"] = ctx.baseUrl + "/timestamp";
//       ctx.server->route("/timestamp", [&ctx](const StandInRequest &r) {
//           ctx.log("timestamp", r);
//           if (ctx.option("timestamp") == "hang") return StandInResponse::never();
//           return StandInResponse::json("{}");
//       });
//   });
//
// Options come from "--set key=value" on the command line and from
// POST /_control (body or query of key=value pairs) while running; read them
// at request time through ctx.option() so a running test can switch them.
#include "standinhttpserver.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <functional>

class ServiceContext
{
public:
    StandInHttpServer* server = nullptr;
    QString baseUrl; // "http://127.0.0.1:PORT", no trailing "/"
    QString dataDir; // logs go here, one "<area>.log" per area
    QMap<QString, QString> options;
    // Served at "/domain_info.json"; areas put their own endpoint addresses here.
    // An option "domaininfo.<key>=value" overrides a key when served.
    QJsonObject domainInfo;

    QString option(const QString& key, const QString& fallback = QString()) const
    {
        return options.value(key, fallback);
    }
    int intOption(const QString& key, int fallback) const
    {
        bool ok = false;
        const int v = options.value(key).toInt(&ok);
        return ok ? v : fallback;
    }

    // Appends one request to "<area>.log" as one JSON line:
    // {"time","method","path","target","headers":[[name,value],...],"body"}.
    void log(const QString& area, const StandInRequest& request) const;
    // Appends a free text line to "<area>.log".
    void logLine(const QString& area, const QString& line) const;
};

class ServiceRoutes
{
public:
    using Installer = std::function<void(ServiceContext&)>;
    static void add(const QString& area, Installer installer);
    // Installs every registered area, in registration-name order.
    static void installAll(ServiceContext& context);
    static QStringList areas();
};

struct ServiceRegistrar
{
    ServiceRegistrar(const char* area, ServiceRoutes::Installer installer)
    {
        ServiceRoutes::add(QString::fromUtf8(area), std::move(installer));
    }
};
