#include "notificationbase.h"

NotificationBase::NotificationBase(QObject *parent)
    : ObjectBase(parent)
{
}

void NotificationBase::setNotificationCount(int count)
{
    if (m_notificationCount == count)
        return;
    m_notificationCount = count;
    emit notificationCountChanged();
}
