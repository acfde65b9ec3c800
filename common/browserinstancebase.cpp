/*
 * Keeps the observable state of a browser instance on top of NotificationBase. The setters for the
 * running, saved-state and acquiring flags and for the memory and storage texts return early on an
 * equal value, so their signals mean a real change. The new value is stored before the signal goes
 * out, so a directly connected slot already reads it.
 */
#include "browserinstancebase.h"

#include <limits>

BrowserInstanceBase::BrowserInstanceBase(QObject* parent)
    : NotificationBase(parent)
{
}

BrowserInstanceBase::BrowserInstanceBase(QObject* parent, const QString& storedId)
    : NotificationBase(parent, storedId)
{
}

void BrowserInstanceBase::setIsRunning(bool running)
{
    if (m_isRunning == running)
        return;
    m_isRunning = running;
    emit isRunningChanged();
}

void BrowserInstanceBase::setHasSavedState(bool hasSavedState)
{
    if (m_hasSavedState == hasSavedState)
        return;
    m_hasSavedState = hasSavedState;
    emit hasSavedStateChanged();
}

void BrowserInstanceBase::setIsAcquiring(bool acquiring)
{
    if (m_isAcquiring == acquiring)
        return;
    m_isAcquiring = acquiring;
    emit isAcquiringChanged();
}

void BrowserInstanceBase::setMemoryUsage(const QString& usage)
{
    if (m_memoryUsage == usage)
        return;
    m_memoryUsage = usage;
    emit memoryUsageChanged();
}

void BrowserInstanceBase::setStorageUsage(const QString& usage)
{
    if (m_storageUsage == usage)
        return;
    m_storageUsage = usage;
    emit storageUsageChanged();
}

void BrowserInstanceBase::setRating(int rating)
{
    m_rating = rating;
    if (rating == 1)
        emit hasRatingChanged();
}

// Ratings start at 1; zero, negative values and the largest int all count as having none.
bool BrowserInstanceBase::hasRating() const
{
    return m_rating >= 1 && m_rating < std::numeric_limits<int>::max();
}
