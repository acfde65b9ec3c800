/*
 * Defines the file name constants and a constructor that keeps the controller pointer and creates
 * a binary-mode SimpleCrypt object. The remaining methods leave their arguments and the object's
 * state alone: checks answer false, imports return 0 and the void methods have empty bodies.
 * toLocalPath hands its argument back unchanged, without converting a URL to a path.
 */
#include "exportimport.h"

const QString ExportImport::exportSuffix = QStringLiteral(".bex");
const QString ExportImport::listSuffix = QStringLiteral(".json");
const QString ExportImport::importZipName = QStringLiteral("import.zip");

ExportImport::ExportImport(Controller* controller, QObject* parent)
    : QObject(parent), m_controller(controller), m_crypt(SimpleCrypt::CreateForBinary())
{
}
void ExportImport::synchChecks() {}
void ExportImport::storeObjects(DatabaseWrapper*, bool, const QVariantList&, const QVariantList&, const QVariantList&) {}
void ExportImport::generateNewIds(const QVariantList&) {}
bool ExportImport::hasChecked(const QVariantList&) { return false; }
void ExportImport::checkAll(const QVariantList&, bool) {}
QString ExportImport::toLocalPath(const QString& p) { return p; }
void ExportImport::checkAll(bool) {}
bool ExportImport::hasChecked() { return false; }
bool ExportImport::hasCheckedScreensOrWorkspaces() { return false; }
void ExportImport::doExport(QString) {}
int ExportImport::doImport(QString) { return 0; }
void ExportImport::doExportCsv(QString, QVariant) {}
int ExportImport::doImportCsv(QString, QVariant) { return 0; }
