#ifndef LOGUPKEEP_H
#define LOGUPKEEP_H

#include <QLoggingCategory>

// Every log line of this folder carries the category "zarvo.upkeep", so
// QT_LOGGING_RULES can select it, e.g. "zarvo.upkeep.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcUpkeep)

#endif // LOGUPKEEP_H
