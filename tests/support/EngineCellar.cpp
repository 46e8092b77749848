/*
 * Sets up cellars for tests on either engine, a database file or a PostgreSQL server. A server
 * cellar with a seed is first filled as a file and then copied over, so one seed serves both
 * engines. The remaining functions let a test wait, for a limited time, until another connection's
 * commit is noticed.
 */
#include "EngineCellar.h"
#include "PgCluster.h"

#include "db/CellarCopy.h"
#include "db/PgEngine.h"

#include <QFile>
#include <libpq-fe.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

namespace {
constexpr int kNoticeWaitMs = 10000;
}

QByteArray shippedFile(const QString& relativePath)
{
    QFile f(QStringLiteral(ENOCELL_SHARE_DIR "/") + relativePath);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the shipped " + relativePath.toStdString());
    return f.readAll();
}

// With a seed the directory starts on the file even for the server, because the seed must run
// before the move.
EngineCellar::EngineCellar(bool onServer, bool withDemoCellar, const std::function<void(const TempDataDir&)>& seed)
    : m_dir(withDemoCellar, onServer && !seed)
{
    if (!seed)
        return;
    seed(m_dir);
    if (onServer)
        moveToServer(m_dir);
}

QString copyFileToNewServerDatabase(const QString& databasePath, const QString& database)
{
    const QString connection = PgCluster::shared().copyDatabase(QStringLiteral("template0"), database);
    db::PgEngine server(connection);
    db::copyToServer(databasePath, server, shippedFile(QStringLiteral("db/server-schema.sql")));
    return connection;
}

QString moveToServer(const TempDataDir& dir)
{
    // The process id and this counter keep names apart between test processes and between moves
    // within one, as in cellar4711_moved2.
    static int moved = 0;
    // Named first, so that the directory drops it even when the copy fails.
    dir.m_serverDatabase = QStringLiteral("cellar%1_moved%2").arg(getpid()).arg(++moved);
    const QString connection = copyFileToNewServerDatabase(dir.databasePath(), dir.m_serverDatabase);
    dir.putServerInPlaceOfFile(connection);
    return connection;
}

void awaitOthersNotice(db::Database& database)
{
    auto* server = dynamic_cast<db::PgEngine*>(&database.engine());
    if (!server)
        return;
    pollfd socket{PQsocket(server->connection()), POLLIN, 0};
    poll(&socket, 1, kNoticeWaitMs);
}

quint64 othersNotices(db::Database& database) { return database.engine().othersCommits(); }

// Take `seen` from othersNotices before the other side commits; a count taken later may already
// include the notice, and the wait would run out.
void awaitOthersNotice(db::Database& database, quint64 seen)
{
    auto* server = dynamic_cast<db::PgEngine*>(&database.engine());
    if (!server)
        return;
    // The limit applies to each poll, not to the whole wait, so unrelated traffic on the socket
    // can prolong it.
    while (server->othersCommits() <= seen) {
        pollfd socket{PQsocket(server->connection()), POLLIN, 0};
        if (poll(&socket, 1, kNoticeWaitMs) <= 0)
            return; // the test's own check then tells what is missing
    }
}
