/*
 * Turns a refused store into a log line and a text for the user. Building the text and showing it
 * are separate steps: record only returns and remembers it, and show delivers it.
 */
#include "storenotice.h"
#include "logsettings.h"

#include "filesystemutil.h"
#include "systemvars.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

QString StoreNotice::record(const QString& what, bool databaseUsable, const QString& why)
{
    const QString path = QDir::toNativeSeparators(FileSystemUtil::getUserFileName(FileSystemUtil::DatabaseFileName));
    qCCritical(lcSettings).noquote() << "StoreNotice::record could not save " + what + " in " + path
                                            + (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    // Returning here leaves m_error at the earlier failure, if there was one.
    if (!databaseUsable)
        return QString();
    // Each refused change is told by its own name: the page shows it as
    // still stored, and the user knows which change to make again.
    m_error =
        why.isEmpty()
            ? tr("Your change (%1) could not be saved in %2. Later changes may not be saved either.").arg(what, path)
            : tr("Your change (%1) could not be saved in %2: %3.").arg(what, path, why);
    return m_error;
}

void StoreNotice::show(const QString& text) const
{
    if (m_hook) {
        m_hook(text);
        return;
    }
    showBox(QMessageBox::Critical, tr("Not saved"), text);
}

bool StoreNotice::showBox(QMessageBox::Icon icon, const QString& title, const QString& text)
{
    // The cast gives null both without an application and with one that has no widgets.
    QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return false;
    auto* box = new QMessageBox(icon, title, text, QMessageBox::Ok);
    // The box has no parent, so closing it, by the user or by done, is what frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    const int timeoutMs = SystemVars::boxTimeoutMs();
    // With box as the timer's context, a box closed early cancels the call. A negative timeout
    // leaves it open.
    if (timeoutMs >= 0)
        QTimer::singleShot(timeoutMs, box, [box] { box->done(QMessageBox::Ok); });
    box->show();
    return true;
}
