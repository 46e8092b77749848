#pragma once
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <thread>

class UserText;

// The backup of a cellar held by a server, taken on a thread of its own once
// the main window waits for the user, so that no start waits for the copy:
// at most once a day for the whole cellar, by one terminal at a time.
class BackgroundBackup : public QObject {
public:
    // `failed` is told, on the thread that made this, why a backup due could
    // not be taken.
    BackgroundBackup(QString dataDir, std::function<void(const UserText&)> failed, QObject* parent = nullptr);
    // A copy under way stops and is thrown away: the last backup stays.
    ~BackgroundBackup() override;
    BackgroundBackup(const BackgroundBackup&) = delete;
    BackgroundBackup& operator=(const BackgroundBackup&) = delete;

    void start();
    // Whether a copy is under way now.
    bool running() const { return m_running; }

private:
    void take();

    QString m_dataDir;
    std::function<void(const UserText&)> m_failed;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};
