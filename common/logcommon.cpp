/*
 * Defines the logging category once, so every source file can share it.
 */
#include "logcommon.h"

Q_LOGGING_CATEGORY(lcCommon, "zarvo.common")
