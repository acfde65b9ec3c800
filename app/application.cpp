#include "application.h"
#include "filedialogguard.h"
#include "logapp.h"

#include "systemvars.h"

#include <QDebug>
#include <QSharedMemory>
#include <QTimer>

const QString Application::lockKey = QStringLiteral("zarvo");

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv)
    , m_sharedMemory(new QSharedMemory(lockKey, this))
{
    FileDialogGuard::install(this);
}

Application::~Application()
{
    if (m_sharedMemory->isAttached())
        m_sharedMemory->detach();
}

bool Application::lock()
{
    // An instance that was killed leaves its segment with nobody attached.
    // Attaching and detaching once removes such a segment (the last user to
    // detach removes it) and leaves a live instance's segment in place.
    {
        QSharedMemory probe(lockKey);
        if (probe.attach(QSharedMemory::ReadOnly))
            probe.detach();
    }
    if (m_sharedMemory->attach(QSharedMemory::ReadOnly)) {
        m_sharedMemory->detach();
        return false;
    }
    if (!m_sharedMemory->create(1, QSharedMemory::ReadWrite)) {
        qCWarning(lcApp) << "Application::lock cannot create the lock segment:" << m_sharedMemory->errorString();
        return false;
    }
    return true;
}

void Application::critical(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    const int timeoutMs = SystemVars::boxTimeoutMs();
    if (timeoutMs >= 0)
        QTimer::singleShot(timeoutMs, &box, [&box] { box.done(QMessageBox::Ok); });
    box.exec();
}
