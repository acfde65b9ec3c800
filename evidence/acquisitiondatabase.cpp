/*
 * Stores the history, custody events, evidence, captured exchanges and metadata of acquisitions in
 * an SQLite file. The constructor opens the file under a connection name of its own and creates
 * the tables, and most methods then hand that connection to a table object that does the work.
 * CollectMeta gathers the facts about a finished acquisition and writes them as metadata, and
 * GetAcquisitions turns stored rows back into Acquisition objects. Close must come last, since it
 * gives up the connection that the other methods use.
 */
#include "acquisitiondatabase.h"
#include "logevidence.h"

#include <QAtomicInt>
#include <QDebug>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "acquisition.h"
#include "case.h"
#include "event.h"
#include "evidencefile.h"
#include "fileinfo.h"
#include "filesystemutil.h"
#include "hashinfo.h"
#include "proxy.h"
#include "requestresponse.h"
#include "sessioninfo.h"
#include "storage.h"
#include "systemvars.h"
#include "tablerequestresponse.h"

// Thirty seconds, the longest CollectMeta waits for tshark to report its version. It is writable,
// so a program can shorten the wait.
int AcquisitionDatabase::tsharkTimeoutMs = 30000;

namespace {
// Qt keeps connection names for the whole process, and adding a name again replaces the earlier
// connection. The counter keeps two databases opened for the same uid apart: "X" becomes "X#acq1",
// then "X#acq2". It is atomic, so threads cannot draw the same number.
QString uniqueConnectionName(const QString& name)
{
    static QAtomicInt counter;
    return QStringLiteral("%1#acq%2").arg(name).arg(counter.fetchAndAddRelaxed(1) + 1);
}
} // namespace

AcquisitionDatabase::AcquisitionDatabase(const QString& path, const QString& connectionName)
{
    qCDebug(lcEvidence).noquote() << "new AcquisitionDatabase " + path;
    m_path = path;
    m_connectionName = connectionName;
    m_registeredName = uniqueConnectionName(connectionName);
    m_connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_registeredName);
    // Captured requests keep cookies and authorisations: the file is the user's alone.
    FileSystemUtil::createPrivateFile(path);
    // The file is created privately before open, because SQLite would otherwise create it with
    // default permissions.
    m_connection.setDatabaseName(path);
    m_connection.open();

    m_chainOfCustody.Create(m_connection);
    m_domain.Create(m_connection);
    {
        // The block ends the query before the next tables are made. All eight names go into one
        // arg call, and %4 is used twice: as a column and as the foreign key that points to the
        // domain table. A failure is logged and construction goes on.
        QSqlQuery query(m_connection);
        if (!query.exec(
                QStringLiteral("CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text, `%4` INTEGER, "
                               "`%5` INTEGER, `%6` text,FOREIGN KEY(%4) REFERENCES %7(%8))")
                    .arg(m_history.tableName, m_history.id, m_history.userRequestUrl, m_history.domainId,
                         m_history.urlErrorCode, m_history.urlErrorCodeDescrption, m_domain.tableName, m_domain.id)))
            qCDebug(lcEvidence).noquote() << query.lastError().text();
    }
    m_evidence.Create(m_chainOfCustody, m_connection);
    // Held by pointer, unlike the other tables, so that Close can drop it before the connection
    // goes.
    m_requestResponse = QSharedPointer<TableRequestResponse>(new TableRequestResponse(m_connection, nullptr));
    m_meta.Create(m_connection, nullptr);
}

AcquisitionDatabase::~AcquisitionDatabase()
{
    Close();
}

void AcquisitionDatabase::Close()
{
    // An empty registered name marks a closed database, so an explicit Close followed by the
    // destructor does the work once.
    if (m_registeredName.isEmpty())
        return;
    m_requestResponse.reset();
    m_connection.close();
    // Qt complains if a connection is removed while a handle to it exists. The member is therefore
    // replaced with an empty handle first, and the request table is released before that.
    m_connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_registeredName);
    m_registeredName.clear();
}

QSharedPointer<Event> AcquisitionDatabase::GetEvent(const QString& id)
{
    return m_chainOfCustody.Exist(id, m_connection);
}

QSharedPointer<Event> AcquisitionDatabase::GetLastEvent()
{
    return m_chainOfCustody.Last(m_connection);
}

void AcquisitionDatabase::AddChainOfCustody(Event* event)
{
    m_chainOfCustody.Add(event, m_connection);
}

void AcquisitionDatabase::AddHistory(Event* event)
{
    if (!event)
        return;
    // The domain is stored first because its id is what the history row refers to.
    const int domainId = m_domain.Add(event->domain, m_connection);
    QSqlQuery query(m_connection);
    // Table and column names cannot be bound, so they are put into the text, while the url is
    // bound and needs no quoting. NULL for the integer primary key lets SQLite choose the next id.
    // The binds must follow the column order: domain, then url.
    query.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (NULL, ?, ?)")
                      .arg(m_history.tableName, m_history.id, m_history.domainId, m_history.userRequestUrl));
    query.addBindValue(domainId);
    query.addBindValue(event->url);
    query.exec();
}

void AcquisitionDatabase::AddEvidence(Event* event, QSharedPointer<SessionInfo> session)
{
    m_evidence.Add(event, session, m_connection);
}

QSharedPointer<EvidenceFile> AcquisitionDatabase::EvidenceExist(QSharedPointer<EvidenceFile> file)
{
    return m_evidence.Exist(file, m_connection);
}

void AcquisitionDatabase::AddRequestResponse(RequestResponse* exchange)
{
    // Does nothing after Close, which has released the table object, or for a null exchange.
    if (m_requestResponse && exchange)
        m_requestResponse->AddNorvalin(m_connection, exchange);
}

void AcquisitionDatabase::AddVideoDuration(QSharedPointer<SessionInfo> session, const unsigned int& duration)
{
    // Stored under the session's acquisition id, whereas CollectMeta looks it up by the
    // acquisition's uid; the two must be equal for the duration to be found.
    if (session)
        m_meta.AddVideoDuration(session->acquisitionId(), duration, m_connection);
}

void AcquisitionDatabase::GetEvidences(Acquisition* acquisition, QSharedPointer<Storage> storage, const bool& allRows)
{
    m_evidence.Get(m_connection, acquisition, storage, allRows);
}

// Adds one Acquisition to owner for each metadata row. Nothing is added when owner or storage is
// null or the query fails.
void AcquisitionDatabase::GetAcquisitions(Case* owner, QSharedPointer<Storage> storage, const bool& allRows)
{
    if (!owner || !storage)
        return;
    QSqlQuery query(m_connection);
    if (!query.exec(QStringLiteral("SELECT * FROM %1").arg(m_meta.tableName)))
        return;
    while (query.next()) {
        const QSqlRecord row = query.record();
        // The case becomes the QObject parent and so frees the acquisition. Each one also shares
        // this database, which keeps it open after the caller lets go; sharedFromThis requires
        // that the database is already held by a QSharedPointer.
        auto* acquisition = new Acquisition(owner);
        acquisition->setDatabase(sharedFromThis());
        acquisition->setUid(row.value(m_meta.acquisitionId).toString());
        // Times are stored as millisecond digits, as CollectMeta writes them, and read back as
        // UTC.
        acquisition->setStartedAt(
            QDateTime::fromMSecsSinceEpoch(row.value(m_meta.creationTime).toString().toLongLong(), Qt::UTC));
        acquisition->setEndedAt(
            QDateTime::fromMSecsSinceEpoch(row.value(m_meta.closureTime).toString().toLongLong(), Qt::UTC));
        acquisition->setInvestigator(row.value(m_meta.operatorName).toString());
        acquisition->setIP(row.value(m_meta.publicIp).toString() + QLatin1Char(':')
                           + row.value(m_meta.country).toString());
        acquisition->setUserAgent(row.value(m_meta.userAgent).toString());
        acquisition->setName(row.value(m_meta.name).toString());
        acquisition->setComment(row.value(m_meta.comment).toString());
        acquisition->setVersion(row.value(m_meta.appVersion).toString());
        const QString base = storage->CaseDirecotry() + QLatin1Char('/') + acquisition->uid();
        acquisition->setArchive(new FileInfo(base, acquisition));
        acquisition->setSummary(new FileInfo(QFileInfo(base + FileInfo::SummarySuffix), acquisition));
        GetEvidences(acquisition, storage, allRows);
        // Handed over last, when its fields and evidences are filled in.
        owner->AddAcquisition(acquisition);
    }
}

namespace {
// The folder below the user's folder of the store, beginning with "/".
QString belowUserFolder(const QString& folder, Storage* storage)
{
    const QString prefix =
        storage->separator() + storage->dataRoot() + QLatin1Char('/') + storage->session()->userEmailForFile();
    // With a prefix of "/data/u", the folder "/data/u/case1/video" gives "/case1/video". A folder
    // outside the prefix is returned unchanged.
    return folder.startsWith(prefix) ? folder.mid(prefix.size()) : folder;
}

QString sha2Of(const QString& path)
{
    // An empty path means there is no file to hash and gives an empty text.
    if (path.isEmpty())
        return QString();
    HashInfo hashes;
    hashes.load(QFileInfo(path));
    return hashes.sha2_256();
}

qint64 sizeOf(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}
} // namespace

// Fills the acquisition's metadata map under the table's column names and saves it at the end. The
// end time must be set before the call. It blocks the calling thread while files are hashed and
// tshark runs.
void AcquisitionDatabase::CollectMeta(QSharedPointer<SessionInfo> session, QSharedPointer<Storage> storage,
                                      Acquisition* acquisition, const QString& pcapPath, const QString& tsharkPath,
                                      Proxy* proxy)
{
    if (!session || !storage || !acquisition)
        return;
    // A reference, so the values also stay in the acquisition, and entries from an earlier call
    // remain unless they are overwritten here.
    QMap<QString, QString>& map = acquisition->metadata();
    const TableAcquisitionMeta& n = m_meta;

    map[n.appVersion] = session->version();
    map[n.appName] = SystemVars::GetInstance()->appTitle;
    map[n.operatorName] = session->userName() + QLatin1Char(' ') + session->userSurname();
    map[n.creationTime] = QString::number(acquisition->startedAt().toMSecsSinceEpoch());
    map[n.closureTime] = QString::number(acquisition->endedAt().toMSecsSinceEpoch());

    if (acquisition->doVideoRecording()) {
        const QString video = storage->VideoPath();
        const QFileInfo videoInfo(video);
        map[n.videoFolder] = belowUserFolder(videoInfo.path(), storage.data());
        map[n.videoFileName] = videoInfo.fileName();
        map[n.videoFileSize] = QString::number(sizeOf(video));
        map[n.videoSha2_256] = sha2Of(video);
        map[n.videoLog] = QFileInfo(storage->VideoLog()).fileName();
        map[n.videoDuration] = QString::number(m_meta.GetVideoDuration(acquisition->uid(), m_connection));
    } else {
        map[n.videoFolder] = QStringLiteral("Video Recording was disabled");
    }

    // "<country>:<address>" as the session gives it, or "<address>:<country>"
    // as an acquisition read back from its database holds it. The first colon
    // separates the former (an IPv6 address keeps its own colons), the last
    // one the latter, which is recognised by an address (or nothing) before
    // its last colon and no address after it.
    QString address = acquisition->ip();
    // Without a colon the whole text becomes the country and the address stays empty, because
    // first and last are then -1.
    address.remove(QLatin1Char(' '));
    const int first = address.indexOf(QLatin1Char(':'));
    const int last = address.lastIndexOf(QLatin1Char(':'));
    const QString head = address.left(last);
    const QString tail = address.mid(last + 1);
    const bool addressFirst =
        last >= 0 && (head.isEmpty() || !QHostAddress(head).isNull()) && QHostAddress(tail).isNull();
    if (addressFirst) {
        map[n.publicIp] = head;
        map[n.country] = tail;
    } else {
        map[n.country] = first < 0 ? address : address.left(first);
        map[n.publicIp] = first < 0 ? QString() : address.mid(first + 1);
    }

    // A missing proxy and one that is switched off are recorded alike.
    map[n.proxyIp] = proxy && proxy->enabled() ? proxy->ip() : QStringLiteral("Disabled");

    if (acquisition->doNetworkTraffic()) {
        const QString pcapSha = sha2Of(pcapPath);
        const QString tsharkSha = sha2Of(tsharkPath);
        QString version = QStringLiteral("Unknown");
        {
            QProcess tshark;
            tshark.start(tsharkPath, {QStringLiteral("-v")}, QIODevice::ReadWrite);
            // No input will follow; closing the channel keeps the process from waiting for any.
            tshark.closeWriteChannel();
            tshark.waitForFinished(tsharkTimeoutMs);
            const QStringList parts =
                QString::fromUtf8(tshark.readAllStandardOutput()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
            // The version is the output up to the first blank line: "TShark 3\n\nCopyright" gives
            // "TShark 3". "Unknown" stays when tshark did not start or printed nothing.
            if (!parts.isEmpty())
                version = parts.first();
            // Still running after the time limit: it is killed and given a second to end, so that
            // the QProcess is not destroyed with a live process.
            if (tshark.state() != QProcess::NotRunning) {
                tshark.kill();
                tshark.waitForFinished(1000);
            }
        }
        map[n.pcapFilename] = QFileInfo(pcapPath).fileName();
        map[n.pcapFilesize] = QString::number(sizeOf(pcapPath));
        map[n.pcapSha2_256] = pcapSha;
        map[n.tsharkVersion] = version;
        map[n.tsharkExeSha2_256] = tsharkSha;

        const QString keyLog = storage->ArtifactsBrowserSSLLog();
        const QFileInfo keyInfo(keyLog);
        map[n.sslKeysFile] = keyInfo.fileName();
        map[n.sslKeysFileFolder] = belowUserFolder(keyInfo.path(), storage.data());
        map[n.sslKeysFileSha2_256] = sha2Of(keyLog);
    } else {
        // Only the file name field carries the note; the other capture, tshark and key fields are
        // not set.
        map[n.pcapFilename] = QStringLiteral("Network traffic was disabled");
    }

    map[n.acquisitionId] = acquisition->uid();
    map[n.userAgent] = acquisition->userAgent();
    map[n.name] = acquisition->name();
    map[n.comment] = acquisition->comment();
    // Saved once, after both branches have filled the map.
    m_meta.Add(map, m_connection);
}
