#pragma once
// Export of the checked screens, workspaces and proxies into one enciphered
// ".bex" archive and its import; export and import of one workspace's
// resource list as JSON.
#include "simplecrypt.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

class DatabaseWrapper;
class ObjectRegistry;

class ExportImport : public QObject
{
    Q_OBJECT
public:
    static const QString exportSuffix;  // ".bex"
    static const QString listSuffix;    // ".json"
    static const QString importZipName; // "import.zip"

    ExportImport(ObjectRegistry* registry, QObject* parent = nullptr);

    void synchChecks();
    void storeObjects(DatabaseWrapper* db, bool onlyChecked, const QVariantList& screens,
                      const QVariantList& workspaces, const QVariantList& proxies);
    void generateNewIds(const QVariantList& objects);
    bool hasChecked(const QVariantList& objects);
    void checkAll(const QVariantList& objects, bool check);

    // A file address of the file dialog as a local path ("file:///home/u/x"
    // gives "/home/u/x").
    static QString toLocalPath(const QString& pathOrUrl);

    // Why the last import gave 0 or the last export failed (empty when it ran
    // through); the settings page shows it.
    Q_INVOKABLE QString lastError() const { return m_lastError; }
    // What the user should know about the last import or export that went
    // through (empty when there is nothing to say): after an export, that it
    // was written and where. The pages show it.
    Q_INVOKABLE QString lastNotice() const { return m_lastNotice; }
    // Where the save dialogs of the exports open (a file address): the folder
    // of the last export of this run while it exists, else the user's
    // documents folder.
    Q_INVOKABLE QUrl saveFolder() const;

public slots:
    void checkAll(bool check);
    bool hasChecked();
    bool hasCheckedScreensOrWorkspaces();
    // False with lastError() when the file could not be written whole; the
    // file is the owner's alone wherever it goes.
    bool doExport(QString path);
    int doImport(QString path);
    // False with lastError() when the list could not be read or the file written.
    bool doExportCsv(QString path, QVariant wsapce);
    int doImportCsv(QString path, QVariant wsapce);

private:
    // storeObjects that tells whether every write went through.
    bool store(DatabaseWrapper* db, bool onlyChecked, const QVariantList& screens, const QVariantList& workspaces,
               const QVariantList& proxies);
    // Notes an export written to target: its folder for the next save
    // dialog, and notice (with "%1" for the path) for the page.
    void written(const QString& target, const QString& notice);
    // Deciphers source into folder and takes out its one database entry.
    bool unpackDatabase(const QString& source, const QString& folder, QString* dbPath);

    ObjectRegistry* m_registry = nullptr;
    SimpleCrypt m_crypt;
    QString m_lastError;
    QString m_lastNotice;
    QString m_lastFolder; // of the last export that was written
};
