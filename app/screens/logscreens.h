#ifndef LOGSCREENS_H
#define LOGSCREENS_H

#include <QLoggingCategory>

// Every log line of this folder carries the category "zarvo.screens", so
// QT_LOGGING_RULES can select it, e.g. "zarvo.screens.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcScreens)

#endif // LOGSCREENS_H
