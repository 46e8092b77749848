/*
 * Puts the calling thread to sleep, ignoring zero or negative times, and hands out the installed
 * clock or else the system one.
 */
#include "os/Clock.h"

#include <QThread>

namespace {
Clock systemClock;
Clock* installed = nullptr;
}

void Clock::sleepMs(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

Clock& Clock::current() { return installed ? *installed : systemClock; }

void Clock::install(Clock* clock) { installed = clock; }
