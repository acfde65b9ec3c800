// The object-list, SQL and text helpers.
#include "objectbase.h"
#include "resource.h"
#include "testenv.h"
#include "util.h"
#include "workspacebase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSqlQuery>
#include <QXmlStreamWriter>
#include <QtTest>
#include <memory>

namespace {
// Plain named objects, freed with the fixture.
class Names
{
public:
    // Each object is a child of m_owner and the list holds bare pointers to them, so the list must
    // not be used once the fixture is gone.
    explicit Names(const QStringList& names)
    {
        for (const QString& name : names) {
            auto* object = new ObjectBase(&m_owner);
            object->setName(name);
            list.append(QVariant::fromValue(object));
        }
    }
    // Reads the names from the list as it is now, so it shows a reordering or renaming done by a
    // helper.
    QStringList names() const
    {
        QStringList result;
        for (const QVariant& entry : list)
            result << entry.value<ObjectBase*>()->name();
        return result;
    }
    // Public because the Util helpers under test take it directly, and some of them change it in
    // place.
    QVariantList list;

private:
    QObject m_owner;
};
} // namespace

class TestUtil : public QObject
{
    Q_OBJECT

private slots:
    void findById();
    void findResourceById();
    void sortByName();
    void duplicates();
    void duplicateObject();
    void renameDuplicateNames_data();
    void renameDuplicateNames();
    void removeDuplicateNames();
    void freeVariantList();
    void makeUrl_data();
    void makeUrl();
    void getDomain_data();
    void getDomain();
    void fromHtmlEscaped();
    void utf8Check_data();
    void utf8Check();
    void sizeToMB_data();
    void sizeToMB();
    void totalRAM();
    void sqlHelpers();
    void addXmlJson();
    void saveJson();
};

void TestUtil::findById()
{
    Names names({"a", "b", "c"});
    auto* twin = names.list[2].value<ObjectBase*>();
    // The second and third entries now share an id, so a lookup has two candidates and must return
    // the first, index 1.
    twin->setId(names.list[1].value<ObjectBase*>()->id());
    QCOMPARE(Util::findIndexById(twin->id(), names.list), 1);
    QCOMPARE(Util::findIndexById("{none}", names.list), -1);
    QCOMPARE(Util::findIndexById("{none}", {}), -1);
    QCOMPARE(Util::findObjectById(twin->id(), names.list), names.list[1].value<ObjectBase*>());
    // Ids are compared with case: the same id in capitals is not found.
    QVERIFY(!Util::findObjectById(twin->id().toUpper(), names.list));
}

void TestUtil::findResourceById()
{
    WorkspaceBase first;
    WorkspaceBase second;
    auto* resource = new Resource();
    // Placed in the second workspace, so the search has to go on past the first. The workspace
    // also takes ownership.
    second.addResource(resource);
    const QVariantList workspaces{QVariant::fromValue(&first), QVariant::fromValue(&second)};
    QCOMPARE(Util::findResourceById(resource->id(), workspaces), resource);
    QVERIFY(!Util::findResourceById(QString(), workspaces)); // the placeholders have the empty id
    QVERIFY(!Util::findResourceById("{none}", workspaces));
}

void TestUtil::sortByName()
{
    Names names({"beta", "Alpha", "alpha2"});
    Util::sortVariantListByName(names.list);
    QCOMPARE(names.names(), (QStringList{"Alpha", "alpha2", "beta"}));
    Names joined({"x"});
    // The second list is appended as it is, without sorting the result again, so "x" stays in
    // front. Both lists now point to the same objects, which still belong to names.
    Util::joinVariantLists(joined.list, names.list);
    QCOMPARE(joined.names(), (QStringList{"x", "Alpha", "alpha2", "beta"}));
}

void TestUtil::duplicates()
{
    Names names({"alpha", "Beta"});
    // Matching ignores case and returns the object already in the list, not just a yes or no.
    QCOMPARE(Util::hasDuplicate(names.list, "ALPHA"), names.list[0].value<ObjectBase*>());
    QVERIFY(!Util::hasDuplicate(names.list, "gamma"));
    // "Beta" and "bEtA" are one name here, and a single shared name is enough.
    Names other({"x", "bEtA"});
    QVERIFY(Util::hasVariantListDuplicateNames(names.list, other.list));
    QVERIFY(!Util::hasVariantListDuplicateNames(names.list, {}));
    Names unrelated({"z"});
    QVERIFY(!Util::hasVariantListDuplicateNames(names.list, unrelated.list));
}

void TestUtil::duplicateObject()
{
    WorkspaceBase workspace;
    auto* group = new Resource();
    group->setName("News");
    group->setIsGroup(true);
    auto* page = new Resource();
    page->setName("News");
    workspace.addResource(group);
    workspace.addResource(page);
    const QVariantList list = workspace.resources();
    QVERIFY(!Util::hasDuplicateObject(list, QVariant::fromValue(page))); // itself, and a group of that name
    Resource other;
    other.setName("news");
    // The group stands first in the list and also matches by name, yet the page is returned: a
    // group clashes only with groups and a page only with pages.
    QCOMPARE(Util::hasDuplicateObject(list, QVariant::fromValue(&other)), page);
    Resource otherGroup;
    otherGroup.setName("NEWS");
    otherGroup.setIsGroup(true);
    QCOMPARE(Util::hasDuplicateObject(list, QVariant::fromValue(&otherGroup)), group);
}

void TestUtil::renameDuplicateNames_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("incoming");
    QTest::addColumn<QStringList>("expected");
    // "Doc" is taken and so is "Doc (1)", so the counter goes on to 2.
    QTest::newRow("taken twice") << QStringList{"Doc", "Doc (1)"} << QStringList{"Doc"} << QStringList{"Doc (2)"};
    // The comparison ignores case, but the incoming spelling is kept in the new name.
    QTest::newRow("case ignored") << QStringList{"Doc", "Doc (1)"} << QStringList{"doc"} << QStringList{"doc (2)"};
    QTest::newRow("free name kept") << QStringList{"Doc"} << QStringList{"Other"} << QStringList{"Other"};
    // The new name of the first twin counts as taken for the second, which therefore gets 2
    // instead of another 1.
    QTest::newRow("two incoming twins") << QStringList{"Alpha"} << QStringList{"Alpha", "Alpha"}
                                        << QStringList{"Alpha (1)", "Alpha (2)"};
    // "A (1)" would be free among the existing names, but the incoming "a (1)" holds it, so the
    // first entry moves on to 2 and the second keeps its name.
    QTest::newRow("name held by an incoming one")
        << QStringList{"A"} << QStringList{"A", "a (1)"} << QStringList{"A (2)", "a (1)"};
}

void TestUtil::renameDuplicateNames()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, incoming);
    QFETCH(QStringList, expected);
    Names have(existing);
    Names coming(incoming);
    Util::renameDuplicateNames(have.list, coming.list);
    QCOMPARE(coming.names(), expected);
}

void TestUtil::removeDuplicateNames()
{
    Names have({"Taken"});
    QVariantList incoming;
    QList<QPointer<ObjectBase>> watch;
    for (const char* name : {"Free", "taken", "Also free"}) {
        // Made without a parent, because the helper under test deletes the entries it drops.
        auto* object = new ObjectBase();
        object->setName(name);
        incoming << QVariant::fromValue(object);
        // A QPointer turns null when its object is destroyed, which is how the deletions below are
        // seen.
        watch << QPointer<ObjectBase>(object);
    }
    Util::removeDuplicateNames(have.list, incoming);
    QCOMPARE(incoming.size(), 2);
    QCOMPARE(incoming[0].value<ObjectBase*>()->name(), QStringLiteral("Free"));
    QCOMPARE(incoming[1].value<ObjectBase*>()->name(), QStringLiteral("Also free"));
    // The dropped entry is deleted during the call, not just taken out of the list. The other two
    // live until freeVariantList().
    QVERIFY(!watch[1]);
    Util::freeVariantList(incoming);
    QVERIFY(!watch[0] && !watch[2]);
}

void TestUtil::freeVariantList()
{
    auto* object = new ObjectBase();
    auto* child = new ObjectBase(object);
    QPointer<ObjectBase> a(object), b(child);
    // The number and the null pointer hold nothing to delete, and the helper has to pass over
    // them.
    QVariantList list{QVariant::fromValue(object), QVariant(3), QVariant::fromValue(static_cast<QObject*>(nullptr))};
    Util::freeVariantList(list);
    // The list is emptied too, so the caller keeps no pointers to deleted objects. The child goes
    // with its parent.
    QVERIFY(list.isEmpty());
    QVERIFY(!a && !b);
}

void TestUtil::makeUrl_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("no scheme, blanks") << "  host1/x  "
                                       << "https://host1/x";
    // A text that already has a scheme keeps it and is only trimmed.
    QTest::newRow("other scheme") << "ftp://x "
                                  << "ftp://x";
    // Empty text is not refused: the result is the bare scheme, so a caller has to test for empty
    // input itself.
    QTest::newRow("empty") << ""
                           << "https://";
}

void TestUtil::makeUrl()
{
    QFETCH(QString, text);
    QFETCH(QString, url);
    QCOMPARE(Util::makeUrl(text), url);
}

void TestUtil::getDomain_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("host");
    QTest::newRow("full") << "scheme://host1:8080/p?q"
                          << "host1";
    // Without a scheme, "host1" counts as part of a path, so there is no host to return.
    QTest::newRow("no scheme") << "host1/p"
                               << "";
    // User, password and port belong to the authority part of the URL but not to the host.
    QTest::newRow("user and port") << "https://me:pw@host2.example:443/"
                                   << "host2.example";
}

void TestUtil::getDomain()
{
    QFETCH(QString, url);
    QFETCH(QString, host);
    QCOMPARE(Util::getDomain(url), host);
}

void TestUtil::fromHtmlEscaped()
{
    // The named entities are recognised in either case. Decoding happens once, so "&amp;amp;" ends
    // as "&amp;" and not as "&", and the numeric "&#39;" is left alone.
    QCOMPARE(Util::fromHtmlEscaped("&LT;b&gt; &amp;amp; &QUOT;x&quot; &#39;"), QStringLiteral("<b> &amp; \"x\" &#39;"));
}

void TestUtil::utf8Check_data()
{
    // Units are integers rather than bytes because the function takes a wide string, whose
    // elements can exceed 0xFF.
    QTest::addColumn<QList<int>>("units");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ascii") << QList<int>{0x48, 0x69} << true;
    QTest::newRow("two bytes") << QList<int>{0xC3, 0xA9} << true;
    // This is U+D7FF. The next code point, U+D800, is encoded as ED A0 80 and is rejected in the
    // "surrogate" row.
    QTest::newRow("last before surrogates") << QList<int>{0xED, 0x9F, 0xBF} << true;
    // C0 80 encodes zero in two bytes where one would do. The check looks at the structure only
    // and accepts it.
    QTest::newRow("overlong passes") << QList<int>{0xC0, 0x80} << true;
    QTest::newRow("empty") << QList<int>{} << true;
    // Only the low eight bits count: 0x1C3 and 0x2A9 are read as C3 A9, the pair from the "two
    // bytes" row.
    QTest::newRow("high bits ignored") << QList<int>{0x1C3, 0x2A9} << true;
    // C3 announces one more byte and the text ends before it.
    QTest::newRow("truncated") << QList<int>{0xC3} << false;
    QTest::newRow("surrogate") << QList<int>{0xED, 0xA0, 0x80} << false;
    QTest::newRow("stray continuation") << QList<int>{0x80} << false;
    // E2 asks for two continuation bytes, and 0x41 does not have the bit pattern 10xxxxxx.
    QTest::newRow("bad continuation") << QList<int>{0xE2, 0x82, 0x41} << false;
    QTest::newRow("0xF8") << QList<int>{0xF8, 0x80, 0x80, 0x80} << false;
}

void TestUtil::utf8Check()
{
    QFETCH(QList<int>, units);
    QFETCH(bool, valid);
    std::wstring text;
    for (int unit : units)
        text.push_back(wchar_t(unit));
    QCOMPARE(Util::utf8_check_is_valid(text), valid);
}

void TestUtil::sizeToMB_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0.00 MB";
    // A megabyte is 1,000,000 bytes here: 1234567 / 1000000 = 1.234567, shown with two decimals as
    // 1.23.
    QTest::newRow("1234567") << qint64(1234567) << "1.23 MB";
    QTest::newRow("1500000") << qint64(1500000) << "1.50 MB";
}

void TestUtil::sizeToMB()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(Util::sizeToMB(bytes), text);
}

void TestUtil::totalRAM()
{
    QFile meminfo("/proc/meminfo");
    QVERIFY(meminfo.open(QIODevice::ReadOnly));
    // The first line has the form "MemTotal: 2097152 kB". Collapsing the run of blanks makes the
    // number field 1.
    const QList<QByteArray> fields = meminfo.readLine().simplified().split(' ');
    const qint64 kib = fields.value(1).toLongLong();
    // From KiB to bytes, then to whole MiB: 2097152 * 1024 >> 20 = 2048. The shift drops any
    // remainder.
    QCOMPARE(Util::totalRAM(), (kib * 1024) >> 20);
}

void TestUtil::sqlHelpers()
{
    TestEnv env;
    {
        auto db = QSqlDatabase::addDatabase("QSQLITE", "util-test");
        db.setDatabaseName(env.root() + "/notes.sqlite");
        QVERIFY(db.open());
        QSqlQuery setup(db);
        QVERIFY(setup.exec("CREATE TABLE notes (ID INTEGER PRIMARY KEY, note TEXT)"));
        QCOMPARE(Util::SqlEval(db, "SELECT count(*) FROM notes"), 0);
        // A query that fails gives 0, the same as an empty table, so the result alone does not
        // tell the two apart.
        QCOMPARE(Util::SqlEval(db, "SELECT count(*) FROM missing"), 0);
        QVERIFY(setup.exec("INSERT INTO notes (ID, note) VALUES (1, 'a'), (2, 'b')"));
        QCOMPARE(Util::SqlEval(db, "SELECT count(*) FROM notes"), 2);
        // The text 'a' has no integer value and also comes back as 0.
        QCOMPARE(Util::SqlEval(db, "SELECT note FROM notes WHERE ID = 1"), 0);

        // Quotes, a semicolon and a comment mark would break or extend the statement if the value
        // became part of its text. It has to reach the row unchanged.
        const QString tricky = QStringLiteral("it's \"quoted\"; DROP TABLE notes; --");
        Util::SqlUpdateField(db, "notes", "note", tricky, "ID", 2);
        // No row has this ID, so the update touches nothing. The rows read below show it.
        Util::SqlUpdateField(db, "notes", "note", "none", "ID", 99);
        QVERIFY(setup.exec("SELECT note FROM notes ORDER BY ID"));
        QVERIFY(setup.next());
        QCOMPARE(setup.value(0).toString(), QStringLiteral("a"));
        QVERIFY(setup.next());
        QCOMPARE(setup.value(0).toString(), tricky);
        // Ends the open SELECT, so that it does not hold on to the database during the next
        // statement and the close.
        setup.finish();
        // A statement that cannot run is logged (as the driver words it) and changes nothing.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".+"));
        Util::SqlUpdateField(db, "missing", "note", "x", "ID", 1);
        db.close();
    }
    // Qt requires that no QSqlDatabase or QSqlQuery for the connection is left when it is removed,
    // which is why the block above ends first.
    QSqlDatabase::removeDatabase("util-test");
}

void TestUtil::addXmlJson()
{
    QJsonObject json{{"key", "old"}};
    QString xmlText;
    QXmlStreamWriter xml(&xmlText);
    // One call serves both outputs. The JSON value replaces the old one and stays raw, while the
    // XML writer escapes "<" as "&lt;".
    Util::AddXmlJson("key", "a<b", &json, &xml);
    // A null writer means that output is skipped.
    Util::AddXmlJson("other", "c", &json, nullptr);
    QCOMPARE(json, (QJsonObject{{"key", "a<b"}, {"other", "c"}}));
    QCOMPARE(xmlText, QStringLiteral("<key>a&lt;b</key>"));
}

void TestUtil::saveJson()
{
    TestEnv env;
    const QString path = env.root() + "/config.json";
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(4096, 'x')); // longer than the new content
    }
    const QJsonDocument document(QJsonObject{{"domain", "example"}, {"list", QJsonArray{1, 2}}});
    Util::saveJson(path, document);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Leftover bytes of the longer old file would make the parse fail, so this also shows that the
    // file was cut to its new length.
    QCOMPARE(QJsonDocument::fromJson(written), document);
    // The file is written in the indented form, with four blanks per level.
    QVERIFY(written.contains("\n    \"domain\""));
    // A folder that does not exist: nothing is written, nothing breaks.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Util::saveJson cannot write"));
    Util::saveJson(env.root() + "/missing/config.json", document);
    QVERIFY(!QFile::exists(env.root() + "/missing/config.json"));
}

QTEST_GUILESS_MAIN(TestUtil)
#include "tst_util.moc"
