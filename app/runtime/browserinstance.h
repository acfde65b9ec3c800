#pragma once

#include "browserprocess.h"

class ModelHost;
class Workspace;

// The browser process of one workspace or screen pane as the program sees
// it: reads the child's notification bytes and messages and acts on them.
class BrowserInstance : public BrowserProcess
{
    Q_OBJECT
public:
    BrowserInstance(ModelHost* host, BrowserInstanceBase* owner);

public slots:
    void proceessData() override;

private:
    void dispatch(QLocalSocket* sender, const Unit& unit);
    Workspace* findWorkspace(const QString& id) const;

    ModelHost* m_host = nullptr;
};
