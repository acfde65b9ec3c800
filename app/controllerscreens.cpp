// Screen operations of the controller; filled in with the screen operations.
#include "controller.h"

void Controller::addScreen() {}
void Controller::deleteScreen(QVariant) {}
void Controller::closeScreen(QVariant) {}
void Controller::hideScreen(QVariant) {}
void Controller::sleepScreen(QVariant) {}
bool Controller::openScreen(QVariant) { return false; }
bool Controller::openScreenFromScreen(QVariant, QVariant) { return false; }
int Controller::addScreen(QString, QString, int) { return -1; }
