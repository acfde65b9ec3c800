#pragma once
// A stored object that owns browser processes: run state, saved state,
// acquisition, how often its window was opened, and the usage texts of its tile.
#include "notificationbase.h"

class BrowserInstanceBase : public NotificationBase
{
    Q_OBJECT
    Q_PROPERTY(int notificationCount READ notificationCount WRITE setNotificationCount NOTIFY notificationCountChanged)
    Q_PROPERTY(QString memoryUsage READ memoryUsage WRITE setMemoryUsage NOTIFY memoryUsageChanged)
    Q_PROPERTY(QString storageUsage READ storageUsage WRITE setStorageUsage NOTIFY storageUsageChanged)
    Q_PROPERTY(bool isRunning READ isRunning WRITE setIsRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool isAcquiring READ isAcquiring WRITE setIsAcquiring NOTIFY isAcquiringChanged)
    Q_PROPERTY(bool hasSavedState READ hasSavedState WRITE setHasSavedState NOTIFY hasSavedStateChanged)
    Q_PROPERTY(bool hasRating READ hasRating WRITE setHasRating NOTIFY hasRatingChanged)

public:
    explicit BrowserInstanceBase(QObject* parent = nullptr);
    // Made from a stored row: starts with the row's id.
    BrowserInstanceBase(QObject* parent, const QString& storedId);

    bool isRunning() const { return m_isRunning; }
    void setIsRunning(bool running);
    bool hasSavedState() const { return m_hasSavedState; }
    void setHasSavedState(bool hasSavedState);
    bool isAcquiring() const { return m_isAcquiring; }
    void setIsAcquiring(bool acquiring);
    QString memoryUsage() const { return m_memoryUsage; }
    void setMemoryUsage(const QString& usage);
    QString storageUsage() const { return m_storageUsage; }
    void setStorageUsage(const QString& usage);

    int rating() const { return m_rating; }
    // Signals only on the step to 1: the first opening of the window.
    void setRating(int rating);
    bool hasRating() const;
    void setHasRating(bool) {}

signals:
    void isAcquiringChanged();
    void isRunningChanged();
    void memoryUsageChanged();
    void hasSavedStateChanged();
    void storageUsageChanged();
    void hasRatingChanged();

private:
    bool m_isRunning = false;
    bool m_hasSavedState = false;
    bool m_isAcquiring = false;
    int m_rating = 0;
    QString m_memoryUsage;
    QString m_storageUsage;
};
