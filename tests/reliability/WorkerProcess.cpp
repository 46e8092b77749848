/*
 * Starts a child process with its input and output on pipes and its errors in a file, then
 * collects what it writes. Output gathers in one buffer, filled while waiting for a letter and
 * again once the child has been reaped. Killing and waiting both reap the child and clear its pid,
 * so only the first of them gets its status.
 */
#include "WorkerProcess.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

WorkerProcess::WorkerProcess(const QStringList& arguments, const QString& errorFile) : m_errorFile(errorFile)
{
    // Close-on-exec, so that a worker started by another thread meanwhile
    // does not keep these pipes open.
    int out[2], in[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    if (pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    const QByteArray program = QFile::encodeName(QStringLiteral(ENOCELL_TEST_WORKER));
    std::vector<QByteArray> encoded{program};
    for (const QString& a : arguments)
        encoded.push_back(QFile::encodeName(a));
    // These pointers lead into the arrays of `encoded`, which must not grow or go away before the
    // spawn.
    std::vector<char*> argv;
    for (QByteArray& a : encoded)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray errorPath = QFile::encodeName(errorFile);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates made by dup2 do not inherit close-on-exec, so the child keeps just these
    // ends.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ) == 0)
        m_pid = pid;
    // The parent must close its copies of the child's ends: with the write end open here, reading
    // would never meet the end of the output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_out = out[0];
    m_in = in[1];
}

WorkerProcess::~WorkerProcess()
{
    if (m_pid > 0)
        kill();
    closeInput();
    if (m_out >= 0)
        ::close(m_out);
}

bool WorkerProcess::waitFor(char letter)
{
    if (m_out < 0)
        return false;
    for (;;) {
        // Looks through all output so far, so a letter read earlier is found without reading
        // again.
        if (m_output.contains(letter))
            return true;
        char buffer[4096];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // the worker ended
        m_output.append(buffer, n);
    }
}

void WorkerProcess::drain()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        m_output.append(buffer, n);
    }
}

bool WorkerProcess::kill()
{
    if (m_pid <= 0)
        return false;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The pid is reaped and may be reused, so the destructor must not signal it.
    m_pid = -1;
    drain();
    // A child that had already exited with 3 keeps that status despite the signal, giving false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

void WorkerProcess::closeInput()
{
    if (m_in >= 0)
        ::close(m_in);
    m_in = -1;
}

int WorkerProcess::wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    drain();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QString WorkerProcess::errorText() const
{
    QFile f(m_errorFile);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}
