// The acquisition database: its tables as stored, chain of custody, history,
// evidence rows, metadata rows and connections that stay usable.
#include <QFile>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include "acquisition.h"
#include "acquisitiondatabase.h"
#include "event.h"
#include "evidence.h"
#include "evidencefile.h"
#include "requestresponse.h"
#include "sessioninfo.h"
#include "storage.h"
#include "testenv.h"

namespace {
// Reads the file through a connection of the test's own.
class Peek
{
public:
    // The connection is named after the object's own address, so two Peeks alive together do not
    // share one. The local QSqlDatabase handle ends with the constructor, and later calls look the
    // connection up by name.
    explicit Peek(const QString& path)
        : m_name(QStringLiteral("peek-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(path);
        db.open();
    }
    // Qt wants no handle or query on a connection to be alive when it is removed. That holds here
    // because the other methods keep theirs in local variables.
    ~Peek() { QSqlDatabase::removeDatabase(m_name); }
    QStringList columns(const QString& table) const
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(m_name));
        // An identifier cannot be bound as a parameter, so the table name is put into the text. In
        // the result, column 1 is the name and column 2 the type, which gives strings such as "ID
        // INTEGER".
        q.exec(QStringLiteral("PRAGMA table_info(`%1`)").arg(table));
        while (q.next())
            out << q.value(1).toString() + " " + q.value(2).toString();
        return out;
    }
    QStringList tables() const
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(m_name));
        // Ordering by rowid gives the tables in the order they were created. A table using
        // AUTOINCREMENT would bring SQLite's own sqlite_sequence into this list.
        q.exec("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Values are returned as QVariant, so a caller can still tell NULL from an empty text.
    QList<QVariantList> rows(const QString& sql) const
    {
        QList<QVariantList> out;
        QSqlQuery q(QSqlDatabase::database(m_name));
        // A failing statement gives an empty list, the same as a query without rows. Callers
        // therefore check the size before they index, and a statement that returns nothing, such
        // as CREATE TABLE, can be run through here too.
        if (!q.exec(sql))
            return out;
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
            out << row;
        }
        return out;
    }

private:
    QString m_name;
};
} // namespace

// Each test starts with an open, empty database in a folder of its own, and looks at the file
// through a Peek, so that what was stored is not judged by the class that stored it.
class TestAcquisitionDatabase : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tablesAndColumns();
    void reopenKeepsRows();
    void chainOfCustodyRows();
    void lastAndExist();
    void historyAndDomains();
    void evidenceRows();
    void evidenceTableMigration();
    void requestResponseRow();
    void metadataRowNeverLostOrDoubled();
    void twoDatabasesOfOneAcquisitionBothWork();
    void fileIsTheUsersAlone();

private:
    TestEnv m_env;
    QScopedPointer<QTemporaryDir> m_dir;
    QSharedPointer<SessionInfo> m_session;
    QString m_path;
    // Declared last and so destroyed first, before the folder that holds its file.
    QSharedPointer<AcquisitionDatabase> m_db;
};

// Opening the database is enough to create the file and its tables; no further call is made before
// the tests use them.
void TestAcquisitionDatabase::init()
{
    m_dir.reset(new QTemporaryDir);
    m_session.reset(new SessionInfo("2.1.0.6", "2023.07.02"));
    m_session->setCaseId("C-20240102-030405678UTC");
    m_session->setAcquisitionId("A-20240102-030405678UTC");
    m_path = m_dir->filePath("A-20240102-030405678UTC-DB.sqlite");
    m_db.reset(new AcquisitionDatabase(m_path, m_session->acquisitionId()));
}

// Runs after each test, a failed one too, and closes the database before the next init() deletes
// the folder under it.
void TestAcquisitionDatabase::cleanup()
{
    m_db.reset();
}

void TestAcquisitionDatabase::tablesAndColumns()
{
    Peek peek(m_path);
    // The order counts as well as the names, since tables() reports the order of creation.
    QCOMPARE(peek.tables(),
             QStringList({"ChainOfCustody", "Domain", "History", "Evidence", "RequestResponse", "AcquisitionMeta"}));
    // chainOfCustodyRows() reads SELECT * by position, so moving a column breaks that test as well
    // as this one.
    QCOMPARE(peek.columns("ChainOfCustody"),
             QStringList({"ID INTEGER", "TimeStamp_UTC INTEGER", "Event_Type TEXT", "Event_Description TEXT",
                          "Source_IP TEXT", "Remote_IP TEXT", "URL TEXT", "Evidence_Filename TEXT",
                          "Evidence_Hash_SHA2_256 TEXT"}));
    QCOMPARE(peek.columns("Domain"),
             QStringList({"ID INTEGER", "URL TEXT", "Whois_Record_Raw TEXT", "Whois_Record_Query_TimeStamp_UTC TEXT"}));
    // Names are compared exactly as stored, spelling included, so correcting a letter in a column
    // name is a change of the file format and fails here.
    QCOMPARE(peek.columns("History"), QStringList({"ID INTEGER", "User_Request_Url TEXT", "Domain_ID INTEGER",
                                                   "URL_ErrorCode INTEGER", "URL_ErrorCode_Descrption TEXT"}));
    // URL2, UA and UA2 stand last, the same place where evidenceTableMigration() expects them to
    // be added to an older table.
    QCOMPARE(peek.columns("Evidence"),
             QStringList({"ID INTEGER", "Evidence_ID TEXT", "Case_ID TEXT", "Acquisition_ID TEXT", "Event_ID INTEGER",
                          "TimeStamp_UTC INTEGER", "Type TEXT", "Description TEXT", "FileName TEXT", "FilePath TEXT",
                          "MD5 TEXT", "SHA2_256 TEXT", "SHA3_256 TEXT", "URL TEXT", "Image BLOB", "Parent_Type TEXT",
                          "URL2 TEXT", "UA TEXT", "UA2 TEXT"}));
    QCOMPARE(peek.columns("RequestResponse").size(), 13);
    QVERIFY(!peek.columns("RequestResponse").join(',').contains("Tab_ID"));
    // The declared type decides how SQLite stores a value: VideoFileSize is INTEGER and
    // PCAPFilesize is TEXT, so the same digits are kept as a number in one and as text in the
    // other.
    QCOMPARE(peek.columns("AcquisitionMeta"), QStringList({"ID INTEGER",
                                                           "AcquisitionID TEXT",
                                                           "AppVersion TEXT",
                                                           "AppName TEXT",
                                                           "Operator TEXT",
                                                           "CreationTime INTEGER",
                                                           "ClosureTime INTEGER",
                                                           "VideoFileName TEXT",
                                                           "VideoFileSize INTEGER",
                                                           "VideoDuration INTEGER",
                                                           "VideoSHA2_256 TEXT",
                                                           "VideoLog TEXT",
                                                           "PublicIP TEXT",
                                                           "Country TEXT",
                                                           "ProxyIP TEXT",
                                                           "DNSServer1 TEXT",
                                                           "DNSServer2 TEXT",
                                                           "PCAPFilename TEXT",
                                                           "PCAPFilesize TEXT",
                                                           "PCAPSha2_256 TEXT",
                                                           "TsharkVersion TEXT",
                                                           "TsharkExeSha2_256 TEXT",
                                                           "SSLKeysFile TEXT",
                                                           "SSLKeysFileFolder TEXT",
                                                           "SSLKeysFileSha2_256 TEXT",
                                                           "Name TEXT",
                                                           "Comment TEXT",
                                                           "UserAgent TEXT"}));
}

void TestAcquisitionDatabase::reopenKeepsRows()
{
    Event e(Enums::EventType::User, "first", Enums::EvidenceType::Unknown);
    m_db->AddChainOfCustody(&e);
    m_db->AddHistory(&e);
    // The old object is closed in a step of its own. A single reset(new ...) would build the new
    // database while the old one was still open, and that would not test a reopening.
    m_db.reset();
    m_db.reset(new AcquisitionDatabase(m_path, m_session->acquisitionId()));
    Peek peek(m_path);
    // One row each shows that opening an existing file neither recreates its tables nor adds rows.
    QCOMPARE(peek.rows("SELECT Event_Description FROM ChainOfCustody").size(), 1);
    QCOMPARE(peek.rows("SELECT * FROM History").size(), 1);
}

void TestAcquisitionDatabase::chainOfCustodyRows()
{
    const QString png = m_dir->filePath("E-20240102-030405678UTC-Screenshot.png");
    // A real file is needed because the row must carry its SHA-256 digest.
    QImage(4, 4, QImage::Format_RGB32).save(png);
    auto file = QSharedPointer<EvidenceFile>::create(png, m_dir->path(), Enums::EvidenceType::Screenshot,
                                                     "E-20240102-030405678UTC");
    Event withFile(Enums::EventType::Enviromental, "shot", "http://127.0.0.1:8080/a/b?c=1", "", "UA", "", file,
                   Enums::EvidenceType::Screenshot);
    QCOMPARE(withFile.domain, QString("127.0.0.1"));
    Event bare(Enums::EventType::Timestamp, "no file", "", "", "", "", Enums::EvidenceType::Unknown);
    QVERIFY(bare.domain.isEmpty() && bare.ip.isEmpty());
    m_db->AddChainOfCustody(&withFile);
    m_db->AddChainOfCustody(&bare);
    // AddChainOfCustody() writes the new row's ID back into the event. AddEvidence() later stores
    // that id as Event_ID, so the order of the two calls matters.
    QCOMPARE(withFile.id, 1);
    QCOMPARE(bare.id, 2);

    Peek peek(m_path);
    // Positions follow the table's column order: 0 is ID, 1 the time, 2 the type, 4 and 5 the two
    // addresses, 6 the URL, 7 the file and 8 its digest.
    const auto rows = peek.rows("SELECT * FROM ChainOfCustody ORDER BY ID");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0][1].toLongLong(), withFile.timeStamp.toMSecsSinceEpoch());
    // The event type is stored as the text of its enum name, spelled as in the code, and not as a
    // number.
    QCOMPARE(rows[0][2].toString(), QString("Enviromental"));
    QCOMPARE(rows[0][4].toString(), QString("127.0.0.1"));
    QCOMPARE(rows[0][5].toString(), QString(""));
    QCOMPARE(rows[0][6].toString(), QString("http://127.0.0.1:8080/a/b?c=1"));
    // The stored path is relative to the folder given to the EvidenceFile and begins with a slash.
    QCOMPARE(rows[0][7].toString(), QString("/E-20240102-030405678UTC-Screenshot.png"));
    QCOMPARE(rows[0][8].toString(), file->fileInfo()->hashInfo()->sha2_256());
    QCOMPARE(rows[1][2].toString(), QString("Timestamp"));
    // Both halves are needed: toString() on a NULL also gives an empty string, so isNull() is what
    // proves that an empty text was stored.
    QVERIFY(!rows[1][7].isNull() && rows[1][7].toString().isEmpty());
}

void TestAcquisitionDatabase::lastAndExist()
{
    QVERIFY(!m_db->GetLastEvent());
    Event a(Enums::EventType::User, "a", Enums::EvidenceType::Unknown);
    Event b(Enums::EventType::User, "b", Enums::EvidenceType::Unknown);
    // Two events made in the same millisecond would share a time stamp, and the test could not
    // tell which came back. The odd 1234 ms also shows that milliseconds survive storage.
    b.timeStamp = a.timeStamp.addMSecs(1234);
    m_db->AddChainOfCustody(&a);
    m_db->AddChainOfCustody(&b);
    const auto last = m_db->GetLastEvent();
    QVERIFY(last);
    QCOMPARE(last->timeStamp, b.timeStamp);
    QCOMPARE(last->timeStamp.timeSpec(), Qt::UTC);
    QCOMPARE(last->evidenceType, Enums::EvidenceType::Unknown);
    QCOMPARE(m_db->GetEvent("1")->timeStamp, a.timeStamp);
    // An id without a row and an id that is no number both give null, as does GetLastEvent() on
    // the empty table above.
    QVERIFY(!m_db->GetEvent("99"));
    QVERIFY(!m_db->GetEvent("x"));
}

// Each history row points to a domain row, which is looked up by host and added when absent. /a
// and /b share a host and so use row 1, while both events without a URL use row 2.
void TestAcquisitionDatabase::historyAndDomains()
{
    Event one(Enums::EventType::Browser, "", "http://127.0.0.1/a", "", "", "", Enums::EvidenceType::Unknown);
    Event two(Enums::EventType::Browser, "", "http://127.0.0.1/b", "", "", "", Enums::EvidenceType::Unknown);
    Event none(Enums::EventType::Browser, "", "", "", "", "", Enums::EvidenceType::Unknown);
    m_db->AddHistory(&one);
    m_db->AddHistory(&two);
    m_db->AddHistory(&none);
    m_db->AddHistory(&none); // the empty host is found again, not added anew
    Peek peek(m_path);
    QCOMPARE(peek.rows("SELECT URL FROM Domain ORDER BY ID"), QList<QVariantList>({{"127.0.0.1"}, {""}}));
    // The empty host must be stored as an empty text. In SQL, URL = NULL matches nothing, so a
    // NULL row would not be found again and each event without a URL would add another.
    QCOMPARE(peek.rows("SELECT ID FROM Domain WHERE URL IS NULL").size(), 0);
    const auto history = peek.rows("SELECT User_Request_Url, Domain_ID, URL_ErrorCode FROM History ORDER BY ID");
    QCOMPARE(history.size(), 4);
    QCOMPARE(history[3][1].toInt(), 2);
    QCOMPARE(history[0][1].toInt(), 1);
    QCOMPARE(history[1][1].toInt(), 1);
    QCOMPARE(history[2][0].toString(), QString(""));
    QCOMPARE(history[2][1].toInt(), 2);
    // No error code was given, and the column then holds NULL rather than 0, which would read as a
    // real value.
    QVERIFY(history[0][2].isNull());

    TableDomain domains;
    // Rows 1 and 2 are taken by the hosts above, so the first new name gets 3. Lookup respects
    // letter case: example.org becomes row 4, and the repeated Example.org finds 3 again.
    QCOMPARE(domains.Add("Example.org", m_db->connection()), 3);
    QCOMPARE(domains.Add("example.org", m_db->connection()), 4);
    QCOMPARE(domains.Add("Example.org", m_db->connection()), 3);
}

void TestAcquisitionDatabase::evidenceRows()
{
    // The upper-case suffix checks that the image bytes are stored whatever the letter case of the
    // file name.
    const QString png = m_dir->filePath("shot.PNG");
    QImage img(3, 2, QImage::Format_RGB32);
    // A plain colour in a lossless format can be checked exactly when the image is read back at
    // the end.
    img.fill(Qt::red);
    img.save(png, "PNG");
    const QString html = m_dir->filePath("page.html");
    QFile f(html);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html/>");
    f.close();

    auto shot = QSharedPointer<EvidenceFile>::create(png, m_dir->path(), Enums::EvidenceType::Screenshot,
                                                     "E-20240102-030405678UTC");
    auto page = QSharedPointer<EvidenceFile>::create(html, m_dir->path(), Enums::EvidenceType::PageSource,
                                                     "E-20240102-030405679UTC");
    // The file says Screenshot and the event says Pageshot on purpose. The row's Type comes from
    // the file and its Parent_Type from the event, and equal values would hide a swap.
    Event e1(Enums::EventType::User, "a shot", "http://127.0.0.1/x", "http://127.0.0.1/y", "ua1", "ua2", shot,
             Enums::EvidenceType::Pageshot);
    Event e2(Enums::EventType::User, "a page", page, Enums::EvidenceType::PageSource);
    // Only e1 goes through the chain of custody first, so its row id is known when the evidence
    // row is written.
    m_db->AddChainOfCustody(&e1);
    m_db->AddEvidence(&e1, m_session);
    m_db->AddEvidence(&e2, m_session);

    Peek peek(m_path);
    const auto rows = peek.rows(
        "SELECT Evidence_ID, Case_ID, Acquisition_ID, Event_ID, Type, Description, FileName, FilePath, "
        "MD5, SHA2_256, SHA3_256, URL, Image, Parent_Type, URL2, UA, UA2, TimeStamp_UTC FROM Evidence ORDER BY ID");
    QCOMPARE(rows.size(), 2);
    const QVariantList& r = rows[0];
    QCOMPARE(r[0].toString(), QString("E-20240102-030405678UTC"));
    QCOMPARE(r[1].toString(), m_session->caseId());
    QCOMPARE(r[2].toString(), m_session->acquisitionId());
    QCOMPARE(r[3].toInt(), e1.id);
    QCOMPARE(r[4].toString(), QString("Screenshot"));
    QCOMPARE(r[5].toString(), QString("a shot"));
    QCOMPARE(r[6].toString(), QString("shot.PNG"));
    QCOMPARE(r[7].toString(), QString("/shot.PNG"));
    QCOMPARE(r[8].toString(), shot->fileInfo()->hashInfo()->md5());
    QCOMPARE(r[9].toString(), shot->fileInfo()->hashInfo()->sha2_256());
    QCOMPARE(r[10].toString(), shot->fileInfo()->hashInfo()->sha3_256());
    QFile pngFile(png);
    QVERIFY(pngFile.open(QIODevice::ReadOnly));
    // The column holds the file's bytes unchanged, not the picture encoded anew.
    QCOMPARE(r[12].toByteArray(), pngFile.readAll());
    QCOMPARE(r[13].toString(), QString("Pageshot"));
    QCOMPARE(r[14].toString(), QString("http://127.0.0.1/y"));
    QCOMPARE(r[15].toString(), QString("ua1"));
    QCOMPARE(r[16].toString(), QString("ua2"));
    QCOMPARE(r[17].toLongLong(), e1.timeStamp.toMSecsSinceEpoch());
    QCOMPARE(rows[1][12].toString(), QString(""));

    // A recorded path answers with the stored digests, even after the file changed.
    QFile changed(html);
    QVERIFY(changed.open(QIODevice::Append));
    changed.write("more");
    changed.close();
    // The probe has no evidence id and an unknown type, so the path is what it can be recognised
    // by. The id, event id and digests of the answer come from the row.
    auto probe = QSharedPointer<EvidenceFile>::create(html, m_dir->path(), Enums::EvidenceType::Unknown, "");
    const auto found = m_db->EvidenceExist(probe);
    QVERIFY(found);
    QCOMPARE(found->Uid, QString("E-20240102-030405679UTC"));
    QCOMPARE(found->EventId, QString::number(e2.id));
    QCOMPARE(found->fileInfo()->hashInfo()->md5(), page->fileInfo()->hashInfo()->md5());
    auto unknown = QSharedPointer<EvidenceFile>::create(m_dir->filePath("never.txt"), m_dir->path(),
                                                        Enums::EvidenceType::Unknown, "");
    // A path that was not recorded gives null; the file need not exist for the question to be
    // asked.
    QVERIFY(!m_db->EvidenceExist(unknown));

    // Reading back: images only on demand, Base64 of their PNG form.
    Acquisition acquisition;
    QSharedPointer<Storage> storage(new Storage(m_session.data(), m_dir->path(), false));
    // Two rows are stored but one is returned, because false leaves out the PageSource row.
    m_db->GetEvidences(&acquisition, storage, false);
    QCOMPARE(acquisition.evidences().size(), 1);
    auto* evidence = qobject_cast<Evidence*>(acquisition.evidences().first());
    QCOMPARE(evidence->type(), QString("Screenshot"));
    QCOMPARE(evidence->domain(), QString("127.0.0.1"));
    // The spy is set before the first access. image() loads the picture and signals once, and
    // imageBase64() then uses what is loaded, so the count stays at 1.
    QSignalSpy loaded(evidence, &Evidence::imageChanged);
    QCOMPARE(evidence->image().size(), QSize(3, 2));
    QVERIFY(!evidence->imageBase64().isEmpty());
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(QImage::fromData(QByteArray::fromBase64(evidence->imageBase64().toLatin1())).pixelColor(0, 0),
             QColor(Qt::red));

    // Read through the acquisition's own database, which it then reopens:
    // the record outlives the connection it was read through.
    Acquisition reopened;
    reopened.openDb(m_path);
    reopened.database()->GetEvidences(&reopened, storage, false);
    auto* kept = qobject_cast<Evidence*>(reopened.evidences().first());
    // Nothing has asked for the image of kept yet, so its loading starts after the database it
    // came from has been replaced.
    reopened.openDb(m_path);
    QVERIFY(!kept->imageBase64().isEmpty());
    QCOMPARE(kept->image().size(), QSize(3, 2));
}

// A file with an older, shorter Evidence table must gain the columns it lacks for URL2, UA and UA2
// when it is opened.
void TestAcquisitionDatabase::evidenceTableMigration()
{
    // The database is closed before its file is removed, so that the next steps work on a truly
    // new file.
    m_db.reset();
    QFile::remove(m_path);
    {
        // The block closes this connection before the database opens the file. rows() serves here
        // just to run the statement.
        Peek raw(m_path);
        raw.rows("CREATE TABLE `Evidence` (`ID` INTEGER PRIMARY KEY, `Evidence_ID` text, `Type` text)");
    }
    m_db.reset(new AcquisitionDatabase(m_path, m_session->acquisitionId()));
    Peek peek(m_path);
    // Only the three later columns are added, and at the end. Others that the hand-made table
    // lacks, such as Case_ID, are not filled in.
    QCOMPARE(peek.columns("Evidence"),
             QStringList({"ID INTEGER", "Evidence_ID TEXT", "Type TEXT", "URL2 TEXT", "UA TEXT", "UA2 TEXT"}));
}

void TestAcquisitionDatabase::requestResponseRow()
{
    RequestResponse exchange(7, "req headers", "Document", "link", "GET", "http://127.0.0.1/x", "", "", nullptr);
    m_db->AddRequestResponse(&exchange);
    Peek peek(m_path);
    const auto rows = peek.rows("SELECT Request_Id, Request_Url, Request_Request_Method FROM RequestResponse");
    // SQLite hands back a 64-bit integer while the expected list holds an int; QVariant compares
    // numbers by value, so 7 equals 7.
    QCOMPARE(rows, QList<QVariantList>({{7, "http://127.0.0.1/x", "GET"}}));
}

void TestAcquisitionDatabase::metadataRowNeverLostOrDoubled()
{
    TableAcquisitionMeta meta;
    QSqlDatabase& db = m_db->connection();
    const QString id = m_session->acquisitionId();
    // Without a row the duration reads as 0, not as an error.
    QCOMPARE(meta.GetVideoDuration(id, db), 0u);

    // Metadata stored before any duration creates the row.
    QMap<QString, QString> map{{"AcquisitionID", id}, {"Operator", "Jane Roe"}, {"CreationTime", "1700000000000"}};
    meta.Add(map, db);
    m_db->AddVideoDuration(m_session, 5000);
    // The second duration replaces the first: the result is 7000 and not the sum of 12000.
    m_db->AddVideoDuration(m_session, 7000);
    QCOMPARE(meta.GetVideoDuration(id, db), 7000u);
    map["Operator"] = "John Doe";
    // This map has no duration, so a write that replaced the whole row would lose the 7000 stored
    // just before. The checks below want the new operator and the old duration in one single row.
    meta.Add(map, db);

    Peek peek(m_path);
    const auto rows =
        peek.rows("SELECT AcquisitionID, Operator, CreationTime, VideoDuration, VideoFileName FROM AcquisitionMeta");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][1].toString(), QString("John Doe"));
    QCOMPARE(rows[0][2].typeId(), QMetaType::LongLong); // stored as a number by the column's affinity
    QCOMPARE(rows[0][3].toInt(), 7000);
    // A column for which no value was given stays NULL.
    QVERIFY(rows[0][4].isNull());
}

void TestAcquisitionDatabase::twoDatabasesOfOneAcquisitionBothWork()
{
    // Listing a case opens the same acquisition again under the same name.
    auto second = QSharedPointer<AcquisitionDatabase>(new AcquisitionDatabase(m_path, m_session->acquisitionId()));
    // Closing the second object must not take away the connection the first one still uses, which
    // is what would happen if both shared one by name.
    second.reset();
    Event e(Enums::EventType::User, "after the other closed", Enums::EvidenceType::Unknown);
    m_db->AddChainOfCustody(&e);
    QCOMPARE(e.id, 1);
    auto third = QSharedPointer<AcquisitionDatabase>(new AcquisitionDatabase(m_path, m_session->acquisitionId()));
    Event f(Enums::EventType::User, "while the other is open", Enums::EvidenceType::Unknown);
    m_db->AddChainOfCustody(&f);
    QCOMPARE(f.id, 2);
    // The row written through m_db is seen at once through the other object, as both work on the
    // same file.
    QCOMPARE(third->GetLastEvent()->timeStamp, f.timeStamp);
}

void TestAcquisitionDatabase::fileIsTheUsersAlone()
{
    // It keeps captured cookies and authorisations.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    // Without this check a missing file would pass, since it reports no permissions at all.
    QVERIFY(QFileInfo::exists(m_path));
    QCOMPARE(QFile::permissions(m_path) & others, QFile::Permissions());
}

QTEST_GUILESS_MAIN(TestAcquisitionDatabase)
#include "tst_acquisitiondatabase.moc"
