#ifndef LOGSETTINGS_H
#define LOGSETTINGS_H

#include <QLoggingCategory>

// Every log line of this folder carries the category "zarvo.settings", so
// QT_LOGGING_RULES can select it, e.g. "zarvo.settings.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

#endif // LOGSETTINGS_H
