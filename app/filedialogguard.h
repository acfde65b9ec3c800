#pragma once
// The pages' file dialogs are the platform's widget file dialogs. The list
// of their name completer is a popup window of its own, which the dialog
// leaves open when Return takes the name: it stayed on top after the dialog
// had gone and took the next click and key. This guard closes it whenever a
// file dialog goes away.
#include <QObject>

class FileDialogGuard : public QObject
{
    Q_OBJECT
public:
    explicit FileDialogGuard(QObject* parent = nullptr);

    // Watches every file dialog of the application from now on.
    static void install(QObject* application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
