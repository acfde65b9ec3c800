#ifndef LOGWORKSPACEDATA_H
#define LOGWORKSPACEDATA_H

#include <QLoggingCategory>

// Every log line of this folder carries the category "zarvo.workspacedata", so
// QT_LOGGING_RULES can select it, e.g. "zarvo.workspacedata.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcWorkspaceData)

#endif // LOGWORKSPACEDATA_H
