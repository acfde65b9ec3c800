#pragma once
// A private user and application-data folder per test: HOME, TMPDIR and the
// XDG folders point into one temporary directory, so QStandardPaths (Documents,
// home) and QDir::tempPath() give the test's own folders.
#include <QDir>
#include <QTemporaryDir>
#include <QtGlobal>
#include <memory>
#include <unistd.h>

class TestEnv
{
public:
    TestEnv()
        : m_dir(std::make_unique<QTemporaryDir>())
    {
        const QString root = m_dir->path();
        QDir().mkpath(root + "/home/Documents");
        QDir().mkpath(root + "/tmp");
        qputenv("HOME", (root + "/home").toUtf8());
        qputenv("TMPDIR", (root + "/tmp").toUtf8());
        qputenv("XDG_DOCUMENTS_DIR", (root + "/home/Documents").toUtf8());
        qputenv("XDG_CONFIG_HOME", (root + "/home/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (root + "/home/.local/share").toUtf8());
        qputenv("XDG_CACHE_HOME", (root + "/home/.cache").toUtf8());
        qputenv("XDG_RUNTIME_DIR", (root + "/tmp").toUtf8());
        if (::geteuid() == 0)
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QString root() const { return m_dir->path(); }
    QString home() const { return m_dir->path() + "/home"; }
    QString documents() const { return m_dir->path() + "/home/Documents"; }
    QString tmp() const { return m_dir->path() + "/tmp"; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
