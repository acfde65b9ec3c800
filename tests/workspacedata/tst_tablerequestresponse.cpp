// Captured HTTP exchanges: stored per tab in the workspace file, listed and
// erased per tab, and the insert-only variant on a connection of its own.
#include "requestresponse.h"
#include "tablerequestresponse.h"
#include "testenv.h"
#include "workspacedatabase.h"
#include "wsfixture.h"

#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <memory>

using namespace wsfixture;

// Stores hand-made exchanges with AddGadrell and compares what load() lists with the originals and
// with the rows in the workspace file. Storing creates the tab and resource rows it needs, whereas
// load() and erase() only look tabs up. The listed objects are fresh ones owned by the table,
// separate from those a test passed in, and they are replaced on each load. AddNorvalin is tried
// apart from this, on a bare connection with a simpler table. The stored flag on an exchange tells
// whether AddGadrell got its row in.
class TestTableRequestResponse : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<ZarvoDatabase> settings;
    // Built over settings through a raw pointer, so it is created after settings and released
    // before it.
    std::unique_ptr<WorkspaceDatabase> db;
    QString path;

    // Builds an exchange with both halves filled: the request part goes through the constructor,
    // the response part and the two owner names are set afterwards. The caller keeps ownership,
    // and the tests hold each exchange past the call that stores it.
    std::unique_ptr<RequestResponse> exchange(const QString& tab, const QString& resource, quint64 id,
                                              const QString& url)
    {
        auto e = std::make_unique<RequestResponse>(id, "Accept: */*", "Document", "Link", "GET", url,
                                                   "https://first.example/", "https://init.example/");
        e->tabUid = tab;
        e->resourceUid = resource;
        e->setResponseMimeType("text/html");
        e->setResponseRawHeaders("Content-Type: text/html");
        e->responseRemoteEndpoint = "127.0.0.1:443";
        return e;
    }
    // Gives nullptr if the object is of another type. The index has to lie within the list.
    static RequestResponse* at(const QVariantList& list, int i)
    {
        return qobject_cast<RequestResponse*>(list.at(i).value<QObject*>());
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        settings = std::make_unique<ZarvoDatabase>(env->root() + "/db.sqlite");
        path = env->root() + "/workspace.sqlite";
        db = std::make_unique<WorkspaceDatabase>(path, settings.get());
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(): the workspace uses the settings, and both
        // files lie under the environment's root.
        db.reset();
        settings.reset();
        env.reset();
    }

    void storedAndListedPerTab()
    {
        TableRequestResponse* t = db->requestResponse();
        // The quotes in this URL would break a statement put together from plain text. The
        // comparison with the listed URL further down shows that they survive the way in and out.
        auto a = exchange("tab-1", "res-1", 11, "https://a.example/1?q='x'");
        auto b = exchange("tab-1", "res-1", 12, "https://a.example/2");
        auto c = exchange("tab-2", "res-1", 13, "https://c.example/");
        t->AddGadrell(a.get());
        t->AddGadrell(b.get());
        t->AddGadrell(c.get());
        QVERIFY(a->stored && b->stored && c->stored);
        // The three exchanges name the same resource, so the second and third must reuse the row
        // made by the first.
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Resource"), 1);
        QCOMPARE(
            sqlite(
                path,
                "SELECT Tab.UID, Resource.UID FROM Tab JOIN Resource ON Tab.Resource_ID = Resource.ID ORDER BY Tab.ID"),
            QString("tab-1|res-1\ntab-2|res-1"));
        const int tab1 = db->getTabId("tab-1", -1);
        // The IDs follow the order of the calls, and each row points to its own tab: two rows for
        // tab-1, one for tab-2.
        QCOMPARE(sqlite(path, "SELECT ID, Tab_ID, Request_Id FROM RequestResponse ORDER BY ID"),
                 QString("1|%1|11\n2|%1|12\n3|%2|13").arg(tab1).arg(db->getTabId("tab-2", -1)));

        QSignalSpy entriesSpy(t, &TableRequestResponse::entriesChanged);
        QSignalSpy loadingSpy(t, &TableRequestResponse::isLoadingChanged);
        // A current exchange is set so that there is something for load() to drop; it must be gone
        // even though the object is not one of the listed ones.
        t->setCurrent(a.get());
        t->load("tab-1");
        QCOMPARE(entriesSpy.count(), 1);
        // On and off, both seen by the time load() returns, so the entries can be read straight
        // away.
        QCOMPARE(loadingSpy.count(), 2);
        QVERIFY(!t->current());
        QCOMPARE(t->entries().size(), 2);
        RequestResponse* first = at(t->entries(), 0);
        // The table is the parent of what it lists and so owns it; the test must not delete these
        // objects.
        QCOMPARE(first->parent(), t);
        QCOMPARE(first->requestId, quint64(11));
        QCOMPARE(first->requestTimeStamp(), a->requestTimeStamp());
        QCOMPARE(first->requestRawHeaders(), a->requestRawHeaders());
        QCOMPARE(first->requestResourceType(), a->requestResourceType());
        QCOMPARE(first->requestNavigationType, a->requestNavigationType);
        QCOMPARE(first->requestMethod(), a->requestMethod());
        QCOMPARE(first->requestUrl(), a->requestUrl());
        QCOMPARE(first->requestFirstPartyUrl, a->requestFirstPartyUrl);
        QCOMPARE(first->requestInitiator, a->requestInitiator);
        QCOMPARE(first->responseRawHeaders(), a->responseRawHeaders());
        QCOMPARE(first->responseMimeType(), a->responseMimeType());
        QCOMPARE(first->responseRemoteEndpoint, a->responseRemoteEndpoint);
        // The listed copy does not carry the tab and resource names or the stored flag, so it
        // cannot stand in for the exchange that was saved.
        QVERIFY(first->tabUid.isEmpty() && first->resourceUid.isEmpty() && !first->stored);
        QCOMPARE(at(t->entries(), 1)->requestId, quint64(12));

        // A tab without a row lists nothing and gets no row.
        t->load("tab-none");
        QVERIFY(t->entries().isEmpty());
        QCOMPARE(entriesSpy.count(), 2);
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Tab"), 2);

        // Writing the list from Qt Quick only notifies.
        t->load("tab-1");
        t->setEntries({});
        // The two entries from the load stay, because the setter does not take over the list it is
        // given.
        QCOMPARE(t->entries().size(), 2);
    }

    void largeRequestIdsReadBackExactly()
    {
        TableRequestResponse* t = db->requestResponse();
        // SQLite integers are signed and 64 bits wide, so the upper half of these values does not
        // fit as it is. The set covers both sides of the border at 2 to the power of 63 and the
        // two ends of the range; a detour through a floating-point number would round the long
        // ones.
        const quint64 ids[] = {0, 1, quint64(1) << 63, 12345678901234567891ULL, ~quint64(0), (quint64(1) << 63) - 1};
        // Owns the exchanges for the length of the test.
        std::vector<std::unique_ptr<RequestResponse>> kept;
        for (quint64 id : ids) {
            kept.push_back(exchange("tab-big", "res-1", id, "https://big.example/"));
            t->AddGadrell(kept.back().get());
            QVERIFY(kept.back()->stored);
        }
        t->load("tab-big");
        QCOMPARE(t->entries().size(), int(std::size(ids)));
        // The entries come back in the order of storing, which lets the loop compare by index.
        for (int i = 0; i < int(std::size(ids)); ++i)
            QCOMPARE(at(t->entries(), i)->requestId, ids[i]);
    }

    void oldObjectsLiveUntilAnnounced()
    {
        // Qt Quick may hold the current exchange and the listed ones: each
        // change is announced while they still live, and they go afterwards.
        TableRequestResponse* t = db->requestResponse();
        auto a = exchange("tab-1", "res-1", 1, "u");
        t->AddGadrell(a.get());
        t->load("tab-1");
        QPointer<RequestResponse> listed = at(t->entries(), 0);
        t->setCurrent(listed);
        bool aliveAtCurrent = false;
        bool aliveAtEntries = false;
        connect(t, &TableRequestResponse::currentChanged, this, [&] { aliveAtCurrent = !listed.isNull(); });
        connect(t, &TableRequestResponse::entriesChanged, this, [&] { aliveAtEntries = !listed.isNull(); });
        // Created after setCurrent(), so that first change is not counted and erase() accounts for
        // the single signal.
        QSignalSpy current(t, &TableRequestResponse::currentChanged);
        t->erase("tab-1");
        QCOMPARE(current.count(), 1);
        QVERIFY(!t->current());
        QVERIFY(aliveAtCurrent && aliveAtEntries);
        QTRY_VERIFY(listed.isNull());

        t->AddGadrell(a.get());
        t->load("tab-1");
        listed = at(t->entries(), 0);
        t->setCurrent(listed);
        // The setCurrent() just above has already raised a flag. Both are lowered so that the
        // checks speak for the load that follows.
        aliveAtCurrent = aliveAtEntries = false;
        t->load("tab-1");
        // One signal from erase(), one from setting the current exchange again and one from the
        // last load. The load in between had no current exchange to drop and adds none.
        QCOMPARE(current.count(), 3);
        QVERIFY(aliveAtCurrent && aliveAtEntries);
        QTRY_VERIFY(listed.isNull());
        // The lambdas write to local variables, while the table lives on until cleanup().
        disconnect(t, nullptr, this, nullptr);
    }

    void storedOnlyWhenTheRowLanded()
    {
        TableRequestResponse* t = db->requestResponse();
        LogCatcher log;
        // The trigger refuses just the ID 99, so the same table can show a failed insert and then
        // a good one.
        sqlite(path, "CREATE TRIGGER refuse BEFORE INSERT ON RequestResponse WHEN NEW.Request_Id = 99 "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        auto refused = exchange("tab-1", "res-1", 99, "https://r.example/");
        t->AddGadrell(refused.get());
        QVERIFY(!refused->stored);
        QVERIFY(log.contains("query TableRequestResponse::Add"));
        // The look-ups committed with the (empty) transaction; the lock is free.
        auto ok = exchange("tab-1", "res-1", 1, "https://ok.example/");
        // Goes through only if the failed call before it has ended its transaction and released
        // the lock.
        t->AddGadrell(ok.get());
        QVERIFY(ok->stored);

        // No transaction: nothing written, not stored.
        QVERIFY(db->database().transaction());
        auto blocked = exchange("tab-1", "res-1", 2, "https://b.example/");
        t->AddGadrell(blocked.get());
        QVERIFY(db->database().rollback());
        QVERIFY(!blocked->stored);
        QVERIFY(log.contains("trans TableRequestResponse::Add"));
        QCOMPARE(sqlite(path, "SELECT Request_Id FROM RequestResponse"), QString("1"));
    }

    void erase()
    {
        TableRequestResponse* t = db->requestResponse();
        auto a = exchange("tab-1", "res-1", 1, "u");
        auto b = exchange("tab-2", "res-1", 2, "u");
        auto c = exchange("tab-3", "res-1", 3, "u");
        t->AddGadrell(a.get());
        t->AddGadrell(b.get());
        t->AddGadrell(c.get());
        t->load("tab-1");
        QSignalSpy entriesSpy(t, &TableRequestResponse::entriesChanged);

        t->erase("tab-unknown");
        // An unknown tab still empties the shown list and announces it, but the rows and tabs in
        // the file stay at three.
        QCOMPARE(entriesSpy.count(), 1);
        QVERIFY(t->entries().isEmpty());
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM RequestResponse"), 3);
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM Tab"), 3);

        t->erase("tab-1");
        QCOMPARE(sqlite(path, "SELECT Request_Id FROM RequestResponse ORDER BY ID"), QString("2\n3"));

        // A deleted Tab row takes its exchanges with it.
        QSqlQuery(db->database()).exec("DELETE FROM Tab WHERE UID = 'tab-2'");
        QCOMPARE(sqlite(path, "SELECT Request_Id FROM RequestResponse"), QString("3"));

        t->erase("");
        // The third signal of this test, one for each erase() call. The exchange of tab-3 was
        // still there before the last call and is gone after it.
        QCOMPARE(entriesSpy.count(), 3);
        QCOMPARE(sqliteInt(path, "SELECT COUNT(*) FROM RequestResponse"), 0);
    }

    void acquisitionSide()
    {
        const QString file = env->root() + "/acquisition.sqlite";
        {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "acq-test");
            c.setDatabaseName(file);
            QVERIFY(c.open());
            TableRequestResponse t(c, nullptr);
            auto e = exchange("tab-1", "res-1", 77, "https://acq.example/");
            t.AddNorvalin(c, e.get());
            // The flag stays down although the row is written, as the query below shows. It
            // belongs to AddGadrell alone in these tests.
            QVERIFY(!e->stored);
            c.close();
        }
        QSqlDatabase::removeDatabase("acq-test");
        // The names are joined in column order, so an added, renamed or moved column shows here.
        // This table has no Tab_ID, unlike the one in a workspace.
        QCOMPARE(sqlite(file, "SELECT group_concat(name) FROM pragma_table_info('RequestResponse')"),
                 QString("ID,TimeStamp_UTC,Request_Id,Request_Raw_Headers,Request_Resource_Type,"
                         "Request_Navigation_Type,Request_Request_Method,Request_Url,Request_First_Party_Url,"
                         "Request_Initiator,Response_Raw_Headers,Response_Mime_Type,Response_Remote_Endpoint"));
        QCOMPARE(
            sqlite(file,
                   "SELECT Request_Id, Request_Url, Response_Mime_Type, Response_Remote_Endpoint FROM RequestResponse"),
            QString("77|https://acq.example/|text/html|127.0.0.1:443"));
    }

    void exchangeSetters()
    {
        RequestResponse e(1, "h", "t", "n", "GET", "u", "f", "i");
        // The constructor stamps the exchange with the present time in milliseconds since the
        // epoch; five seconds are left for a slow machine.
        QVERIFY(qAbs(e.requestTimeStamp() - QDateTime::currentMSecsSinceEpoch()) < 5000);
        QSignalSpy mime(&e, &RequestResponse::responseMimeTypeChanged);
        QSignalSpy url(&e, &RequestResponse::requestUrlChanged);
        e.setResponseMimeType("a/b");
        e.setResponseMimeType("a/b");
        // Setting the same type twice notifies once, and the silent URL spy shows that the signal
        // does not spill over to other properties.
        QCOMPARE(mime.count(), 1);
        QCOMPARE(url.count(), 0);
    }
};

QTEST_MAIN(TestTableRequestResponse)
#include "tst_tablerequestresponse.moc"
