#pragma once
// The notice of a change that the settings database did not take: every
// failure is logged and told the user, naming that change and why.
#include <QCoreApplication>
#include <QMessageBox>
#include <QString>

#include <functional>

class StoreNotice
{
    Q_DECLARE_TR_FUNCTIONS(StoreNotice)

public:
    using Hook = std::function<void(const QString&)>;
    // How the operations report a store: ok passed on; a failure is logged
    // with what was not saved and told the user.
    using Check = std::function<bool(bool ok, const QString& what)>;

    // Shows the notice in place of the box (tests). Empty: a box that does
    // not wait for an answer.
    void setHook(Hook hook) { m_hook = std::move(hook); }
    // The latest failure told this run (empty: none yet).
    QString error() const { return m_error; }

    // Logs that what was not saved, and why (may be empty). Returns the text
    // to tell the user while the database is usable, else empty: an
    // unusable database was told at start-up.
    QString record(const QString& what, bool databaseUsable, const QString& why = QString());
    // Tells the user text, through the hook or in a box.
    void show(const QString& text) const;

    // A box that does not wait for an answer, so whatever the user (or a
    // start-up) is doing goes on; it answers itself after ZARVO_BOX_TIMEOUT_MS
    // in unattended runs. Only on the GUI thread of a widget application; a
    // false return means nothing could be shown.
    static bool showBox(QMessageBox::Icon icon, const QString& title, const QString& text);

private:
    Hook m_hook;
    QString m_error;
};
