// Resources and the workspace base: the placeholder group, identity texts,
// the list operations, importing, headers and single ownership.
#include "objectbase.h"
#include "resource.h"
#include "testenv.h"
#include "workspacebase.h"
#include "zarvodatabase.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <memory>
#include <zlib.h>

namespace {
// Returns a resource without a parent. The caller passes it to a workspace, which then owns it, or
// deletes it.
Resource* entry(const QString& name, bool group = false)
{
    auto* resource = new Resource();
    resource->setName(name);
    resource->setIsGroup(group);
    return resource;
}

QStringList names(const QVariantList& list)
{
    QStringList result;
    for (const QVariant& item : list)
        result << item.value<ObjectBase*>()->name();
    return result;
}

// Computes the CRC-32 of the UTF-8 text with zlib, independently of the code under test. The
// result is lower-case hex without leading zeros, so 0x0012ab34 gives "12ab34".
QString referenceCrc(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return QString::number(quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size()))),
                           16);
}
} // namespace

class TestWorkspaceBase : public QObject
{
    Q_OBJECT

private slots:
    void newWorkspaceHasOnlyThePlaceholder();
    void identityTexts();
    void importingHoldsSignalsBack();
    void insertGroupRebuildsGroups();
    void collectResourcesOfGroup();
    void seedShortText();
    void getObjectIndex();
    void removeHeader();
    void addHeaderSignalsLater();
    void movedResourceIsFreedOnce_data();
    void movedResourceIsFreedOnce();
    void removedResourceStaysOwned();
};

void TestWorkspaceBase::newWorkspaceHasOnlyThePlaceholder()
{
    WorkspaceBase workspace;
    QCOMPARE(workspace.resources().size(), 1);
    QCOMPARE(workspace.resourceGroups().size(), 1);
    auto* placeholder = workspace.resources()[0].value<Resource*>();
    // The placeholder is one object that appears in both lists, not a copy in each.
    QCOMPARE(workspace.resourceGroups()[0].value<Resource*>(), placeholder);
    QVERIFY(placeholder->id().isEmpty());
    QCOMPARE(placeholder->name(), QStringLiteral("Ungrouped"));
    QVERIFY(placeholder->isGroup());
    QCOMPARE(placeholder->workspace(), &workspace);
    QCOMPARE(workspace.overrideLat(), 51.1739726374);
    QCOMPARE(workspace.overrideLon(), -1.82237671048);

    workspace.addResource(entry("A"));
    // Freeing the resources still leaves a placeholder, so index 0 can be relied on afterwards.
    workspace.freeResources();
    QCOMPARE(names(workspace.resources()), QStringList{"Ungrouped"});
    QVERIFY(workspace.resources()[0].value<Resource*>()->id().isEmpty());
}

void TestWorkspaceBase::identityTexts()
{
    // Look for an id whose CRC-32 has leading zero digits: they must not be padded.
    WorkspaceBase workspace;
    Resource resource;
    // About one CRC in sixteen starts with a zero digit, so the search normally ends after a few
    // ids. The limit of 1000 stops it from running on, and the check after the loop then fails.
    for (int i = 0; referenceCrc(workspace.id()).size() == 8 && i < 1000; ++i)
        workspace.setId(QStringLiteral("{w-%1}").arg(i));
    QVERIFY(referenceCrc(workspace.id()).size() < 8);
    // The prefix tells the kinds apart: W for a workspace, R for a resource and none for a plain
    // object.
    QCOMPARE(workspace.crc(), "W" + referenceCrc(workspace.id()));
    QCOMPARE(resource.crc(), "R" + referenceCrc(resource.id()));
    QCOMPARE(workspace.resources()[0].value<Resource*>()->crc(), QStringLiteral("R0"));
    ObjectBase plain;
    QCOMPARE(plain.crc(), referenceCrc(plain.id()));
}

void TestWorkspaceBase::importingHoldsSignalsBack()
{
    WorkspaceBase workspace;
    QSignalSpy resources(&workspace, &WorkspaceBase::resourcesChanged);
    QSignalSpy groups(&workspace, &WorkspaceBase::resourceGroupsChanged);
    QSignalSpy name(&workspace, &WorkspaceBase::passwordManagerChanged);
    QSignalSpy proxy(&workspace, &WorkspaceBase::proxyChanged);
    // From here until setIsImporting(false) the list and password manager signals are held back,
    // while the values themselves change at once.
    workspace.setIsImporting(true);
    workspace.addResource(entry("G", true));
    workspace.addResource(entry("A"));
    workspace.setPasswordManager("Vault");
    workspace.setProxy(nullptr);
    QCOMPARE(resources.size(), 0);
    QCOMPARE(groups.size(), 0);
    QCOMPARE(name.size(), 0);
    // The proxy signal is not held back, and it is sent even for a null proxy.
    QCOMPARE(proxy.size(), 1);
    QCOMPARE(workspace.passwordManager(), QStringLiteral("Vault"));
    workspace.setIsImporting(false);
    // Two resources were added, but the end of the import reports each list once.
    QCOMPARE(resources.size(), 1);
    QCOMPARE(groups.size(), 1);
    QCOMPARE(names(workspace.resourceGroups()), (QStringList{"Ungrouped", "G"}));
    workspace.addResource(entry("B"));
    // After the import a plain resource signals straight away. It is no group, so the group signal
    // stays at 1.
    QCOMPARE(resources.size(), 2);
    QCOMPARE(groups.size(), 1);
}

void TestWorkspaceBase::insertGroupRebuildsGroups()
{
    WorkspaceBase workspace;
    workspace.addResource(entry("A"));
    workspace.addResource(entry("G", true));
    workspace.addResource(entry("B"));
    Resource* fresh = entry("New", true);
    QSignalSpy groups(&workspace, &WorkspaceBase::resourceGroupsChanged);
    // Index 0 belongs to the placeholder, so 1 is the first place for a real entry.
    workspace.insertResource(1, fresh);
    QCOMPARE(names(workspace.resources()), (QStringList{"Ungrouped", "New", "A", "G", "B"}));
    // The groups follow the order of the full list. Appending the new group would have given "G"
    // before "New".
    QCOMPARE(names(workspace.resourceGroups()), (QStringList{"Ungrouped", "New", "G"}));
    QCOMPARE(groups.size(), 1);
    QCOMPARE(fresh->workspace(), &workspace);

    workspace.removeResource(fresh);
    QCOMPARE(names(workspace.resourceGroups()), (QStringList{"Ungrouped", "G"}));
    QCOMPARE(fresh->workspace(), &workspace); // not detached
    // Removal leaves the object a child of the workspace. Deleting it by hand is fine, as a
    // QObject leaves its parent when destroyed.
    delete fresh;
}

void TestWorkspaceBase::collectResourcesOfGroup()
{
    WorkspaceBase workspace;
    Resource* a = entry("A");
    Resource* b = entry("B");
    Resource* g = entry("G", true);
    Resource* c = entry("C");
    for (Resource* resource : {a, b, g, c})
        workspace.addResource(resource);
    auto* placeholder = workspace.resources()[0].value<Resource*>();
    // Membership comes from position: a group owns the entries after it up to the next group. The
    // list is Ungrouped, A, B, G, C, so the placeholder has A and B, and G has C.
    QCOMPARE(workspace.collectResourcesOfGroup(placeholder), (QList<Resource*>{a, b}));
    QCOMPARE(workspace.collectResourcesOfGroup(g), QList<Resource*>{c});
    // A resource that is not in the list has no position, so the result is empty.
    Resource stranger;
    QVERIFY(workspace.collectResourcesOfGroup(&stranger).isEmpty());
    QCOMPARE(names(workspace.collectNonGroupResources()), (QStringList{"A", "B", "C"}));
}

void TestWorkspaceBase::seedShortText()
{
    WorkspaceBase workspace;
    QSignalSpy seed(&workspace, &WorkspaceBase::overrideFingerprintSeedChanged);
    workspace.setOverrideFingerprintSeed(0.5);
    const QString md5 = QCryptographicHash::hash("0.5", QCryptographicHash::Md5).toHex();
    // The short form is the first three and last three hex digits of the MD5 of the seed's text,
    // with three dots between: 3 + 3 + 3 = 9 characters.
    QCOMPARE(workspace.overrideFingerprintSeedHashTruncated(), md5.left(3) + "..." + md5.right(3));
    QCOMPARE(seed.size(), 1);
    // Setting the same value again sends no second signal.
    workspace.setOverrideFingerprintSeed(0.5);
    QCOMPARE(seed.size(), 1);
    // Each reset draws a new random seed. Twenty draws check the range, which includes 0 and
    // excludes 1.
    for (int i = 0; i < 20; ++i) {
        workspace.resetOverrideFingerprintSeed();
        QVERIFY(workspace.overrideFingerprintSeed() >= 0.0 && workspace.overrideFingerprintSeed() < 1.0);
    }
    QCOMPARE(workspace.overrideFingerprintSeedHashTruncated().size(), 9);
}

void TestWorkspaceBase::getObjectIndex()
{
    WorkspaceBase workspace;
    ObjectBase first;
    ObjectBase second;
    ObjectBase sameId;
    // A third object with the id of the second entry is not in the list itself, yet it gives index
    // 1: the match is by id, not by pointer.
    sameId.setId(second.id());
    const QVariantList list{QVariant::fromValue(&first), QVariant::fromValue(&second)};
    QCOMPARE(workspace.getObjectIndex(list, QVariant::fromValue(&sameId)), 1);
    QCOMPARE(workspace.getObjectIndex(list, QVariant::fromValue(static_cast<ObjectBase*>(nullptr))), -1);
    // An empty variant is treated like a null pointer and gives -1.
    QCOMPARE(workspace.getObjectIndex(list, QVariant()), -1);
}

void TestWorkspaceBase::removeHeader()
{
    TestEnv env;
    ZarvoDatabase db(env.root() + "/db.sqlite");
    WorkspaceBase workspace;
    auto* resource = entry("Page");
    workspace.addResource(resource);
    auto* own = new ObjectBase(resource);
    own->setName("X-Own");
    resource->addHeader(own);
    auto* kept = new ObjectBase(resource);
    resource->addHeader(kept);
    // Writes one row for each of the two headers, so that the row count can show what
    // removeHeader() deletes.
    QVERIFY(db.storeWorkspace(&workspace));

    QSignalSpy headers(resource, &Resource::headersChanged);
    QPointer<ObjectBase> watch(own);
    // Frees the header and deletes its row during the call. The last argument says whether
    // headersChanged follows, and here it must not.
    resource->removeHeader(QVariant::fromValue(own), &db, false);
    QVERIFY(!watch);
    QCOMPARE(resource->headers().size(), 1);
    QCOMPARE(resource->headers()[0].value<ObjectBase*>(), kept);
    QSqlQuery count(db.connection());
    QVERIFY(count.exec("SELECT count(*) FROM header") && count.next());
    QCOMPARE(count.value(0).toInt(), 1);
    // Finishing the SELECT releases the table before the next call that may write to it.
    count.finish();
    // The signal is sent with a delay, so the test waits a while before it concludes that none
    // came.
    QTest::qWait(150);
    QCOMPARE(headers.size(), 0);

    // A header of another resource is neither freed nor its row deleted.
    Resource other;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Resource::removeHeader"));
    // The header belongs to another resource. The call is refused with a warning, although a
    // database and a signal were asked for.
    other.removeHeader(QVariant::fromValue(kept), &db, true);
    QCOMPARE(resource->headers().size(), 1);
    QCOMPARE(kept->parent(), resource);
    QVERIFY(count.exec("SELECT count(*) FROM header") && count.next());
    QCOMPARE(count.value(0).toInt(), 1);
    count.finish();

    // Without a database only the object is removed, and this time the signal is wanted.
    resource->removeHeader(QVariant::fromValue(kept), nullptr, true);
    QVERIFY(resource->headers().isEmpty());
    QVERIFY(headers.wait(1000));
    QCOMPARE(headers.size(), 1);
}

void TestWorkspaceBase::addHeaderSignalsLater()
{
    Resource resource;
    QSignalSpy headers(&resource, &Resource::headersChanged);
    QElapsedTimer timer;
    timer.start();
    resource.addHeader();
    resource.addHeader();
    // Both headers are in the list at once, but nobody is told until the event loop runs.
    QCOMPARE(headers.size(), 0);
    QCOMPARE(resource.headers().size(), 2);
    auto* first = resource.headers()[0].value<ObjectBase*>();
    QCOMPARE(first->parent(), &resource);
    // A braced UUID: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
    QCOMPARE(first->id().size(), 38);
    QVERIFY(first->name().isEmpty());
    // Two additions give two signals. They are not merged into one.
    QTRY_COMPARE_WITH_TIMEOUT(headers.size(), 2, 1000);
    // Puts a lower bound on the delay, so a signal sent on the next pass of the event loop would
    // fail here.
    QVERIFY(timer.elapsed() >= 90);
}

void TestWorkspaceBase::movedResourceIsFreedOnce_data()
{
    QTest::addColumn<bool>("removedFirst");
    QTest::addColumn<bool>("inserted");
    QTest::newRow("removed, then added") << true << false;
    QTest::newRow("removed, then inserted") << true << true;
    // The resource is not removed from its old workspace first, so the new one has to take it out
    // of the old list itself.
    QTest::newRow("added while still listed") << false << false;
    QTest::newRow("inserted while still listed") << false << true;
}

void TestWorkspaceBase::movedResourceIsFreedOnce()
{
    QFETCH(bool, removedFirst);
    QFETCH(bool, inserted);
    auto* from = new WorkspaceBase();
    auto* to = new WorkspaceBase();
    auto* moved = new Resource(from); // made under its first workspace, as an editor does
    from->addResource(moved);
    if (removedFirst)
        from->removeResource(moved);
    if (inserted)
        to->insertResource(1, moved);
    else
        to->addResource(moved);
    // Only the placeholder is left in the old workspace, and the new one has its placeholder plus
    // the moved resource.
    QCOMPARE(from->resources().size(), 1);
    QCOMPARE(to->resources().size(), 2);
    QPointer<Resource> watch(moved);
    // The QObject parent and the workspace pointer have to move together: the parent decides who
    // deletes the resource.
    QCOMPARE(moved->parent(), to);
    QCOMPARE(moved->workspace(), to);
    // Deleting the former workspace first shows whether it still holds on to the resource. If it
    // did, the object would be gone here and freed again with the new owner.
    delete from;
    QVERIFY(watch);
    delete to;
    QVERIFY(!watch);
}

void TestWorkspaceBase::removedResourceStaysOwned()
{
    auto* workspace = new WorkspaceBase();
    auto* resource = entry("Dropped");
    workspace->addResource(resource);
    // Removal takes the resource out of the list but leaves its ownership alone, so a caller that
    // drops it causes no leak.
    workspace->removeResource(resource);
    QPointer<Resource> watch(resource);
    // The workspace frees the resource although it is no longer listed, and the QPointer turns
    // null.
    delete workspace;
    QVERIFY(!watch);
}

QTEST_GUILESS_MAIN(TestWorkspaceBase)
#include "tst_workspacebase.moc"
