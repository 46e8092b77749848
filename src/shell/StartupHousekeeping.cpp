#include "shell/StartupHousekeeping.h"

#include "core/Errors.h"
#include "core/FileSystem.h"
#include "core/SafeWrite.h"
#include "data/CellarSchema.h"
#include "data/DataDirectorySetup.h"
#include "data/ServerCellar.h"
#include "db/ConnectionText.h"
#include "db/Database.h"

#include <QFileInfo>
#include <unistd.h>

namespace housekeeping {
namespace {

QString databaseIn(const QString& dataDir) { return dataDir + QStringLiteral("enocell.mdb"); }
QString backupIn(const QString& dataDir) { return dataDir + QStringLiteral("enocell_backup.mdb"); }

// What a killed start left half made (a backup copy, a compacted copy, each
// the size of the database); only called while nobody has the database open.
void removeLeftovers(const QString& dataDir)
{
    FileSystem& fs = FileSystem::current();
    for (const QString& leftover :
         {partialCopyName(backupIn(dataDir)), db::Database::compactionFileFor(databaseIn(dataDir))})
        if (QFileInfo(leftover).isFile())
            fs.remove(leftover);
}

// A password written into the connection file by hand works, but every
// user who may read the data directory reads it too: the start says so.
UserText passwordNotice(const QString& serverFile)
{
    if (!db::ConnectionText(db::Database::readServerFile(serverFile)).holdsPassword())
        return {};
    return UserText("[AVV_SERVER_PASSWORD]",
                    "The connection file %1 holds a password, which whoever may read the file can read too. Take "
                    "it out of the file and put it in the password file ~/.pgpass (mode 600) or in PGPASSWORD.",
                    {serverFile});
}

// The server checks and compacts its own files; the start checks that it
// holds the cellar. The backup is taken once the main window is up, on a
// thread of its own (BackgroundBackup), so that no start waits for it.
Outcome onServer(const QString& serverFile, const StartStepReport& report)
{
    if (report)
        report(StartStep::Checking);
    db::Database::checkServer(serverFile, data::cellarTables());
    return {false, passwordNotice(serverFile)};
}

}

Outcome run(const QString& dataDir, const StartStepReport& report)
{
    const QString database = databaseIn(dataDir);
    // Without write access nothing could be kept: not the lock file, the
    // backup, the compaction, nor a single change.
    if (::access(QFile::encodeName(dataDir).constData(), W_OK) != 0)
        throw AppError(UserText("[ERR_CARTELLA_SOLA_LETTURA]",
                                "The data directory %1 is read-only: Enocell needs to "
                                "write its database, lock file and backup there",
                                {dataDir}));
    const QString serverFile = db::Database::serverFileFor(database);
    if (QFileInfo::exists(serverFile))
        return onServer(serverFile, report);
    // Somebody has the database open (or a crashed run left its lock file):
    // nothing is copied or compacted. When nobody holds it, what a killed
    // start left behind goes now rather than at the start after the next.
    if (QFileInfo::exists(db::Database::lockFileFor(database))) {
        if (QFileInfo::exists(database)) {
            const db::Database::ExclusiveUse alone(database);
            if (alone.held())
                removeLeftovers(dataDir);
        }
        return {true, {}};
    }
    // The whole sequence holds the database alone, so nobody who opens it in
    // between writes during the copy or into a file the compaction replaces.
    db::Database::requireDatabaseFile(database);
    const db::Database::ExclusiveUse alone(database);
    if (!alone.held())
        return {true, {}};
    removeLeftovers(dataDir);
    // Checked before the last backup is replaced, so a damaged file, or one
    // that is no cellar, never takes the place of a good copy. Opening it for
    // the check also rolls back what a crashed writer left unfinished, so the
    // copy taken next is consistent.
    if (report)
        report(StartStep::Checking);
    try {
        db::Database::checkIntegrity(database, data::cellarTables());
    } catch (const AppError& e) {
        const QString backup = backupIn(dataDir);
        if (!QFileInfo(backup).isFile())
            throw;
        throw AppError(UserText::sentences(
            {e.text(), UserText("[ERR_BACKUP_CONSERVATO]", "The last backup, %1, is kept as it was.", {backup})}));
    }
    if (report)
        report(StartStep::BackingUp);
    // The old backup is replaced only by a whole copy; a failure is ignored.
    copyReplacing(database, backupIn(dataDir));
    if (report)
        report(StartStep::Compacting);
    return {false, db::Database::compact(database, alone)};
}

UserText unusableDespiteLockFile(const QString& dataDir, const UserText& failure)
{
    const QString database = databaseIn(dataDir);
    UserText message = failure;
    if (!failure.english().contains(database))
        message = UserText("[ERR_DB_INUTILIZZABILE]", "The database %1 cannot be used: %2", {database, failure});
    const UserText lockFile("[ERR_DB_BLOCCO_RIMASTO]",
                            "Its lock file %1 may be left from a crash: while it is there, the start neither checks "
                            "nor backs up the database",
                            {db::Database::lockFileFor(database)});
    const QString backup = backupIn(dataDir);
    if (!QFileInfo(backup).isFile())
        return UserText::sentences({message, lockFile});
    const UserText kept("[ERR_BACKUP_CONSERVATO]", "The last backup, %1, is kept as it was.", {backup});
    return UserText::sentences({message, kept, lockFile});
}

}
