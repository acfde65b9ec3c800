// Every request that carries a key, a token, the machine id or the
// investigator's identity, and every file of the content host, against the
// services stand-in: a redirect (301, 302, 307, 308) to a second loopback
// server on another port, or a foreign http address named by the domain
// information, never brings the request to that second server; a redirect
// within the same origin is still followed.
#include "blockchain.h"
#include "contentsync.h"
#include "enums.h"
#include "fileinfo.h"
#include "filesystemutil.h"
#include "hashinfo.h"
#include "networkutil.h"
#include "report.h"
#include "servicesprocess.h"
#include "sessioninfo.h"
#include "standinhttpserver.h"
#include "systemvars.h"
#include "tablespecpages.h"
#include "telemetry.h"
#include "testenv.h"
#include "testfiles.h"
#include "workspacedatabase.h"
#include "zarvodatabase.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
const QString kDomain = QStringLiteral("zarvo.test");
const QByteArray kMachineId = "machine-id-of-the-investigator";
const QByteArray kTimestampKey = "time-stamp-key-0123456789";
const QByteArray kToken = "token-of-the-investigator";

// An address of this machine that is not loopback: a foreign host to the
// rule, reachable by the second server. Empty when there is none.
QString foreignAddress()
{
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal())
            return a.toString();
    return QString();
}

struct Kind
{
    QString name;
    QString infoKey;   // the domain-information key of its address ("" for the domain information itself)
    QString path;      // appended to the row's address
    QString area;      // the stand-in's log of the final endpoint
    QByteArray secret; // a header the request carries, "" for none
    // Makes the request once its address is in the domain information; true
    // when the caller was told of success. None for the domain information,
    // which is fetched from the row's address itself.
    std::function<bool()> run;
};
} // namespace

class TestTrustedRequests : public QObject
{
    Q_OBJECT

    TestEnv m_env;
    ServicesProcess m_services;
    StandInHttpServer m_second;
    QTemporaryDir m_dir;
    std::unique_ptr<ZarvoDatabase> m_settings;
    QList<Kind> m_kinds;

    Kind kindNamed(const QString& name) const
    {
        for (const Kind& k : m_kinds)
            if (k.name == name)
                return k;
        return Kind();
    }

    int entries(const QString& area) const { return m_services.logEntries(area).size(); }

    // Fills the singleton from the stand-in's domain information.
    bool loadDomainInfo(const QString& contentHost)
    {
        SystemVars* vars = SystemVars::GetInstance();
        vars->contentHost = contentHost;
        return vars->tryLoad(kDomain, Enums::ZarvoBrowser, false, nullptr);
    }

private slots:
    void initTestCase()
    {
        FileSystemUtil::UserDataDir = m_env.documents();
        FileSystemUtil::AppDataDir = m_env.home();
        QDir().mkpath(m_env.documents() + "/" + kDomain);
        QVERIFY2(m_services.start(), qPrintable(m_services.error()));
        QVERIFY(m_second.listen(0, QHostAddress::AnyIPv4));
        m_second.setFallback([](const StandInRequest&) { return StandInResponse::json("{}"); });
        m_settings = std::make_unique<ZarvoDatabase>(m_dir.filePath("settings.sqlite"));
        BlockChain::setApiKeys(QString(), QString::fromLatin1(kTimestampKey));
        testfiles::writeFile(m_dir.filePath("stamped.bin"), "evidence bytes");

        m_kinds = {
            {"telemetry", "telemetry", "/telemetry", "telemetry", "X-uhwid",
             [] {
                 const Telemetry telemetry("hm", "hb", "hl", "2.1.0.6", QString::fromLatin1(kMachineId), "{run}");
                 telemetry.send(Enums::Close, {}, {}, {}, false);
                 return true; // seen at the endpoint or not
             }},
            {"domain information", "", "", "domain", "", nullptr},
            {"content downloads", "content", "/content/", "content", "",
             [] {
                 ContentSync::syncFiles();
                 return true;
             }},
            {"special-pages list", "content", "/content/", "specialpages", "",
             [this] {
                 WorkspaceDatabase db(m_dir.filePath("workspace.sqlite"), m_settings.get());
                 QElapsedTimer t;
                 t.start();
                 while (db.specPages()->listPending() && t.elapsed() < 20000)
                     QTest::qWait(20);
                 return !db.specPages()->listPending();
             }},
            {"time stamp", "timestamp", "/timestamp", "timestamp", "X-Timestamp-Api",
             [this] {
                 BlockChain chain;
                 return chain.submitBlockchain("A-1", "abc", m_dir.filePath("stamp"),
                                               QFileInfo(m_dir.filePath("stamped.bin")), nullptr, "t");
             }},
            {"evidence report", "evidencereportcreation", "/reports/evidence", "reports", "Authorization",
             [this] {
                 SessionInfo session("2.1.0.6", "2023.07.02");
                 session.setEvidenceId("E-20240102-030405678UTC");
                 session.setUserEmail("investigator@example.org");
                 session.setToken(QString::fromLatin1(kToken));
                 FileInfo file;
                 file.setFileName("E.zip");
                 file.hashInfo()->setMd5("md5value");
                 Report report(nullptr, &session);
                 return report.CreateEvidenceReport(m_dir.filePath("r.pdf"), m_dir.filePath("r.json"),
                                                    Enums::EvidenceType::Screenshot, "", &file, false);
             }},
        };
    }

    void init()
    {
        m_second.clearRequests();
        for (const Kind& k : qAsConst(m_kinds))
            if (!k.infoKey.isEmpty())
                m_services.set("domaininfo." + k.infoKey, QString());
        m_services.set("redirect.to", QString());
        QVERIFY(loadDomainInfo(m_services.baseUrl()));
    }

    // The fixture itself: a request under no rule is taken to the second
    // server by each redirect and by the foreign address, so the rows below
    // that find it untouched show the rule at work.
    void secondServerIsReachedWithoutTheRule_data()
    {
        QTest::addColumn<QString>("route");
        for (const char* route : {"301", "302", "307", "308", "foreign http"})
            QTest::newRow(route) << QString(route);
    }

    void secondServerIsReachedWithoutTheRule()
    {
        QFETCH(QString, route);
        QString address;
        if (route == "foreign http") {
            const QString foreign = foreignAddress();
            if (foreign.isEmpty())
                QSKIP("this machine has no address besides loopback");
            address = QStringLiteral("http://%1:%2/probe").arg(foreign).arg(m_second.port());
        } else {
            m_services.set("redirect.to", QStringLiteral("http://127.0.0.1:%1").arg(m_second.port()));
            address = m_services.url("/redirect/" + route + "/probe");
        }
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        NetworkUtil::GetResponse(address, error, QNetworkProxy(QNetworkProxy::NoProxy), 10000);
        QCOMPARE(error, QNetworkReply::NoError);
        QCOMPARE(m_second.requests().size(), 1);
        QCOMPARE(m_second.requests().first().path, QStringLiteral("/probe"));
    }

    void neverToAnotherOrigin_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("route"); // "301" .. "308", "same origin", "foreign http"
        for (const Kind& k : qAsConst(m_kinds))
            for (const char* route : {"301", "302", "307", "308", "foreign http", "same origin"})
                QTest::newRow(qPrintable(QString("%1 %2").arg(k.name, route))) << k.name << QString(route);
    }

    void neverToAnotherOrigin()
    {
        QFETCH(QString, kind);
        QFETCH(QString, route);
        const Kind k = kindNamed(kind);
        QVERIFY(!k.name.isEmpty());
        const QString second = QStringLiteral("http://127.0.0.1:%1").arg(m_second.port());

        QString prefix;
        if (route == "foreign http") {
            const QString foreign = foreignAddress();
            if (foreign.isEmpty())
                QSKIP("this machine has no address besides loopback");
            prefix = QStringLiteral("http://%1:%2").arg(foreign).arg(m_second.port());
        } else if (route == "same origin") {
            prefix = m_services.url("/redirect/307");
        } else {
            m_services.set("redirect.to", second);
            prefix = m_services.url("/redirect/" + route);
        }

        const int redirectsBefore = entries("redirect");
        const int endpointBefore = entries(k.area);
        bool ok = false;
        if (k.infoKey.isEmpty()) {
            ok = loadDomainInfo(prefix);
        } else {
            // The address travels as the domain information names it.
            m_services.set("domaininfo." + k.infoKey, prefix + k.path);
            QVERIFY(loadDomainInfo(m_services.baseUrl()));
            ok = k.run();
        }

        QStringList asked;
        for (const StandInRequest& r : m_second.requests())
            asked << QString::fromUtf8(r.target);
        QVERIFY2(asked.isEmpty(), qPrintable("the other origin was asked for " + asked.join(", ")));
        const QList<QJsonObject> redirects = m_services.logEntries("redirect").mid(redirectsBefore);
        if (route == "foreign http") {
            QVERIFY(redirects.isEmpty());
            QCOMPARE(entries(k.area), endpointBefore);
        } else {
            // The request did leave and carried its secret to its own origin.
            QVERIFY(!redirects.isEmpty());
            if (!k.secret.isEmpty()) {
                bool carried = false;
                for (const auto& h : ServicesProcess::headers(redirects.first()))
                    carried = carried || h.first.compare(QString::fromLatin1(k.secret), Qt::CaseInsensitive) == 0;
                QVERIFY(carried);
            }
        }
        if (route == "same origin") {
            QVERIFY(ok);
            QVERIFY(entries(k.area) > endpointBefore);
        } else if (kind == "domain information" || kind == "time stamp" || kind == "evidence report") {
            QVERIFY(!ok); // and the caller is told so
        }
    }
};

QTEST_MAIN(TestTrustedRequests)
#include "tst_trustedrequests.moc"
