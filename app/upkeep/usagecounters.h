#pragma once
// The memory and storage counters of the running workspaces and screens:
// every second the memory sums the pages show, every minute each running
// object's own storage figure.
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

class QTimer;

class UsageCounters : public QObject
{
    Q_OBJECT
public:
    static const int memoryTickMs;  // 1000
    static const int storageTickMs; // 60000

    using ListLookup = std::function<QVariantList()>;
    UsageCounters(ListLookup workspaces, ListLookup screens, QObject* parent = nullptr);

    // Takes the machine's memory size and starts both ticks.
    void start();

    // The texts of the memory counters for given sums.
    static QString workspaceMemoryText(quint64 usedMiB, quint64 totalMiB);
    static QString screenMemoryText(quint64 usedMiB, quint64 totalMiB);

public slots:
    // Sums the memory of the running workspaces and screens (a lost browser
    // is noticed here) and reports both texts.
    void countMemory();
    // Has every running workspace and screen measure its storage.
    void countStorage();

signals:
    void memoryCounted(const QString& workspaces, const QString& screens);

private:
    ListLookup m_workspaces;
    ListLookup m_screens;
    quint64 m_totalRam = 0;
    QTimer* m_memoryTimer = nullptr;
    QTimer* m_storageTimer = nullptr;
};
