#include "notificationbase.h"

NotificationBase::NotificationBase(QObject *parent)
    : ObjectBase(parent)
{
}

NotificationBase::NotificationBase(QObject *parent, const QString &storedId)
    : ObjectBase(parent, storedId)
{
}

void NotificationBase::setNotificationCount(int count)
{
    if (m_notificationCount == count)
        return;
    m_notificationCount = count;
    emit notificationCountChanged();
}
