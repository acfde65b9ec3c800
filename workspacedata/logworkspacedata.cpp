/*
 * Defines the logging category object that this folder's log lines name.
 */
#include "logworkspacedata.h"

Q_LOGGING_CATEGORY(lcWorkspaceData, "zarvo.workspacedata")
