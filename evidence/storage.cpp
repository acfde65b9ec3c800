/*
 * Builds the paths of the evidence store, creates its folders and removes an acquisition's folder.
 * The paths nest: data root, user, case, acquisition, evidence, and each level calls the one above
 * it, so a change to one moves all that lies beneath. The session is asked for its ids on each
 * call, so it has to stay alive as long as the store, and the same getter can return another path
 * once the ids change. Making the case and acquisition folders and erasing an acquisition first
 * test the form of the ids, because these become folder names.
 */
#include "storage.h"
#include "logevidence.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "filesystemutil.h"
#include "sessioninfo.h"
#include "systemvars.h"

QString Storage::archiveSuffix = QStringLiteral("-archive.zip");
// Ends in a dot, so ReportFileName() returns a path that still lacks its file extension.
QString Storage::reportSuffix = QStringLiteral("-report.");
QString Storage::evidencesDir = QStringLiteral("Evidences");
QString Storage::hashListSuffix = QStringLiteral("-hashlist.txt");
QString Storage::dbSuffix = QStringLiteral("-DB.sqlite");

// Makes no folder and leaves the data root empty, so base() is a bare "/" for a store built this
// way.
Storage::Storage(SessionInfo* session, QObject* parent)
    : QObject(parent)
    , m_separator(QStringLiteral("/"))
    , m_session(session)
{
}

// The user and temp folders are made in any case, the acquisition tree only on request and with
// well-formed ids.
Storage::Storage(SessionInfo* session, const QString& root, const bool& makeAcquisitionTree, QObject* parent)
    : QObject(parent)
    , m_separator(QStringLiteral("/"))
{
    m_dataRoot = root.isEmpty() ? QDir::currentPath() : root;
    qCDebug(lcEvidence).noquote() << "data folder " + m_dataRoot;
    // base() puts the separator in front again, so one leading slash is dropped here: "/data/ev"
    // is kept as "data/ev" and comes back from base() as "/data/ev". dataRoot() returns the form
    // without the slash.
    if (m_dataRoot.startsWith(QLatin1Char('/')))
        m_dataRoot.remove(0, 1);
    // Has to be set before the folder calls below, which read the user and the ids through it.
    m_session = session;

    QDir().mkpath(UserDirectory());
    QDir().mkpath(TempDirectory());

    // Ids name folders: ones that are not of the id form ("../x") could
    // name folders anywhere, so nothing is made for them.
    if (makeAcquisitionTree && !hasAcquisitionIds()) {
        qCCritical(lcEvidence).noquote() << "Storage::Storage refused to make the acquisition folders for case id '"
                                                + m_session->caseId() + "' and acquisition id '"
                                                + m_session->acquisitionId() + "'";
    } else if (makeAcquisitionTree) {
        const QString acq = AcquisitionDirectory();
        // Must come first: mkdir() makes a single level and fails when the parent is missing. On a
        // folder that exists it only returns false, so running this again for the same acquisition
        // does no harm.
        QDir().mkpath(acq);
        QDir().mkdir(acq + "/Artifacts-Session");
        QDir().mkpath(acq + "/Pages-Source-Code");
        QDir().mkdir(acq + "/Browser-Profile");
        QDir().mkdir(acq + "/Http-Headers");
        const QString note = acq + "/Http-Headers/readme.txt";
        // A note that is already there is kept, so opening the acquisition again does not rewrite
        // it.
        if (!QFileInfo::exists(note)) {
            // Same name as in AcquisitionDbFile(); seen from Http-Headers, "../" is the
            // acquisition folder where that file belongs.
            const QString dbName = m_session->acquisitionId() + dbSuffix;
            FileSystemUtil::writeToFile(
                note,
                QStringLiteral("Headers can be found in ../%1 database table named 'RequestResponse'").arg(dbName),
                false);
        }
        // Two levels are missing here, hence mkpath(). The upper one is also the folder
        // ArtifactsBrowserSSLLog() points into.
        QDir().mkpath(acq + "/Artifacts-Network/Local-TShark");
    }
}

QString Storage::base() const
{
    // The markers are swapped on purpose: the separator is the second argument but comes first in
    // the result. Passing both values in one arg() call also keeps a "%2" inside the root from
    // being taken for a marker, which chained calls would not.
    return QStringLiteral("%2%1").arg(m_dataRoot, m_separator);
}

QString Storage::UserDirectory() const
{
    return QStringLiteral("%1/%2").arg(base(), m_session->userEmailForFile());
}

QString Storage::TempDirectory() const
{
    return QStringLiteral("%1/%2").arg(base(), QStringLiteral("Temp"));
}

QString Storage::CaseDirecotry() const
{
    return QStringLiteral("%1/%2").arg(UserDirectory(), m_session->caseId());
}

QString Storage::AcquisitionDirectory() const
{
    return QStringLiteral("%1/%2").arg(CaseDirecotry(), m_session->acquisitionId());
}

QString Storage::AcquisitionDbFile() const
{
    // The acquisition id appears twice, as folder and as start of the file name: id "A-1" gives
    // ".../A-1/A-1-DB.sqlite".
    return QStringLiteral("%1/%2%3").arg(AcquisitionDirectory(), m_session->acquisitionId(), dbSuffix);
}

QString Storage::EvidenceRootDirectory() const
{
    return QStringLiteral("%1/%2").arg(AcquisitionDirectory(), evidencesDir);
}

QString Storage::VideoPath() const
{
    return QStringLiteral("%1/%2%3").arg(AcquisitionDirectory(), m_session->acquisitionId(),
                                         QStringLiteral("-Video.mp4"));
}

QString Storage::VideoLog() const
{
    return QStringLiteral("%1/%2%3").arg(AcquisitionDirectory(), m_session->acquisitionId(),
                                         QStringLiteral("-Video.log"));
}

QString Storage::ReportFileName() const
{
    return QStringLiteral("%1/%2%3").arg(AcquisitionDirectory(), m_session->acquisitionId(), reportSuffix);
}

QString Storage::ArtifactsBrowserSSLLog() const
{
    return QStringLiteral("%1/%2").arg(AcquisitionDirectory(),
                                       QStringLiteral("Artifacts-Network/Browser-SSLTLS-Keys.log"));
}

// Returns a path without a file extension and, as a side effect, creates the folder it lies in.
// The index is used for page shots alone; the side shows up in page shots and in both kinds of
// page source.
QString Storage::EvidencePath(const int& index, const Enums::EvidenceType& type, const QString& dir,
                              const Enums::SideTypes& side)
{
    // Both numbers come from the browser side: one without a key takes the
    // fall-back below (no side part, "-Uknown"), and the log says so.
    if (!Enums::hasKey(side))
        qCWarning(lcEvidence).noquote()
            << QStringLiteral("Storage::EvidencePath unknown side %1, no side part").arg(static_cast<int>(side));
    if (!Enums::hasKey(type))
        qCWarning(lcEvidence).noquote()
            << QStringLiteral("Storage::EvidencePath unknown evidence type %1").arg(static_cast<int>(type));
    QString sidePart;
    if (side == Enums::Left)
        sidePart = QStringLiteral("-Left");
    else if (side == Enums::Right)
        sidePart = QStringLiteral("-Right");

    const QString evidenceId = m_session->evidenceId();
    // A non-empty dir replaces the whole folder path, but the file name still starts with the
    // evidence id.
    const QString folder =
        dir.isEmpty() ? QStringLiteral("%1/%2/%3").arg(AcquisitionDirectory(), evidencesDir, evidenceId) : dir;
    QDir().mkpath(folder);

    QString suffix;
    switch (type) {
    case Enums::EvidenceType::Screenshot:
        suffix = SystemVars::GetInstance()->appType == Enums::Norvalin ? QStringLiteral("-Screenshot-A4")
                                                                       : QStringLiteral("-Screenshot");
        break;
    case Enums::EvidenceType::Pageshot:
        suffix = QStringLiteral("-Pageshot") + sidePart + QStringLiteral("-");
        // The number is padded to at least four digits: index 7 on the left side of evidence "E"
        // gives "E-Pageshot-Left-0007", while 12345 keeps its five digits. It needs its own arg()
        // call because padding belongs to the overload for numbers.
        return QStringLiteral("%1/%2%3%4").arg(folder, evidenceId, suffix).arg(index, 4, 10, QLatin1Char('0'));
    case Enums::EvidenceType::PageSource:
        suffix = QStringLiteral("-PageSource") + sidePart;
        break;
    case Enums::EvidenceType::FileDownload:
        suffix = QStringLiteral("-FileDownload");
        break;
    case Enums::EvidenceType::AutoScrollPageSource:
        suffix = QStringLiteral("-FullPageSource") + sidePart;
        break;
    default:
        suffix = QStringLiteral("-Uknown");
        break;
    }
    return QStringLiteral("%1/%2%3").arg(folder, evidenceId, suffix);
}

void Storage::CreateCaseFolder()
{
    // The id becomes part of a path, so one such as "C-../x" must be stopped before mkpath() sees
    // it.
    if (!isId(QStringLiteral("C-"), m_session->caseId())) {
        qCCritical(lcEvidence).noquote() << "Storage::CreateCaseFolder refused for case id '" + m_session->caseId()
                                                + "'";
        return;
    }
    QDir().mkpath(CaseDirecotry());
}

void Storage::CreateCaseWorkspaceFolder()
{
    if (!isId(QStringLiteral("C-"), m_session->caseId())) {
        qCCritical(lcEvidence).noquote() << "Storage::CreateCaseWorkspaceFolder refused for case id '"
                                                + m_session->caseId() + "'";
        return;
    }
    // mkpath() makes the case folder too, so CreateCaseFolder() need not have run before.
    QDir().mkpath(QStringLiteral("%1/workspace").arg(CaseDirecotry()));
}

// Takes the prefix off and matches the rest: eight digits, a hyphen, nine digits and "UTC". Only
// the digits are counted, so "C-99999999-999999999UTC" passes although it is no real time. The
// prefix is case-sensitive, and an empty one is refused so that an id without its kind is not
// accepted.
bool Storage::isId(const QString& prefix, const QString& id)
{
    static const QRegularExpression form(QStringLiteral("^\\d{8}-\\d{9}UTC$"));
    return !prefix.isEmpty() && id.startsWith(prefix) && form.match(id.mid(prefix.size())).hasMatch();
}

bool Storage::hasAcquisitionIds() const
{
    return isId(QStringLiteral("C-"), m_session->caseId()) && isId(QStringLiteral("A-"), m_session->acquisitionId());
}

bool Storage::isInside(const QString& path, const QString& container)
{
    const QFileInfo c(container);
    // canonicalFilePath() resolves links and ".." but returns an empty string for what does not
    // exist, so a missing container is only cleaned as text.
    const QString root = c.exists() ? c.canonicalFilePath() : QDir::cleanPath(c.absoluteFilePath());
    const QFileInfo p(path);
    // A path that does not exist yet is judged by its cleaned absolute form,
    // with its existing parent resolved.
    QString target = p.exists() ? p.canonicalFilePath() : QString();
    if (target.isEmpty()) {
        const QFileInfo parent(p.absolutePath());
        const QString parentPath =
            parent.exists() ? parent.canonicalFilePath() : QDir::cleanPath(parent.absoluteFilePath());
        target = QDir::cleanPath(parentPath + QLatin1Char('/') + p.fileName());
    }
    // An empty root would turn the prefix below into "/", and then every absolute path would count
    // as inside.
    if (root.isEmpty() || target.isEmpty())
        return false;
    // The closing slash keeps siblings apart: with "/a/b" as container, "/a/bc/x" does not match
    // "/a/b/". A root of "/" has its slash already; there the size test is what keeps the
    // container from counting as inside itself.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return target.startsWith(prefix) && target.size() > prefix.size();
}

// A folder that does not exist counts as removed, so a repeated call succeeds. The tests run
// before anything is deleted, and false means refused or not fully removed.
bool Storage::removeTreeInside(const QString& folder, const QString& container)
{
    const QFileInfo f(folder);
    if (!f.exists())
        return true;
    // isDir() follows links, so a link to a folder would pass it; the link test has to be made
    // separately.
    if (f.isSymLink() || !f.isDir()) {
        qCCritical(lcEvidence).noquote() << "Storage::removeTreeInside refused, not a folder: " + folder;
        return false;
    }
    if (!isInside(folder, container)) {
        qCCritical(lcEvidence).noquote() << "Storage::removeTreeInside refused, outside " + container + ": " + folder;
        return false;
    }
    // Deletes by the resolved path, the form isInside() has judged. When one entry cannot be
    // removed the others still are, so after false the folder may be partly emptied.
    return QDir(f.canonicalFilePath()).removeRecursively();
}

bool Storage::Erase()
{
    // Must precede the path building: with an empty acquisition id the path below would name the
    // case folder itself.
    if (!hasAcquisitionIds()) {
        qCCritical(lcEvidence).noquote() << "Storage::Erase refused for case id '" + m_session->caseId()
                                                + "' and acquisition id '" + m_session->acquisitionId() + "'";
        return false;
    }
    return removeTreeInside(QStringLiteral("%1/%2").arg(CaseDirecotry(), m_session->acquisitionId()), CaseDirecotry());
}
