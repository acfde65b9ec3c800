#pragma once
// Points the program's content downloads and telemetry at a loopback server
// of the test: every content file is missing (404) and telemetry is taken
// with an empty answer, so a controller starts without reaching anywhere.
#include "standinhttpserver.h"
#include "systemvars.h"

#include <QString>

inline bool serveNoContent(StandInHttpServer& http, const QString& domain)
{
    http.setFallback([](const StandInRequest&) {
        StandInResponse r;
        r.status = 404;
        return r;
    });
    http.route("/telemetry", [](const StandInRequest&) { return StandInResponse(); });
    if (!http.listen())
        return false;
    SystemVars* vars = SystemVars::GetInstance();
    vars->domain = domain;
    vars->contentUrl = http.baseUrl() + "/content/";
    vars->telemetryUrl = http.baseUrl() + "/telemetry";
    return true;
}
