// The database housekeeping of the start: the backup copy, the check and the
// compaction, taken before the connection opens.
#include "shell/MainForm.h"

#include "os/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

bool TMainForm::trasferisci(const QString& sourceDir, const QString& sourceName, const QString& destinationDir,
                            QString destinationName)
{
    if (destinationName.isEmpty())
        destinationName = sourceName;
    const QString source = sourceDir + sourceName;
    const QString destination = destinationDir + destinationName;
    // Copied beside the destination under another name and renamed over it, so
    // a failed copy leaves the old destination as it was, and a file copied
    // onto itself is not lost on the way.
    const QString partial = destination + QStringLiteral(".copying");
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        return false;
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

void TMainForm::housekeeping(const StartStepReport& report)
{
    const QString database = DataDir + QStringLiteral("enocell.mdb");
    // Without write access nothing could be kept: not the lock file, the
    // backup, the compaction, nor a single change.
    if (::access(QFile::encodeName(DataDir).constData(), W_OK) != 0)
        throw AppError(QStringLiteral("The data directory %1 is read-only: Enocell needs to write its database, "
                                      "lock file and backup there")
                           .arg(DataDir));
    // Somebody has the database open (or a crashed run left its lock file).
    if (QFileInfo::exists(db::Database::lockFileFor(database)))
        return;
    // The whole sequence holds the database alone, so nobody who opens it in
    // between writes during the copy or into a file the compaction replaces.
    db::Database::requireDatabaseFile(database);
    const db::Database::ExclusiveUse alone(database);
    if (!alone.held())
        return;
    // Checked before the last backup is replaced, so a damaged (or missing)
    // file never takes the place of a good copy. Opening it for the check also
    // rolls back what a crashed writer left unfinished, so the copy taken next
    // is consistent.
    report(StartStep::Checking);
    db::Database::checkIntegrity(database);
    report(StartStep::BackingUp);
    QFile::remove(DataDir + QStringLiteral("enocell_backup.mdb")); // a failure is ignored
    trasferisci(DataDir, QStringLiteral("enocell.mdb"), DataDir, QStringLiteral("enocell_backup.mdb"));
    report(StartStep::Compacting);
    db::Database::compact(database, alone);
}
