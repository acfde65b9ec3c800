// The PDF acquisition report read back with poppler, and the case and
// evidence reports rendered by a loopback report service.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <sys/stat.h>

#include "acquisition.h"
#include "case.h"
#include "evidence.h"
#include "fileinfo.h"
#include "report.h"
#include "servicesprocess.h"
#include "sessioninfo.h"
#include "standinhttpserver.h"
#include "storage.h"
#include "systemvars.h"
#include "evidencetestfiles.h"
#include "testenv.h"

using namespace evidencetest;

namespace {
// 64 digits in two different halves of 32, so that each half can be searched for by itself where
// the report breaks the hash in two.
const QString Sha = QStringLiteral("0123456789abcdef0123456789abcdefFEDCBA9876543210fedcba9876543210");
// It starts with the PDF signature but has no pages, so it serves for comparing stored bytes and
// not for pdfinfo.
const QByteArray TinyPdf = "%PDF-1.4\n% rendered by the test service\n";

// Returns standard output only. A program that is missing or fails typically gives an empty
// string, which then fails the caller's search for text.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from pdfinfo's "Pages:" line; the label is 6 characters long, hence mid(6).
// Returns -1 when there is no such line, for example for a file that is not a readable PDF.
int pages(const QString& pdf)
{
    const QString info = run("pdfinfo", {pdf});
    for (const QString& line : info.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// Makes a file record with fixed values, which the tests expect in reports and request bodies:
// 1234 bytes, created 2024-01-02 03:04:05.678 UTC. The parent is handed on to FileInfo, and
// callers never delete the record themselves.
FileInfo* record(QObject* parent, const QString& name, const QString& sha, const QString& md5 = "md5value")
{
    auto* f = new FileInfo(parent);
    f->setFileName(name);
    f->setSize(1234);
    f->setBirthTimeUTC(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
    f->hashInfo()->setSha2_256(sha);
    f->hashInfo()->setMd5(md5);
    f->hashInfo()->setSha3_256("sha3value");
    return f;
}
} // namespace

// The tests share one server and the global SystemVars. init() puts the values that tests change
// back to their defaults before each test and each data row, so a test may alter the service
// address, the reply or the time limit without undoing it.
class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void pageCount_data();
    void pageCount();
    void reportTexts();
    void firstPagePicture();
    void caseBody();
    void evidenceBody_data();
    void evidenceBody();
    void serviceStoresPdf();
    void serviceFailureNeverBecomesThePdf_data();
    void serviceFailureNeverBecomesThePdf();
    void tokenNotSentInTheClear();
    void againstStandInServices();

private:
    Acquisition* makeAcquisition(int archives);

    TestEnv m_env;
    // One folder for the whole run: a file written by one test or data row is still there for the
    // next.
    QTemporaryDir m_dir;
    QScopedPointer<SessionInfo> m_session;
    // Parent of the acquisitions, cases and records of a test; replacing it in init() releases
    // those of the test before.
    QScopedPointer<QObject> m_owner;
    StandInHttpServer m_server;
    StandInResponse m_next;
};

void TestReport::initTestCase()
{
    QVERIFY(m_server.listen());
    // The route reads m_next when a request arrives, so a test changes the answer just by
    // assigning to it.
    m_server.route("/render", [this](const StandInRequest&) { return m_next; });
    // A small blue logo, as the domain information carries it.
    QImage logo(64, 64, QImage::Format_RGB32);
    // firstPagePicture() looks for this colour in the rendered page, so the two places have to be
    // changed together.
    logo.fill(QColor(30, 90, 160));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    SystemVars::GetInstance()->appLogo.data = QString::fromLatin1(png.toBase64());
    SystemVars::GetInstance()->wwwPage = "https://www.example.org";
    SystemVars::GetInstance()->appTitle = "Zarvo";
    SystemVars::GetInstance()->reportsUrl = "https://reports.example.org/view/";
}

void TestReport::init()
{
    m_session.reset(new SessionInfo("2.1.0.6", "2023.07.02"));
    m_session->setCaseId("C-20240102-030405678UTC");
    m_session->setAcquisitionId("A-20240102-030405678UTC");
    m_session->setEvidenceId("E-20240102-030405678UTC");
    m_session->setUserEmail("inv@example.com");
    m_session->setToken("t0ken-value");
    m_owner.reset(new QObject);
    m_server.clearRequests();
    m_next = StandInResponse::bytes(TinyPdf, "application/pdf");
    // evidenceBody() overwrites this for each row.
    SystemVars::GetInstance()->appType = Enums::ZarvoBrowser;
    SystemVars::GetInstance()->caseReportCreationUrl = m_server.baseUrl() + "/render";
    SystemVars::GetInstance()->evidenceReportCreationUrl = m_server.baseUrl() + "/render";
    // A static limit shared by all Report objects. serviceFailureNeverBecomesThePdf() lowers it to
    // 700 ms, which would otherwise stay in force for later tests.
    Report::timeoutMs = 60000;
}

// Builds an acquisition with the given number of evidence archives, each with a picture of its
// own. Zero is allowed and leaves both lists empty. The values are chosen in code so that the
// printed text is known beforehand; reportTexts() repeats them.
Acquisition* TestReport::makeAcquisition(int archives)
{
    auto* a = new Acquisition(m_owner.data());
    a->setName("Night shift");
    a->setComment("follow-up");
    a->setStartedAt(QDateTime(QDate(2024, 1, 2), QTime(1, 0), Qt::UTC));
    // 25 hours and 61 seconds are printed as 25:01:01: the hours run on past 24 instead of turning
    // into days.
    a->setEndedAt(a->startedAt().addSecs(25 * 3600 + 61));
    a->setArchive(record(a, "A-20240102-030405678UTC-archive.zip", Sha));
    a->setDoVideoRecording(false);
    // A reference, so the assignments below change the acquisition's own metadata.
    auto& meta = a->metadata();
    meta["AppName"] = "Zarvo Forensics";
    meta["Operator"] = "Jane Roe";
    meta["AppVersion"] = "2.1.0.6";
    // Text that is no number counts as 0 milliseconds and is printed as 1970-01-01 00:00:00.000
    // UTC.
    meta["CreationTime"] = "not a number";
    // Milliseconds since 1970, printed as 2024-01-02 03:04:05.678 UTC.
    meta["ClosureTime"] = "1704164645678";
    // 1 h 23 min 45 s is 5025 s, stored as 5025000 ms and printed as 01:23:45.
    meta["VideoDuration"] = QString::number((1 * 3600 + 23 * 60 + 45) * 1000);
    meta["PublicIP"] = "2001:db8::7";
    meta["TsharkVersion"] = "TShark (Wireshark) 4.0.17";
    QImage shot(200, 100, QImage::Format_RGB32);
    shot.fill(Qt::darkGreen);
    for (int i = 1; i <= archives; ++i) {
        auto* e = new Evidence(a);
        // The counter is padded to two digits, so the first id is E-20240102-030405601UTC and the
        // time part keeps its nine digits.
        e->setUid(QStringLiteral("E-20240102-0304056%1UTC").arg(i, 2, 10, QLatin1Char('0')));
        e->setType("Archive");
        e->setParentType(i == 1 ? "Screenshot" : "PageSource");
        e->setURL(QStringLiteral("https://site%1.example/page").arg(i));
        e->setUA("UA-left");
        // Only the second evidence has a right-hand page. The report then labels its addresses URL
        // Left and URL Right, where the others have a plain URL.
        if (i == 2) {
            e->setURL2("https://right.example/");
            e->setUA2("UA-right");
        }
        e->setArchive(record(e, QStringLiteral("evidence-%1.zip").arg(i), Sha));
        a->addEvidenceArchive(e);
        // The picture is a separate evidence whose uid is that of the archive in lower case, so
        // pairing the two by uid has to ignore case.
        auto* s = new Evidence(a);
        s->setUid(e->uid().toLower());
        s->setType(i == 1 ? "Screenshot" : "Pageshot");
        s->setImage(shot);
        a->addEvidence(s);
    }
    return a;
}

// Two fixed pages are followed by evidence pages with two entries each, and there is at least one
// such page even without evidence. Five archives need three of them, so 2 + 3 = 5 pages; none, one
// and two all give 3.
void TestReport::pageCount_data()
{
    QTest::addColumn<int>("archives");
    QTest::addColumn<int>("pageCount");
    QTest::newRow("none") << 0 << 3;
    QTest::newRow("one") << 1 << 3;
    QTest::newRow("two") << 2 << 3;
    QTest::newRow("three") << 3 << 4;
    QTest::newRow("five") << 5 << 5;
}

void TestReport::pageCount()
{
    QFETCH(int, archives);
    QFETCH(int, pageCount);
    Acquisition* a = makeAcquisition(archives);
    const QString pdf = m_dir.filePath(QStringLiteral("r%1.pdf").arg(archives));
    Report report(nullptr, m_session.data());
    // With umask 022 a file created in the ordinary way would be readable by group and others
    // (0644). The permission check below therefore passes only if the report restricts the file
    // itself.
    const mode_t umaskBefore = ::umask(022);
    QVERIFY(report.CreateAcquisitionReport(pdf, a));
    ::umask(umaskBefore);
    QCOMPARE(pages(pdf), pageCount);
    // It names the case and its evidence: only the owner may read it.
    QCOMPARE(QFileInfo(pdf).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Only the last page is read: the footer there has to give the total, and the evidence heading
    // has to be present even when the list is empty.
    const QString last =
        run("pdftotext", {"-f", QString::number(pageCount), "-l", QString::number(pageCount), pdf, "-"});
    // arg() replaces both occurrences of %1, giving for example "Page 4 of 4".
    QVERIFY2(last.contains(QStringLiteral("Page %1 of %1").arg(pageCount)), qPrintable(last));
    QVERIFY(last.contains("LIST OF EVIDENCE PART OF THIS ACQUISITION SESSION:"));
}

void TestReport::reportTexts()
{
    Acquisition* a = makeAcquisition(3);
    const QString pdf = m_dir.filePath("texts.pdf");
    Report report(nullptr, m_session.data());
    QVERIFY(report.CreateAcquisitionReport(pdf, a));
    QString page1 = run("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
    for (const QString& expected :
         {QStringLiteral("Acquisition Report"), QStringLiteral("Zarvo Forensics"),
          QStringLiteral("https://www.example.org"), QStringLiteral("PARENTS DETAILS"),
          QStringLiteral("C-20240102-030405678UTC"), QStringLiteral("A-20240102-030405678UTC"),
          QStringLiteral("Night shift"), QStringLiteral("1970-01-01 00:00:00.000 UTC"),
          QStringLiteral("2024-01-02 03:04:05.678 UTC"), QStringLiteral("25:01:01"), QStringLiteral("Jane Roe"),
          QStringLiteral("A-20240102-030405678UTC-archive.zip"), QStringLiteral("2024-01-02 03:04:05.678"),
          QStringLiteral("md5value"), QStringLiteral("sha3value"), QStringLiteral("Page 1 of 4")})
        QVERIFY2(page1.contains(expected), qPrintable(expected + " missing from:\n" + page1));
    // The long hash may be wrapped, so breaks and spaces are dropped before the search. This
    // alters page1 and must stay after the loop, whose expected texts contain spaces.
    QVERIFY(page1.remove('\n').remove(' ').contains(Sha));

    const QString page2 = run("pdftotext", {"-f", "2", "-l", "2", pdf, "-"});
    for (const QString& expected : {QStringLiteral("Video for this acquisition is was disabled"),
                                    QStringLiteral("01:23:45"), QStringLiteral("2001:db8::7"),
                                    QStringLiteral("TShark (Wireshark) 4.0.17"), QStringLiteral("SSL/TLS Keys File:")})
        QVERIFY2(page2.contains(expected), qPrintable(expected + " missing from:\n" + page2));

    // The -layout option keeps the columns of the page, so a label and its value stay on one line
    // and can be searched for together.
    const QString page3 = run("pdftotext", {"-f", "3", "-l", "3", "-layout", pdf, "-"});
    QVERIFY(page3.contains("0123456789abcdef0123456789abcdef"));
    QVERIFY(page3.contains("FEDCBA9876543210fedcba9876543210"));
    QVERIFY(page3.contains("URL:https://site1.example/page"));
    QVERIFY(page3.contains("URL Left:https://site2.example/page"));
    QVERIFY(page3.contains("UA Right:UA-right"));
    QVERIFY(page3.contains("evidence-2.zip"));
    // With two evidences to a page, the third one opens page 4.
    const QString page4 = run("pdftotext", {"-f", "4", "-l", "4", pdf, "-"});
    QVERIFY(page4.contains("evidence-3.zip"));
    QVERIFY(page4.contains("\n3\n") || page4.contains("3\n"));
}

void TestReport::firstPagePicture()
{
    Acquisition* a = makeAcquisition(1);
    const QString pdf = m_dir.filePath("picture.pdf");
    Report report(nullptr, m_session.data());
    QVERIFY(report.CreateAcquisitionReport(pdf, a));
    // At 40 dots per inch the pictures stay small but large enough for sampling colours. pdftoppm
    // pads page numbers to the width of the page count, and with three pages the names are
    // page-1.png to page-3.png.
    run("pdftoppm", {"-png", "-r", "40", "-f", "1", "-l", "3", pdf, m_dir.filePath("page")});
    // Setting ZARVO_KEEP_REPORT to a path prefix keeps two of the pictures for viewing. The comma
    // joins both copies into one statement, so both depend on the condition.
    if (qEnvironmentVariableIsSet("ZARVO_KEEP_REPORT"))
        QFile::copy(m_dir.filePath("page-1.png"), qEnvironmentVariable("ZARVO_KEEP_REPORT") + "-1.png"),
            QFile::copy(m_dir.filePath("page-3.png"), qEnvironmentVariable("ZARVO_KEEP_REPORT") + "-3.png");
    const QImage first(m_dir.filePath("page-1.png"));
    QVERIFY(!first.isNull());
    QVERIFY(first.width() < first.height());
    // The logo sits in the top-left corner; a section bar is dark blue.
    const QColor logo = first.pixelColor(int(first.width() * 900.0 / 9921), int(first.height() * 900.0 / 14031));
    // The sampled point lies about 9 % of the width from the left and 6 % of the height from the
    // top. The margin of 20 allows for the change of colours through scaling.
    QVERIFY2(qAbs(logo.red() - 30) < 20 && qAbs(logo.blue() - 160) < 20, qPrintable(logo.name()));
    bool darkBar = false;
    // Walks down the middle column until a pixel close to (0, 32, 96) turns up, so the exact
    // height of the bar does not matter.
    for (int y = 0; y < first.height() && !darkBar; ++y) {
        const QColor c = first.pixelColor(first.width() / 2, y);
        darkBar = c.red() < 15 && qAbs(c.green() - 32) < 15 && qAbs(c.blue() - 96) < 15;
    }
    QVERIFY(darkBar);
    // The screenshot is drawn on the evidence page.
    const QImage third(m_dir.filePath("page-3.png"));
    bool green = false;
    // The same walk on page 3, now for Qt::darkGreen, which is (0, 128, 0), the fill of the
    // pictures from makeAcquisition().
    for (int y = 0; y < third.height() && !green; ++y) {
        const QColor c = third.pixelColor(third.width() / 2, y);
        green = c.red() < 30 && qAbs(c.green() - 128) < 30 && c.blue() < 30;
    }
    QVERIFY(green);
}

void TestReport::caseBody()
{
    Case c(m_owner.data());
    c.setOwner("jane");
    c.setArchive(record(&c, "C-archive.zip", Sha, "cafe"));
    c.setClosureDate(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    // Acquisition n gets n - 1 evidences, so the three have 0, 1 and 2. This covers an empty list
    // and makes the numbers of acquisition and evidence differ.
    for (int n = 1; n <= 3; ++n) {
        auto* a = new Acquisition(&c);
        a->setArchive(record(a, QStringLiteral("A%1.zip").arg(n), QStringLiteral("sha-a%1").arg(n)));
        for (int m = 1; m < n; ++m) {
            auto* e = new Evidence(a);
            e->setArchive(record(e, QStringLiteral("E%1.%2.zip").arg(n).arg(m), "sha-e"));
            a->addEvidenceArchive(e);
        }
        c.AddAcquisition(a);
    }
    Report report(nullptr, m_session.data());
    const QJsonObject body = QJsonDocument::fromJson(report.caseReportBody(&c)).object();
    QCOMPARE(body["caseId"].toString(), c.internalId());
    // The address is reportsUrl followed by the MD5 of the case archive, set to "cafe" above.
    QCOMPARE(body["url"].toString(), QString("https://reports.example.org/view/cafe"));
    QCOMPARE(body["tosaveinthecloud"].toBool(), false);
    QCOMPARE(body["closureTime"].toString(), QString("2024-05-06 07:08:09.000 UTC"));
    QCOMPARE(body["norvalinVersion"].toString(), QString("2.1.0.6"));
    // The case body writes this date with "UTC" at the end; the evidence body writes the same
    // field without it, as evidenceBody() checks.
    QCOMPARE(body["packageDetail"].toObject()["creationDate"].toString(), QString("2024-01-02 03:04:05.678 UTC"));
    QCOMPARE(body["packageDetail"].toObject()["fileSizeBytes"].toString(), QString("1234"));
    const QJsonArray acquisitions = body["acquisitions"].toArray();
    QCOMPARE(acquisitions.size(), 3);
    QCOMPARE(acquisitions[0].toObject()["evidences"].toArray().size(), 0);
    QCOMPARE(acquisitions[2].toObject()["sha256Hash"].toString(), QString("sha-a3"));
    // Array positions count from 0 and the printed numbers from 1, so evidence [1] of acquisition
    // [2] is number 3.2.
    const QJsonObject second = acquisitions[2].toObject()["evidences"].toArray()[1].toObject();
    QCOMPARE(second["number"].toString(), QString("3.2"));
    QCOMPARE(second["name"].toString(), QString("E3.2.zip"));

    // This case has no archive. serviceStoresPdf() sets nothing but an archive and gets its
    // report, so neither a closure date nor acquisitions are required. The refusal comes before
    // anything is sent.
    Case open(m_owner.data());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Report::CreateCaseReport refused"));
    QVERIFY(!report.CreateCaseReport(m_dir.filePath("open.pdf"), m_dir.filePath("open.json"), &open));
    QCOMPARE(m_server.requests().size(), 0);
}

// The rows cover the three things derived from the input: the description from the evidence type,
// the name of the version field from the application, and the time stamp from the evidence id. The
// enums travel as int and are cast back in the test.
void TestReport::evidenceBody_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("appType");
    QTest::addColumn<QString>("evidenceId");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("versionKey");
    QTest::addColumn<QString>("timestamp");
    const QString id = "E-20240102-030405678UTC";
    QTest::newRow("screenshot")
        << int(Enums::EvidenceType::Screenshot) << int(Enums::ZarvoBrowser) << id
        << "The evidence contains a screenshot of the visible content taken by the user using Zarvo Browser"
        << "gadrellVersion"
        << "2024-01-02 03:04:05.678 UTC";
    QTest::newRow("full page source")
        << int(Enums::EvidenceType::AutoScrollPageSource) << int(Enums::Norvalin) << id
        << "The evidence contains the source code extracted from the page loaded inside the Zarvo Browser Tab."
        << "norvalinVersion"
        << "2024-01-02 03:04:05.678 UTC";
    // A type without a description of its own gets "Unknown" instead of an empty text.
    QTest::newRow("log") << int(Enums::EvidenceType::Log) << int(Enums::Gadrell) << id << "Unknown"
                         << "gadrellVersion"
                         << "2024-01-02 03:04:05.678 UTC";
    // The time is read from the digits of the id. When they do not fit the pattern, the date part
    // is empty and only the " UTC" at the end is left.
    QTest::newRow("malformed id") << int(Enums::EvidenceType::Unknown) << int(Enums::ZarvoBrowser) << "E-2024"
                                  << "Unknown"
                                  << "gadrellVersion"
                                  << " UTC";
    // The id must match from its first character: a valid id further inside the text does not
    // count.
    QTest::newRow("prefix inside the id")
        << int(Enums::EvidenceType::Unknown) << int(Enums::ZarvoBrowser) << "X-E-20240102-030405678UTC"
        << "Unknown"
        << "gadrellVersion"
        << " UTC";
}

void TestReport::evidenceBody()
{
    QFETCH(int, type);
    QFETCH(int, appType);
    QFETCH(QString, evidenceId);
    QFETCH(QString, description);
    QFETCH(QString, versionKey);
    QFETCH(QString, timestamp);
    SystemVars::GetInstance()->appType = Enums::AppTypes(appType);
    m_session->setEvidenceId(evidenceId);
    FileInfo* file = record(m_owner.data(), "E-1.zip", Sha, "");
    Report report(nullptr, m_session.data());
    const QJsonObject body =
        QJsonDocument::fromJson(report.evidenceReportBody(Enums::EvidenceType(type), file, true)).object();
    QCOMPARE(body["url"].toString(), QString("https://reports.example.org/view/"));
    QCOMPARE(body["parentCaseId"].toString(), m_session->caseId());
    QCOMPARE(body["parentAcquisitionId"].toString(), m_session->acquisitionId());
    QCOMPARE(body["tosaveinthecloud"].toBool(), true);
    QCOMPARE(body["packageDetail"].toObject()["creationDate"].toString(), QString("2024-01-02 03:04:05.678"));
    const QJsonObject summary = body["evidenceSummary"].toObject();
    QCOMPARE(summary["description"].toString(), description);
    QCOMPARE(summary[versionKey].toString(), QString("2.1.0.6"));
    QCOMPARE(summary["timestamp"].toString(), timestamp);
    QCOMPARE(summary["owner"].toString(), QString("inv@example.com"));
    QCOMPARE(summary["type"].toString(), Enums::keyName(Enums::EvidenceType(type)));
}

void TestReport::serviceStoresPdf()
{
    Case c(m_owner.data());
    c.setArchive(record(&c, "C.zip", Sha));
    Report report(nullptr, m_session.data());
    const QString pdf = m_dir.filePath("case.pdf");
    const QString json = m_dir.filePath("case.json");
    QVERIFY(report.CreateCaseReport(pdf, json, &c));
    QCOMPARE(readAll(pdf), TinyPdf);
    // The JSON file keeps exactly what was sent. The comparison also needs caseReportBody() to
    // give the same bytes each time it is called for an unchanged case.
    QCOMPARE(readAll(json), report.caseReportBody(&c));
    QCOMPARE(m_server.requests().size(), 1);
    const StandInRequest& r = m_server.requests().first();
    QCOMPARE(r.method, QByteArray("GET"));
    // The body travels in a header of a GET request. Base64 keeps it on one line of plain ASCII,
    // whatever the JSON contains.
    QCOMPARE(QByteArray::fromBase64(r.header("json")), report.caseReportBody(&c));
    // The token goes out over plain http here because the server is on the loopback address;
    // tokenNotSentInTheClear() covers hosts where that is refused.
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer t0ken-value"));
}

void TestReport::serviceFailureNeverBecomesThePdf_data()
{
    // A numeric mode is used as the HTTP status of a JSON reply; the other words select a case in
    // the test.
    QTest::addColumn<QString>("mode");
    QTest::newRow("refused") << "401";
    QTest::newRow("server error") << "500";
    QTest::newRow("not a pdf") << "html";
    QTest::newRow("no answer") << "hang";
    QTest::newRow("unreachable") << "down";
}

void TestReport::serviceFailureNeverBecomesThePdf()
{
    QFETCH(QString, mode);
    const QString pdf = m_dir.filePath("keep.pdf");
    const QString json = m_dir.filePath("keep.json");
    // The folder is shared by all rows, so a JSON file left by the row before would satisfy the
    // last check even if nothing had been written this time.
    QFile::remove(json);
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An earlier report with its own ending, so that replacing or truncating it would be noticed.
    // It is closed before the call so that the bytes are on disk.
    old.write(TinyPdf + "earlier");
    old.close();
    if (mode == "hang")
        m_next = StandInResponse::never();
    else if (mode == "html")
        m_next = StandInResponse::bytes("<html>login</html>", "text/html");
    else if (mode == "down")
        SystemVars::GetInstance()->evidenceReportCreationUrl = "http://127.0.0.1:1/render";
    else
        m_next = StandInResponse::json(R"({"message":"Unauthorized"})", mode.toInt());
    // Short, because the "hang" row ends only when this limit is reached.
    Report::timeoutMs = 700;
    FileInfo* file = record(m_owner.data(), "E.zip", Sha);
    Report report(nullptr, m_session.data());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Report::generateInCloud failed"));
    QVERIFY(!report.CreateEvidenceReport(pdf, json, Enums::EvidenceType::Screenshot, "ignored", file, false));
    QCOMPARE(readAll(pdf), TinyPdf + "earlier");
    // The request body is saved even though the service gave no report.
    QVERIFY(!readAll(json).isEmpty());
}

void TestReport::tokenNotSentInTheClear()
{
    // Neither in the clear nor to an https host outside the configured domain.
    SystemVars* vars = SystemVars::GetInstance();
    // init() does not restore the domain, so it is saved here and put back at the end.
    const QString domain = vars->domain;
    vars->domain = "zarvo.test";
    // The first address is inside the domain but not encrypted, the second is encrypted but
    // outside the domain. Each breaks one condition only, so both have to be enforced.
    for (const char* url : {"http://reports.zarvo.test/render", "https://reports.example.invalid/render"}) {
        vars->evidenceReportCreationUrl = url;
        Report report(nullptr, m_session.data());
        // After the host the pattern allows only ": not an ", so the message must not repeat the
        // path of the address. Two warnings are expected for each address: the refusal, then the
        // general failure.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Report::generateInCloud refused [^:]*://[^/]*: not an "));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Report::generateInCloud failed"));
        QVERIFY(!report.CreateEvidenceReport(m_dir.filePath("x.pdf"), m_dir.filePath("x.json"),
                                             Enums::EvidenceType::Screenshot, "", record(m_owner.data(), "E.zip", Sha),
                                             false));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("x.pdf")));
    }
    vars->domain = domain;
}

// Repeats the success and failure cases against services run by ServicesProcess instead of the
// server inside this test.
void TestReport::againstStandInServices()
{
    ServicesProcess services;
    QVERIFY2(services.start(), qPrintable(services.error()));
    // Replaces the address set by init(), which leads to the server inside this test.
    SystemVars::GetInstance()->evidenceReportCreationUrl = services.url("/reports/evidence");
    const QString pdf = m_dir.filePath("service.pdf");
    Report report(nullptr, m_session.data());
    QVERIFY(report.CreateEvidenceReport(pdf, m_dir.filePath("service.json"), Enums::EvidenceType::Screenshot, "",
                                        record(m_owner.data(), "E.zip", Sha), true));
    QCOMPARE(pages(pdf), 1);
    QVERIFY(run("pdftotext", {pdf, "-"}).contains("evidence report E-20240102-030405678UTC"));
    QCOMPARE(services.logEntries("reports").size(), 1);

    // From here on the service answers with an error, so the second call has to fail.
    QVERIFY(services.set("reports", "error"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Report::generateInCloud failed"));
    QVERIFY(!report.CreateEvidenceReport(pdf, m_dir.filePath("service.json"), Enums::EvidenceType::Screenshot, "",
                                         record(m_owner.data(), "E.zip", Sha), true));
    // The report from the first call is still there and readable after the failed second one.
    QCOMPARE(pages(pdf), 1);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
