#include "ProgramSeams.h"

#include "shell/MainForm.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <deque>

ProgramSeams::ProgramSeams(const QString& dataDir)
    : clock(QDateTime(QDate(2026, 3, 14), QTime(10, 30))), m_previousDir(QDir::currentPath())
{
    QDir::setCurrent(dataDir);
    Clock::install(&clock);
    MessageBox::install(&messages);
    Modal::install(&modal);
}

ProgramSeams::~ProgramSeams()
{
    program.reset();
    Modal::install(nullptr);
    MessageBox::install(nullptr);
    Clock::install(nullptr);
    QDir::setCurrent(m_previousDir);
}

bool ProgramSeams::start()
{
    program.reset();
    program = std::make_unique<Program>();
    return program->start();
}

bool ProgramSeams::startAndActivate()
{
    if (!start())
        return false;
    program->MainForm->FormActivate();
    return true;
}

QString ProgramSeams::takeMessages()
{
    const QString text = messages.texts().join(QLatin1Char('\n'));
    messages.shown.clear();
    return text;
}

StartIdle ProgramSeams::runAsTheProgram(const std::function<void()>& script)
{
    // A probe every 2 ms: a gap between two of its runs is time the loop was
    // busy, as a key typed then would find it. The loop counts as quiet once
    // it was busy for under a tenth of the last quarter second, so that work
    // done in short slices with events served between them counts as work.
    constexpr double kIntervalMs = 2, kBusyMs = 3, kQuietMs = 250, kGiveUpMs = 120000;
    StartIdle idle;
    QElapsedTimer clock;
    clock.start();
    double idleAt = -1, last = 0, lastBusyEnd = 0;
    std::deque<std::pair<double, double>> recent; // (when, busy time before it) over the last kQuietMs
    double recentBusy = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(int(kIntervalMs));
    auto finish = [&] {
        probe.stop();
        if (script)
            script();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    };
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (idleAt < 0) {
            if (now > kGiveUpMs)
                finish();
            return;
        }
        const double gap = now - last;
        last = now;
        idle.longestBusyMs = std::max(idle.longestBusyMs, gap);
        const double busy = std::max(0.0, gap - kIntervalMs);
        if (busy > kBusyMs)
            lastBusyEnd = now;
        recent.emplace_back(now, busy);
        recentBusy += busy;
        while (!recent.empty() && recent.front().first < now - kQuietMs) {
            recentBusy -= recent.front().second;
            recent.pop_front();
        }
        if (now - idleAt >= kQuietMs && now - lastBusyEnd >= kQuietMs / 2 && recentBusy < kQuietMs / 10) {
            idle.settled = true;
            idle.settledMs = lastBusyEnd - idleAt;
            finish();
        } else if (now - idleAt > kGiveUpMs) {
            finish();
        }
    });
    // The program's own work at its first idle is queued at this same moment.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, qApp,
                             [&, once] {
                                 QObject::disconnect(*once);
                                 idleAt = last = lastBusyEnd = double(clock.nsecsElapsed()) / 1e6;
                             });
    probe.start();
    program->run();
    QObject::disconnect(*once);
    return idle;
}

bool ProgramSeams::startAndRun(const std::function<void()>& script, StartIdle* idle)
{
    if (!start())
        return false;
    const StartIdle ran = runAsTheProgram(script);
    if (idle)
        *idle = ran;
    return true;
}
