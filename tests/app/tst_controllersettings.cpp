// The controller's settings operations: script files kept inside their
// folders, regular expressions with their name rule, proxies stored and
// deleted with the workspaces that used them, the proxy test through a
// loopback proxy, and the two user settings.
#include "controller.h"
#include "databasewrapper.h"
#include "filesystemutil.h"
#include "password.h"
#include "proxy.h"
#include "regex.h"
#include "systemvars.h"
#include "testenv.h"
#include "testfiles.h"
#include "util.h"
#include "workspace.h"

#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtTest>
#include <memory>

namespace {
// Becomes a folder name below the user data folder, so init() must give the controller the same
// domain that user() puts in its paths.
const QString kDomain = QStringLiteral("zarvo.test");

using testfiles::readAll;
using testfiles::writeFile;

// An HTTP proxy on loopback that answers every request itself with the
// public-address JSON, and remembers the request lines it saw.
class AnsweringProxy : public QTcpServer
{
public:
    // Request lines in the order they arrived. A test reads them to prove that the look-up came
    // here.
    QStringList requests;
    AnsweringProxy()
    {
        // One newConnection signal may stand for several waiting sockets, so the loop takes them
        // until none is left.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                // The socket is the context object of its own handler, so the connection goes away
                // with the socket. Each readyRead is taken as one whole request, which is enough
                // for the short ones sent here.
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    const QByteArray data = s->readAll();
                    requests << QString::fromUtf8(data.left(data.indexOf('\r')));
                    const QByteArray body = R"({"ip":"192.0.2.44","ciso2":"NL"})";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending bytes are written, so the answer is not cut
                    // off.
                    s->disconnectFromHost();
                });
            }
        });
    }
};
} // namespace

// Every test starts with a folder tree and a Controller of its own, built in init() and dropped in
// cleanup(). The tests call the controller's operations directly and then look at what remains:
// the files on disk, the rows read back from the database, and the signals sent. SystemVars and
// the FileSystemUtil folders are shared by the whole process, so a test may change them only
// because init() sets them again.
class TestControllerSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    // Declared after m_env and so destroyed before it: the controller must not outlive the folders
    // it works in.
    std::unique_ptr<Controller> m_controller;

    // Usable only after init() has set UserDataDir.
    QString user(const QString& name) const { return FileSystemUtil::UserDataDir + "/" + kDomain + "/" + name; }
    // Without a name this is the root folder of the user's scripts, with no slash at the end.
    QString scripts(const QString& name = QString()) const
    {
        return user("User Scripts") + (name.isEmpty() ? QString() : "/" + name);
    }

private slots:
    // The folders, the domain and the configuration file have to be in place before the Controller
    // is constructed, as it is built on top of them. Init comes last.
    void init()
    {
        m_env = std::make_unique<TestEnv>();
        FileSystemUtil::UserDataDir = m_env->documents();
        FileSystemUtil::AppDataDir = m_env->home();
        SystemVars* vars = SystemVars::GetInstance();
        vars->domain = kDomain;
        // Both addresses are on loopback, so a test that sets no endpoint of its own does not ask
        // a server outside this machine.
        vars->contentUrl = QStringLiteral("http://127.0.0.1:9/content/");
        vars->ipEndpoints = {QStringLiteral("http://127.0.0.1:9/ip")};
        QDir().mkpath(user("Built-in Scripts"));
        // A key the program does not know; userSettings() checks that it survives the writing of
        // other settings.
        writeFile(user("config.json"), R"({"mykey": "kept"})");
        QVERIFY(QDir::setCurrent(QStringLiteral(ZARVO_BIN_DIR)));
        m_controller = std::make_unique<Controller>(nullptr, nullptr);
        m_controller->Init(nullptr);
    }

    void cleanup()
    {
        m_controller.reset();
        m_env.reset();
    }

    // The first argument says where the new entry goes: empty means the root, a script means the
    // folder it lies in, and a group means inside that group. The kind decides the suffix, 0 for
    // .js and 1 for .py, and a negative result means failure.
    void addScripts()
    {
        Controller& c = *m_controller;
        QVERIFY(c.addBookmarklet(QString(), "first", true, 0, "one();") >= 0);
        QCOMPARE(readAll(scripts("first.js")), QByteArray("one();"));
        // Next to an existing file, and as Python.
        QVERIFY(c.addBookmarklet(scripts("first.js"), "second", true, 1, "print(2)") >= 0);
        QCOMPARE(readAll(scripts("second.py")), QByteArray("print(2)"));
        // A group, then a script inside it through a file address with "#".
        QVERIFY(c.addBookmarklet(QString(), "C# tools", false, 0, QString()) >= 0);
        QVERIFY(QFileInfo(scripts("C# tools")).isDir());
        // In a file address a bare "#" would start the fragment and cut the path off after "C", so
        // QUrl writes it as %23 and the controller has to decode it.
        const QString url = QUrl::fromLocalFile(scripts("C# tools")).toString();
        QVERIFY(url.contains("%23"));
        // A percent sign in a name is plain text: it must reach the disk as typed and not be read
        // as the start of an escape.
        QVERIFY(c.addBookmarklet(url, "inside 100%", true, 0, "x();") >= 0);
        QCOMPARE(readAll(scripts("C# tools/inside 100%.js")), QByteArray("x();"));
    }

    // OUTSIDE and LINK are placeholders, because QtTest calls a _data function before init(), when
    // the folders of the test do not exist yet. addScriptFailures() turns them into real paths.
    void addScriptFailures_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFile");
        QTest::newRow("existing script") << ""
                                         << "taken" << true;
        QTest::newRow("existing group") << ""
                                        << "Group" << false;
        QTest::newRow("empty name") << ""
                                    << "" << true;
        QTest::newRow("name with a slash") << ""
                                           << "a/b" << true;
        QTest::newRow("name going up") << ""
                                       << ".." << false;
        QTest::newRow("name with dots") << ""
                                        << "../../../escape" << true;
        QTest::newRow("hidden name") << ""
                                     << ".hidden" << true;
        QTest::newRow("name with a backslash") << ""
                                               << "a\\b" << false;
        // The length 7 is given so that the string does not end at the NUL: three letters, the NUL
        // and three more letters.
        QTest::newRow("name with NUL") << "" << QString::fromUtf8("cut\0off", 7) << true;
        QTest::newRow("name with a line break") << ""
                                                << "two\nlines" << true;
        QTest::newRow("folder outside") << "OUTSIDE"
                                        << "x" << true;
        QTest::newRow("folder through a link") << "LINK"
                                               << "planted" << true;
        QTest::newRow("group through a link") << "LINK"
                                              << "planted" << false;
    }

    // A refusal must return -1 and also leave no trace: the taken script keeps its text, the
    // folder lists the same entries, and nothing appears outside it or behind the link.
    void addScriptFailures()
    {
        QFETCH(QString, folder);
        QFETCH(QString, name);
        QFETCH(bool, isFile);
        writeFile(scripts("taken.js"), "original");
        QDir().mkpath(scripts("Group"));
        const QString outside = m_env->root() + "/outside";
        QDir().mkpath(outside);
        QVERIFY(QFile::link(outside, scripts("link")));
        // Taken after the script, the group and the link have been made, so these three belong to
        // the expected state.
        const QStringList before = QDir(scripts()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QString where = folder == "OUTSIDE" ? outside : folder == "LINK" ? scripts("link") : folder;
        QCOMPARE(m_controller->addBookmarklet(where, name, isFile, 0, "new"), -1);
        QCOMPARE(readAll(scripts("taken.js")), QByteArray("original"));
        QCOMPARE(QDir(scripts()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        QVERIFY(QDir(outside).isEmpty());
        // For the row "../../../escape": three steps up from "User Scripts" pass the domain's
        // folder and the documents folder, and a script written there would end up beside them.
        QVERIFY(!QFileInfo::exists(m_env->root() + "/escape.js"));
    }

    // The arguments are the present path, the new name, the new text, whether it is a script or a
    // group, and the kind. Name and kind together give the target file, so a change of either one
    // can move the script. Each refusal is followed by a look at the disk, since false alone would
    // not show that nothing was touched.
    void updateScripts()
    {
        Controller& c = *m_controller;
        writeFile(scripts("x.js"), "old");
        // Only the kind changes: x.js moves to x.py with the new text.
        QVERIFY(c.updateBookmarklet(scripts("x.js"), "x", "new", true, 1));
        QVERIFY(!QFileInfo::exists(scripts("x.js")));
        QCOMPARE(readAll(scripts("x.py")), QByteArray("new"));
        // Another script may not take the name of x.py.
        writeFile(scripts("y.js"), "y");
        // Both name and kind change here, so the target is x.py and not x.js. The check for a
        // taken name has to use the new suffix.
        QVERIFY(!c.updateBookmarklet(scripts("y.js"), "x", "clash", true, 1)); // x.py taken
        QCOMPARE(readAll(scripts("y.js")), QByteArray("y"));
        QCOMPARE(readAll(scripts("x.py")), QByteArray("new"));
        // Same name in another letter case keeps the file, new content.
        QVERIFY(c.updateBookmarklet(scripts("y.js"), "Y", "yy", true, 0));
        // The file is still y.js although "Y" was asked for: a name that differs only in letter
        // case is not treated as a rename, but the new text is written.
        QCOMPARE(readAll(scripts("y.js")), QByteArray("yy"));
        QVERIFY(!c.updateBookmarklet(scripts("y.js"), "", "z", true, 0));
        QVERIFY(!c.updateBookmarklet(scripts("y.js"), "../y", "z", true, 0));

        // Groups: a rename onto a taken name fails and says so.
        QDir().mkpath(scripts("A"));
        QDir().mkpath(scripts("B"));
        QVERIFY(!c.updateBookmarklet(scripts("A"), "B", QString(), false, 0));
        QVERIFY(QFileInfo(scripts("A")).isDir());
        QVERIFY(c.updateBookmarklet(scripts("A"), "C", QString(), false, 0));
        QVERIFY(QFileInfo(scripts("C")).isDir() && !QFileInfo::exists(scripts("A")));
        // Nothing outside the script folders is renamed.
        const QString outside = m_env->root() + "/outside.js";
        writeFile(outside, "keep");
        QVERIFY(!c.updateBookmarklet(outside, "moved", "over", true, 0));
        QCOMPARE(readAll(outside), QByteArray("keep"));
        // Nor through a link that points out of them.
        writeFile(m_env->root() + "/away/kept.js", "keep");
        QDir().mkpath(m_env->root() + "/away/sub");
        QVERIFY(QFile::link(m_env->root() + "/away", scripts("link")));
        // The first call keeps the name and would only write the text, the second would also
        // rename. Both ways must be refused, as the path lies below the root by its text but not
        // in reality.
        QVERIFY(!c.updateBookmarklet(scripts("link/kept.js"), "kept", "over", true, 0));
        QVERIFY(!c.updateBookmarklet(scripts("link/kept.js"), "moved", "over", true, 0));
        QVERIFY(!c.updateBookmarklet(scripts("link/sub"), "moved", QString(), false, 0));
        QCOMPARE(readAll(m_env->root() + "/away/kept.js"), QByteArray("keep"));
        QVERIFY(QFileInfo(m_env->root() + "/away/sub").isDir());
    }

    // deleteBookmarklet is judged by the disk alone: each call is followed by a check of what is
    // gone and what is still there.
    void deleteScripts()
    {
        Controller& c = *m_controller;
        writeFile(scripts("G/one.js"), "1");
        writeFile(scripts("two.js"), "2");
        const QString outside = m_env->root() + "/outside";
        writeFile(outside + "/precious.txt", "keep");
        QDir().mkpath(outside + "/sub");
        QVERIFY(QFile::link(outside, scripts("link")));

        // Nothing is removed through a link that points out.
        c.deleteBookmarklet(scripts("link/precious.txt"));
        c.deleteBookmarklet(scripts("link/sub"));
        QCOMPARE(readAll(outside + "/precious.txt"), QByteArray("keep"));
        QVERIFY(QFileInfo(outside + "/sub").isDir());

        c.deleteBookmarklet(scripts("two.js"));
        QVERIFY(!QFileInfo::exists(scripts("two.js")));
        // A group is removed with the scripts in it, and a file address is accepted as well as a
        // plain path.
        c.deleteBookmarklet(QUrl::fromLocalFile(scripts("G")).toString());
        QVERIFY(!QFileInfo::exists(scripts("G")));
        // A link goes, what it points at stays.
        c.deleteBookmarklet(scripts("link"));
        // isSymLink looks at the link itself. exists() would follow it and tell about the target,
        // which is meant to stay.
        QVERIFY(!QFileInfo(scripts("link")).isSymLink());
        QCOMPARE(readAll(outside + "/precious.txt"), QByteArray("keep"));
        // Never outside, never the folders themselves.
        c.deleteBookmarklet(scripts("../../../outside"));
        c.deleteBookmarklet(outside);
        // The root itself is a valid path inside the allowed area, yet deleting it would take all
        // the user's scripts with it, so it needs a refusal of its own. The empty path after it
        // must do nothing either.
        c.deleteBookmarklet(scripts());
        c.deleteBookmarklet(QString());
        QCOMPARE(readAll(outside + "/precious.txt"), QByteArray("keep"));
        QVERIFY(QFileInfo(scripts()).isDir());
    }

    // Only the last suffix is split off, and the rest of the name stays whole.
    void fileNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("noExt");
        QTest::addColumn<QString>("ext");
        QTest::newRow("plain") << "/a/b.js"
                               << "b"
                               << "js";
        QTest::newRow("repeated suffix") << "/a/b.js.js"
                                         << "b.js"
                                         << "js";
        // Removing the text ".js" wherever it occurs would turn util.jsx.js into "utilx"; cutting
        // at the last dot gives "util.jsx".
        QTest::newRow("suffix inside the name") << "/a/util.jsx.js"
                                                << "util.jsx"
                                                << "js";
        QTest::newRow("double suffix") << "/a/b.tar.gz"
                                       << "b.tar"
                                       << "gz";
        QTest::newRow("no suffix") << "/a/README"
                                   << "README"
                                   << "";
        // The address is decoded first, so %23 comes back as "#" in the name.
        QTest::newRow("file address") << "file:///a/c%23.py"
                                      << "c#"
                                      << "py";
    }

    void fileNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, noExt);
        QFETCH(QString, ext);
        QCOMPARE(m_controller->fileNameNoExt(path), noExt);
        if (!path.startsWith("file:"))
            QCOMPARE(m_controller->fileNameExt(path), ext);
    }

    // A path is expanded when it is the root or a folder above it, and visible when it lies below
    // the root, so no row has both. "/" is used as it is, "USER" stands for the domain's folder,
    // and other paths are taken below that folder.
    void treeQueries_data()
    {
        QTest::addColumn<bool>("builtIn");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expand");
        QTest::addColumn<bool>("visible");
        QTest::newRow("top") << false << "/" << true << false;
        QTest::newRow("user folder") << false << "USER" << true << false;
        QTest::newRow("the root") << false << "User Scripts" << true << false;
        QTest::newRow("a group") << false << "User Scripts/g1" << false << true;
        QTest::newRow("in a group") << false << "User Scripts/g1/a.js" << false << true;
        // Letter case is ignored when a path is matched against the root.
        QTest::newRow("other letter case") << false << "user scripts/b.py" << false << true;
        // Starts with the same letters as the root but is a different folder, so neither answer
        // may be true.
        QTest::newRow("sibling folder") << false << "User Scripts old" << false << false;
        QTest::newRow("in the sibling") << false << "User Scripts old/keep.txt" << false << false;
        // The reverse case: a beginning of the root's name, but not a folder above it.
        QTest::newRow("prefix of the root") << false << "User" << false << false;
        QTest::newRow("built-in script") << true << "Built-in Scripts/x.js" << false << true;
        QTest::newRow("archive beside it") << true << "Built-in Scripts.zip" << false << false;
        QTest::newRow("built-in root") << true << "Built-in Scripts" << true << false;
    }

    // Entries belong to a root by whole path segments, never by a text prefix.
    void treeQueries()
    {
        QFETCH(bool, builtIn);
        QFETCH(QString, path);
        QFETCH(bool, expand);
        QFETCH(bool, visible);
        QString full = path;
        // user() with an empty name ends in a slash, which chopped(1) takes off, so the path looks
        // like the other folder paths.
        if (path == "USER")
            full = user(QString()).chopped(1);
        else if (path != "/")
            full = user(path);
        QFileSystemModel* model = builtIn ? m_controller->bookmarkletsBuildIn() : m_controller->bookmarkletsUser();
        // The cast makes the variant hold a plain QObject pointer; without it the variant would
        // carry the type QFileSystemModel*.
        const QVariant v = QVariant::fromValue(static_cast<QObject*>(model));
        QCOMPARE(m_controller->needExpandTree(full, v), expand);
        QCOMPARE(m_controller->isTreeNodeVisible(full, v), visible);
    }

    // Names are unique without regard to letter case, over the built-in and the user's expressions
    // together, and the user's list is kept sorted by name. The last argument of addRegex is the
    // expression being edited; an empty variant adds a new one.
    void regexNames()
    {
        Controller& c = *m_controller;
        // A built-in one as the start-up download leaves it.
        Regex builtIn;
        builtIn.setName("Email");
        builtIn.setValue("@");
        builtIn.setBuildIn(true);
        QVERIFY(c.database()->updateRegex(&builtIn, false, false));
        QVariantList user, builtIns;
        c.database()->loadRegexes(&c, user, builtIns);
        c.setRegexesBuildIn(builtIns);

        QSignalSpy changed(&c, &Controller::regexesUserChanged);
        QVERIFY(!c.addRegex("EMAIL", "x", true, QVariant()));
        QVERIFY(c.addRegex("phone", "[0-9]+", true, QVariant()));
        QVERIFY(c.addRegex("Alpha", "a", false, QVariant()));
        // Two additions succeeded, and the refused one before them sent no signal.
        QCOMPARE(changed.count(), 2);
        // "Alpha" was added after "phone" but comes first, which shows the sorting.
        QCOMPARE(qobject_cast<Regex*>(c.regexesUser().first().value<QObject*>())->name(), QString("Alpha"));
        Regex* phone = qobject_cast<Regex*>(c.regexesUser().last().value<QObject*>());
        QVERIFY(c.addRegex("PHONE", "[0-9 ]+", false, QVariant::fromValue(phone))); // own name, other case
        QCOMPARE(phone->name(), QString("PHONE"));
        // "alpha" collides with the existing "Alpha". The refused edit must leave phone as it was,
        // including its value.
        QVERIFY(!c.addRegex("alpha", "b", false, QVariant::fromValue(phone)));
        QCOMPARE(phone->value(), QString("[0-9 ]+"));

        QVariantList storedUser, storedBuiltIn;
        // Reads a second set of objects straight from the database, to compare the rows with
        // memory. These lists belong to the test, which frees them.
        c.database()->loadRegexes(nullptr, storedUser, storedBuiltIn);
        QCOMPARE(storedUser.size(), 2);
        Util::freeVariantList(storedUser);
        Util::freeVariantList(storedBuiltIn);

        c.deleteRegex(QVariant::fromValue(phone));
        QCOMPARE(c.regexesUser().size(), 1);
        c.database()->loadRegexes(nullptr, storedUser, storedBuiltIn);
        QCOMPARE(storedUser.size(), 1);
        Util::freeVariantList(storedUser);
        Util::freeVariantList(storedBuiltIn);
    }

    // Every refused change is told by its own name and where the file is.
    void failedStoresAreToldByName()
    {
        Controller& c = *m_controller;
        QStringList shown;
        // The hook collects the same text that the signal carries, so the two can be compared.
        c.setStoreFailureHook([&shown](const QString& text) { shown << text; });
        QSignalSpy failed(&c, &Controller::storeFailed);
        // Every write to these tables is refused from here on.
        const QString db = user("db.sqlite");
        for (const char* table : {"proxy", "regex"}) {
            // The sqlite3 tool adds a trigger to the controller's own database file. It aborts
            // each insert with the text "refused", which must then show up in the message, so the
            // test knows that the database's own reason is passed on.
            QProcess sqlite;
            sqlite.start("sqlite3",
                         {db, QString("CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, "
                                      "'refused'); END")
                                  .arg(table)});
            QVERIFY(sqlite.waitForFinished(30000));
            QCOMPARE(sqlite.exitCode(), 0);
        }
        c.addProxy("Office", "10.0.0.5", "3128", "bob", "pw", "HTTP", "FR", "198.51.100.9");
        QVERIFY(c.proxies().isEmpty());
        // The result is still true although the row was refused: the failure is reported through
        // storeFailed and the hook, not through the return value.
        QVERIFY(c.addRegex("digits", "\\d+", true, QVariant()));
        QCOMPARE(failed.count(), 2);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first(), failed.first().first().toString());
        QVERIFY2(shown.first().contains("Office") && shown.first().contains(QDir::toNativeSeparators(db))
                     && shown.first().contains("refused"),
                 qPrintable(shown.first()));
        QVERIFY2(shown.last().contains("digits") && !shown.last().contains("Office"), qPrintable(shown.last()));
        // storeError keeps the latest failure, here the one about the expression.
        QCOMPARE(c.storeError(), shown.last());
        // databaseProblem is kept for a database that cannot be used at all; single refused writes
        // do not set it.
        QVERIFY(c.databaseProblem().isEmpty());
    }

    // The controller from init() is dropped first and its database file removed, since a folder of
    // that name cannot be made while the file exists. The local controller is gone before
    // cleanup() removes the folders.
    void unusableDatabaseIsNamed()
    {
        m_controller.reset();
        QFile::remove(user("db.sqlite"));
        QVERIFY(QDir().mkpath(user("db.sqlite"))); // a folder where the file should be
        Controller c(nullptr, nullptr);
        // The problem is known as soon as the constructor has run; Init is not called here.
        QVERIFY(c.databaseProblem().contains(QDir::toNativeSeparators(user("db.sqlite"))));
        // What fails after that is in the log only: the start-up said it.
        QSignalSpy failed(&c, &Controller::storeFailed);
        c.addProxy("Office", "10.0.0.5", "3128", "bob", "pw", "HTTP", "FR", "198.51.100.9");
        QCOMPARE(failed.count(), 0);
    }

    void proxiesStoredAndDeleted()
    {
        Controller& c = *m_controller;
        QSignalSpy proxiesChanged(&c, &Controller::proxiesChanged);
        c.addProxy("Office", "10.0.0.5", "3128", "bob", "pw", "HTTP", "FR", "198.51.100.9");
        // addProxy returns before the signal is sent, so the list is read only after the wait
        // below.
        QCOMPARE(proxiesChanged.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(proxiesChanged.count(), 1, 15000);
        Proxy* proxy = qobject_cast<Proxy*>(c.proxies().first().value<QObject*>());
        QCOMPARE(proxy->password()->plainPassword(), QString("pw"));

        // "One" and "Two" use the proxy, while "Three" has none and shows that a workspace without
        // it comes through the deletion too.
        for (const char* name : {"One", "Two", "Three"})
            c.addWorkspace(name, QByteArray(name) != "Three",
                           QByteArray(name) != "Three" ? QVariant::fromValue(proxy) : QVariant(), QString(), 0, false,
                           false, false, false, 0, 0, false, QString());
        QVariantList stored = c.database()->loadProxies(nullptr);
        QCOMPARE(stored.size(), 1);
        QCOMPARE(qobject_cast<Proxy*>(stored.first().value<QObject*>())->userName(), QString("bob"));
        Util::freeVariantList(stored);

        QSignalSpy workspacesChanged(&c, &Controller::workspacesChanged);
        c.deleteProxy(QVariant::fromValue(proxy));
        // One signal covers the whole deletion, although two workspaces were changed by it.
        QCOMPARE(workspacesChanged.count(), 1);
        QVERIFY(c.proxies().isEmpty());
        for (const QVariant& v : c.workspaces()) {
            Workspace* w = qobject_cast<Workspace*>(v.value<QObject*>());
            QCOMPARE(w->proxy(), nullptr);
            QVERIFY(!w->proxyEnabled());
        }
        // The rows agree with memory.
        QVariantList proxies = c.database()->loadProxies(nullptr);
        QVERIFY(proxies.isEmpty());
        QVariantList rows = c.database()->loadWorkspaces(nullptr, proxies);
        // Deleting a proxy changes the workspaces that used it but removes none of them.
        QCOMPARE(rows.size(), 3);
        for (const QVariant& v : rows) {
            WorkspaceBase* w = qobject_cast<WorkspaceBase*>(v.value<QObject*>());
            QVERIFY2(!w->proxyEnabled(), qPrintable(w->name()));
            QCOMPARE(w->proxy(), nullptr);
        }
        Util::freeVariantList(rows);
    }

    // The delete question names the proxy and every workspace that goes out
    // through it, since those then connect directly; one that only keeps
    // it with proxy use off, or uses another proxy, is not named.
    void deleteProxyQuestion_data()
    {
        QTest::addColumn<QStringList>("workspaces"); // name:use, use "on", "off" or "other"
        QTest::addColumn<QString>("question");
        // The plain question is the whole text when no workspace would lose its route; the other
        // rows add a sentence to it.
        const QString ask = QStringLiteral("Do You want to delete the proxy \"Office\"?");
        QTest::newRow("unused") << QStringList{"Kept:off", "Elsewhere:other"} << ask;
        QTest::newRow("one") << QStringList{"Field:on", "Kept:off"}
                             << ask
                                    + " The workspace \"Field\" uses it: after the deletion it will connect "
                                      "without a proxy.";
        // The rows are given out of order to show the sorting by name. Several names also change
        // the grammar: commas with a final "and", then "use it" and "they" instead of "uses it"
        // and "it".
        QTest::newRow("three, by name") << QStringList{"delta:on", "Alpha:on", "Kept:off", "charlie:on"}
                                        << ask
                                               + " The workspaces \"Alpha\", \"charlie\" and \"delta\" use it: "
                                                 "after the deletion they will connect without a proxy.";
    }
    void deleteProxyQuestion()
    {
        QFETCH(QStringList, workspaces);
        QFETCH(QString, question);
        Controller& c = *m_controller;
        c.addProxy("Office", "10.0.0.5", "3128", "", "", "HTTP", "", "");
        c.addProxy("Other", "10.0.0.6", "3128", "", "", "HTTP", "", "");
        // Relies on the proxies being listed as Office, then Other.
        const QVariant office = c.proxies().at(0);
        const QVariant other = c.proxies().at(1);
        // Splits "Kept:off" into the name "Kept" and the use "off". That workspace still gets the
        // Office proxy, only with its use switched off, whereas "other" means switched on with the
        // second proxy.
        for (const QString& w : workspaces) {
            const QString use = w.section(':', 1);
            c.addWorkspace(w.section(':', 0, 0), use != "off", use == "other" ? other : office, QString(), 0, false,
                           false, false, false, 0, 0, false, QString());
        }
        QCOMPARE(c.deleteProxyQuestion(office), question);
        // Asking changes nothing.
        QCOMPARE(c.proxies().size(), 2);
    }

    void proxyTest_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("passes") << true;
        QTest::newRow("fails") << false;
    }

    // The look-up asks a name that only the proxy can answer, so a pass
    // proves the request went through it.
    void proxyTest()
    {
        QFETCH(bool, reachable);
        AnsweringProxy server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // The failing row tries loopback port 1, where no proxy is expected to listen, so the
        // probe ends without an answer.
        const quint16 port = reachable ? server.serverPort() : quint16(1);
        SystemVars::GetInstance()->ipEndpoints = {QStringLiteral("http://exit.proxy.invalid/ip")};
        Controller& c = *m_controller;
        QSignalSpy status(&c, &Controller::connectionStatusChanged);
        c.checkConnection("127.0.0.1", QString::number(port), "u", "p", "HTTP");
        // The status is -2 while a test runs, 1 after a pass, 0 after a failure and -1 when there
        // is no result. It must be -2 as soon as checkConnection returns, or the wait below would
        // end before the test had begun.
        QCOMPARE(c.connectionStatus(), -2);
        // While the probe runs, the rest of the program keeps its own route.
        QVERIFY(QNetworkProxy::applicationProxy().type() != QNetworkProxy::HttpProxy);
        QTRY_VERIFY_WITH_TIMEOUT(c.connectionStatus() != -2, 15000);
        QCOMPARE(c.connectionStatus(), reachable ? 1 : 0);
        QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
        if (reachable) {
            QCOMPARE(c.proxy()->publicIP(), QString("192.0.2.44"));
            QVERIFY(!server.requests.isEmpty());
            // The name in the request line shows that it was passed to the proxy unresolved.
            QVERIFY(server.requests.first().contains("exit.proxy.invalid"));
        }
        c.clearProxy();
        // clearProxy brings back the state from before any test, for the status as well as for the
        // shown address.
        QCOMPARE(c.connectionStatus(), -1);
        QCOMPARE(c.proxy()->publicIP(), QString("Not connected"));
    }

    // An answer that comes after its dialog was closed (clearProxy) or after
    // another test started never lands in the test proxy.
    void staleProxyTests_data()
    {
        QTest::addColumn<bool>("secondTest");
        QTest::newRow("dialog closed") << false;
        QTest::newRow("another test started") << true;
    }

    void staleProxyTests()
    {
        QFETCH(bool, secondTest);
        AnsweringProxy server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        SystemVars::GetInstance()->ipEndpoints = {QStringLiteral("http://exit.proxy.invalid/ip")};
        Controller& c = *m_controller;
        // clearProxy follows at once, with no event loop in between, so the answer of this test
        // cannot have been handled yet and is sure to come late.
        c.checkConnection("127.0.0.1", QString::number(server.serverPort()), "", "", "HTTP");
        c.clearProxy();
        if (secondTest)
            c.checkConnection("127.0.0.1", "1", "", "", "HTTP");
        // Gives the late answer time to arrive. Checking right away would pass even if such
        // answers were accepted.
        QTest::qWait(1000);
        if (secondTest) {
            QTRY_COMPARE_WITH_TIMEOUT(c.connectionStatus(), 0, 15000);
            QCOMPARE(c.proxy()->publicIP(), QString("Not reachable"));
        } else {
            QCOMPARE(c.connectionStatus(), -1);
            QCOMPARE(c.proxy()->publicIP(), QString("Not connected"));
            QCOMPARE(c.proxy()->country(), QString("Not connected"));
        }
    }

    // Through a real SOCKS5 proxy with a login: the exit address and country
    // land in the test proxy, and a proxy added with them stores them.
    void proxyTestThroughMicrosocks()
    {
        const QString hostName = QHostInfo::localHostName();
        QHostAddress local;
        for (const QHostAddress& a : QHostInfo::fromName(hostName).addresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol
                && (a.isLoopback() || QNetworkInterface::allAddresses().contains(a))) {
                local = a;
                break;
            }
        // A machine actually called "localhost" is skipped as well, because Qt would go there
        // directly and the proxy would not be tested.
        if (QStandardPaths::findExecutable("microsocks").isEmpty() || local.isNull() || hostName == "localhost")
            QSKIP("needs microsocks and a host name of this machine");

        // The endpoint answers on the host's own name, which Qt sends to the
        // proxy (never bypassed as loopback) and only the proxy resolves.
        AnsweringProxy endpoint;
        QVERIFY(endpoint.listen(local));
        // Listening without a port number lets the system choose a free one. The listener is
        // closed again so that microsocks can bind that port.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        QProcess socks;
        socks.setProcessChannelMode(QProcess::MergedChannels);
        socks.start("microsocks", {"-i", "127.0.0.1", "-p", QString::number(port), "-u", "alice", "-P", "s3cret"});
        QVERIFY(socks.waitForStarted(5000));
        // A started process is not yet a listening one, so connections are tried until one is
        // accepted. They are made without any proxy, to reach microsocks itself.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                QTcpSocket s;
                s.setProxy(QNetworkProxy::NoProxy);
                s.connectToHost(QHostAddress::LocalHost, port);
                return s.waitForConnected(200);
            }(),
            5000);

        SystemVars::GetInstance()->ipEndpoints = {
            QStringLiteral("http://%1:%2/ip").arg(hostName).arg(endpoint.serverPort())};
        Controller& c = *m_controller;
        // Starts from the known empty state, so that "ACQUIRING..." below can come only from this
        // test.
        c.clearProxy();
        c.checkConnection("127.0.0.1", QString::number(port), "alice", "s3cret", "SOCKS");
        QCOMPARE(c.connectionStatus(), -2);
        QCOMPARE(c.proxy()->publicIP(), QString("ACQUIRING..."));
        QTRY_VERIFY_WITH_TIMEOUT(c.connectionStatus() != -2, 15000);
        QCOMPARE(c.connectionStatus(), 1);
        QCOMPARE(c.proxy()->publicIP(), QString("192.0.2.44"));
        QCOMPARE(c.proxy()->country(), QString("NL"));
        QVERIFY(!endpoint.requests.isEmpty());

        // What the dialog's OK passes on is stored with the proxy.
        c.addProxy("Through socks", "127.0.0.1", QString::number(port), "alice", "s3cret", "SOCKS",
                   c.proxy()->country(), c.proxy()->publicIP());
        QVariantList stored = c.database()->loadProxies(nullptr);
        // Points into the loaded list, so it may be used only until freeVariantList below.
        Proxy* row = nullptr;
        for (const QVariant& v : stored)
            if (Proxy* p = qobject_cast<Proxy*>(v.value<QObject*>()); p && p->name() == "Through socks")
                row = p;
        QVERIFY(row);
        QCOMPARE(row->publicIP(), QString("192.0.2.44"));
        QCOMPARE(row->country(), QString("NL"));
        Util::freeVariantList(stored);

        // The same proxy with a wrong password fails.
        c.checkConnection("127.0.0.1", QString::number(port), "alice", "wrong", "SOCKS");
        QTRY_VERIFY_WITH_TIMEOUT(c.connectionStatus() != -2, 15000);
        QCOMPARE(c.connectionStatus(), 0);
        QCOMPARE(c.proxy()->publicIP(), QString("Not reachable"));
        // After a failed test the country reads "Unknown", unlike the "Not connected" that
        // clearProxy sets. The values of the earlier pass must not remain.
        QCOMPARE(c.proxy()->country(), QString("Unknown"));
        // The program is stopped and waited for, because a QProcess should not be destroyed while
        // its process still runs.
        socks.kill();
        socks.waitForFinished(3000);
    }

    void userSettings()
    {
        Controller& c = *m_controller;
        QSignalSpy url(&c, &Controller::defaultUrlChanged);
        QSignalSpy python(&c, &Controller::pythonDirectoryChanged);
        c.setDefaultUrl("https://home.example/");
        c.setDefaultUrl("https://home.example/");
        c.setPythonDirectory("/usr/bin/python3");
        // The same address was set twice, but only a real change sends the signal.
        QCOMPARE(url.count(), 1);
        QCOMPARE(python.count(), 1);
        // The file is read again from disk: both settings must have been written, and each write
        // must have kept the keys that were already there.
        const QJsonObject config = QJsonDocument::fromJson(readAll(user("config.json"))).object();
        QCOMPARE(config.value("defaulturl").toString(), QString("https://home.example/"));
        QCOMPARE(config.value("python").toString(), QString("/usr/bin/python3"));
        QCOMPARE(config.value("mykey").toString(), QString("kept"));
    }
};

// As the test class is defined in this source file, its moc output has to be included here as
// well.
QTEST_MAIN(TestControllerSettings)
#include "tst_controllersettings.moc"
