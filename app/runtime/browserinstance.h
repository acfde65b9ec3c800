#pragma once

#include "browserprocess.h"

class BrowserHost;

// The browser process of one workspace or screen pane as the program sees
// it: reads the child's notification bytes and messages and acts on them.
class BrowserInstance : public BrowserProcess
{
    Q_OBJECT
public:
    BrowserInstance(BrowserHost* host, BrowserInstanceBase* owner);

public slots:
    void proceessData() override;

private:
    void dispatch(QLocalSocket* sender, const Unit& unit);

    BrowserHost* m_host = nullptr;
};
