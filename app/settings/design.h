#pragma once
// The current colour theme: seven colour sets read from one installed theme
// file, the theme number, the dark flag and the logo that suits it.
#include <QJsonObject>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class DesignColor;

class Design : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* general READ general WRITE setGeneral NOTIFY generalChanged)
    Q_PROPERTY(QObject* allScreens READ allScreens WRITE setAllScreens NOTIFY allScreensChanged)
    Q_PROPERTY(QObject* allWorkspaces READ allWorkspaces WRITE setAllWorkspaces NOTIFY allWorkspacesChanged)
    Q_PROPERTY(QObject* workspaceEditor READ workspaceEditor WRITE setWorkspaceEditor NOTIFY workspaceEditorChanged)
    Q_PROPERTY(QObject* screenEditor READ screenEditor WRITE setScreenEditor NOTIFY screenEditorChanged)
    Q_PROPERTY(QObject* screen READ screen WRITE setScreen NOTIFY screenChanged)
    Q_PROPERTY(QObject* workspace READ workspace WRITE setWorkspace NOTIFY workspaceChanged)
    Q_PROPERTY(QString logo READ logo WRITE setLogo NOTIFY logoChanged)
    Q_PROPERTY(int theme READ theme WRITE setTheme NOTIFY themeChanged)
    Q_PROPERTY(int isDark READ isDark WRITE setIsDark NOTIFY isDarkChanged)

public:
    // The theme of the user configuration's "theme". Only the installed theme
    // files are looked up; any other name gives the light theme.
    static Design* Create();
    // The installed theme file for a configured name ("theme-light.json" for
    // anything that is not one of the three installed names).
    static QString themeFileFor(const QString& configured);

    explicit Design(const QJsonObject& document);
    ~Design() override;

    QObject* general() const;
    void setGeneral(QObject*) { emit generalChanged(); }
    QObject* allScreens() const;
    void setAllScreens(QObject*) { emit allScreensChanged(); }
    QObject* allWorkspaces() const;
    void setAllWorkspaces(QObject*) { emit allWorkspacesChanged(); }
    QObject* workspaceEditor() const;
    void setWorkspaceEditor(QObject*) { emit workspaceEditorChanged(); }
    QObject* screenEditor() const;
    void setScreenEditor(QObject*) { emit screenEditorChanged(); }
    QObject* screen() const;
    void setScreen(QObject*) { emit screenChanged(); }
    QObject* workspace() const;
    void setWorkspace(QObject*) { emit workspaceChanged(); }
    QString logo() const;
    void setLogo(const QString&) { emit logoChanged(); }
    int theme() const { return m_theme; }
    void setTheme(int theme);
    int isDark() const { return m_isDark ? 1 : 0; }
    void setIsDark(int isDark);

    DesignColor* screenColors() const { return m_screen.data(); }

signals:
    void generalChanged();
    void allScreensChanged();
    void allWorkspacesChanged();
    void screenEditorChanged();
    void workspaceEditorChanged();
    void workspaceChanged();
    void screenChanged();
    void isDarkChanged();
    void themeChanged();
    void logoChanged();

private:
    QSharedPointer<DesignColor> m_general;
    QSharedPointer<DesignColor> m_allScreens;
    QSharedPointer<DesignColor> m_allWorkspaces;
    QSharedPointer<DesignColor> m_workspaceEditor;
    QSharedPointer<DesignColor> m_screenEditor;
    QSharedPointer<DesignColor> m_screen;
    QSharedPointer<DesignColor> m_workspace;
    int m_theme = 0;
    bool m_isDark = false;
};
