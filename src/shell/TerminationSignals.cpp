/*
 * Carries a signal from its handler to the event loop over a socket pair. The handler writes one
 * byte to the first end; a notifier on the second wakes the loop, which runs the callback as
 * ordinary code. The ends are global because a signal handler is given no object.
 */
#include "shell/TerminationSignals.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler may only write to a descriptor; the event loop reads the other end.
int pipeEnds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void noteSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // Does not block: if the socket is full, the bytes already waiting wake the loop anyway.
    [[maybe_unused]] ssize_t n = ::write(pipeEnds[0], &byte, 1);
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals)
        sigaction(sig, &action, nullptr);
}

}

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject* parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        qWarning("TerminationSignals: no socket pair; signals end the program at once");
        return;
    }
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Empties the socket, so signals that came in together lead to one call.
        while (::read(pipeEnds[1], bytes, sizeof bytes) > 0) {
        }
        m_onSignal();
    });
    setHandler(noteSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    // Restored before the ends are closed, so a late signal cannot write to a closed descriptor.
    setHandler(SIG_DFL);
    delete m_notifier;
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}
