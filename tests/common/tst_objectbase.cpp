// The stored-object base classes: the setters' signal rules, the three image
// forms, identities, look-up and the JSON list loader.
#include "browserinstancebase.h"
#include "notificationbase.h"
#include "objectbase.h"
#include "regex.h"
#include "resource.h"
#include "testenv.h"
#include "testfiles.h"
#include "workspacebase.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <limits>
#include <memory>

namespace {
// Returns a plain QObject, since the caller reaches the properties by name through the
// meta-object. A kind not listed falls through to WorkspaceBase; with a mistyped kind, the check
// for a valid property then catches names that class lacks.
std::unique_ptr<QObject> make(const QString& kind)
{
    if (kind == "ObjectBase")
        return std::make_unique<ObjectBase>();
    if (kind == "NotificationBase")
        return std::make_unique<NotificationBase>();
    if (kind == "BrowserInstanceBase")
        return std::make_unique<BrowserInstanceBase>();
    if (kind == "Regex")
        return std::make_unique<Regex>();
    if (kind == "Resource")
        return std::make_unique<Resource>();
    return std::make_unique<WorkspaceBase>();
}

using testfiles::writeFile;
} // namespace

class TestObjectBase : public QObject
{
    Q_OBJECT

private slots:
    void setterSignalsOnlyOnChange_data();
    void setterSignalsOnlyOnChange();
    void alwaysSignallingSetters();
    void ratingSignalsOnFirstOpening_data();
    void ratingSignalsOnFirstOpening();
    void newObjectIdentity();
    void imageFromFile();
    void imageKeptByOwnDataUri();
    void imageClearedByEmptyText();
    void bytesThatAreNoImage();
    void notificationCountStopsAtZero();
    void findAndResetId();
    void loadListFile();

private:
    // Supplies the folder in which the tests below write their images and list files.
    TestEnv m_env;
};

// Each row needs a "value" that differs from the property's initial state, or the first write
// would send no signal, and an "other" that differs from "value". That is why the boolean rows go
// to true first and then back to false.
void TestObjectBase::setterSignalsOnlyOnChange_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("other");

    // The two ids differ in case alone, so a comparison that ignores case would miss the second
    // change.
    QTest::newRow("id") << "ObjectBase" << QByteArray("id") << QVariant("{a}") << QVariant("{A}");
    QTest::newRow("name, case matters") << "ObjectBase" << QByteArray("name") << QVariant("Alpha") << QVariant("alpha");
    QTest::newRow("value") << "ObjectBase" << QByteArray("value") << QVariant("https://x/") << QVariant("https://X/");
    // The same elements in another order count as a change.
    QTest::newRow("values") << "ObjectBase" << QByteArray("values") << QVariant(QStringList{"a", "b"})
                            << QVariant(QStringList{"b", "a"});
    QTest::newRow("checked") << "ObjectBase" << QByteArray("checked") << QVariant(true) << QVariant(false);
    QTest::newRow("notificationCount") << "NotificationBase" << QByteArray("notificationCount") << QVariant(3)
                                       << QVariant(7);
    QTest::newRow("memoryUsage") << "BrowserInstanceBase" << QByteArray("memoryUsage") << QVariant("12MB")
                                 << QVariant("13MB");
    // Going back to an empty text is a change like any other and must be signalled.
    QTest::newRow("storageUsage") << "BrowserInstanceBase" << QByteArray("storageUsage") << QVariant("1MB")
                                  << QVariant("");
    QTest::newRow("isRunning") << "BrowserInstanceBase" << QByteArray("isRunning") << QVariant(true) << QVariant(false);
    QTest::newRow("isAcquiring") << "BrowserInstanceBase" << QByteArray("isAcquiring") << QVariant(true)
                                 << QVariant(false);
    QTest::newRow("hasSavedState") << "BrowserInstanceBase" << QByteArray("hasSavedState") << QVariant(true)
                                   << QVariant(false);
    QTest::newRow("buildIn") << "Regex" << QByteArray("buildIn") << QVariant(true) << QVariant(false);
    QTest::newRow("isGroup") << "Resource" << QByteArray("isGroup") << QVariant(true) << QVariant(false);
    QTest::newRow("userAgent") << "Resource" << QByteArray("userAgent") << QVariant("UA") << QVariant("ua");
    QTest::newRow("initialScript") << "Resource" << QByteArray("initialScript") << QVariant("a()") << QVariant("b()");
    QTest::newRow("executeInitialScript")
        << "Resource" << QByteArray("executeInitialScript") << QVariant(true) << QVariant(false);
    QTest::newRow("initialScriptExecuted")
        << "Resource" << QByteArray("initialScriptExecuted") << QVariant(true) << QVariant(false);
    // The name is looked up as text, so it must match the property's own spelling letter by
    // letter.
    QTest::newRow("addLocatioHeaders") << "Resource" << QByteArray("addLocatioHeaders") << QVariant(true)
                                       << QVariant(false);
    QTest::newRow("proxyEnabled") << "WorkspaceBase" << QByteArray("proxyEnabled") << QVariant(true) << QVariant(false);
    QTest::newRow("logoType") << "WorkspaceBase" << QByteArray("logoType") << QVariant(1) << QVariant(0);
    QTest::newRow("passwordManager") << "WorkspaceBase" << QByteArray("passwordManager") << QVariant("Vault")
                                     << QVariant("vault");
    QTest::newRow("isLocalPasswordManager")
        << "WorkspaceBase" << QByteArray("isLocalPasswordManager") << QVariant(true) << QVariant(false);
    QTest::newRow("autoRegex") << "WorkspaceBase" << QByteArray("autoRegex") << QVariant(true) << QVariant(false);
    QTest::newRow("overrideLocation") << "WorkspaceBase" << QByteArray("overrideLocation") << QVariant(true)
                                      << QVariant(false);
    QTest::newRow("overrideFingerprint") << "WorkspaceBase" << QByteArray("overrideFingerprint") << QVariant(true)
                                         << QVariant(false);
    QTest::newRow("addLocationFingerprint")
        << "WorkspaceBase" << QByteArray("addLocationFingerprint") << QVariant(true) << QVariant(false);
    QTest::newRow("overrideLat") << "WorkspaceBase" << QByteArray("overrideLat") << QVariant(1.5) << QVariant(-1.5);
    QTest::newRow("overrideLon") << "WorkspaceBase" << QByteArray("overrideLon") << QVariant(2.5) << QVariant(0.0);
    QTest::newRow("overrideFingerprintSeed")
        << "WorkspaceBase" << QByteArray("overrideFingerprintSeed") << QVariant(0.5) << QVariant(0.25);
}

void TestObjectBase::setterSignalsOnlyOnChange()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QVariant, other);
    auto object = make(kind);
    const QMetaObject* meta = object->metaObject();
    // For an unknown name indexOfProperty() returns -1, which yields an invalid QMetaProperty; the
    // check below then stops the row before anything is written.
    const QMetaProperty prop = meta->property(meta->indexOfProperty(property));
    QVERIFY(prop.isValid());
    QVERIFY(prop.hasNotifySignal());
    // Ties each property to the signal "<name>Changed", so that a property that announces itself
    // through another one's signal fails here.
    QCOMPARE(prop.notifySignal().name(), property + "Changed");
    QSignalSpy spy(object.get(), prop.notifySignal());

    // Three writes lead to two signals: the new value sends one, the same value again sends none,
    // and the other value sends the second. The reads in between show that the value was really
    // stored.
    QVERIFY(prop.write(object.get(), value));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(prop.read(object.get()), value);
    QVERIFY(prop.write(object.get(), value));
    QCOMPARE(spy.size(), 1);
    QVERIFY(prop.write(object.get(), other));
    QCOMPARE(spy.size(), 2);
    QCOMPARE(prop.read(object.get()), other);
}

// These setters do not follow the rule above: they signal on each call, even when the value stays
// the same.
void TestObjectBase::alwaysSignallingSetters()
{
    ObjectBase object;
    QSignalSpy stamp(&object, &ObjectBase::timeStampChanged);
    // Given in UTC, and the text comes back with the same hour, so timeStamp() does not shift to
    // local time. The 10 milliseconds are padded to ".010".
    const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9, 10), Qt::UTC);
    object.setTimeStampFromDateTime(when);
    object.setTimeStampFromDateTime(when);
    QCOMPARE(stamp.size(), 2);
    QCOMPARE(object.timeStamp(), QStringLiteral("2024-05-06 07:08:09.010"));
    // Writing through the property by name must not alter the stamp; setTimeStampFromDateTime is
    // the way that sets it here.
    object.setProperty("timeStamp", "ignored");
    QCOMPARE(object.timeStamp(), QStringLiteral("2024-05-06 07:08:09.010"));

    WorkspaceBase workspace;
    QSignalSpy proxy(&workspace, &WorkspaceBase::proxyChanged);
    // Signals although a new workspace is given null and then null again.
    workspace.setProxy(nullptr);
    workspace.setProxy(nullptr);
    QCOMPARE(proxy.size(), 2);

    // NaN never equals anything, so it always counts as a change.
    QSignalSpy lat(&workspace, &WorkspaceBase::overrideLatChanged);
    workspace.setOverrideLat(std::nan(""));
    workspace.setOverrideLat(std::nan(""));
    QCOMPARE(lat.size(), 2);
}

// hasRating holds from 1 up to one below the largest int; zero, negative numbers and the largest
// int itself count as no rating. The signal follows a narrower rule: it comes for exactly 1, so a
// new instance set straight to 2 has a rating but sends nothing.
void TestObjectBase::ratingSignalsOnFirstOpening_data()
{
    QTest::addColumn<int>("rating");
    QTest::addColumn<bool>("emits");
    QTest::addColumn<bool>("hasRating");
    QTest::newRow("0") << 0 << false << false;
    QTest::newRow("1") << 1 << true << true;
    QTest::newRow("2") << 2 << false << true;
    QTest::newRow("negative") << -3 << false << false;
    QTest::newRow("one below max") << std::numeric_limits<int>::max() - 1 << false << true;
    // The upper edge: this value is stored and read back unchanged, yet means no rating, unlike
    // the one just below it.
    QTest::newRow("max") << std::numeric_limits<int>::max() << false << false;
}

void TestObjectBase::ratingSignalsOnFirstOpening()
{
    QFETCH(int, rating);
    QFETCH(bool, emits);
    QFETCH(bool, hasRating);
    // A new instance for each row, so no rating from an earlier row affects the signal.
    BrowserInstanceBase instance;
    QSignalSpy spy(&instance, &BrowserInstanceBase::hasRatingChanged);
    instance.setRating(rating);
    QCOMPARE(spy.size(), emits ? 1 : 0);
    QCOMPARE(instance.rating(), rating);
    QCOMPARE(instance.hasRating(), hasRating);
}

void TestObjectBase::newObjectIdentity()
{
    ObjectBase a;
    ObjectBase b;
    // Lower-case hex digits in groups of 8-4-4-4-12 within braces, 38 characters in all.
    // findAndResetId relies on the same form.
    static const QRegularExpression braced("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$");
    QVERIFY(braced.match(a.id()).hasMatch());
    QVERIFY(a.id() != b.id());
    QVERIFY(a.timeStamp().isEmpty());
    QVERIFY(a.timeStampLocal().isEmpty());
    // This constructor takes its fields as given: unlike the default one it makes up no id, and it
    // stores the image path without loading it, so the bytes stay empty.
    ObjectBase row("n", "v", QDateTime(), "/nowhere", nullptr);
    QVERIFY(row.id().isEmpty());
    QCOMPARE(row.image(), QStringLiteral("/nowhere"));
    QVERIFY(row.imageByteArray().isEmpty());
    // The whole object is compared, so an added key fails as well. The empty id is still written,
    // while the image and the time stamp are left out.
    QCOMPARE(row.Save(), (QJsonObject{{"name", "n"}, {"value", "v"}, {"id", ""}}));
}

void TestObjectBase::imageFromFile()
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = m_env.root() + "/logo.jpg";
    QVERIFY(picture.save(path, "JPG"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file's own bytes are the reference. JPEG loses detail on each encoding, so decoding and
    // saving the picture again could give other bytes.
    const QByteArray jpeg = file.readAll();

    ObjectBase object;
    QSignalSpy changed(&object, &ObjectBase::imageChanged);
    object.setImage("file://" + path);
    QCOMPARE(object.image(), path);
    QCOMPARE(object.imageByteArray(), jpeg);
    QCOMPARE(changed.size(), 1);

    // A name with "#" and "%" reaches the file through its encoded address.
    const QString odd = m_env.root() + "/a#b 100%.jpg";
    QVERIFY(QFile::copy(path, odd));
    ObjectBase other;
    // In an address a bare "#" starts the fragment and "%" an escape, so this name has to go in as
    // "%23" and "%25" and be decoded again to find the file.
    const QString address = QUrl::fromLocalFile(odd).toString();
    QVERIFY(address.contains("%23"));
    other.setImage(address);
    QCOMPARE(other.image(), odd);
    QCOMPARE(other.imageByteArray(), jpeg);
    const QString prefix = QStringLiteral("data:image/png;base64,");
    QVERIFY(object.imageBase64().startsWith(prefix));
    // The prefix is cut off first, since only the part behind it is base64.
    const QByteArray png = QByteArray::fromBase64(object.imageBase64().mid(prefix.size()).toLatin1());
    // The stored bytes are JPEG, but imageBase64() delivers PNG. The escape ends before "P", which
    // is no hex digit, so the literal is the byte 89 followed by "PNG".
    QVERIFY(png.startsWith("\x89PNG"));
    QCOMPARE(QImage::fromData(png).size(), QSize(8, 6));
}

// Gives an object the very data URI it has just delivered. The image must come through unchanged:
// one imageChanged, no imageBase64Changed, and the same bytes as before.
void TestObjectBase::imageKeptByOwnDataUri()
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    ObjectBase object;
    object.setImageByteArray(png);
    const QString uri = object.imageBase64();
    // The spies are created after the image is set, so that the signals of that first step are not
    // counted.
    QSignalSpy changed(&object, &ObjectBase::imageChanged);
    QSignalSpy base64(&object, &ObjectBase::imageBase64Changed);
    object.setImage(uri);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(base64.size(), 0);
    QCOMPARE(object.imageByteArray(), png);
    QCOMPARE(object.imageBase64(), uri);
}

void TestObjectBase::imageClearedByEmptyText()
{
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString path = m_env.root() + "/green.png";
    QVERIFY(picture.save(path, "PNG"));
    ObjectBase object;
    object.setImage(path);
    // Makes sure that there is an image to clear; without it the checks for empty bytes would
    // prove nothing.
    QVERIFY(!object.imageByteArray().isEmpty());
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Couldn't find file"));
    object.setImage(QString());
    // An empty text is stored as "/", not as an empty path, while both the bytes and the base64
    // text become empty.
    QCOMPARE(object.image(), QStringLiteral("/"));
    QVERIFY(object.imageByteArray().isEmpty());
    QVERIFY(object.imageBase64().isEmpty());
}

void TestObjectBase::bytesThatAreNoImage()
{
    ObjectBase object;
    // Bytes that do not decode as an image are not stored, so both forms stay empty on this new
    // object.
    object.setImageByteArray("definitely not an image");
    QCOMPARE(object.imageByteArray(), QByteArray());
    QCOMPARE(object.imageBase64(), QString());

    // A file that is no image keeps the current image.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString good = m_env.root() + "/good.png";
    QVERIFY(picture.save(good, "PNG"));
    object.setImage(good);
    // Kept for the comparison below, and must not be empty, or "unchanged" could also mean that
    // nothing was ever loaded.
    const QByteArray kept = object.imageByteArray();
    QVERIFY(!kept.isEmpty());
    const QString planted = m_env.root() + "/planted.png";
    QFile f(planted);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A shell script with a .png name: the content decides whether it is an image, not the
    // extension.
    f.write("#!/bin/sh\necho anything\n");
    // Closed before setImage reads it, so that the script is on disk and the file is not simply
    // empty.
    f.close();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^ObjectBase::setImage not an image"));
    object.setImage(QUrl::fromLocalFile(planted).toString());
    QCOMPARE(object.imageByteArray(), kept);
    // Bare base64 text gets the PNG data prefix added in front and replaces the image that was
    // kept until now.
    object.setImageBase64("QUJD");
    QCOMPARE(object.imageBase64(), QStringLiteral("data:image/png;base64,QUJD"));
}

void TestObjectBase::notificationCountStopsAtZero()
{
    NotificationBase counter;
    QSignalSpy changed(&counter, &NotificationBase::notificationCountChanged);
    counter.setNotificationCount(1);
    counter.setNotificationCount(counter.notificationCount() - 1);
    // This call passes 0 - 1 = -1, which is raised to 0. As the count is 0 already, no signal
    // follows, so the two counted are those for 0 to 1 and 1 to 0.
    counter.setNotificationCount(counter.notificationCount() - 1);
    QCOMPARE(counter.notificationCount(), 0);
    QCOMPARE(changed.count(), 2);
    counter.setNotificationCount(-5);
    QCOMPARE(counter.notificationCount(), 0);
}

void TestObjectBase::findAndResetId()
{
    ObjectBase unnamed(nullptr);
    unnamed.setId(QString());
    ObjectBase first;
    ObjectBase twin;
    twin.setId(first.id());
    // The list starts with a number, which find() has to step over, and holds two objects with the
    // same id to show which one it returns.
    const QVariantList list{QVariant(42), QVariant::fromValue(&unnamed), QVariant::fromValue(&first),
                            QVariant::fromValue(&twin)};
    // An empty id finds nothing, although "unnamed" is in the list with exactly that id.
    QVERIFY(!ObjectBase::find(list, QString()).isValid());
    // With equal ids the earlier entry wins.
    QCOMPARE(ObjectBase::find(list, first.id()).value<ObjectBase*>(), &first);
    // Ids are compared with case, so the upper-case form of a lower-case id finds nothing.
    QVERIFY(!ObjectBase::find(list, first.id().toUpper()).isValid());

    QSignalSpy idChanged(&unnamed, &ObjectBase::idChanged);
    // An object without an id stays without one and sends no signal; resetId replaces an existing
    // id but does not create a first one.
    unnamed.resetId();
    QVERIFY(unnamed.id().isEmpty());
    QCOMPARE(idChanged.size(), 0);
    const QString old = first.id();
    QSignalSpy firstChanged(&first, &ObjectBase::idChanged);
    first.resetId();
    QVERIFY(first.id() != old);
    // 36 characters plus the two braces: the new id has the same form as one made by the
    // constructor.
    QCOMPARE(first.id().size(), 38);
    QCOMPARE(firstChanged.size(), 1);
}

void TestObjectBase::loadListFile()
{
    const QString path = m_env.root() + "/list.json";
    // One full entry, one without an id and one that is no object, to show what load() does with
    // each.
    const QJsonArray data{QJsonObject{{"name", "One"}, {"value", "https://one/"}, {"id", "{1}"}},
                          QJsonObject{{"name", "No id"}, {"value", "v"}}, QJsonValue(5)};
    writeFile(path, QJsonDocument(QJsonObject{{"data", data}}).toJson());
    QVariantList list = ObjectBase::load(path);
    // The number is not skipped: it becomes an object with empty fields, so positions in the list
    // match those in the file.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list[0].value<ObjectBase*>()->id(), QStringLiteral("{1}"));
    QCOMPARE(list[0].value<ObjectBase*>()->value(), QStringLiteral("https://one/"));
    QCOMPARE(list[1].value<ObjectBase*>()->name(), QStringLiteral("No id"));
    // An id missing from the file stays empty; load() does not keep one made up for a new object.
    QVERIFY(list[1].value<ObjectBase*>()->id().isEmpty());
    QVERIFY(list[2].value<ObjectBase*>()->name().isEmpty());
    // The loaded objects have to be deleted by the caller. The variants hold only pointers, so
    // dropping the list would not free them.
    qDeleteAll(QList<QObject*>{list[0].value<QObject*>(), list[1].value<QObject*>(), list[2].value<QObject*>()});

    // Text that cannot be parsed gives an empty list, not a partly filled one.
    writeFile(path, "{ broken");
    QVERIFY(ObjectBase::load(path).isEmpty());
}

QTEST_GUILESS_MAIN(TestObjectBase)
#include "tst_objectbase.moc"
