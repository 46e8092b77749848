#pragma once
#include <QDateTime>

// The time as the program sees it. Tests install a clock of their own so that
// due dates, movement dates and the splash time are reproducible.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const { return QDateTime::currentDateTime(); }
    // Lets `ms` pass while the thread goes on handling its events (so windows
    // keep painting), input aside; a test clock advances its own time instead.
    virtual void waitMs(int ms);

    static Clock& current();
    // Installs a clock (not owned); nullptr restores the system clock.
    static void install(Clock* clock);
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_now(std::move(at)) {}
    QDateTime now() const override { return m_now; }
    void waitMs(int ms) override
    {
        m_now = m_now.addMSecs(ms);
        waitedMs += ms;
    }
    void set(QDateTime at) { m_now = std::move(at); }
    void advanceMs(qint64 ms) { m_now = m_now.addMSecs(ms); }
    qint64 waitedMs = 0;

private:
    QDateTime m_now;
};
