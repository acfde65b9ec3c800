/*
 * An application-wide event filter that hides completer popups when their file dialog is hidden.
 */
#include "filedialogguard.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QEvent>
#include <QFileDialog>

FileDialogGuard::FileDialogGuard(QObject* parent)
    : QObject(parent)
{
}

void FileDialogGuard::install(QObject* application)
{
    // The application is the guard's parent, so it also frees it; each call would add another
    // filter.
    if (application)
        application->installEventFilter(new FileDialogGuard(application));
}

bool FileDialogGuard::eventFilter(QObject* watched, QEvent* event)
{
    // Every event of the application passes here: the type is tested first.
    if (event->type() != QEvent::Hide)
        return false;
    auto* dialog = qobject_cast<QFileDialog*>(watched);
    if (!dialog)
        return false;
    for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
        QAbstractItemView* list = completer->popup();
        if (list && list->isVisible())
            list->hide();
    }
    // Returning false lets the dialog still receive its Hide event.
    return false;
}
