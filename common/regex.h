#pragma once
// One stored regular expression: name, pattern in value, enabled in checked.
#include "objectbase.h"

class Regex : public ObjectBase
{
    Q_OBJECT
    Q_PROPERTY(bool buildIn READ buildIn WRITE setBuildIn NOTIFY buildInChanged)

public:
    explicit Regex(QObject* parent = nullptr);

    // True for an entry of the downloaded built-in list.
    bool buildIn() const { return m_buildIn; }
    void setBuildIn(bool buildIn);

signals:
    void buildInChanged();

private:
    bool m_buildIn = false;
};
