/*
 * Holds a case's data, its link to the case database and the list of its acquisitions. A database
 * must be set, by CreateDatabase or setDatabase, before addToDb, updateInDb and getAcquisitions
 * have any effect. getAcquisitions walks the folder of the case database and lets an
 * AcquisitionDatabase read each acquisition it finds, changing the ids in the shared session as it
 * goes.
 */
#include "case.h"
#include "propertysetter.h"

#include <QDirIterator>
#include <QFileInfo>

#include "acquisition.h"
#include "acquisitiondatabase.h"
#include "casedatabase.h"
#include "fileinfo.h"
#include "sessioninfo.h"
#include "storage.h"
#include "timestamp.h"

QString Case::Prefix = QStringLiteral("C-");

Case::Case(QObject* parent)
    : QObject(parent)
{
    // One stamp serves as the id and as both names, so a new case shows the same text in all three
    // until a setter changes one.
    m_internalId = TimeStamp::ForFileName(Prefix);
    m_internalName = m_internalId;
    m_externalName = m_internalId;
    m_creationDate = QDateTime::currentDateTimeUtc();
    m_owner = QStringLiteral("<<Unknown>>");
    m_state = QStringLiteral("Open");
}

Case::~Case() = default;

ZARVO_PROPERTY_SETTER(Case, QString, setInternalId, m_internalId, internalIdChanged)
ZARVO_PROPERTY_SETTER(Case, QString, setExternalId, m_externalId, externalIdChanged)
ZARVO_PROPERTY_SETTER(Case, QString, setInternalName, m_internalName, internalNameChanged)
ZARVO_PROPERTY_SETTER(Case, QString, setExternalName, m_externalName, externalNameChanged)
ZARVO_PROPERTY_SETTER(Case, QString, setDescription, m_description, descriptionChanged)
ZARVO_PROPERTY_SETTER(Case, QString, setOwner, m_owner, ownerChanged)
ZARVO_PROPERTY_SETTER(Case, QString, setState, m_state, stateChanged)
ZARVO_PROPERTY_SETTER(Case, bool, setDoOnlineReports, m_doOnlineReports, doOnlineReportsChanged)
ZARVO_PROPERTY_SETTER(Case, QDateTime, setCreationDate, m_creationDate, creationDateChanged)
ZARVO_PROPERTY_SETTER(Case, QDateTime, setLastEdit, m_lastEdit, lastEditChanged)

void Case::setSummary(FileInfo* value)
{
    m_summary = value;
    emit summaryChanged();
}

void Case::setArchive(FileInfo* value)
{
    m_archive = value;
    emit archiveChanged();
}

bool Case::isClosed() const
{
    // The constructor sets "Open"; "closed", "Closed" and "CLOSED" all count as closed. The
    // closure date plays no part.
    return m_state.compare(QLatin1String("closed"), Qt::CaseInsensitive) == 0;
}

QString Case::creationDateString() const
{
    return TimeStamp::ForGrid(m_creationDate);
}

QString Case::lastEditString() const
{
    return TimeStamp::ForGrid(m_lastEdit);
}

QString Case::tillDate() const
{
    if (!m_archive)
        return QString();
    // Adds calendar months, not a number of days: addMonths falls back to the last valid day, so
    // an archive made on 30 November gives the end of February.
    return TimeStamp::ForGUIUTC(m_archive->birthTimeUTC().addMonths(3));
}

void Case::setAcquisitions(const QList<QObject*>& value)
{
    // Compares the pointers and their order, not the contents of the acquisitions.
    if (m_acquisitions == value)
        return;
    m_acquisitions = value;
    emit acquisitionsChanged();
}

void Case::AddAcquisition(Acquisition* acquisition)
{
    m_acquisitions.append(acquisition);
    emit acquisitionsChanged();
}

void Case::CreateDatabase(QSharedPointer<Storage> storage)
{
    // The id names the database's folder and file, so it should be final by now: a later
    // setInternalId does not move them.
    m_database = QSharedPointer<CaseDatabase>(new CaseDatabase(storage, m_internalId));
}

void Case::addToDb(SessionInfo* session)
{
    if (m_database)
        m_database->AddCase(this, session);
}

void Case::updateInDb()
{
    if (m_database)
        m_database->UpdateCase(this);
}

void Case::getAcquisitions(QSharedPointer<SessionInfo> session, QSharedPointer<Storage> storage)
{
    if (!m_database || !session || !storage)
        return;
    const QString rememberedCase = session->caseId();
    session->setCaseId(m_internalId);

    // The previous listing is replaced, not added to.
    const QList<QObject*> previous = m_acquisitions;
    m_acquisitions.clear();
    for (QObject* o : previous) {
        // Acquisitions with another parent are not this case's to free. deleteLater keeps the old
        // objects alive until control is back in the event loop, after acquisitionsChanged has
        // told views to drop them.
        if (o && o->parent() == this)
            o->deleteLater();
    }

    // The database lies in the case's own folder, so a file in /u/C-1 makes /u/C-1 the root of the
    // search.
    const QString folder = QFileInfo(m_database->path()).path();
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo dir(it.next());
        if (!dir.fileName().startsWith(Acquisition::Prefix))
            continue;
        session->setAcquisitionId(dir.fileName());
        if (QFileInfo::exists(storage->AcquisitionDbFile())) {
            auto db = QSharedPointer<AcquisitionDatabase>(
                new AcquisitionDatabase(storage->AcquisitionDbFile(), dir.fileName()));
            db->GetAcquisitions(this, storage, false);
        }
    }
    // The walk borrowed the session, so the caller's case id is put back.
    session->setCaseId(rememberedCase);
    emit acquisitionsChanged();
}
