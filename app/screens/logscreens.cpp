/*
 * Defines the logging category that the screens code logs to.
 */
#include "logscreens.h"

Q_LOGGING_CATEGORY(lcScreens, "zarvo.screens")
