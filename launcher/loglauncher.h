#ifndef LOGLAUNCHER_H
#define LOGLAUNCHER_H

#include <QLoggingCategory>

// Every log line of this folder carries the category "zarvo.launcher", so
// QT_LOGGING_RULES can select it, e.g. "zarvo.launcher.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcLauncher)

#endif // LOGLAUNCHER_H
