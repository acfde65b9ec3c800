#include "controller.h"

#include "design.h"

#include <QEvent>
#include <QJsonObject>

const QString Controller::versionText = QStringLiteral("2.1.0.6");
const int Controller::delayedSignalMs = 100;
const int Controller::memoryTickMs = 1000;
const int Controller::storageTickMs = 60000;
const int Controller::closePromptDelayMs = 500;
const int Controller::updateCheckTimeoutMs = 30000;

Controller::Controller(Telemetry* telemetry, QObject* parent) : QObject(parent), m_telemetry(telemetry) {}
Controller::~Controller() = default;
void Controller::Init(QQmlApplicationEngine* engine) { m_engine = engine; }
void Controller::Destroy() {}
bool Controller::eventFilter(QObject* watched, QEvent* event) { return QObject::eventFilter(watched, event); }
QObject* Controller::databaseObject() const { return nullptr; }
void Controller::addWorkspaces(const QVariantList&) {}
void Controller::addScreens(const QVariantList&) {}
void Controller::addProxies(const QVariantList&) {}
void Controller::sortWspacesByRating() {}
void Controller::sortScreensByRating() {}
void Controller::updateWorkspaces(BrowserProcess::UpdateAction) {}
void Controller::emitWorkspacesChangedLater() {}
void Controller::emitScreensChangedLater() {}
void Controller::emitProxiesChangedLater() {}
QString Controller::workspaceMemoryText(quint64, quint64) { return QString(); }
QString Controller::screenMemoryText(quint64, quint64) { return QString(); }
QJsonObject Controller::mergeConfiguration(const QJsonObject& user, const QJsonObject&) { return user; }
bool Controller::extractArchiveSafely(const QString&, const QString&) { return false; }
QString Controller::parseUpdateAnswer(const QByteArray&) { return QString(); }
void Controller::showClosePrompt() {}
QString Controller::loader() const { return QString(); }
double Controller::x() const { return 0; }
double Controller::y() const { return 0; }
QString Controller::welcomeUrl() const { return QString(); }
QString Controller::supportPage() const { return QString(); }
QString Controller::parties() const { return QString(); }
void Controller::setCache(const QString&) {}
QString Controller::resolution() const { return QString(); }
QString Controller::machineUniqueId() const { return QString(); }
QString Controller::operatingSystem() const { return QString(); }
QString Controller::timeNow() const { return QString(); }
bool Controller::isGadrell() const { return false; }
void Controller::setIsBusy(bool) {}
QString Controller::homepage() const { return QString(); }
QString Controller::title() const { return QString(); }
QString Controller::logoMini() const { return QString(); }
void Controller::setScreens(const QVariantList&) {}
void Controller::setWorkspaces(const QVariantList&) {}
void Controller::setProxies(const QVariantList&) {}
void Controller::setRegexesBuildIn(const QVariantList&) {}
void Controller::setRegexesUser(const QVariantList&) {}
void Controller::setPasswordManagers(const QStringList&) {}
void Controller::setSearchEngines(const QStringList&) {}
void Controller::setConnectionStatus(int) {}
void Controller::setScreenMemoryStatus(const QString&) {}
void Controller::setWorkspaceMemoryStatus(const QString&) {}
QObject* Controller::design() const { return m_design.data(); }
void Controller::exitNodeAcquired(bool) {}
void Controller::setWindow(QVariant) {}
void Controller::copyToClipboard(QString) {}
void Controller::updateRegex(QVariant) {}
QString Controller::fileNameExt(QString) { return QString(); }
void Controller::update() {}
QString Controller::checkUpdate() { return QString(); }
void Controller::updateStorageCounters() {}
void Controller::switchTheme(int) {}
bool Controller::hasDuplicateObject(QVariantList, QVariant) { return false; }
bool Controller::hasDuplicate(QString, QVariantList) { return false; }
void Controller::openDataFolder() {}
void Controller::openLogsFolder() {}
void Controller::showMainScreen() {}
int Controller::getScreenToEdit() { return -1; }
void Controller::updateMemoryCounters() {}
QJsonObject Controller::readUserConfig() { return QJsonObject(); }
bool Controller::writeUserConfig(const QJsonObject&) { return false; }
void Controller::runContentDownloads() {}
void Controller::storeDownloadedRegexes(const QByteArray&) {}
