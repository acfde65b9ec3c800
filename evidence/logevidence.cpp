/*
 * Gives lcEvidence its one definition; the header only declares it.
 */
#include "logevidence.h"

Q_LOGGING_CATEGORY(lcEvidence, "zarvo.evidence")
