#pragma once
// A plain HTTP client for the page's tests: one request on its own
// connection to 127.0.0.1, the answer read until the server closes or has
// sent what it announced. Waits on the socket's events only, bounded.
#include <QByteArray>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpSocket>
#include <QTest>

namespace page_client {

struct Reply {
    int status = 0; // 0: no answer before the connection closed
    QByteArray headers;
    QByteArray body;
    bool closed = false;
    QByteArray header(const QByteArray& name) const
    {
        for (const QByteArray& line : headers.split('\n'))
            if (line.toLower().startsWith(name.toLower() + ':'))
                return line.mid(name.size() + 1).trimmed();
        return {};
    }
};

inline Reply parse(const QByteArray& raw, bool closed)
{
    Reply r;
    r.closed = closed;
    const int end = raw.indexOf("\r\n\r\n");
    if (!raw.startsWith("HTTP/1.") || end < 0)
        return r;
    r.headers = raw.left(end);
    r.body = raw.mid(end + 4);
    r.status = raw.mid(9, 3).toInt();
    return r;
}

// Sends `request` as it stands on a connection of its own and waits, the
// events going on (the server lives in this thread), until the answer is
// whole or the connection closes; `head` says no body follows the headers.
inline Reply send(quint16 port, const QByteArray& request, bool head = false)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // A port nobody listens on refuses at once.
    (void)QTest::qWaitFor(
        [&] {
            return socket.state() == QAbstractSocket::ConnectedState
                   || socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    if (socket.state() != QAbstractSocket::ConnectedState)
        return {};
    socket.write(request);
    QByteArray raw;
    auto whole = [&] {
        raw += socket.readAll();
        if (socket.state() != QAbstractSocket::ConnectedState)
            return true;
        const Reply r = parse(raw, false);
        const QByteArray length = r.header("Content-Length");
        return r.status && (head || (!length.isEmpty() && r.body.size() >= length.toInt()));
    };
    (void)QTest::qWaitFor(whole, 10000); // a slow answer reads as none
    raw += socket.readAll();
    return parse(raw, socket.state() != QAbstractSocket::ConnectedState);
}

inline Reply get(quint16 port, const QByteArray& path)
{
    return send(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

inline QString unescaped(QString html)
{
    return html.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// The page's sections and wines as a sequence: each section's title, then
// for each wine its name, its bottle and its glass price.
inline QStringList entries(const QByteArray& html)
{
    static const QRegularExpression item(
        QStringLiteral("<h2>(.*?)</h2>|<span class=\"name\">(.*?)</span>|<span class=\"bottle\"[^>]*>(.*?)</span>|"
                       "<span class=\"glass\"><span class=\"label\">.*?</span> (.*?)</span>"));
    QStringList found;
    auto it = item.globalMatch(QString::fromUtf8(html));
    while (it.hasNext()) {
        const auto m = it.next();
        for (int g = 1; g <= 4; ++g)
            if (m.capturedLength(g) > 0)
                found << unescaped(m.captured(g));
    }
    return found;
}

}
