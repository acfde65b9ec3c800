#include "closeprompt.h"

#include <QWindow>

bool ClosePrompt::ask(const QWindow* window) const
{
    if (m_hook)
        return m_hook() == QMessageBox::Yes;
    QMessageBox box(QMessageBox::Question, tr("Attention"), tr("Everything will be closed. Do you want to continue?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    if (window) {
        // The box takes the size its text needs (a given size is overridden
        // when it shows): centre that size on the window.
        const QRect g = window->geometry();
        const QSize size = box.sizeHint();
        box.move(g.x() + (g.width() - size.width()) / 2, g.y() + (g.height() - size.height()) / 2);
    }
    return box.exec() == QMessageBox::Yes;
}
