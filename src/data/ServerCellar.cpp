#include "data/ServerCellar.h"

#include "core/Errors.h"
#include "core/SafeWrite.h"
#include "data/CellarSchema.h"
#include "data/DataDirectorySetup.h"
#include "data/PendingDataDirectory.h"
#include "data/SchemaUpgrade.h"
#include "data/ServerConnection.h"
#include "db/ConnectionText.h"
#include "db/Database.h"
#include "db/Identifier.h"
#include "db/PgEngine.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QString databaseIn(const QString& dir) { return QDir(dir).filePath(QStringLiteral("enocell.mdb")); }

// The password goes in ~/.pgpass or PGPASSWORD, never into a file of ours,
// which every terminal's user may read.
void refusePassword(const QString& connection)
{
    const db::ConnectionText text(connection);
    if (!text.holdsPassword())
        return;
    if (!text.readable())
        throw AppError(UserText("[ERR_SERVER_PASSWORD_ILLEGGIBILE]",
                                "The connection to the database server cannot be read (%1), and it holds a password, "
                                "which Enocell does not write into the data directory: leave it out and keep it in "
                                "~/.pgpass or in PGPASSWORD",
                                {text.parseError()}));
    throw AppError(UserText("[ERR_SERVER_PASSWORD]",
                            "The connection to %1 holds a password, which Enocell does "
                            "not write into the data directory: leave it out and keep it in ~/.pgpass or in "
                            "PGPASSWORD",
                            {text.serverName()}));
}

}

ServerCellar::ServerCellar(QString shareDir) : m_share(std::move(shareDir)) {}

void ServerCellar::requireNewDataDirectory(const QString& dir) const
{
    for (const QString& taken : {databaseIn(dir), db::Database::serverFileFor(databaseIn(dir))})
        if (QFileInfo::exists(taken))
            throw AppError(UserText("[ERR_GIA_ESISTENTE]", "%1 already exists; it is left as it is", {taken}));
}

void ServerCellar::writeServerFile(const QString& connection, const QString& dir) const
{
    const QByteArray text = "# The database server that holds this cellar, in libpq's terms; the password\n"
                            "# comes from ~/.pgpass or PGPASSWORD.\n"
                            + connection.trimmed().toUtf8() + '\n';
    // Only its owner reads it: a password written into it by hand stays private.
    const QString path = db::Database::serverFileFor(databaseIn(dir));
    SafeWrite out(path, SafeWrite::Mode::CreateOnly);
    out.setPermissions(0600);
    QFileDevice* file = out.open();
    if (!file || file->write(text) != text.size() || !out.commit())
        throw cannotCreateFile(path);
}

db::CopiedRows ServerCellar::make(const QString& connection, const QString& dir, bool withDemoCellar) const
{
    refusePassword(connection);
    PendingDataDirectory target(dir);
    requireNewDataDirectory(target.path());
    db::PgEngine server(connection);
    // The shipped rows are made as for an embedded cellar and copied over:
    // one script of them for both engines.
    QTemporaryDir work;
    if (!work.isValid())
        throw cannotCreateFolder(work.path());
    const QString embedded = work.filePath(QStringLiteral("enocell.mdb"));
    DataDirectorySetup(m_share).createDatabase(embedded, withDemoCellar);
    const db::CopiedRows copied = db::copyToServer(
        embedded, server, DataDirectorySetup(m_share).shippedFile(QStringLiteral("db/server-schema.sql")));
    DataDirectorySetup(m_share).copyShippedFiles(target.path());
    writeServerFile(connection, target.path());
    target.finish();
    return copied;
}

db::CopiedRows ServerCellar::moveOver(const QString& connection, const QString& fromDir, const QString& dir) const
{
    refusePassword(connection);
    const QString from = databaseIn(fromDir);
    db::Database::requireDatabaseFile(from);
    // The file is checked first: a damaged cellar is not carried over.
    db::Database::checkIntegrity(from);
    PendingDataDirectory target(dir);
    requireNewDataDirectory(target.path());
    db::PgEngine server(connection);
    const db::CopiedRows copied = db::copyToServer(
        from, server, DataDirectorySetup(m_share).shippedFile(QStringLiteral("db/server-schema.sql")));
    // The data directory's own files go along: language, templates,
    // manuals, pictures and the archived documents.
    const QDir source(fromDir), into(target.path());
    QDirIterator files(fromDir, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = source.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("enocell"), Qt::CaseInsensitive)
            && (relative.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)
                || relative.endsWith(QLatin1String(".ldb"), Qt::CaseInsensitive)))
            continue;
        const QString destination = into.filePath(relative);
        if (!QDir().mkpath(QFileInfo(destination).path()))
            throw cannotCreateFolder(QFileInfo(destination).path());
        if (!QFileInfo::exists(destination) && !QFile::copy(path, destination))
            throw cannotCreateFile(destination);
    }
    DataDirectorySetup(m_share).copyShippedFiles(target.path());
    writeServerFile(connection, target.path());
    target.finish();
    return copied;
}

void ServerCellar::backUp(const QString& serverFile, const QString& backupPath) const
{
    db::PgEngine server(db::Database::readServerFile(serverFile));
    copyInto(server, serverFile, backupPath, nullptr);
}

void ServerCellar::copyInto(db::PgEngine& server, const QString& serverFile, const QString& backupPath,
                            const std::atomic<bool>* stop) const
{
    // The last good backup keeps its name until the whole copy is on the disk.
    // Terminals sharing the data directory may start at once: each copies
    // under a name of its own, so none removes or writes into another's copy.
    SafeWrite out(backupPath, SafeWrite::Mode::Replace);
    out.keepNoMoreOpenThan(serverFile);
    db::copyFromServer(server, out.temporaryPath(),
                       DataDirectorySetup(m_share).shippedFile(QStringLiteral("db/schema.sql")), stop);
    if (!out.commit())
        throw cannotCreateFile(backupPath);
}

namespace {

// The lock a terminal holds while it copies the cellar ("enocellb").
constexpr qint64 kBackupLock = 0x656e6f63656c6c62;

bool keepsBackupTime(db::PgEngine& server)
{
    db::PgStatement kept(server, QStringLiteral("SELECT to_regclass('enocell_backup') IS NOT NULL"));
    return kept.step() && kept.integer(0) != 0;
}

}

ServerCellar::Backup ServerCellar::backUpWhenDue(const QString& serverFile, const QString& backupPath,
                                                 const std::atomic<bool>* stop) const
{
    db::PgEngine server(db::Database::readServerFile(serverFile));
    // One terminal at a time; the lock goes with its connection, whatever
    // becomes of the terminal.
    {
        db::PgStatement lock(server, QStringLiteral("SELECT pg_try_advisory_lock(?)"));
        lock.bind(1, kBackupLock);
        if (!lock.step() || lock.integer(0) == 0)
            return Backup::ByAnother;
    }
    // The time of the last backup is the server's, whichever terminal took it;
    // a cellar set up before the server kept it goes by this folder's copy.
    const bool kept = keepsBackupTime(server);
    if (kept) {
        db::PgStatement recent(server, QStringLiteral("SELECT count(*) FROM enocell_backup "
                                                      "WHERE taken > now() - interval '1 day'"));
        if (recent.step() && recent.integer(0) > 0)
            return Backup::NotDue;
    } else {
        const QFileInfo last(backupPath);
        if (last.isFile() && last.lastModified().secsTo(QDateTime::currentDateTime()) < 24 * 3600)
            return Backup::NotDue;
    }
    copyInto(server, serverFile, backupPath, stop);
    if (kept)
        server.run("INSERT INTO enocell_backup (id, taken) VALUES (1, now()) "
                   "ON CONFLICT (id) DO UPDATE SET taken = excluded.taken");
    return Backup::Taken;
}

void ServerCellar::grantTerminal(const QString& role, const QString& dir) const
{
    const QString serverFile = db::Database::serverFileFor(databaseIn(dir));
    if (!QFileInfo::exists(serverFile))
        throw AppError(UserText("[ERR_SERVER_NESSUNO]", "The data directory %1 names no cellar server: it has no %2",
                                {dir, QFileInfo(serverFile).fileName()}));
    {
        // Brought up to date first by its owner, who runs this: a till may
        // not change the tables.
        db::Database cellar;
        cellar.setFileName(databaseIn(dir));
        cellar.open();
        data::upgradeCellar(cellar);
    }
    db::PgEngine server(db::Database::readServerFile(serverFile));
    {
        db::PgStatement known(server, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?"));
        known.bind(1, role);
        if (!known.step())
            throw AppError(UserText("[ERR_SERVER_RUOLO_MANCANTE]",
                                    "The database server %1 has no role %2: make it first (createuser)",
                                    {server.serverName(), role}));
    }
    const QString grantee = db::quoted(role);
    const auto run = [&server](const QString& sql) { server.run(sql.toUtf8().constData()); };
    server.run("BEGIN");
    try {
        db::PgStatement where(server, QStringLiteral("SELECT current_database(), current_schema()"));
        where.step();
        run(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(db::quoted(where.value(0).toString()), grantee));
        run(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(db::quoted(where.value(1).toString()), grantee));
        QStringList tables = data::addedTables();
        for (const db::RequiredTable& table : data::cellarTables())
            tables << table.name;
        for (const QString& table : std::as_const(tables)) {
            run(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON TABLE %1 TO %2")
                    .arg(db::quoted(table), grantee));
            // The counters of its identity columns, named as the server quotes them.
            db::PgStatement counters(server, QStringLiteral("SELECT s.oid::regclass::text FROM pg_class s "
                                                            "JOIN pg_depend d ON d.objid = s.oid "
                                                            "WHERE s.relkind = 'S' AND d.refobjid = ?::regclass"));
            counters.bind(1, db::quoted(table));
            QStringList sequences;
            while (counters.step())
                sequences << counters.value(0).toString();
            for (const QString& sequence : std::as_const(sequences))
                run(QStringLiteral("GRANT USAGE ON SEQUENCE %1 TO %2").arg(sequence, grantee));
        }
        // Where the terminals keep the time of the last backup, as a cellar
        // set up by an earlier version lacks it.
        server.run("CREATE TABLE IF NOT EXISTS enocell_backup "
                   "(id integer PRIMARY KEY CHECK (id = 1), taken timestamptz NOT NULL)");
        run(QStringLiteral("GRANT SELECT, INSERT, UPDATE ON TABLE enocell_backup TO %1").arg(grantee));
        server.run("COMMIT");
    } catch (...) {
        try {
            server.run("ROLLBACK");
        } catch (const AppError&) {
        }
        throw;
    }
}

void ServerCellar::checkConnection(const ServerConnection& connection, const QString& password)
{
    db::Database::checkServerConnection(connection.withPassword(password), data::cellarTables());
}

void ServerCellar::connect(const ServerConnection& connection, const QString& password, const QString& dir) const
{
    requireNewDataDirectory(dir);
    checkConnection(connection, password);
    // Where libpq finds it; the data directory's files, which every
    // terminal's user may read, never hold it.
    if (!password.isEmpty())
        storePassword(connection, password);
    DataDirectorySetup(m_share).copyShippedFiles(dir);
    writeServerFile(connection.text(), dir);
}
