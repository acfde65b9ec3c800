/*
 * Holds the single definition of the category declared in the header.
 */
#include "logruntime.h"

Q_LOGGING_CATEGORY(lcRuntime, "zarvo.runtime")
