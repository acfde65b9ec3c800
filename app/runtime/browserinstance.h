#pragma once

#include "browserprocess.h"

class Controller;
class Workspace;

// The browser process of one workspace or screen pane as the controller sees
// it: reads the child's notification bytes and messages and acts on them.
class BrowserInstance : public BrowserProcess
{
    Q_OBJECT
public:
    BrowserInstance(Controller* controller, BrowserInstanceBase* owner);

    Controller* controller() const { return m_controller; }

public slots:
    void proceessData() override;

private:
    void dispatch(QLocalSocket* sender, const Unit& unit);
    Workspace* findWorkspace(const QString& id) const;

    Controller* m_controller = nullptr;
};
