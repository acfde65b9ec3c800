#include "notificationbase.h"

NotificationBase::NotificationBase(QObject* parent)
    : ObjectBase(parent)
{
}

NotificationBase::NotificationBase(QObject* parent, const QString& storedId)
    : ObjectBase(parent, storedId)
{
}

void NotificationBase::setNotificationCount(int count)
{
    // A browser may report more closed notifications than it opened.
    count = qMax(0, count);
    if (m_notificationCount == count)
        return;
    m_notificationCount = count;
    emit notificationCountChanged();
}
