/*
 * Waits by running a nested event loop, so timers and slots can run before it returns, and holds
 * the process-wide clock pointer.
 */
#include "core/Clock.h"

#include <QEventLoop>
#include <QTimer>

namespace {
Clock systemClock;
Clock* installed = nullptr;
}

void Clock::waitMs(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

Clock& Clock::current() { return installed ? *installed : systemClock; }

void Clock::install(Clock* clock) { installed = clock; }
