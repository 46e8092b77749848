#pragma once
#include <QObject>
#include <functional>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a call made by the event loop, so that
// a program told to stop by the system (a logout, a kill, Ctrl+C in its
// terminal) ends the same clean way as when the user closes it. One instance
// at a time; its destruction puts the default handling back.
class TerminationSignals : public QObject {
public:
    explicit TerminationSignals(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    std::function<void()> m_onSignal;
    QSocketNotifier* m_notifier = nullptr;
};
