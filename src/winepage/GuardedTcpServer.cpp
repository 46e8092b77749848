#include "winepage/GuardedTcpServer.h"

#include "core/Clock.h"

#include <QTcpSocket>

namespace winepage {

GuardedTcpServer::GuardedTcpServer(ConnectionLimits limits, QObject* parent) : QTcpServer(parent), m_limits(limits)
{
    // A flood's connections wait in the system's queue, not as failures.
    setListenBacklogSize(1024);
    m_sweeper.setInterval(1000);
    connect(&m_sweeper, &QTimer::timeout, this, &GuardedTcpServer::sweep);
    m_sweeper.start();
}

int GuardedTcpServer::openFrom(const QHostAddress& peer) const
{
    int count = 0;
    for (const Open& open : m_open)
        count += open.peer.isEqual(peer) ? 1 : 0;
    return count;
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (openConnections() >= m_limits.connections || openFrom(socket->peerAddress()) >= m_limits.connectionsPerPeer) {
        // Closed at once, unread: a refusal costs nothing to keep.
        ++m_refused;
        socket->abort();
        socket->deleteLater();
        return;
    }
    admit(socket);
    addPendingConnection(socket);
}

void GuardedTcpServer::admit(QTcpSocket* socket)
{
    m_open.insert(socket, {socket, socket->peerAddress(), Clock::current().now(), 0});
    m_mostOpen = std::max(m_mostOpen, openConnections());
    // Connected before the HTTP server's own handler, so that it counts the
    // bytes before they are read.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        auto it = m_open.find(socket);
        if (it == m_open.end())
            return;
        it->received += socket->bytesAvailable();
        if (it->received > m_limits.bytes)
            cut(socket);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
    connect(socket, &QObject::destroyed, this, [this, socket] { m_open.remove(socket); });
}

void GuardedTcpServer::cut(QTcpSocket* socket)
{
    ++m_cutOff;
    forget(socket);
    // Unread data must not reach the HTTP server's parser once cut.
    socket->abort();
}

void GuardedTcpServer::forget(QTcpSocket* socket) { m_open.remove(socket); }

void GuardedTcpServer::sweep()
{
    const QDateTime now = Clock::current().now();
    QList<QTcpSocket*> old;
    for (const Open& open : std::as_const(m_open))
        if (open.socket && open.since.msecsTo(now) >= qint64(m_limits.seconds) * 1000)
            old << open.socket;
    for (QTcpSocket* socket : old)
        cut(socket);
}

}
