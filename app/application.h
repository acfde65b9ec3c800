#pragma once
#include <QApplication>
#include <QMessageBox>

class QSharedMemory;

// The program's application object with its single-instance lock.
class Application : public QApplication
{
    Q_OBJECT
public:
    // The lower-case product word keys the lock segment.
    static const QString lockKey;

    Application(int& argc, char** argv);
    ~Application() override;

    // True when this process now holds the single-instance segment. A segment
    // left behind by an instance that died without detaching is cleared first.
    bool lock();

    // A modal critical box with an Ok button and no parent. When the
    // environment variable ZARVO_BOX_TIMEOUT_MS holds a number, the box answers
    // itself with Ok after that many milliseconds (unattended runs and tests).
    static void critical(const QString& title, const QString& text);

private:
    QSharedMemory* m_sharedMemory;
};
