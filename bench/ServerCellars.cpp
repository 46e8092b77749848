/*
 * Gives the server side of the benchmark its databases in two stages. The first request for a
 * cellar moves its rows onto the private cluster and remembers the database's name; each request
 * then has the server copy that database and writes the copy's connection into a new data
 * directory. The loaded databases serve only as sources, so scenarios change their copies and not
 * the generated rows. The copies are remembered too, so that one can be replaced under the same
 * name or all dropped together.
 */
#include "ServerCellars.h"

#include "Measure.h"

#include "data/DataDirectorySetup.h"
#include "data/ServerCellar.h"
#include "db/Database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

namespace bench {

ServerCellars::ServerCellars(Results& results) : m_results(results)
{
    // The version is asked of the installed binary. If that cannot be run, the text stays empty
    // and the benchmark goes on.
    QProcess version;
    version.start(QStringLiteral("/usr/lib/postgresql/15/bin/postgres"), {QStringLiteral("--version")});
    version.waitForFinished();
    m_version = QString::fromLocal8Bit(version.readAllStandardOutput()).trimmed();
    std::printf("Private server %s on the socket in %s\n", qPrintable(m_version), qPrintable(m_cluster.socketDir()));
}

QString ServerCellars::loaded(const Cellar& cellar, const QString& workDir)
{
    if (const auto found = m_loaded.constFind(cellar.database); found != m_loaded.constEnd())
        return *found;
    const QString name =
        QStringLiteral("loaded_%1_%2_%3").arg(cellar.cards).arg(cellar.journalRows).arg(cellar.realistic);
    const QString connection = m_cluster.copyDatabase(QStringLiteral("template0"), name);
    const QString from = bench::freshDataDir(cellar, workDir, QStringLiteral("to-server-from"));
    const QString to = workDir + QStringLiteral("/to-server");
    // Clears what an earlier run may have left, so that the move starts without old files in its
    // target.
    QDir(to).removeRecursively();
    db::CopiedRows copied;
    const double ms = timed(
        [&] { copied = ServerCellar(DataDirectorySetup::shippedDataDirectory()).moveOver(connection, from, to); });
    qint64 rows = 0;
    for (const auto& table : copied)
        rows += table.second;
    std::printf("Loaded %s onto the server in %.0f ms (%lld rows)\n", qPrintable(cellar.size()), ms, rows);
    m_results.addNote(QStringLiteral("%1 moved onto the server with `enocell-setup --to-server`'s own code (schema, "
                                     "`COPY` of every row with its ID, counters, counts checked, one transaction): "
                                     "%2 rows in %3 ms.")
                          .arg(cellar.size(), thousands(rows))
                          .arg(ms, 0, 'f', 0));
    QDir(from).removeRecursively();
    QDir(to).removeRecursively();
    // Remembered only after the move is done, so a later call does not take a half-loaded database
    // for a source.
    m_loaded.insert(cellar.database, name);
    return name;
}

QString ServerCellars::freshDataDir(const Cellar& cellar, const QString& workDir, const QString& name)
{
    const QString source = loaded(cellar, workDir);
    // Turns hyphens into underscores, so the name needs no quoting in SQL: engine-server becomes
    // copy_engine_server.
    const QString database = QStringLiteral("copy_%1").arg(name).replace(QLatin1Char('-'), QLatin1Char('_'));
    // Connections to the old copy must be closed by now, as PostgreSQL normally refuses to drop a
    // database in use.
    if (m_copies.contains(database))
        m_cluster.dropDatabase(database);
    const QString connection = m_cluster.copyDatabase(source, database);
    m_copies.insert(database);
    const QString dir = workDir + QLatin1Char('/') + name;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    DataDirectorySetup().copyShippedFiles(dir);
    QFile file(db::Database::serverFileFor(dir + QStringLiteral("/enocell.mdb")));
    // Without this file the directory would not lead to the server, so a failure ends the whole
    // process with code 2.
    if (!file.open(QIODevice::WriteOnly) || file.write(connection.toUtf8() + '\n') < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(2);
    }
    return dir;
}

void ServerCellars::dropCopies()
{
    for (const QString& database : std::as_const(m_copies))
        m_cluster.dropDatabase(database);
    // Forgotten once dropped, so that a later request for the same name does not try to drop it
    // again.
    m_copies.clear();
}

}
