/*
 * Defines the logging category that the header only declares.
 */
#include "logapp.h"

Q_LOGGING_CATEGORY(lcApp, "zarvo.app")
