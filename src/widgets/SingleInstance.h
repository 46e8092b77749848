#pragma once
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// Lets one copy of the program run per user. The first copy holds a lock file
// and listens on a local socket, both named after the executable and the user
// in the user's runtime folder; a later copy finds the lock taken, asks the
// running copy through the socket to come to the front, and is told to end.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `name` defaults to "<executable>-<user>".
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy, which from now on hears later copies;
    // false when another copy runs (it has been asked to come to the front).
    bool claim();

    QString socketPath() const;
    static QString defaultName();

signals:
    // A later copy was started: the running one should come to the front.
    void activationRequested();

private:
    void readRequests();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
