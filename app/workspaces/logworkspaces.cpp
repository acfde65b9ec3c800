/*
 * Defines the one logging category that the workspace code writes to.
 */
#include "logworkspaces.h"

Q_LOGGING_CATEGORY(lcWorkspaces, "zarvo.workspaces")
