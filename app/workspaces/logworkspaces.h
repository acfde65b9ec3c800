#ifndef LOGWORKSPACES_H
#define LOGWORKSPACES_H

#include <QLoggingCategory>

// Every log line of this folder carries the category "zarvo.workspaces", so
// QT_LOGGING_RULES can select it, e.g. "zarvo.workspaces.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcWorkspaces)

#endif // LOGWORKSPACES_H
