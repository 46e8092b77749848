#pragma once
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTimer>

class QTcpSocket;

namespace winepage {

// What one client may take of the server: a few connections at a time, a few
// requests' worth of bytes and a few seconds each. Whoever asks for more is
// cut off, so that a flood, a slow client or an endless request never holds
// the program (which serves the page from the thread of its windows).
struct ConnectionLimits {
    int connections = 64;        // open at once, all clients together
    int connectionsPerPeer = 16; // open at once from one address
    qint64 bytes = 32 * 1024;    // received on one connection, all its requests together
    int seconds = 10;            // one connection's life, however busy
};

// A listening socket that admits connections within the limits and cuts
// off those that outlive theirs or send too much. Time is the program's
// clock (Clock), read by sweep(), which a timer runs every second.
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedTcpServer(ConnectionLimits limits, QObject* parent = nullptr);

    int openConnections() const { return int(m_open.size()); }
    // The most connections that were ever open at once, and how many were
    // turned away or cut off: for tests.
    int mostOpen() const { return m_mostOpen; }
    int refused() const { return m_refused; }
    int cutOff() const { return m_cutOff; }
    // Cuts off the connections older than the limit.
    void sweep();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Open {
        QPointer<QTcpSocket> socket;
        QHostAddress peer;
        QDateTime since;
        qint64 received = 0;
    };
    void admit(QTcpSocket* socket);
    void cut(QTcpSocket* socket);
    void forget(QTcpSocket* socket);
    int openFrom(const QHostAddress& peer) const;

    ConnectionLimits m_limits;
    QHash<QTcpSocket*, Open> m_open;
    QTimer m_sweeper;
    int m_mostOpen = 0;
    int m_refused = 0;
    int m_cutOff = 0;
};

}
