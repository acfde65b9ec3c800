#ifndef LOGAPP_H
#define LOGAPP_H

#include <QLoggingCategory>

// Every log line of this folder carries the category "zarvo.app", so
// QT_LOGGING_RULES can select it, e.g. "zarvo.app.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcApp)

#endif // LOGAPP_H
