/*
 * Settles through a lock file which copy of the program goes on running, and carries requests to
 * it over a local socket. claim() either takes the lock and listens, or finds it held and writes
 * one request line to the socket. In the running copy readRequests() turns each such line into
 * activationRequested(), which needs a running event loop. The lock lasts as long as m_lock, so
 * the object must live as long as the program.
 */
#include "widgets/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <pwd.h>
#include <unistd.h>

namespace {

const QByteArray kActivate = "activate\n";
// The running copy may be between taking its lock and listening.
constexpr int kConnectAttempts = 50;
constexpr int kConnectPauseMs = 100;

QString runtimeFolder()
{
    // Without a runtime folder the temporary one serves, which users may share; the user name in
    // defaultName() keeps their files apart there.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

QString userName()
{
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    // An account without a password entry is known by its number.
    return QString::number(geteuid());
}

}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), m_name(std::move(name)) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1Char('-') + userName();
}

QString SingleInstance::socketPath() const { return runtimeFolder() + QLatin1Char('/') + m_name; }

bool SingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(socketPath() + QStringLiteral(".lock"));
    m_lock->setStaleLockTime(0); // only a dead holder makes a lock stale
    // Does not wait. Only the holder of the lock may remove the socket below, since otherwise it
    // could belong to a running copy.
    if (m_lock->tryLock(0)) {
        // A socket left by a copy that crashed is in the way of listening.
        QLocalServer::removeServer(socketPath());
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        // A failure to listen is logged only: this copy keeps the lock and runs on, but later ones
        // cannot reach it.
        if (!m_server->listen(socketPath()))
            qWarning("SingleInstance: cannot listen on %s: %s", qPrintable(socketPath()),
                     qPrintable(m_server->errorString()));
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::readRequests);
        return true;
    }
    m_lock.reset();
    // Where each connection is refused at once, the pauses alone give the running copy about 5
    // seconds, 50 times 100 ms.
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(1000)) {
            socket.write(kActivate);
            socket.waitForBytesWritten(1000);
            socket.disconnectFromServer();
            return false;
        }
        QThread::msleep(kConnectPauseMs);
    }
    qWarning("SingleInstance: another copy holds %s but does not answer", qPrintable(socketPath()));
    // Still false: the lock is held, so the caller must not go on as a second copy.
    return false;
}

void SingleInstance::readRequests()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto read = [this, socket] {
            // An incomplete line stays in the buffer until the next readyRead.
            while (socket->canReadLine())
                if (socket->readLine() == kActivate)
                    emit activationRequested();
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        read(); // the request may have come with the connection
    }
}
