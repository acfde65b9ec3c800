// Special pages: the published list from the stand-in services, download
// passes against a loopback HTTPS server, their failure cases, and the single
// download object with its bounds.
#include "httpsloopback.h"
#include "qtdownload.h"
#include "servicesprocess.h"
#include "specpage.h"
#include "standinhttpserver.h"
#include "systemvars.h"
#include "tablespecpages.h"
#include "testenv.h"
#include "workspacedatabase.h"
#include "wsfixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <memory>

using namespace wsfixture;

// Opening a workspace starts fetching the list of page names from the services process, and load()
// then requests those names from a domain, here a loopback HTTPS server, and stores the answers by
// domain. Work runs on the event loop, so the tests wait for listPending() and isLoading() to fall
// before they read anything. The content address, the HTTPS port and the certificate trust are
// shared by the whole process, so they are set up around the tests. The last two tests use
// QtDownload by itself over plain HTTP.
class TestTableSpecPages : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ZarvoDatabase> settings;
    std::unique_ptr<ServicesProcess> services;
    std::unique_ptr<HttpsLoopback> https;
    QString path;
    QMap<QString, QByteArray> bodies; // path -> body served; missing: 404

    // Has to run before open(), because the workspace reads the content address when it is built.
    // A test that skips this call gets no list fetch.
    bool startServices(const QStringList& options)
    {
        services = std::make_unique<ServicesProcess>();
        if (!services->start(options)) {
            qWarning() << services->error();
            return false;
        }
        SystemVars::GetInstance()->contentUrl = services->baseUrl() + "/content/";
        return true;
    }
    std::unique_ptr<WorkspaceDatabase> open() { return std::make_unique<WorkspaceDatabase>(path, settings.get()); }

    // Each page becomes "name=content". Sorting removes the order in which the downloads happened
    // to finish.
    static QStringList pageTexts(TableSpecPages* t)
    {
        QStringList out;
        for (const QVariant& v : t->pages()) {
            auto* p = qobject_cast<SpecPage*>(v.value<QObject*>());
            out << p->name() + "=" + p->content();
        }
        out.sort();
        return out;
    }
    // Sorted as well, since the requests of one pass may arrive in a different order each time.
    QStringList seenPaths() const
    {
        QStringList out;
        for (const auto& s : https->seen)
            out << s.path;
        out.sort();
        return out;
    }

private slots:
    // Qt Test calls this once before the first test.
    void initTestCase() { HttpsLoopback::trustTestCa(); }

    void init()
    {
        env = std::make_unique<TestEnv>();
        settings = std::make_unique<ZarvoDatabase>(env->root() + "/db.sqlite");
        path = env->root() + "/workspace.sqlite";
        https = std::make_unique<HttpsLoopback>();
        QVERIFY(https->listen());
        // The port belongs to the class, not to one table, and the server is new for each test, so
        // it is set again before a workspace is opened.
        TableSpecPages::setHttpsPort(https->port());
        bodies = {{"/robots.txt", "User-agent: *"}, {"/a&b.txt", "amp"}, {"/empty.txt", ""}};
        // The handler looks into bodies at the time of each request, so a test can change an
        // answer between two passes without a new handler.
        https->handler = [this](const QString& p, const QByteArray&) {
            if (!bodies.contains(p))
                return HttpsAnswer{404, "missing"};
            return HttpsAnswer{200, bodies.value(p)};
        };
    }
    void cleanup()
    {
        https.reset();
        services.reset();
        settings.reset();
        env.reset();
        // The SystemVars object outlives the test. Left in place, the address would lead the next
        // workspace to a services process that has ended.
        SystemVars::GetInstance()->contentUrl.clear();
    }

    void downloadPassesAndOffline()
    {
        // The options are percent-encoded, so the second name reaches the table as "a&amp;b.txt".
        // The entries that must be refused include a scheme in capitals, a path that climbs out
        // only after going down, encoded dots and a backslash.
        QVERIFY(startServices({"specialpages.names=robots.txt,a%26amp;b.txt,missing.txt,empty.txt,robots.txt,"
                               "https://evil.example/x,//evil.example/y,HTTP://evil.example/z,"
                               "../up,a/../../up,%252e%252e/up,..\\up",
                               "specialpages=mixed"}));
        auto db = open();
        TableSpecPages* t = db->specPages();
        QTRY_VERIFY(!t->listPending());
        // Names are kept once; entries with a scheme or host of their own, that
        // climb out of the site's root, or that are no text never.
        QCOMPARE(sqlite(path, "SELECT UID FROM SpecPages ORDER BY ID"),
                 QString("robots.txt\na&amp;b.txt\nmissing.txt\nempty.txt"));
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM SpecPages WHERE UID IS NULL"), 0);

        QSignalSpy loading(t, &TableSpecPages::isLoadingChanged);
        t->load("localhost", true);
        // The pass starts inside load(), so a wait for the end cannot succeed before there was a
        // beginning.
        QVERIFY(t->isLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!t->isLoading(), 20000);
        QCOMPARE(loading.count(), 2);
        // The entity in the listed name is resolved for the request, which asks for "/a&b.txt",
        // while the stored name keeps its listed form.
        QCOMPARE(seenPaths(), QStringList({"/a&b.txt", "/empty.txt", "/missing.txt", "/robots.txt"}));
        for (const auto& s : https->seen)
            QCOMPARE(s.host, QByteArray("localhost:") + QByteArray::number(https->port()));
        // A page answered with 404 is left out, but one answered with an empty body counts as
        // found and is stored.
        QCOMPARE(pageTexts(t), QStringList({"a&amp;b.txt=amp", "empty.txt=", "robots.txt=User-agent: *"}));

        QSignalSpy content(t, &TableSpecPages::currentContentChanged);
        QSignalSpy page(t, &TableSpecPages::currentPageChanged);
        t->setCurrentPage("robots.txt");
        QCOMPARE(t->currentContent(), QString("User-agent: *"));
        t->setCurrentPage("robots.txt");
        QCOMPARE(page.count(), 1);
        t->setCurrentPage("nope");
        QCOMPARE(t->currentContent(), QString());
        // One change for the page that was found and one for the unknown name. Choosing the same
        // page twice added nothing.
        QCOMPARE(content.count(), 2);

        // Again: the domain's pages are replaced (SQLite may give the new row the old id).
        bodies["/robots.txt"] = "Disallow: /";
        t->load("localhost", true);
        QTRY_VERIFY_WITH_TIMEOUT(!t->isLoading(), 20000);
        // Remembered so that the offline pass can be shown to leave the domain's row alone instead
        // of replacing it.
        const int secondId = sqliteInt(path, "SELECT ID FROM Domains WHERE UID='localhost'");
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Domains WHERE UID='localhost'"), 1);
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM DomainSpecPages"), 3);
        QVERIFY(pageTexts(t).contains("robots.txt=Disallow: /"));

        // Offline: the pass fetches nothing and the stored pages stay.
        LogCatcher log;
        // Closing the server makes each request of the next pass fail, which has to be told apart
        // from a site that answers but lacks the pages.
        https->close();
        t->load("localhost", true);
        QTRY_VERIFY_WITH_TIMEOUT(!t->isLoading(), 20000);
        QVERIFY(log.contains("stored pages kept"));
        QCOMPARE(sqliteInt(path, "SELECT ID FROM Domains WHERE UID='localhost'"), secondId);
        QCOMPARE(pageTexts(t), QStringList({"a&amp;b.txt=amp", "empty.txt=", "robots.txt=Disallow: /"}));
        db.reset();

        // Reopened: what is stored is offered without any download.
        db = open();
        db->specPages()->load("localhost", false);
        QVERIFY(!db->specPages()->isLoading());
        QCOMPARE(pageTexts(db->specPages()).size(), 3);
    }

    void overlappingPassesKeepApart()
    {
        QVERIFY(startServices({"specialpages.names=one,two,three"}));
        https->handler = [](const QString& p, const QByteArray& host) {
            // The slow domain answers last, so the passes overlap.
            const bool slow = host.startsWith("localhost");
            // The first letter of each body tells which host was asked, so a page filed under the
            // wrong domain is visible at once. The last value holds back the answers for localhost
            // by 400 ms.
            return HttpsAnswer{200, (slow ? "L" : "I") + p.toUtf8(), false, slow ? 400 : 0};
        };
        auto db = open();
        TableSpecPages* t = db->specPages();
        QTRY_VERIFY(!t->listPending());
        QList<bool> loadingAtListing;
        // Notes for each listing whether a pass was still running at that moment.
        connect(t, &TableSpecPages::pagesChanged, this, [&] { loadingAtListing << t->isLoading(); });
        t->load("localhost", true);
        t->load("127.0.0.1", true);
        QTRY_VERIFY_WITH_TIMEOUT(!t->isLoading(), 20000);
        QCOMPARE(loadingAtListing.size(), 2);
        // The quick pass lists its pages while the slow one is still under way, so the loading
        // state has to count passes and must not fall with the first that ends.
        QCOMPARE(loadingAtListing.first(), true);
        // The shown list is that of the pass that finished last, localhost, although the other
        // domain was asked for later. The table below still holds both.
        QCOMPARE(pageTexts(t), QStringList({"one=L/one", "three=L/three", "two=L/two"}));
        QCOMPARE(sqlite(path, "SELECT Domains.UID, CAST(Content AS TEXT) FROM DomainSpecPages JOIN Domains ON "
                              "Domains.ID = Domain_ID ORDER BY Domains.UID, Content"),
                 QString("127.0.0.1|I/one\n127.0.0.1|I/three\n127.0.0.1|I/two\n"
                         "localhost|L/one\nlocalhost|L/three\nlocalhost|L/two"));
    }

    void newestPassOfADomainWins()
    {
        QVERIFY(startServices({"specialpages.names=one,two"}));
        int generation = 1;
        https->handler = [&generation](const QString& p, const QByteArray&) {
            // The first pass answers slowly, the second at once.
            return generation == 1 ? HttpsAnswer{200, "old" + p.toUtf8(), false, 800}
                                   : HttpsAnswer{200, "new" + p.toUtf8()};
        };
        auto db = open();
        TableSpecPages* t = db->specPages();
        QTRY_VERIFY(!t->listPending());
        t->load("localhost", true);
        // Both requests of the first pass must have reached the server before generation changes.
        // One arriving later would get the new answer, and the test would no longer have an old
        // one to reject.
        QTRY_COMPARE_WITH_TIMEOUT(https->seen.size(), 2, 10000);
        generation = 2;
        t->load("localhost", true);
        QTRY_VERIFY_WITH_TIMEOUT(!t->isLoading(), 20000);
        // Longer than the delay of 800 ms, so the old answers have come in and had their chance to
        // overwrite the new ones.
        QTest::qWait(1200); // the first pass has ended too
        // Two names in two passes. The first pass did send its requests, so the result is not due
        // to their absence.
        QCOMPARE(https->seen.size(), 4);
        QCOMPARE(pageTexts(t), QStringList({"one=new/one", "two=new/two"}));
        QCOMPARE(sqlite(path, "SELECT CAST(Content AS TEXT) FROM DomainSpecPages ORDER BY Content"),
                 QString("new/one\nnew/two"));
        db.reset();
        db = open();
        db->specPages()->load("localhost", false);
        QCOMPARE(pageTexts(db->specPages()), QStringList({"one=new/one", "two=new/two"}));
    }

    void downloadsGoTheWorkspacesWay()
    {
        QVERIFY(startServices({"specialpages.names=robots.txt"}));
        auto db = open();
        TableSpecPages* t = db->specPages();
        QTRY_VERIFY(!t->listPending());
        // The workspace's user agent reaches the site.
        t->setRoute(QNetworkProxy(QNetworkProxy::NoProxy), "Persona/1.0 (test)");
        t->load("localhost", true);
        QTRY_VERIFY_WITH_TIMEOUT(!t->isLoading(), 20000);
        QCOMPARE(https->seen.size(), 1);
        QCOMPARE(https->seen.first().userAgent, QByteArray("Persona/1.0 (test)"));

        // And its proxy carries the request (a name only the proxy could reach).
        QTcpServer proxy;
        QStringList proxied;
        QVERIFY(proxy.listen(QHostAddress::LocalHost));
        // A proxy that notes the first line of a request and turns it down. That line is enough to
        // show which way the request went.
        connect(&proxy, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket* s = proxy.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s, &proxied] {
                    const QByteArray data = s->readAll();
                    proxied << QString::fromUtf8(data.left(data.indexOf('\r')));
                    s->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    s->disconnectFromHost();
                });
            }
        });
        t->setRoute(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.serverPort()), "Persona/1.0 (test)");
        t->load("pages.zarvo.test", true);
        QTRY_VERIFY_WITH_TIMEOUT(!t->isLoading(), 20000);
        // For HTTPS, an HTTP proxy is asked to open a tunnel with CONNECT. The line carries the
        // host name itself, so it was not resolved on this side, and the pass still ends after the
        // refusal.
        QCOMPARE(proxied, QStringList({QString("CONNECT pages.zarvo.test:%1 HTTP/1.1").arg(https->port())}));
    }

    void listUnreachableOrSlow()
    {
        QVERIFY(startServices({"specialpages=hang"}));
        QElapsedTimer timer;
        timer.start();
        {
            auto db = open();
            // Construction waits for nothing on the network.
            QVERIFY(timer.elapsed() < 3000);
            QVERIFY(db->specPages()->listPending());
            db->specPages()->load("localhost", true);
            // With the names still unknown the pass waits for the list and counts as loading; the
            // empty list of seen requests below shows that it asked the site for nothing.
            QVERIFY(db->specPages()->isLoading());
        } // destroyed with the list and a pass still waiting
        QVERIFY(https->seen.isEmpty());

        // Now the list request fails instead of hanging. That ends the pending state with no
        // names, so load() has nothing to fetch and is finished when it returns.
        services->set("specialpages", "500");
        auto db = open();
        TableSpecPages* t = db->specPages();
        QTRY_VERIFY(!t->listPending());
        t->load("localhost", true);
        QVERIFY(!t->isLoading());
        QVERIFY(t->pages().isEmpty());
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Domains WHERE UID='localhost'"), 1);
    }

    void listingWithoutDownload()
    {
        auto db = open(); // no content base: no list fetch at all
        TableSpecPages* t = db->specPages();
        QVERIFY(!t->listPending());
        QSignalSpy pages(t, &TableSpecPages::pagesChanged);
        QSignalSpy loading(t, &TableSpecPages::isLoadingChanged);
        t->load("", true);
        // An empty domain still announces a listing but starts no pass.
        QCOMPARE(pages.count(), 1);
        QCOMPARE(loading.count(), 0);
        t->load("new.example", false);
        t->load("new.example", false);
        QVERIFY(!t->isLoading());
        QVERIFY(t->pages().isEmpty());
        // Loading records the domain even without a download, and the second call finds the row
        // instead of adding another.
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Domains WHERE UID='new.example'"), 1);
    }

    void onlyHostNamesAreFetched_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<bool>("host");
        QTest::newRow("plain") << "localhost" << true;
        QTest::newRow("dotted") << "www.example.org" << true;
        QTest::newRow("unicode") << QString::fromUtf8("bücher.example") << true;
        // This and the next rows would turn into a path, a user name, a port or a query if they
        // were pasted into an address, and so send the request somewhere other than to the named
        // host.
        QTest::newRow("path") << "localhost/evil" << false;
        QTest::newRow("user") << "x@localhost" << false;
        QTest::newRow("port") << "localhost:1" << false;
        QTest::newRow("space") << "local host" << false;
        QTest::newRow("dash") << "-bad.example" << false;
        QTest::newRow("query") << "localhost?x" << false;
    }
    void onlyHostNamesAreFetched()
    {
        QFETCH(QString, domain);
        QFETCH(bool, host);
        QCOMPARE(TableSpecPages::isHostName(domain), host);
        // For good names the verdict is enough; the rest of the test is about refusing the bad
        // ones and needs the services.
        if (host)
            return;
        QVERIFY(startServices({"specialpages.names=robots.txt"}));
        auto db = open();
        QTRY_VERIFY(!db->specPages()->listPending());
        LogCatcher log;
        db->specPages()->load(domain, true);
        QVERIFY(!db->specPages()->isLoading());
        // Gives a request that was sent by mistake the time to arrive before the server is
        // checked.
        QTest::qWait(200);
        QVERIFY(https->seen.isEmpty());
        QVERIFY(log.contains("not a host name"));
    }

    void downloadObject()
    {
        StandInHttpServer http;
        QVERIFY(http.listen());
        const QString base = http.baseUrl();
        http.route("/small", [](const StandInRequest&) { return StandInResponse::bytes("small body", "text/plain"); });
        http.route("/big",
                   [](const StandInRequest&) { return StandInResponse::bytes(QByteArray(5000, 'x'), "text/plain"); });
        http.route("/gone", [](const StandInRequest&) { return StandInResponse::bytes("gone", "text/plain", 404); });
        http.route("/hang", [](const StandInRequest&) { return StandInResponse::never(); });
        http.route("/a&b", [](const StandInRequest&) { return StandInResponse::bytes("amp", "text/plain"); });

        struct Case
        {
            QString target;
            qint64 maxBytes;
            bool ok;
            QByteArray body;
        };
        // Covers a relative target, one with an entity, a full address, a body of 5000 bytes
        // against a limit of 1000, an error status and a server that does not answer.
        const Case cases[] = {{"small", 1000, true, "small body"},
                              {"a&amp;b", 1000, true, "amp"},
                              {base + "/small", 1000, true, "small body"},
                              {"big", 1000, false, ""},
                              {"gone", 1000, false, ""},
                              {"hang", 1000, false, ""}};
        for (const Case& c : cases) {
            QtDownload d;
            const QString local = env->root() + "/local.bin";
            // The cases share one file name, so a file left by the case before would make a failed
            // download look like a stored one.
            QFile::remove(local);
            d.setTarget(c.target);
            // A full address must win over the domain. The reserved ending .invalid does not
            // resolve, so the case can pass only if the domain is ignored.
            d.setDomain(c.target.startsWith("http") ? QString("http://unused.invalid") : base);
            d.setLocal(local);
            d.setLimits(500, c.maxBytes);
            QSignalSpy done(&d, &QtDownload::done);
            QElapsedTimer timer;
            timer.start();
            d.download();
            QTRY_VERIFY2_WITH_TIMEOUT(done.count() == 1, qPrintable(c.target), 10000);
            // A short extra wait, to catch a second done signal, for example from an abort that
            // follows an error.
            QTest::qWait(50);
            QCOMPARE(done.count(), 1);
            QVERIFY2((d.errorCode == 0) == c.ok, qPrintable(c.target));
            // A failed download leaves neither a partial body nor a file behind.
            QCOMPARE(d.body, c.body);
            QCOMPARE(QFile::exists(local), c.ok);
            QVERIFY(timer.elapsed() < 8000);
        }
    }

    void downloadThatTricklesIsCut()
    {
        // Headers, then one byte every 100 ms: never silent, never done.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> clients;
        QTimer drip;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = server.nextPendingConnection();
            // At ten bytes a second the promised 100000 would take close to three hours, so the
            // transfer cannot finish within the test.
            s->write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
            clients << s;
        });
        connect(&drip, &QTimer::timeout, this, [&] {
            for (QTcpSocket* s : std::as_const(clients))
                s->write("x");
        });
        drip.start(100);
        QtDownload d;
        d.setTarget(QString("http://127.0.0.1:%1/slow").arg(server.serverPort()));
        // The bytes come more often than every 300 ms, so a limit on silence alone would not fire.
        // The size limit lies above the promised length, which leaves the total time as the thing
        // that must end the download.
        d.setLimits(300, 1000000);
        QSignalSpy done(&d, &QtDownload::done);
        QElapsedTimer timer;
        timer.start();
        d.download();
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 10000);
        QVERIFY(d.errorCode != 0);
        // The bytes that did arrive are dropped, so a cut download cannot be taken for a short
        // page.
        QVERIFY(d.body.isEmpty());
        QVERIFY(timer.elapsed() < 5000);
    }
};

QTEST_MAIN(TestTableSpecPages)
#include "tst_tablespecpages.moc"
