/*
 * Turns the configured theme name into a ready Design. Create() reduces the name to one of three
 * installed files, parses it and passes the root object to the constructor, which builds seven
 * colour sets from it. The theme number and dark flag come from the file name, not from its
 * contents, so they are set after construction.
 */
#include "design.h"

#include "designcolor.h"
#include "filesystemutil.h"
#include "systemvars.h"
#include "userconfig.h"

#include <QJsonDocument>
#include <QJsonValue>

Design* Design::Create()
{
    // Through the one reader of the user's file: a damaged one is kept aside
    // and the default theme holds.
    const QString name = themeFileFor(UserConfig::read().value(QStringLiteral("theme")).toString());
    // Bytes that do not parse give a null document whose object() is empty, so a Design is still
    // returned, with empty colours.
    const QJsonDocument themeFile =
        QJsonDocument::fromJson(FileSystemUtil::readFile(FileSystemUtil::getInstallDirJsonPath(name)));

    // No parent is given here, so the caller owns the result.
    Design* design = new Design(themeFile.object());
    // Dark is 0, light 1 and blue 2; blue also counts as dark, which picks the white logo.
    if (name == FileSystemUtil::ThemeDarkFileName) {
        design->setTheme(0);
        design->setIsDark(1);
    } else if (name == FileSystemUtil::ThemeBlueFileName) {
        design->setTheme(2);
        design->setIsDark(1);
    } else {
        design->setTheme(1);
        design->setIsDark(0);
    }
    return design;
}

QString Design::themeFileFor(const QString& configured)
{
    // The name comes from a file the user can edit: it must not lead the
    // reader to any other file than the three installed themes.
    if (configured == FileSystemUtil::ThemeDarkFileName || configured == FileSystemUtil::ThemeBlueFileName)
        return configured;
    return FileSystemUtil::ThemeLightFileName;
}

Design::Design(const QJsonObject& document)
{
    const QJsonObject design = document.value(QStringLiteral("design")).toObject();
    // A missing section becomes an empty object, so none of the seven pointers is left null.
    auto section = [&design](const char* key) {
        return QSharedPointer<DesignColor>(new DesignColor(design.value(QLatin1String(key)).toObject()));
    };
    m_general = section("general");
    m_screenEditor = section("screeneditor");
    m_workspaceEditor = section("workspaceeditor");
    m_allWorkspaces = section("allworkspaces");
    m_allScreens = section("allscreens");
    m_screen = section("screen");
    m_workspace = section("workspace");
}

Design::~Design() = default;

QObject* Design::general() const
{
    return m_general.data();
}
QObject* Design::allScreens() const
{
    return m_allScreens.data();
}
QObject* Design::allWorkspaces() const
{
    return m_allWorkspaces.data();
}
QObject* Design::workspaceEditor() const
{
    return m_workspaceEditor.data();
}
QObject* Design::screenEditor() const
{
    return m_screenEditor.data();
}
QObject* Design::screen() const
{
    return m_screen.data();
}
QObject* Design::workspace() const
{
    return m_workspace.data();
}

QString Design::logo() const
{
    const SystemVars* vars = SystemVars::GetInstance();
    const SystemVars::LogosEntryStruct& entry = m_isDark ? vars->appLogoBigWhite : vars->appLogoBigDark;
    return entry.prefix + entry.data;
}

void Design::setTheme(int theme)
{
    m_theme = theme;
    emit themeChanged();
}

void Design::setIsDark(int isDark)
{
    // Any non-zero value is dark: 2 reads back as 1. logo() depends on this flag, hence the second
    // signal.
    m_isDark = isDark != 0;
    emit isDarkChanged();
    emit logoChanged();
}
