#ifndef LOGCOMMON_H
#define LOGCOMMON_H

#include <QLoggingCategory>

// Every log line of this folder carries the category "zarvo.common", so
// QT_LOGGING_RULES can select it, e.g. "zarvo.common.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcCommon)

#endif // LOGCOMMON_H
