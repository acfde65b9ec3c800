#pragma once
// The question before everything closes with the main window.
#include <QCoreApplication>
#include <QMessageBox>

#include <functional>

class QWindow;

class ClosePrompt
{
    Q_DECLARE_TR_FUNCTIONS(ClosePrompt)

public:
    using Hook = std::function<QMessageBox::StandardButton()>;

    // Answers without showing a box (tests). Empty: a real box.
    void setHook(Hook hook) { m_hook = std::move(hook); }
    // Asks, in a modal box centred on window when there is one; true for Yes.
    bool ask(const QWindow* window) const;

private:
    Hook m_hook;
};
