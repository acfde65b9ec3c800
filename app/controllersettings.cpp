/*
 * Holds controller methods for settings, bookmarklets, regexes, proxies and script paths whose
 * bodies do nothing with their arguments. No state is read or changed and no signal is sent. A
 * caller gets a fixed answer: false from the bool methods, -1 from addBookmarklet and an empty
 * string from the QString ones, so those values carry no information about the input.
 */
#include "controller.h"

void Controller::setDefaultUrl(const QString&) {}
void Controller::setPythonDirectory(const QString&) {}
bool Controller::needExpandTree(QString, QVariant) { return false; }
bool Controller::isTreeNodeVisible(QString, QVariant) { return false; }
void Controller::deleteRegex(QVariant) {}
int Controller::addBookmarklet(QString, QString, bool, int, QString) { return -1; }
void Controller::deleteBookmarklet(QString) {}
bool Controller::addRegex(QString, QString, bool, QVariant) { return false; }
QString Controller::fileNameNoExt(QString) { return QString(); }
QString Controller::fileContent(QString) { return QString(); }
bool Controller::updateBookmarklet(QString, QString, QString, bool, int) { return false; }
void Controller::clearProxy() {}
void Controller::checkConnection(QString, QString, QString, QString, QString) {}
void Controller::updateProxy(QVariant) {}
void Controller::deleteProxy(QVariant) {}
void Controller::addProxy(QString, QString, QString, QString, QString, QString, QString, QString) {}
QString Controller::scriptPath(const QString&) const { return QString(); }
bool Controller::isInsideScriptFolders(const QString&) const { return false; }
