#pragma once
#include "core/UserText.h"
#include "winepage/GuardedTcpServer.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QPointer>
#include <QString>

namespace winepage {

class PageSource;
struct Answer;

// Serves the wine list's page to the guests' phones while it is switched
// on: GET and HEAD of the page in each language offered ("/", "/en", "/it"),
// its stylesheet and its picture, and nothing else. No request reaches a
// file or the cellar beyond the list's own columns; whatever else is asked
// is answered with an error. Connections are kept within limits
// (GuardedTcpServer) and the page is made again only when the cellar changed
// (PageSource), so that no client can hold up the program's windows.
class WineListServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit WineListServer(PageSource& pages, ConnectionLimits limits = {}, QObject* parent = nullptr);
    ~WineListServer() override;

    // Listens on "[ADDRESS:]PORT" (127.0.0.1 when no address is given);
    // throws AppError, serving nothing, when the text is no such address or
    // the system refuses it (the port is taken, the address is not this
    // machine's).
    void start(const QString& address);
    void startOn(const QHostAddress& address, quint16 port);
    void stop();
    bool isServing() const { return m_listener && m_listener->isListening(); }
    quint16 port() const;
    // The address the page is read at by the guests: for an address that
    // takes every interface, the first address of this machine in its
    // network.
    QString url() const;
    static QString urlFor(QHostAddress host, quint16 port);
    // The same for a "[ADDRESS:]PORT" text; empty when it is none.
    static QString urlFor(const QString& address);
    // Where the connections stand, for tests.
    const GuardedTcpServer* listener() const { return m_listener; }

    // The longest request line taken; a longer one is answered "414".
    static constexpr int kLongestTarget = 2048;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void refuseWebSockets();
    Answer pageAnswer(const QString& language);

    PageSource& m_pages;
    ConnectionLimits m_limits;
    QPointer<GuardedTcpServer> m_listener;
};

}
