/*
 * Answers HTTP requests for the wine list through a GuardedTcpServer that it creates and deletes
 * itself. start() turns a text into an address and port for startOn(), which replaces the earlier
 * listener and binds the new one. Each request then reaches handleRequest(), which first chooses
 * an Answer by method, length, body and path, and only then writes it, so the headers are set in
 * one place. The page itself comes from PageSource by way of pageAnswer(), which turns a busy
 * cellar or an AppError into a 503.
 */
#include "winepage/WineListServer.h"

#include "core/Errors.h"
#include "data/WineListSettings.h"
#include "winepage/PageHtml.h"
#include "winepage/PageSource.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QWebSocket>

namespace winepage {

using Status = QHttpServerResponder::StatusCode;

// Stands outside the unnamed namespace because the header declares it as the type pageAnswer()
// returns. An empty allow means that no Allow header is written.
struct Answer {
    Status status = Status::Ok;
    QByteArray type;
    QByteArray body;
    QByteArray allow; // for a method not allowed
};

namespace {

Answer textAnswer(Status status, const char* text)
{
    return {status, QByteArrayLiteral("text/plain; charset=utf-8"), QByteArray(text) + '\n', {}};
}

}

// The pages are held by reference and must outlive the server; the limits are copied and handed to
// each listener that startOn() makes.
WineListServer::WineListServer(PageSource& pages, ConnectionLimits limits, QObject* parent)
    : QAbstractHttpServer(parent), m_pages(pages), m_limits(limits)
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &WineListServer::refuseWebSockets);
}

// Stops while m_listener still exists. Left to QObject, the child would be deleted only after this
// class's members are gone.
WineListServer::~WineListServer() { stop(); }

void WineListServer::start(const QString& address)
{
    // Comes before the text is read, so a refused address also ends what was being served at the
    // old one.
    stop();
    QString host;
    quint16 port = 0;
    if (!data::WineListSettings::splitAddress(address, &host, &port))
        throw AppError(UserText("[ERR_CARTA_INDIRIZZO_WEB]",
                                "The wine list's page cannot listen on %1: give a port (8080) or an address and a "
                                "port (0.0.0.0:8080)",
                                {address}));
    // QHostAddress reads numerals and looks up no names, so a host such as "localhost" is null
    // here.
    const QHostAddress at(host);
    if (at.isNull())
        throw AppError(UserText("[ERR_CARTA_INDIRIZZO_IP]",
                                "The wine list's page cannot listen on %1: %2 is not an IP address", {address, host}));
    startOn(at, port);
}

// The listener becomes m_listener only once it listens; after a failure m_listener is null and
// isServing() says no.
void WineListServer::startOn(const QHostAddress& address, quint16 port)
{
    stop();
    auto* listener = new GuardedTcpServer(m_limits, this);
    if (!listener->listen(address, port)) {
        // Copied first, because the message belongs to the listener deleted on the next line.
        const QString why = listener->errorString();
        delete listener;
        throw AppError(UserText("[ERR_CARTA_ASCOLTO]", "The wine list's page cannot listen on %1: %2",
                                {urlFor(address, port), why}));
    }
    m_listener = listener;
    bind(listener);
}

// Deleting the listener clears the QPointer by itself, so a second stop() returns at once, port()
// gives 0 and url() is empty.
void WineListServer::stop()
{
    if (!m_listener)
        return;
    m_listener->close();
    delete m_listener.data();
}

// For a listener started on port 0 this is the port the system chose.
quint16 WineListServer::port() const { return m_listener ? m_listener->serverPort() : 0; }

QString WineListServer::url() const { return m_listener ? urlFor(m_listener->serverAddress(), port()) : QString(); }

// Opens nothing, so an address can be shown before, or without, being served.
QString WineListServer::urlFor(const QString& address)
{
    QString host;
    quint16 port = 0;
    if (!data::WineListSettings::splitAddress(address, &host, &port) || QHostAddress(host).isNull())
        return {};
    return urlFor(QHostAddress(host), port);
}

QString WineListServer::urlFor(QHostAddress host, quint16 port)
{
    // An address that takes every interface is none a browser could open, so the first IPv4
    // address that is not loopback stands in for it. If the search finds none, host is unchanged
    // and the check after the loop falls back to this machine itself.
    if (host == QHostAddress::AnyIPv4 || host == QHostAddress::Any || host == QHostAddress::AnyIPv6) {
        for (const QHostAddress& a : QNetworkInterface::allAddresses())
            if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol) {
                host = a;
                break;
            }
        if (host == QHostAddress::AnyIPv4 || host == QHostAddress::Any || host == QHostAddress::AnyIPv6)
            host = QHostAddress::LocalHost;
    }
    // An IPv6 address has colons of its own; the brackets keep them apart from the one before the
    // port.
    const QString name = host.protocol() == QAbstractSocket::IPv6Protocol
                             ? QLatin1Char('[') + host.toString() + QLatin1Char(']')
                             : host.toString();
    return QStringLiteral("http://%1:%2/").arg(name).arg(port);
}

// Empties the whole queue, as one signal may find several sockets waiting; each is deleted at the
// end of its turn.
void WineListServer::refuseWebSockets()
{
    while (hasPendingWebSocketConnections())
        if (std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection())
            socket->abort();
}

// The first check that fails decides: a POST with an overlong address gets 405, not 414. The
// length is that of the encoded URL, of which 2048 bytes still pass and 2049 do not. True tells Qt
// that the request was dealt with.
bool WineListServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    using Method = QHttpServerRequest::Method;
    const Method method = request.method();
    Answer a;
    if (method != Method::Get && method != Method::Head) {
        a = textAnswer(Status::MethodNotAllowed, "Only GET and HEAD are answered here.");
        a.allow = QByteArrayLiteral("GET, HEAD");
    } else if (request.url().toEncoded().size() > kLongestTarget) {
        a = textAnswer(Status::UriTooLong, "The address asked for is too long.");
    } else if (!request.body().isEmpty()) {
        a = textAnswer(Status::BadRequest, "A request for the wine list carries no body.");
    } else {
        // The few names served, compared whole: no part of the address asked
        // for is ever taken as a file name, so ".." and its encodings lead
        // nowhere but to "not found".
        const QString path = request.url().path(QUrl::FullyEncoded);
        // The part after the slash is the language: "/it" asks for "it", and "/" leaves it empty,
        // which means the language in use. The comparison minds the case, so "/IT" is not found.
        const QStringList languages = m_pages.languages();
        if (path == QLatin1String("/") || (path.size() > 1 && languages.contains(path.mid(1))))
            a = pageAnswer(path.mid(1));
        else if (path == QLatin1String("/style.css"))
            a = {Status::Ok, QByteArrayLiteral("text/css; charset=utf-8"), styleSheet(), {}};
        else if (path == QLatin1String("/pictures/glass.svg"))
            a = {Status::Ok, QByteArrayLiteral("image/svg+xml"), glassPicture(), {}};
        else
            a = textAnswer(Status::NotFound, "Not found.");
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    // The responder writes to the connection as it goes: status line, headers and body must keep
    // this order.
    responder.writeStatusLine(a.status);
    responder.writeHeader(QByteArrayLiteral("Content-Type"), a.type);
    // Taken from the full body even for HEAD, which thus reports the length a GET would bring.
    responder.writeHeader(QByteArrayLiteral("Content-Length"), QByteArray::number(a.body.size()));
    // The page runs no script and loads only what this server gives; it is
    // read afresh each time, so a wine sold out never lingers in a cache.
    responder.writeHeader(QByteArrayLiteral("Content-Security-Policy"),
                          QByteArrayLiteral("default-src 'none'; style-src 'self'; img-src 'self'; "
                                            "form-action 'none'; frame-ancestors 'none'"));
    responder.writeHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
    responder.writeHeader(QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer"));
    responder.writeHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    if (!a.allow.isEmpty())
        responder.writeHeader(QByteArrayLiteral("Allow"), a.allow);
    if (a.status != Status::Ok)
        responder.writeHeader(QByteArrayLiteral("Connection"), QByteArrayLiteral("close"));
    // HEAD: the same headers, no body.
    responder.writeBody(method == QHttpServerRequest::Method::Head ? QByteArray() : a.body);
    // Qt sends what is still waiting to be written before it closes, so the error text goes out
    // first. After a good answer the connection stays open for further requests, which count
    // towards the same byte limit.
    if (a.status != Status::Ok && socket)
        socket->disconnectFromHost();
    return true;
}

Answer WineListServer::pageAnswer(const QString& language)
{
    // Asked while this connection is inside a write of its own (a window
    // waiting on the cellar lets events through), the cellar is not read:
    // the guest asks again a moment later.
    if (m_pages.busy())
        return textAnswer(Status::ServiceUnavailable, "The wine list is being updated: please reload the page.");
    try {
        return {Status::Ok, QByteArrayLiteral("text/html; charset=utf-8"), m_pages.page(language), {}};
    } catch (const AppError& e) {
        // The reason goes to the log in English; the guest is told only to reload.
        qWarning("The wine list's page could not be made: %s", qPrintable(e.text().english()));
        return textAnswer(Status::ServiceUnavailable, "The wine list cannot be read just now: please reload the page.");
    }
}

// The base class demands this override; it closes the connection without an answer.
void WineListServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Every request is answered by handleRequest.
    Q_UNUSED(request);
    if (socket)
        socket->disconnectFromHost();
}

}
