/*
 * Holds the single definition of the category that logupkeep.h declares.
 */
#include "logupkeep.h"

Q_LOGGING_CATEGORY(lcUpkeep, "zarvo.upkeep")
