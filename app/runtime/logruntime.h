#ifndef LOGRUNTIME_H
#define LOGRUNTIME_H

#include <QLoggingCategory>

// Every log line of this folder carries the category "zarvo.runtime", so
// QT_LOGGING_RULES can select it, e.g. "zarvo.runtime.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcRuntime)

#endif // LOGRUNTIME_H
