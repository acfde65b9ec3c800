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
        const QRect g = window->geometry();
        box.setGeometry(int(g.x() + g.width() / 2.0 - 125), int(g.y() + g.height() / 2.0 - 25), 250, 50);
    }
    return box.exec() == QMessageBox::Yes;
}
