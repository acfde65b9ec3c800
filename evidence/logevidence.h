#ifndef LOGEVIDENCE_H
#define LOGEVIDENCE_H

#include <QLoggingCategory>

// Every log line of this folder carries the category "zarvo.evidence", so
// QT_LOGGING_RULES can select it, e.g. "zarvo.evidence.debug=false".
Q_DECLARE_LOGGING_CATEGORY(lcEvidence)

#endif // LOGEVIDENCE_H
