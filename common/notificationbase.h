/*
 * Adds a notification count to a stored object. It starts at 0, the setter raises negative values
 * to 0, and the change signal is sent only when the resulting count differs.
 */
#pragma once
// A stored object whose browser process counts notifications up and down.
#include "objectbase.h"

class NotificationBase : public ObjectBase
{
    Q_OBJECT
    Q_PROPERTY(int notificationCount READ notificationCount WRITE setNotificationCount NOTIFY notificationCountChanged)

public:
    explicit NotificationBase(QObject* parent = nullptr);

    int notificationCount() const { return m_notificationCount; }
    void setNotificationCount(int count);

signals:
    void notificationCountChanged();

protected:
    NotificationBase(QObject* parent, const QString& storedId);

private:
    int m_notificationCount = 0;
};
