/*
 * Defines the category object; debug output is on unless a rule disables it.
 */
#include "loglauncher.h"

Q_LOGGING_CATEGORY(lcLauncher, "zarvo.launcher")
