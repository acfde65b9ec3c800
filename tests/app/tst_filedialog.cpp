// The pages' file dialog under a real X server, typed into as a user does
// (keys through the window system, so the name completer's list takes them
// while it is open): the list never outlives the dialog, does not stay over
// the dialog's own box, and Escape closes it.
#include "application.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <memory>

namespace {
// Every widget window still on screen: the dialog's pieces, the list, a box.
QStringList shownWindows()
{
    QStringList out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            out << QString::fromLatin1(w->metaObject()->className());
    return out;
}

QFileDialog* shownFileDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// The completer list of the dialog's name field, once it shows.
QAbstractItemView* shownList(QFileDialog* dialog)
{
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
        if (completer->popup() && completer->popup()->isVisible())
            return completer->popup();
    return nullptr;
}

void type(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}
} // namespace

class TestFileDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void completerListGoes_data();
    void completerListGoes();

private:
    QTemporaryDir m_dir;
};

void TestFileDialog::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the completer list is a window of its own: needs an X server (xcb platform)");
    QVERIFY(m_dir.isValid());
    for (const char* name : {"alpha.json", "alpine.json", "beta.json"}) {
        QFile f(m_dir.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[]");
    }
}

void TestFileDialog::completerListGoes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("notFoundBox");

    // A full name: the first Return takes it and the dialog goes.
    QTest::newRow("Return on a whole name") << "alpha.json" << QStringList{"Return"} << true << false;
    // A name that is not there: the dialog says so in a box, which must
    // take the next click, not the list; the dialog is then cancelled.
    QTest::newRow("Return on a name not there") << "alp" << QStringList{"Return", "Escape"} << false << true;
    // The first Escape closes the list only, the second the dialog.
    QTest::newRow("Escape twice") << "alp" << QStringList{"Escape", "Escape"} << false << false;
}

void TestFileDialog::completerListGoes()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, keys);
    QFETCH(bool, accepted);
    QFETCH(bool, notFoundBox);

    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/ZarvoFileDialog.qml")));
    std::unique_ptr<QObject> fileDialog(component.create());
    QVERIFY2(fileDialog, qPrintable(component.errorString()));
    fileDialog->setProperty("title", QStringLiteral("Open File"));
    fileDialog->setProperty("nameFilters", QStringList{QStringLiteral("export files (*.json)")});
    fileDialog->setProperty("folder", QUrl::fromLocalFile(m_dir.path()));
    QSignalSpy accepts(fileDialog.get(), SIGNAL(accepted()));
    QSignalSpy rejects(fileDialog.get(), SIGNAL(rejected()));
    QVERIFY(QMetaObject::invokeMethod(fileDialog.get(), "open"));

    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = shownFileDialog()) != nullptr);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QWindow* window = dialog->windowHandle();
    type(window, m_dir.path() + QLatin1Char('/') + typed);
    QTRY_VERIFY2(shownList(dialog), "the name completer shows its list");

    // The box the dialog raises runs a loop of its own: looked at from there.
    QStringList overTheBox;
    bool boxSeen = false;
    QTimer boxWatch;
    connect(&boxWatch, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxSeen = true;
        overTheBox = shownWindows();
        overTheBox.sort();
        if (QApplication::activePopupWidget())
            overTheBox << QStringLiteral("a popup takes the next click");
        box->accept();
    });
    boxWatch.start(100);

    for (int i = 0; i < keys.size(); ++i) {
        const bool escape = keys.at(i) == QLatin1String("Escape");
        QTest::keyClick(window, escape ? Qt::Key_Escape : Qt::Key_Return);
        QTest::qWait(300);
        if (escape && i == 0) {
            QVERIFY2(!shownList(dialog), "Escape closes the list");
            QVERIFY2(dialog->isVisible(), "the first Escape leaves the dialog open");
        }
    }
    boxWatch.stop();

    QCOMPARE(boxSeen, notFoundBox);
    if (notFoundBox)
        QCOMPARE(overTheBox, (QStringList{QStringLiteral("QFileDialog"), QStringLiteral("QMessageBox")}));
    QTRY_COMPARE(accepts.count() + rejects.count(), 1);
    QCOMPARE(accepts.count(), accepted ? 1 : 0);
    QTRY_COMPARE(shownWindows(), QStringList());
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

int main(int argc, char** argv)
{
    // The program's own application object, as the pages have it.
    Application app(argc, argv);
    TestFileDialog test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialog.moc"
