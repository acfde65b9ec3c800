#pragma once
// The settings database: one SQLite file with the user's proxies, regular
// expressions, workspaces with their resources and request headers, and
// screens. One connection per object; statements paste only the table and
// column names below into their text and bind every value.
#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class BrowserInstanceBase;
class ObjectBase;
class Proxy;
class Regex;
class Resource;
class WorkspaceBase;
Q_MOC_INCLUDE("resource.h")
Q_MOC_INCLUDE("workspacebase.h")

class ZarvoDatabase : public QObject
{
    Q_OBJECT

public:
    // Table names.
    const QString tableRegex = QStringLiteral("regex");
    const QString tableWorkspace = QStringLiteral("workspace");
    const QString tableResource = QStringLiteral("resource");
    const QString tableScreen = QStringLiteral("screen");
    const QString tableProxy = QStringLiteral("proxy");
    const QString tableHeader = QStringLiteral("header");
    // Column names.
    const QString colBuildin = QStringLiteral("buildin");
    const QString colEnabled = QStringLiteral("enabled");
    const QString colValue = QStringLiteral("value");
    const QString colSequence = QStringLiteral("sequence");
    const QString colCountry = QStringLiteral("country");
    const QString colPublicIp = QStringLiteral("public_ip");
    const QString colRating = QStringLiteral("rating");
    const QString colUid = QStringLiteral("uid");
    const QString colName = QStringLiteral("name");
    const QString colHeader = QStringLiteral("header");
    const QString colCrc = QStringLiteral("crc");
    const QString colAutoRegex = QStringLiteral("autoRegex");
    const QString colPasswordManager = QStringLiteral("password_manager");
    const QString colIsLocalPasswordManager = QStringLiteral("is_local_password_manager");
    const QString colUrl = QStringLiteral("url");
    const QString colProxyEnabled = QStringLiteral("proxy_enabled");
    const QString colLogo = QStringLiteral("logo");
    const QString colLogoType = QStringLiteral("logo_type");
    const QString colIsGroup = QStringLiteral("is_group");
    const QString colInitialScript = QStringLiteral("initial_script");
    const QString colExecInitialScript = QStringLiteral("exec_initial_script");
    const QString colProxyId = QStringLiteral("proxy_id");
    const QString colResourceId = QStringLiteral("resource_id");
    const QString colResourceFour0Id = QStringLiteral("resource_four_0_id");
    const QString colResourceFour1Id = QStringLiteral("resource_four_1_id");
    const QString colResourceFour2Id = QStringLiteral("resource_four_2_id");
    const QString colResourceFour3Id = QStringLiteral("resource_four_3_id");
    const QString colResourceSingleId = QStringLiteral("resource_single_id");
    const QString colResourceTwoh0Id = QStringLiteral("resource_twoh_0_id");
    const QString colResourceTwoh1Id = QStringLiteral("resource_twoh_1_id");
    const QString colResourceTwov0Id = QStringLiteral("resource_twov_0_id");
    const QString colResourceTwov1Id = QStringLiteral("resource_twov_1_id");
    const QString colResourceThreeleft0Id = QStringLiteral("resource_threeleft_0_id");
    const QString colResourceThreeleft1Id = QStringLiteral("resource_threeleft_1_id");
    const QString colResourceThreeleft2Id = QStringLiteral("resource_threeleft_2_id");
    const QString colResourceThreeright0Id = QStringLiteral("resource_threeright_0_id");
    const QString colResourceThreeright1Id = QStringLiteral("resource_threeright_1_id");
    const QString colResourceThreeright2Id = QStringLiteral("resource_threeright_2_id");
    const QString colResourceThreetop0Id = QStringLiteral("resource_threetop_0_id");
    const QString colResourceThreetop1Id = QStringLiteral("resource_threetop_1_id");
    const QString colResourceThreetop2Id = QStringLiteral("resource_threetop_2_id");
    const QString colResourceThreebottom0Id = QStringLiteral("resource_threebottom_0_id");
    const QString colResourceThreebottom1Id = QStringLiteral("resource_threebottom_1_id");
    const QString colResourceThreebottom2Id = QStringLiteral("resource_threebottom_2_id");
    const QString colAddLocationHeads = QStringLiteral("add_location_heads");
    const QString colAddLocationFingerprint = QStringLiteral("add_location_fingerprint");
    const QString colOverrideFingerprint = QStringLiteral("override_fingerprint");
    const QString colOverrideFingerprintSeed = QStringLiteral("override_fingerprint_seed");
    const QString colOverrideLat = QStringLiteral("override_lat");
    const QString colOverrideLon = QStringLiteral("override_lon");
    const QString colOverrideLocation = QStringLiteral("override_location");
    const QString colWorkspaceId = QStringLiteral("workspace_id");
    const QString colType = QStringLiteral("type");
    const QString colIp = QStringLiteral("ip");
    const QString colPort = QStringLiteral("port");
    const QString colUser = QStringLiteral("user");
    const QString colPassword = QStringLiteral("password");
    const QString colUserAgent = QStringLiteral("user_agent");
    // The 21 screen cell columns in table order.
    const QStringList screenCellColumns;

    // Opens (or creates) the file and brings the schema up to date. A file that
    // is no SQLite database, or that stays locked by another process, is left
    // untouched: isValid() is then false, errorText() says why, and every
    // operation fails without running anything.
    explicit ZarvoDatabase(const QString& path, QObject* parent = nullptr);
    ~ZarvoDatabase() override;

    bool isValid() const { return m_valid; }
    QString errorText() const { return m_errorText; }
    QString path() const { return m_path; }
    QString connectionName() const { return m_connectionName; }
    QSqlDatabase connection() const { return m_db; }
    bool isInTransaction() const { return m_transaction; }
    // Why the last statement, batch or transaction failed, as the user is
    // told it; whether that was another program holding the file.
    QString lastFailureText() const;
    bool lastFailureWasLock() const;
    // How long statements wait for a file another program holds (-1: the
    // usual five seconds); a retry that nobody waits for waits less.
    void setBusyWait(int ms);
    // Writes one consistent state of the whole file, whatever other programs
    // write meanwhile, to path as a single file with a rollback journal (the
    // close-time backup, the export). False when it could not be written.
    bool copyTo(const QString& path);

    // Runs one prepared and bound statement: inside the open transaction or
    // batch when there is one, else committed at once. False on failure.
    bool exec(QSqlQuery& query);
    // With a table name: has already selected the table's own columns by name;
    // empty: runs nothing.
    QSqlQuery createQuery(const QString& table);
    // The columns this program gives `table`, in schema order.
    QStringList columnsOf(const QString& table) const;

    // A batch groups many statements into one all-or-nothing unit (an SQLite
    // save point): inside a transaction of the interface it joins it, else it
    // is a transaction of its own. A batch begun inside a batch joins the
    // outer one, and a failure anywhere undoes the outermost batch when it
    // ends. endBatch(false) undoes; endBatch(true) of the outermost batch
    // returns false when the batch could not be committed or a nested part failed.
    // A batch that only reads takes no write lock: it reads one state of the
    // file while a browser writes.
    enum BatchKind {
        WriteBatch,
        ReadBatch
    };
    bool beginBatch(BatchKind kind = WriteBatch);
    bool endBatch(bool success);

    bool deleteEntry(const QString& table, const QString& id);
    bool deleteHeader(const QString& id);
    bool deleteWorkspace(const QString& id);
    bool deleteProxy(const QString& id);
    bool deleteResource(const QString& id);
    bool deleteScreen(const QString& id);
    bool deleteRegex(const QString& id);

    // Proxies, regular expressions, ratings.
    bool updateProxy(Proxy* proxy);
    // All proxies in one batch: every row or none.
    bool updateProxies(const QVariantList& proxies);
    QVariantList loadProxies(QObject* parent);
    // byName matches built-in rows only, so a user expression of the same name is never taken over.
    bool updateRegex(Regex* regex, const bool& byName, const bool& syncChecked);
    void disableBuildInRegex();
    void loadRegexes(QObject* parent, QVariantList& userRegexes, QVariantList& builtInRegexes);
    bool updateRating(const QString& table, BrowserInstanceBase* instance);
    bool updateWorkspaceRating(BrowserInstanceBase* workspace);
    bool updateScreenRating(BrowserInstanceBase* screen);

    // Workspaces, resources, headers.
    virtual QVariantList loadWorkspaces(QObject* parent, const QVariantList& proxies);
    // Fills the workspace from the current row and reconciles its resource
    // list with the stored rows by id: entries still stored are updated in
    // place (the same objects), new rows are added, and entries whose rows are
    // gone are announced with WorkspaceBase::resourceRemoved and deleted later.
    // False when the resources cannot be read: the list stays as it was.
    bool loadWorkspaceFromQuery(WorkspaceBase* workspace, const QSqlQuery& row, const QVariantList& proxies,
                                QObject* parent);
    // While set, loadWorkspaces reads the workspace rows only and each
    // workspace reads its resources when they are first asked for.
    void setDeferResources(bool defer) { m_deferResources = defer; }
    bool defersResources() const { return m_deferResources; }
    // Reads the resources and headers of one workspace into its list.
    bool loadWorkspaceResources(WorkspaceBase* workspace);
    // Reloads one workspace in place; false when its row cannot be read.
    bool loadWorkspace(WorkspaceBase* workspace, const QVariantList& proxies, QObject* parent);
    QString loadResourceFromQuery(Resource* resource, const QSqlQuery& row);
    // Whether a resource row with this id exists; false when that cannot be told.
    bool isResourceStored(const QString& id, bool& stored);
    bool updateHeader(const QString& resourceId, ObjectBase* header);
    // Writes only the given columns of a stored row: resource fields by
    // their property names ("name", "value", "userAgent", "initialScript",
    // "executeInitialScript"), header fields as "name" and "value". A row
    // that is no longer stored is not made again: stored tells.
    bool updateResourceFields(const QString& id, const QVariantMap& fields, bool& stored);
    bool updateHeaderFields(const QString& id, const QVariantMap& fields, bool& stored);
    // Stores each entry's place in the list as its sequence (0, 1, 2, ...) and
    // its workspace; rows that already hold both are left unwritten.
    bool updateResourceSequence(const QVariantList& resources);
    // The workspace row, every entry with its headers and the list order, as one batch.
    bool storeWorkspace(WorkspaceBase* workspace);
    // Several workspaces as one batch: all are stored or none.
    bool storeWorkspaces(const QVariantList& workspaces);

public slots:
    QString loadResource(Resource* resource);
    bool updateResource(Resource* resource);
    bool rollbackTransaction();
    bool commitTransaction();
    bool beginTransaction();
    bool updateWorkspace(WorkspaceBase* workspace);

protected:
    // Column positions of a select on the workspace table, read once per
    // select instead of by name on every row.
    struct WorkspaceColumns
    {
        explicit WorkspaceColumns(const ZarvoDatabase& db, const QSqlRecord& record);
        int uid, name, autoRegex, isLocalPasswordManager, passwordManager, proxyEnabled, addLocationFingerprint,
            overrideFingerprint, overrideFingerprintSeed, overrideLat, overrideLon, overrideLocation, rating, logoType,
            logo, proxyId;
    };
    // fresh: the workspace object was just made for this row, so nobody holds its list yet.
    bool loadWorkspaceFromQuery(WorkspaceBase* workspace, const QSqlQuery& row, const WorkspaceColumns& columns,
                                const QVariantList& proxies, bool fresh);
    // While a bulk load is open, loadWorkspaceFromQuery takes the resources
    // and headers from two whole-table reads made here instead of two
    // selects per workspace (loading every workspace at start).
    bool beginBulkLoad();
    void endBulkLoad();
    // A statement prepared once per connection and reused.
    QSqlQuery& cachedQuery(const QString& sql);
    bool failInvalid(const char* operation) const;

private:
    struct HeaderRow
    {
        QString uid;
        QString name;
        QString value;
    };
    // Column positions of a select on the resource table, read once per select.
    struct ResourceColumns
    {
        explicit ResourceColumns(const ZarvoDatabase& db, const QSqlRecord& record);
        int uid, name, url, initialScript, executeInitialScript, userAgent, isGroup, addLocationHeads, workspaceId,
            sequence;
    };
    struct ResourceRow
    {
        QString uid;
        QString name;
        QString url;
        QString initialScript;
        QString userAgent;
        QString workspaceId;
        bool executeInitialScript = false;
        bool isGroup = false;
        bool addLocationHeads = false;
        bool hasSequence = false;
        qint64 sequence = 0;
    };
    enum Statement {
        UpsertWorkspace,
        UpsertResource,
        UpsertResourceWithSequence,
        UpsertHeader,
        UpsertProxy,
        SelectResourcesOfWorkspace,
        SelectAllResources,
        SelectAllHeaders,
        SelectHeadersOfResource,
        SelectHeadersOfResources,
        UpdateSequence,
        SelectSequencesOfWorkspace,
        ShiftSequence,
        StatementCount
    };
    // The statement is composed and prepared on first use only.
    QSqlQuery& prepared(Statement statement);
    QString composeStatement(Statement statement) const;
    void openConnection();
    bool createSchema();
    bool writeResource(Resource* resource, int sequence);
    static ResourceRow readResourceRow(const QSqlQuery& row, const ResourceColumns& columns);
    // The same row from a statement that names the resource columns in the
    // order of SelectResourcesOfWorkspace (its first nine).
    static ResourceRow readResourceRowDirect(sqlite3_stmt* stmt);
    // The connection's SQLite handle for direct reads; null when the driver is not SQLite's.
    sqlite3* sqliteConnection() const;
    // The two whole-table reads of a bulk load straight from the connection's
    // SQLite handle; false when there is none (the Qt Sql reads are used then).
    bool readBulkDirect(bool& ok);
    void sortBulkResources();
    void fillResource(Resource* resource, const ResourceRow& row, const QList<HeaderRow>& headers);
    static void fillResourceFields(Resource* resource, const ResourceRow& row);
    // A new header object under resource, from its stored row.
    static ObjectBase* makeHeader(const HeaderRow& row, Resource* resource);
    void reconcileHeaders(Resource* resource, const QList<HeaderRow>& headers);
    QList<HeaderRow> readHeaders(const QString& resourceId);
    // The stored headers of these resources by resource id, each list in
    // table order, in one select; false when they cannot be read.
    bool readHeadersOf(const QStringList& resourceIds, QHash<QString, QList<HeaderRow>>& headers);
    // The resource rows of one workspace in list order; false when they cannot be read.
    bool readResourcesOf(const QString& workspaceId, QList<ResourceRow>& rows);
    bool readResourcesDirect(const QString& workspaceId, QList<ResourceRow>& rows, bool& ok);
    // Headers read when first asked for: one source per workspace read.
    class HeaderBatch;
    bool loadBatchHeaders(HeaderBatch* batch, Resource* asking);
    bool readOrDeferResources(WorkspaceBase* workspace, bool fresh);
    void deferResources(WorkspaceBase* workspace);
    // A list someone holds could not be read: it is read again shortly,
    // waiting less for the file, and less often while it stays held.
    void scheduleRetry(WorkspaceBase* workspace);
    // The list someone holds is stale: read again on the next ask or the retry.
    void markStale(WorkspaceBase* workspace);
    void useWriteAheadLog();
    void noteFailure(const QSqlError& error);
    // Runs a statement of transaction control (no values); the failure is noted.
    bool runControl(const QString& statement, const char* operation);

    QSqlDatabase m_db;
    bool m_transaction = false;
    QString m_connectionName;
    QString m_path;
    bool m_valid = false;
    QString m_errorText;
    int m_batchDepth = 0;
    bool m_batchFailed = false;
    bool m_batchOwnsTransaction = false;
    QSqlError m_lastFailure;
    // Lists read again shortly: how often each was tried, and those whose
    // retry waits now.
    QHash<const WorkspaceBase*, int> m_retries;
    QSet<const WorkspaceBase*> m_retryWaiting;
    bool m_bulkLoad = false;
    bool m_deferResources = false;
    QHash<QString, QList<ResourceRow>> m_bulkResources;
    QHash<QString, QList<HeaderRow>> m_bulkHeaders;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_cache;
    std::shared_ptr<QSqlQuery> m_prepared[StatementCount];
    // The direct read of one workspace's resource rows, prepared once.
    sqlite3_stmt* m_resourcesOfWorkspace = nullptr;
};
