// Cases: the Cases table, rows written and read back, closed cases and the
// listing of a case's acquisitions.
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include "acquisition.h"
#include "acquisitiondatabase.h"
#include "case.h"
#include "casedatabase.h"
#include "sessioninfo.h"
#include "storage.h"
#include "testenv.h"

namespace {
// Has the form newCase() demands of generated ids: "C-", eight digits, a dash, nine digits, "UTC".
// init() gives it to the session and makeCase() to the case, so both point at the same folder
// until a test moves the session elsewhere.
const QString CaseId = QStringLiteral("C-20240102-030405678UTC");

// Reads a whole result set, each row a list of values in column order. A statement that fails
// gives an empty list, just like one that finds nothing, so compare size() before indexing into
// the result.
QList<QVariantList> rows(QSqlDatabase& db, const QString& sql)
{
    QList<QVariantList> out;
    QSqlQuery q(db);
    q.exec(sql);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}
} // namespace

// QtTest calls the private slots as tests, with init() before and cleanup() after each of them, so
// no case row or folder passes from one test to the next. The helpers stand outside the slots
// section, otherwise they would be run as tests too. Several tests move the session to another
// case on purpose: Storage answers for the session's current ids, while a Case must keep to its
// own id.
class TestCase : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newCase();
    void casesTable();
    void rowRoundTrip();
    void updateWritesChangeableColumns();
    void closedCaseUsesItsOwnFolder();
    void caseWritesItsOwnFile();
    void acquisitionsListing();

private:
    Case* makeCase();
    void addAcquisition(const QString& id, const QString& creationTime);

    TestEnv m_env;
    QScopedPointer<QTemporaryDir> m_dir;
    QSharedPointer<SessionInfo> m_session;
    // Built on the raw pointer held by m_session, so init() renews the two together.
    QSharedPointer<Storage> m_storage;
    // Parent of the cases the tests make. Deleting it deletes them, so a test must not delete a
    // case itself.
    QScopedPointer<QObject> m_owner;
};

// The ids have to be set before CreateCaseFolder(), because the folder belongs to the case that is
// current in the session.
void TestCase::init()
{
    m_dir.reset(new QTemporaryDir);
    m_session.reset(new SessionInfo("2.1.0.6", "2023.07.02"));
    m_session->setUserEmail("inv@example.com");
    m_session->setCaseId(CaseId);
    m_session->setAcquisitionId("A-20240102-030405678UTC");
    m_storage.reset(new Storage(m_session.data(), m_dir->path(), false));
    m_storage->CreateCaseFolder();
    m_owner.reset(new QObject);
}

// Deletes the cases while the storage and the temporary directory still exist. QtTest calls this
// after a failed test as well.
void TestCase::cleanup()
{
    m_owner.reset();
}

// The id must be set before CreateDatabase(), since the database file is named after it. Otherwise
// the file would carry the id a new Case generates for itself. The returned case belongs to
// m_owner.
Case* TestCase::makeCase()
{
    auto* c = new Case(m_owner.data());
    c->setInternalId(CaseId);
    c->CreateDatabase(m_storage);
    return c;
}

void TestCase::newCase()
{
    Case c;
    QVERIFY(QRegularExpression("^C-\\d{8}-\\d{9}UTC$").match(c.internalId()).hasMatch());
    QCOMPARE(c.internalName(), c.internalId());
    QCOMPARE(c.externalName(), c.internalId());
    QCOMPARE(c.owner(), QString("<<Unknown>>"));
    QCOMPARE(c.state(), QString("Open"));
    QVERIFY(c.externalId().isEmpty() && c.description().isEmpty() && !c.doOnlineReports());
    QVERIFY(c.tillDate().isEmpty());
    // The two setters differ: setState() stays silent when the value is unchanged, but
    // setArchive() signals on each call, even when null replaces null.
    QSignalSpy state(&c, &Case::stateChanged);
    c.setState("Open");
    QCOMPARE(state.count(), 0);
    QSignalSpy archive(&c, &Case::archiveChanged);
    c.setArchive(nullptr);
    c.setArchive(nullptr);
    QCOMPARE(archive.count(), 2);
}

void TestCase::casesTable()
{
    Case* c = makeCase();
    QSqlQuery q(c->database()->connection());
    // SQLite returns one row for each column, in table order, with the name in field 1 and the
    // declared type in field 2. The comparison therefore fixes names, types and order at once, and
    // a change to the table has to be made in this list too.
    q.exec("PRAGMA table_info(Cases)");
    QStringList columns;
    while (q.next())
        columns << q.value(1).toString() + " " + q.value(2).toString();
    QCOMPARE(columns,
             QStringList({"ID INTEGER", "Case_ID TEXT", "InternalName TEXT", "ExternalName TEXT", "ExternalId TEXT",
                          "CreationDate INTEGER", "ClosureDate INTEGER", "Status TEXT", "LastUpdate INTEGER",
                          "Owner TEXT", "Description TEXT", "AppVersion TEXT", "AppName TEXT"}));
    QCOMPARE(c->database()->path(), m_storage->CaseDirecotry() + "/" + CaseId + "-DB.sqlite");
}

void TestCase::rowRoundTrip()
{
    Case* c = makeCase();
    c->setExternalId("EXT-7");
    c->setInternalName("inner");
    c->setExternalName("outer");
    c->setDescription("a description");
    c->setOwner("jane");
    c->addToDb(m_session.data());
    // Must be registered before the call that logs. The second insert of the same id has to report
    // the critical message, or QtTest fails the test, and it has to leave the one row alone.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^ Case::Add"));
    c->addToDb(m_session.data());
    QCOMPARE(rows(c->database()->connection(), "SELECT * FROM Cases").size(), 1);

    const QList<QObject*> cases = c->database()->GetCases(m_storage, m_owner.data());
    QCOMPARE(cases.size(), 1);
    auto* back = qobject_cast<Case*>(cases.first());
    QCOMPARE(back->internalId(), CaseId);
    QCOMPARE(back->externalId(), QString("EXT-7"));
    QCOMPARE(back->internalName(), QString("inner"));
    QCOMPARE(back->externalName(), QString("outer"));
    QCOMPARE(back->description(), QString("a description"));
    QCOMPARE(back->owner(), QString("jane"));
    QCOMPARE(back->state(), QString("Open"));
    QCOMPARE(back->creationDate(), c->creationDate());
    QCOMPARE(back->creationDate().timeSpec(), Qt::UTC);
    // A case that was never closed comes back with the epoch as its closure date, a valid
    // QDateTime, so isValid() can't tell open from closed.
    QCOMPARE(back->closureDate(), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    QVERIFY(!back->archive() && !back->summary());
    // The listed case shares the database object of the case it was asked through and opens no
    // second one.
    QCOMPARE(back->database(), c->database());
}

void TestCase::updateWritesChangeableColumns()
{
    Case* c = makeCase();
    c->addToDb(m_session.data());
    c->setOwner("someone else");
    c->setState("closed");
    c->setClosureDate(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6, 7), Qt::UTC));
    c->setDescription("closed now");
    c->updateInDb();
    const auto r = rows(c->database()->connection(), "SELECT Owner, Status, ClosureDate, Description FROM Cases");
    QCOMPARE(r.size(), 1);
    // updateInDb() leaves the owner alone: the row keeps the value addToDb() wrote, although the
    // object already says "someone else".
    QCOMPARE(r[0][0].toString(), QString("<<Unknown>>"));
    QCOMPARE(r[0][1].toString(), QString("closed"));
    // Dates are stored as UTC milliseconds since 1970. Here 2024-02-03 04:05:06.007 becomes
    // 1706933106007.
    QCOMPARE(r[0][2].toLongLong(), c->closureDate().toMSecsSinceEpoch());
    QCOMPARE(r[0][3].toString(), QString("closed now"));
}

void TestCase::closedCaseUsesItsOwnFolder()
{
    Case* c = makeCase();
    // Stored in capitals, and GetCases() still has to take the case for a closed one and load its
    // archive and summary.
    c->setState("CLOSED");
    c->addToDb(m_session.data());
    const QString folder = m_storage->CaseDirecotry();
    // The case's own database file serves as the archive, as any existing file gives digests to
    // compare. The birth time is replaced because the real one is the moment of the test run and
    // would make tillDate() unpredictable.
    FileInfo archive(QFileInfo(c->database()->path()), nullptr);
    archive.setBirthTimeUTC(QDateTime(QDate(2024, 1, 31), QTime(10, 0), Qt::UTC));
    // The suffix "-summary.json" is added to the folder path itself, so the summary lies beside
    // the case folder and not in it.
    archive.saveSummaryJson(folder, QString(), nullptr, false, QString(), QString());

    // Another case is current in the session while this one is read.
    m_session->setCaseId("C-20990101-000000000UTC");
    const QList<QObject*> cases = c->database()->GetCases(m_storage, m_owner.data());
    auto* back = qobject_cast<Case*>(cases.first());
    QVERIFY(back->archive());
    QCOMPARE(back->archive()->hashInfo()->sha2_256(), archive.hashInfo()->sha2_256());
    QCOMPARE(back->summary()->fileName(), CaseId + "-summary.json");
    QVERIFY(back->summary()->size() > 0);
    // Counted from the birth time in the summary: 31 January 2024 10:00 leads to 30 April 10:00,
    // which is ninety days on.
    QCOMPARE(back->tillDate(), QString("2024-04-30 10:00:00.000 UTC"));
}

void TestCase::caseWritesItsOwnFile()
{
    // The session points at another case while this one is made.
    const QString other = "C-20990101-000000000UTC";
    m_session->setCaseId(other);
    // Gives the other case a real folder, so that a database sent there by mistake could be
    // created and the check further down would find it.
    m_storage->CreateCaseFolder();
    Case* c = makeCase();
    const QString own = m_storage->UserDirectory() + "/" + CaseId + "/" + CaseId + "-DB.sqlite";
    QCOMPARE(c->database()->path(), own);
    c->addToDb(m_session.data());
    QCOMPARE(rows(c->database()->connection(), "SELECT Case_ID FROM Cases").size(), 1);
    QVERIFY(QFileInfo::exists(own));
    // Made for the owner alone, as every database of the store.
    QCOMPARE(QFile::permissions(own) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QVERIFY(!QFileInfo::exists(m_storage->CaseDirecotry() + "/" + other + "-DB.sqlite"));

    // An id that is not of the id form opens no file anywhere.
    auto* odd = new Case(m_owner.data());
    odd->setInternalId("../../escaped-case");
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^CaseDatabase::CaseDatabase refused"));
    odd->CreateDatabase(m_storage);
    // A refused id still leaves a database object behind; only its connection stays closed.
    // Callers can test isOpen() without a null check.
    QVERIFY(!odd->database()->connection().isOpen());
    QVERIFY(!QFileInfo::exists(m_storage->UserDirectory() + "/../../escaped-case"));
}

// Lays down what the listing looks for: a folder named after the acquisition and a database with
// one AcquisitionMeta row. The time is passed as text so that a test can store something that is
// no number. The session is left on this acquisition. A failing QVERIFY marks the test failed but
// returns only from this helper, not from its caller.
void TestCase::addAcquisition(const QString& id, const QString& creationTime)
{
    m_session->setAcquisitionId(id);
    QDir().mkpath(m_storage->AcquisitionDirectory());
    AcquisitionDatabase db(m_storage->AcquisitionDbFile(), id);
    QSqlQuery q(db.connection());
    q.prepare("INSERT INTO AcquisitionMeta (AcquisitionID, CreationTime, ClosureTime, PublicIP, Country, Operator) "
              "VALUES (?, ?, 1700000001000, '2001:db8::1', 'DE', 'Jane Roe')");
    q.addBindValue(id);
    q.addBindValue(creationTime);
    QVERIFY(q.exec());
}

void TestCase::acquisitionsListing()
{
    Case* c = makeCase();
    // Four folders are laid out and two must be listed. The third has no database, and the last
    // has a lower-case "a-" prefix.
    addAcquisition("A-20240102-030405678UTC", "1700000000000");
    addAcquisition("A-20240103-030405678UTC", "not a number");
    QDir().mkpath(m_storage->CaseDirecotry() + "/A-20240104-030405678UTC"); // no database
    QDir().mkpath(m_storage->CaseDirecotry() + "/a-20240105-030405678UTC");
    m_session->setCaseId("C-20990101-000000000UTC");

    c->getAcquisitions(m_session, m_storage);
    // The listing has to look into the case's own folder and still leave the session on the case
    // it found there.
    QCOMPARE(m_session->caseId(), QString("C-20990101-000000000UTC"));
    QCOMPARE(c->acquisitions().size(), 2);
    QStringList ids;
    for (QObject* o : c->acquisitions())
        ids << qobject_cast<Acquisition*>(o)->uid();
    // Sorted so that the test does not depend on the order in which folders are read.
    ids.sort();
    QCOMPARE(ids, QStringList({"A-20240102-030405678UTC", "A-20240103-030405678UTC"}));
    for (QObject* o : c->acquisitions()) {
        auto* a = qobject_cast<Acquisition*>(o);
        // The address is rebuilt as PublicIP, a colon, then Country, so the country comes last.
        QCOMPARE(a->ip(), QString("2001:db8::1:DE"));
        QCOMPARE(a->investigator(), QString("Jane Roe"));
        QCOMPARE(a->endedAt(), QDateTime::fromMSecsSinceEpoch(1700000001000, Qt::UTC));
        // The unreadable creation time turns into 0, the epoch, and does not keep the acquisition
        // out of the list.
        QCOMPARE(a->startedAt().toMSecsSinceEpoch(), a->uid().startsWith("A-20240102") ? 1700000000000 : 0);
        QVERIFY(a->database());
    }

    // Listing again replaces the list.
    c->getAcquisitions(m_session, m_storage);
    QCOMPARE(c->acquisitions().size(), 2);
}

// Runs without a GUI application object, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCase)
#include "tst_case.moc"
