/*
 * Defines the logging category behind the macro in the header.
 */
#include "logsettings.h"

Q_LOGGING_CATEGORY(lcSettings, "zarvo.settings")
