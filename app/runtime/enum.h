#pragma once

#include <QObject>

// Carries the saved-state actions for the meta-object system.
class Enum : public QObject
{
    Q_OBJECT
public:
    explicit Enum(QObject* parent = nullptr);

    enum ManageStateAction {
        Check = 0,
        Create = 1,
        Destroy = 2,
        DeleteState = 3,
        None = 4
    };
    Q_ENUM(ManageStateAction)
};
