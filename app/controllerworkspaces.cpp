// Workspace, resource and group operations of the controller; filled in with
// the workspace operations.
#include "controller.h"

void Controller::updateWorkspace(QVariant) {}
bool Controller::hasDuplicateResource(QVariant, QVariant) { return false; }
bool Controller::areResourcesOfSameWorkspace(QVariant, QVariant) { return false; }
void Controller::openWspaceLogsFolder(QVariant) {}
void Controller::deleteWorkspace(QVariant) {}
void Controller::closeWorkspace(QVariant) {}
void Controller::sleepWorkspace(QVariant) {}
void Controller::openWorkspace(QVariant) {}
void Controller::addWorkspace(QString, bool, QVariant, QString, int, bool, bool, bool, bool, double, double, bool,
                              QString)
{
}
void Controller::regroupResource(QVariant, QVariant) {}
void Controller::changeResourceGroup(QVariant, QVariant) {}
int Controller::getResourceGroupId(QVariant, QVariant) { return -1; }
void Controller::removeResource(Resource*, bool, bool) {}
void Controller::addGroup(QVariant, QVariant) {}
void Controller::addResource(QVariant, QVariant, QVariant) {}
QVariant Controller::createResource(QVariant, bool) { return QVariant(); }
void Controller::destroyObject(QVariant) {}
