#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <sys/types.h>

// The reliability tests' worker program (worker/CrashWorker.cpp) running as a
// child process: its standard output is read as it comes, its standard input
// can be closed, its standard error goes to a file. Safe to use from several
// threads at once, each with its own workers.
class WorkerProcess {
public:
    WorkerProcess(const QStringList& arguments, const QString& errorFile);
    ~WorkerProcess(); // kills a worker still running
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    bool started() const { return m_pid > 0; }
    // Reads the output until `letter` comes; false when the worker ended
    // first. No time limit: a worker slow to start on a busy machine is
    // waited for (the test's own time-out stops a hung one).
    bool waitFor(char letter);
    // SIGKILL, then everything it wrote is read. True when it was still
    // running, false when it had ended by itself.
    bool kill();
    void closeInput();
    // Waits for the end; the exit code, or -1 when it did not exit normally.
    int wait();

    const QByteArray& output() const { return m_output; }
    QString errorText() const;

private:
    void drain();

    pid_t m_pid = -1;
    int m_out = -1;
    int m_in = -1;
    QString m_errorFile;
    QByteArray m_output;
};
