/*
 * Keeps the properties of one evidence acquisition and takes its folder from live data to a
 * closed, archived state. CreateArchive zips the folder first; Finalize then checks that zip,
 * unpacks the evidence zips, erases files that are not records, and writes the report, the summary
 * and a submitted hash of the summary. The static steps find their paths through the storage's
 * session, while Finalize builds its own from the session passed in, so both must name the same
 * acquisition. The time setters and duration methods work on a start and end kept in UTC.
 */
#include "acquisition.h"
#include "propertysetter.h"
#include "logevidence.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QTextStream>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include "acquisitiondatabase.h"
#include "blockchain.h"
#include "evidence.h"
#include "fileinfo.h"
#include "filesystemutil.h"
#include "hashinfo.h"
#include "quazipwrapper.h"
#include "report.h"
#include "sessioninfo.h"
#include "storage.h"
#include "timestamp.h"

// A writable static: changing it affects the uids of acquisitions constructed afterwards and
// leaves existing uids alone.
QString Acquisition::Prefix = QStringLiteral("A-");

Acquisition::Acquisition(QObject* parent)
    : QObject(parent)
{
    m_doVideoRecording = true;
    m_doAutomaticScreenshots = false;
    m_doNetworkTraffic = true;
    m_doExtractObjects = false;
    // Start time and uid are taken at construction, so an object built for a stored acquisition
    // must have both overwritten, as AcquisitionDatabase::GetAcquisitions does. The end time stays
    // invalid until it is set.
    m_startedAt = QDateTime::currentDateTimeUtc();
    m_uid = TimeStamp::ForFileName(Prefix);
    m_investigator = QStringLiteral("<<Unknown>>");
}

Acquisition::~Acquisition() = default;

// The macro is given the type, setter, field and signal of each plain property. Setters that parse
// text or take pointers and lists are written out below. A new property also needs its Q_PROPERTY
// line, declaration, signal and field in the header.
ZARVO_PROPERTY_SETTER(Acquisition, QString, setInvestigator, m_investigator, investigatorChanged)
ZARVO_PROPERTY_SETTER(Acquisition, QString, setUid, m_uid, uidChanged)
ZARVO_PROPERTY_SETTER(Acquisition, QString, setIP, m_ip, ipChanged)
ZARVO_PROPERTY_SETTER(Acquisition, QString, setComment, m_comment, commentChanged)
ZARVO_PROPERTY_SETTER(Acquisition, QString, setUserAgent, m_userAgent, userAgentChanged)
ZARVO_PROPERTY_SETTER(Acquisition, QString, setName, m_name, nameChanged)
ZARVO_PROPERTY_SETTER(Acquisition, QString, setVersion, m_version, versionChanged)
ZARVO_PROPERTY_SETTER(Acquisition, QDateTime, setStartedAt, m_startedAt, startedAtChanged)
ZARVO_PROPERTY_SETTER(Acquisition, QDateTime, setEndedAt, m_endedAt, endedAtChanged)
ZARVO_PROPERTY_SETTER(Acquisition, bool, setDoVideoRecording, m_doVideoRecording, doVideoRecordingChanged)
ZARVO_PROPERTY_SETTER(Acquisition, bool, setDoAutomaticScreenshots, m_doAutomaticScreenshots,
                      doAutomaticScreenshotsChanged)
ZARVO_PROPERTY_SETTER(Acquisition, bool, setDoNetworkTraffic, m_doNetworkTraffic, doNetworkTrafficChanged)
ZARVO_PROPERTY_SETTER(Acquisition, bool, setDoOnlineReports, m_doOnlineReports, doOnlineReportsChanged)
ZARVO_PROPERTY_SETTER(Acquisition, bool, setDoAutomaticTests, m_doAutomaticTests, doAutomaticTestsChanged)
ZARVO_PROPERTY_SETTER(Acquisition, bool, setDoExtractObjects, m_doExtractObjects, doExtractObjectsChanged)
ZARVO_PROPERTY_SETTER(Acquisition, bool, setIsTorEnabled, m_isTorEnabled, isTorEnabledChanged)

void Acquisition::setArchive(FileInfo* value)
{
    // The previous object is not deleted here. Finalize creates its FileInfo objects with the
    // acquisition as parent, so Qt frees them together with it. The signal goes out even when the
    // pointer is unchanged.
    m_archive = value;
    emit archiveChanged();
}

void Acquisition::setSummary(FileInfo* value)
{
    m_summary = value;
    emit summaryChanged();
}

QString Acquisition::startedAtString() const
{
    return TimeStamp::ForGrid(m_startedAt);
}

void Acquisition::setStartedAtString(const QString& value)
{
    // Expects milliseconds since the epoch as digits, the form startedAtMsec returns, and not the
    // grid text that startedAtString returns. "1000" becomes 1970-01-01 00:00:01 UTC; text that is
    // no number converts to 0 and so becomes the epoch itself.
    m_startedAt = QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
    emit startedAtChanged();
}

QString Acquisition::endedAtString() const
{
    return TimeStamp::ForGrid(m_endedAt);
}

void Acquisition::setEndedAtString(const QString& value)
{
    // Takes the same millisecond digits as setStartedAtString, with the same result for text that
    // is no number.
    m_endedAt = QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
    emit endedAtChanged();
}

QString Acquisition::startedAtMsec() const
{
    return QString::number(m_startedAt.toMSecsSinceEpoch());
}

QString Acquisition::endedAtMsec() const
{
    return QString::number(m_endedAt.toMSecsSinceEpoch());
}

qint64 Acquisition::durationMsec() const
{
    // A default QDateTime is invalid, so an acquisition still running has length 0. With both
    // times set, an end before the start gives a negative number.
    if (!m_startedAt.isValid() || !m_endedAt.isValid())
        return 0;
    return m_startedAt.msecsTo(m_endedAt);
}

QTime Acquisition::duration() const
{
    const qint64 ms = durationMsec();
    // The limit is 86,400,000 ms. One millisecond less still fits the int that addMSecs takes and
    // shows as 23:59:59.999, whereas a full day would wrap round to 00:00:00.
    if (ms >= qint64(24) * 3600 * 1000)
        return QTime();
    return QTime(0, 0).addMSecs(int(ms));
}

QString Acquisition::durationText() const
{
    const qint64 ms = durationMsec();
    // The sign is split off first so that the divisions work on a positive number, and parts of a
    // second are dropped. 90,061,000 ms gives a total of 90061 and "25:01:01"; -61,500 ms gives 61
    // and "-00:01:01".
    const qint64 total = (ms < 0 ? -ms : ms) / 1000;
    return QStringLiteral("%1%2:%3:%4")
        .arg(ms < 0 ? QStringLiteral("-") : QString())
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

void Acquisition::setEvidences(const QList<QObject*>& value)
{
    // Compares the pointers in order, not the evidence behind them, so a change inside an evidence
    // object does not count as a new list.
    if (m_evidences == value)
        return;
    m_evidences = value;
    emit evidencesChanged();
}

void Acquisition::setEvidencesArchives(const QList<QObject*>& value)
{
    if (m_evidencesArchive == value)
        return;
    m_evidencesArchive = value;
}

void Acquisition::addEvidence(Evidence* evidence)
{
    // There is no check for duplicates: a pointer added twice is listed twice, and Finalize would
    // unpack its zip twice.
    m_evidences.append(evidence);
    emit evidencesChanged();
}

void Acquisition::addEvidenceArchive(Evidence* evidence)
{
    m_evidencesArchive.append(evidence);
}

void Acquisition::openDb(const QString& path)
{
    // The uid becomes the base of the connection name, so it should be set before this call. The
    // object must live in a QSharedPointer because GetAcquisitions calls sharedFromThis on it. A
    // database held before is released here and closes once nobody else shares it.
    m_database = QSharedPointer<AcquisitionDatabase>(new AcquisitionDatabase(path, m_uid));
}

namespace {
// Decides by suffix, ignoring case, which files outlive the acquisition. verifyArchive skips
// exactly the files that the erase loop keeps, so both must go on using this one test: a file
// skipped by the check but erased later could be lost without a copy.
bool isRecord(const QString& path)
{
    return path.endsWith(FileInfo::SummarySuffix, Qt::CaseInsensitive)
           || path.endsWith(Storage::dbSuffix, Qt::CaseInsensitive)
           || path.endsWith(BlockChain::RawFileSuffix, Qt::CaseInsensitive);
}

// Stops at the first file found at any depth, so a folder holding nothing but empty folders counts
// as empty.
bool holdsFiles(const QString& folder)
{
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    return it.hasNext();
}
} // namespace

bool Acquisition::CreateArchive(Storage* storage)
{
    if (!storage || !storage->hasAcquisitionIds()) {
        qCCritical(lcEvidence) << "Acquisition::CreateArchive refused: the session's ids are not of the id form";
        return false;
    }
    const QString acquisitionDir = storage->AcquisitionDirectory();
    const QString evidences = acquisitionDir + QLatin1Char('/') + Storage::evidencesDir;
    QDirIterator it(evidences, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Loose summaries and raw files below the evidences folder are deleted before zipping, so
        // they do not enter the archive as separate entries. Other files, the evidence zips among
        // them, stay.
        const QString path = it.next();
        if (path.endsWith(FileInfo::SummarySuffix, Qt::CaseInsensitive)
            || path.endsWith(BlockChain::RawFileSuffix, Qt::CaseInsensitive))
            QFile::remove(path);
    }
    // The zip lies in the case directory and not in the folder being packed, so it cannot become
    // part of itself and survives eraseAcquisitionDir. verifyArchive and Finalize build the same
    // path and must change along with this one.
    const QString zipPath =
        storage->CaseDirecotry() + QLatin1Char('/') + storage->session()->acquisitionId() + Storage::archiveSuffix;
    const bool ok = QuaZipWrapper::compressDir(zipPath, acquisitionDir, true);
    if (!ok)
        qCCritical(lcEvidence).noquote() << "Acquisition::CreateArchive cannot write " + zipPath;
    return ok;
}

// Reduces the folder to its records and drops subfolders left without files. It does not look at
// the archive itself, so the caller has to run verifyArchive first, as Finalize does. A failed
// removal makes the result false but does not stop the rest.
bool Acquisition::eraseAcquisitionDir(Storage* storage)
{
    if (!storage || !storage->hasAcquisitionIds()) {
        qCCritical(lcEvidence) << "Acquisition::eraseAcquisitionDir refused: the session's ids are not of the id form";
        return false;
    }
    const QString acquisitionDir = storage->AcquisitionDirectory();
    // Deletion goes ahead only for a real folder inside the case directory; a link could lead the
    // loops below to files elsewhere.
    if (!Storage::isInside(acquisitionDir, storage->CaseDirecotry()) || QFileInfo(acquisitionDir).isSymLink()) {
        qCCritical(lcEvidence).noquote() << "Acquisition::eraseAcquisitionDir refused for " + acquisitionDir;
        return false;
    }
    bool ok = true;
    QDirIterator files(acquisitionDir, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The removal stands before "&& ok" so that it still runs after an earlier failure; the
        // other way round, the first failure would skip all later files.
        if (!isRecord(path))
            ok = QFile::remove(path) && ok;
    }
    const QFileInfoList folders = QDir(acquisitionDir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        // A link is removed as a link and never followed, so its target is left untouched.
        if (folder.isSymLink()) {
            ok = QFile::remove(folder.absoluteFilePath()) && ok;
            continue;
        }
        // Runs after the file loop, when a folder that still holds files holds a record or
        // something that could not be removed. Such a folder stays whole, including its empty
        // subfolders.
        if (!holdsFiles(folder.absoluteFilePath()))
            ok = Storage::removeTreeInside(folder.absoluteFilePath(), acquisitionDir) && ok;
    }
    return ok;
}

// Works in two passes: it reads the zip through and notes each entry's size, then looks up the
// files on disk in those notes. Entries without a file on disk are accepted, since only a file
// missing from the archive would be lost by erasing.
bool Acquisition::verifyArchive(Storage* storage)
{
    if (!storage || !storage->hasAcquisitionIds())
        return false;
    const QString acquisitionDir = storage->AcquisitionDirectory();
    const QString zipPath =
        storage->CaseDirecotry() + QLatin1Char('/') + storage->session()->acquisitionId() + Storage::archiveSuffix;
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip)) {
        qCCritical(lcEvidence).noquote() << "Acquisition::verifyArchive cannot open " + zipPath;
        return false;
    }
    // Read every entry to its end: QuaZip checks each entry's CRC on close.
    QHash<QString, qint64> sizes;
    // One 256 KiB buffer serves all entries, so memory use does not grow with the size of a video
    // or capture.
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return false;
        QuaZipFile entry(&zip);
        if (!entry.open(QIODevice::ReadOnly))
            return false;
        while (!entry.atEnd()) {
            // A read that returns nothing ends the loop even if the end was not reached, which
            // avoids spinning on a broken entry; the error check after close then decides.
            if (entry.read(buffer.data(), buffer.size()) <= 0)
                break;
        }
        entry.close();
        if (entry.getZipError() != UNZ_OK) {
            qCCritical(lcEvidence).noquote() << "Acquisition::verifyArchive damaged entry " + info.name;
            return false;
        }
        sizes.insert(info.name, qint64(info.uncompressedSize));
    }
    zip.close();
    if (zip.getZipError() != UNZ_OK)
        return false;

    const QDir root(acquisitionDir);
    QDirIterator files(acquisitionDir, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        // Zip entries are named relative to the acquisition folder, so the file's path is cut down
        // the same way. A 100-byte file at video/a.mp4 below the folder needs an entry
        // "video/a.mp4" of size 100.
        const QString name = root.relativeFilePath(file.absoluteFilePath());
        if (file.isSymLink())
            continue;
        // Records written after the archive (the database keeps changing) stay on disk anyway.
        if (isRecord(name))
            continue;
        const auto it = sizes.constFind(name);
        if (it == sizes.constEnd() || it.value() != file.size()) {
            qCCritical(lcEvidence).noquote() << "Acquisition::verifyArchive misses " + name;
            return false;
        }
    }
    return true;
}

// Lists the files in the folder of path, with subfolders if recursive is set. Each row must keep
// the order of the eight tab-separated headings. A failed write is only logged, as there is no
// return value.
void Acquisition::CreateHashList(const QString& path, const bool& recursive)
{
    // Gathered first and written whole: a reader never finds half a list.
    QString list;
    QTextStream out(&list);
    out << "Full Path & Filename\tCreated Time UTC\tLast Modified Time UTC\tFile Size Bytes\t"
           "Acquisition Hash Timestamp UTC\tSHA2-256 At The Time Of Acquisition (from DB)\t"
           "SHA3-256 At The Time Of Acquisition (from DB)\tMD5 At The Time Of Acquisition (from DB)\n";
    const QString folder = QFileInfo(path).dir().path();
    QDirIterator it(folder, QDir::Files, recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString entry = it.next();
        // The list itself may exist from an earlier run and must not appear in its own content.
        if (QFileInfo(entry).absoluteFilePath().compare(QFileInfo(path).absoluteFilePath(), Qt::CaseInsensitive) == 0)
            continue;
        const QFileInfo info(entry);
        HashInfo hashes;
        hashes.load(info);
        // The part below the listed folder, beginning with "/".
        const QString shown = entry.startsWith(folder) ? entry.mid(folder.size()) : entry;
        // Not every file system records a creation time; the column is then left empty so that the
        // later ones keep their places.
        const QDateTime born = info.fileTime(QFileDevice::FileBirthTime);
        out << shown << '\t' << (born.isValid() ? TimeStamp::ForGUI(born.toUTC()) : QString()) << '\t'
            << TimeStamp::ForGUI(info.lastModified().toUTC()) << '\t' << info.size() << '\t'
            << TimeStamp::ForGUI(QDateTime::currentDateTimeUtc()) << '\t' << hashes.sha2_256() << '\t'
            << hashes.sha3_256() << '\t' << hashes.md5() << '\n';
    }
    out.flush();
    if (!FileSystemUtil::writeWhole(path, list.toUtf8()))
        qCCritical(lcEvidence).noquote() << "Acquisition::CreateHashList cannot write " + path;
}

bool Acquisition::Finalize(SessionInfo* session, Storage* storage, Telemetry* telemetry, const QString& exportFolder)
{
    if (!session || !storage)
        return false;
    // Nothing is unpacked or erased unless the archive holds the folder intact.
    if (!verifyArchive(storage)) {
        qCCritical(lcEvidence).noquote() << "Acquisition::Finalize stopped: the archive of " + session->acquisitionId()
                                                + " is missing or incomplete; nothing was erased";
        return false;
    }

    const QString caseDir = storage->CaseDirecotry();
    const QString acquisitionId = session->acquisitionId();
    const QString evidencesDir = caseDir + QLatin1Char('/') + acquisitionId + QLatin1Char('/') + Storage::evidencesDir;

    // The session's evidence id is changed for each evidence in the loop and put back afterwards,
    // so the caller finds its session as it was.
    const QString rememberedEvidence = session->evidenceId();
    for (QObject* o : qAsConst(m_evidences)) {
        auto* evidence = qobject_cast<Evidence*>(o);
        if (!evidence)
            continue;
        session->setEvidenceId(evidence->uid());
        // Each zip is unpacked into the evidences folder itself. This has to come after
        // verifyArchive, which would report unpacked files that the archive does not hold, and
        // before the erase, which keeps the unpacked records and removes the zips.
        QuaZipWrapper::extractDir(evidencesDir + QLatin1Char('/') + session->evidenceId() + QStringLiteral(".zip"),
                                  evidencesDir, nullptr);
    }
    session->setEvidenceId(rememberedEvidence);

    // From here on a failure is remembered in ok but the remaining steps still run.
    bool ok = eraseAcquisitionDir(storage);

    const QString archivePath = caseDir + QLatin1Char('/') + acquisitionId + Storage::archiveSuffix;
    const QFileInfo archiveInfo(archivePath);
    if (!exportFolder.isEmpty())
        QFile::copy(archivePath, exportFolder + QLatin1Char('/') + archiveInfo.fileName());

    // Must be set before the summary step below, which works through m_archive.
    setArchive(new FileInfo(archiveInfo, this));

    const QString reportPath =
        caseDir + QLatin1Char('/') + acquisitionId + Storage::reportSuffix + QStringLiteral("pdf");
    {
        // The block ends the report's life before the summary step is given the path of the PDF.
        Report report(storage, session);
        ok = report.CreateAcquisitionReport(reportPath, this) && ok;
    }

    const QString base = caseDir + QLatin1Char('/') + acquisitionId;
    const QString summaryPath = m_archive->saveSummaryJson(base, reportPath, session, false, QString(), QString());
    setSummary(new FileInfo(QFileInfo(summaryPath), this));

    // The hash is taken from the summary as written and then submitted, so the summary file must
    // not be changed after this point.
    HashInfo summaryHash;
    summaryHash.load(QFileInfo(summaryPath));
    ok = m_archive->blockChain()->submitBlockchain(
             m_uid, summaryHash.sha2_256(), base, QFileInfo(summaryPath), telemetry,
             QStringLiteral("caseID %1 acqusitionID %2").arg(session->caseId(), acquisitionId))
         && ok;
    return ok;
}
