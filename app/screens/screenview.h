#pragma once

#include "screenlayout.h"

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class ModelHost;
class QCloseEvent;
class QEvent;
class QSplitter;
class QVBoxLayout;
class Screen;

// The window of an open screen: a Qt Quick title bar, the panes between
// splitters, a Qt Quick footer. Each pane shows a placeholder until its
// browser reports its native window, which is then embedded in its place.
class ScreenView : public QMainWindow
{
    Q_OBJECT
public:
    struct browserInfo
    {
        QWidget* container = nullptr;
        QSplitter* splitter = nullptr; // null in the single layout
        int position = 0;
        qlonglong window = 0;
    };

    ScreenView(ModelHost* host, Screen* screen, QWidget* parent = nullptr);
    ~ScreenView() override;

    void showFooter();
    void hideFooter();
    // Minimises the window.
    void hide();
    void restoreBrowser(const int& pane);
    void removeBrowserWidget(QWidget* widget);

    void CreateSingle(QVBoxLayout* box, int index);
    void CreateTwo(QVBoxLayout* box, const Qt::Orientation& orientation, int index);
    void CreateThree(QVBoxLayout* box, const Qt::Orientation& outer, const Qt::Orientation& inner, int index);
    void CreateFour(QVBoxLayout* box, int index);

    // The screen has let go of this window: its close request is now final.
    void release() { m_released = true; }
    bool isClosed() const { return closed; }
    // A start of this pane is submitted and has not reached its browser yet.
    bool isRestoring(int pane) const;

    ScreenLayout::ScreenLayoutType layoutType() const { return layoutTypeValue; }
    bool hasPaneArea() const { return m_hasPaneArea; }
    QList<browserInfo> browsers() const { return browserList; }
    QWidget* footerWidget() const { return footer; }
    // The widget now in a pane (placeholder, embedded container or an empty
    // pane); null for a pane the layout does not have.
    QWidget* paneWidget(int pane) const;
    bool isPaneWaiting(int pane) const;

signals:
    void browserAcquired(QObject* widget, int controlId, qlonglong window);

public slots:
    void BrowserAcquired(QObject* widget, int controlId, qlonglong window);

private slots:
    // The splitter handles in the current theme's colour for lines between panes.
    void applyTheme();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Pane
    {
        QObject* host = nullptr;       // splitter, or the box in the single layout
        QSplitter* splitter = nullptr; // null in the single layout
        int position = 0;
        QPointer<QWidget> widget;
        bool waiting = false;     // shows its placeholder, expects a window
        bool starting = false;    // its start task has not run yet
        QElapsedTimer sinceStart; // since its browser was last started
        int quickRestarts = 0;    // restarts in a row soon after a start
        bool givenUp = false;     // left with its placeholder
    };
    static constexpr int MaxQuickRestarts = 3;
    static constexpr int QuickRestartWindowMs = 60000;

    // The object the window's pages see as "controller".
    QObject* pagesController() const;
    QWidget* createPlaceholder();
    void placePane(int pane, QSplitter* splitter, int position);
    void recreatePane(int pane);
    void submitPane(int pane, int restored);
    // Shows the pane's placeholder and starts nothing there.
    void leavePlaceholder(int pane);
    int paneOf(QObject* host, int position) const;
    void swapFooter(const QString& url, int height);
    int indexOfEntry(int pane) const;
    // Gives the entry's window a fresh container in its place.
    void embedAgain(int entry);
    void keepWindowsEmbedded();
    static constexpr int embedWatchMs = 1000;

    bool closed = false;
    QWidget* footer = nullptr;
    Screen* screen = nullptr;
    ScreenLayout::ScreenLayoutType layoutTypeValue = ScreenLayout::single;
    const int expandedFooterHeight = 130;
    const int footerHeight = 20;
    const int titleBarHeight = 60;
    ModelHost* modelHost = nullptr;
    QWidget* singlePlaceholder = nullptr;
    QList<browserInfo> browserList;
    QVBoxLayout* box = nullptr;
    QSplitter* outerSplitter = nullptr;
    QSplitter* firstInnerSplitter = nullptr;
    QSplitter* secondInnerSplitter = nullptr;

    Pane m_panes[4];
    bool m_hasPaneArea = false;
    bool m_released = false;
};
