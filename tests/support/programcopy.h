#pragma once
// A private copy of the program's folder, pointed at the stand-in services,
// and the runs of the real program started from it. The copy keeps tests off
// the build's own installed files; runs left behind are killed at clean-up.
#include "servicesprocess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QSharedMemory>
#include <QStringList>

class ProgramCopy
{
public:
    static bool copyTree(const QString& from, const QString& to)
    {
        QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString target = to + "/" + QDir(from).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).absolutePath());
            QFile::remove(target);
            if (!QFile::copy(file, target))
                return false;
            QFile::setPermissions(target, QFile::permissions(file));
        }
        return true;
    }

    // A killed run leaves its lock segment behind; the next test starts clean.
    static void clearLockSegment()
    {
        QSharedMemory probe(QStringLiteral("zarvo"));
        if (probe.attach(QSharedMemory::ReadOnly))
            probe.detach();
    }

    // Copies the installed files and those of the given programs that the
    // build has into `folder`.
    bool create(const QString& folder, const QStringList& programs)
    {
        const QString bin = QStringLiteral(ZARVO_BIN_DIR);
        m_folder = folder;
        if (!copyTree(bin + "/jsons", m_folder + "/jsons")
            || !QFile::copy(bin + "/loader.gif", m_folder + "/loader.gif"))
            return false;
        for (const QString& name : programs) {
            if (!QFile::exists(bin + "/" + name))
                continue;
            if (!QFile::copy(bin + "/" + name, m_folder + "/" + name))
                return false;
            QFile::setPermissions(m_folder + "/" + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return true;
    }

    // Points the copy's config.json at the services; reads the domain.
    bool pointAt(const ServicesProcess& services)
    {
        QFile file(m_folder + "/jsons/config.json");
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
        file.close();
        m_domain = config.value("domain").toString();
        config["content_host"] = services.baseUrl();
        config["connectivity_url"] = services.url("/");
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(QJsonDocument(config).toJson());
        return !m_domain.isEmpty();
    }

    // Starts the program from the copy with debug lines on and boxes that
    // answer themselves.
    QProcess* start(const QStringList& args = {}, const QString& program = QStringLiteral("zarvo"))
    {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("MOVAN_LOG", "1");
        env.insert("ZARVO_BOX_TIMEOUT_MS", "300");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(m_folder);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(m_folder + "/" + program, args);
        p->waitForStarted(10000);
        m_running << p;
        return p;
    }

    void killAll()
    {
        for (QProcess* p : m_running) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
            delete p;
        }
        m_running.clear();
        clearLockSegment();
    }

    ~ProgramCopy() { killAll(); }

    QString folder() const { return m_folder; }
    QString domain() const { return m_domain; }

private:
    QString m_folder;
    QString m_domain;
    QList<QProcess*> m_running;
};
