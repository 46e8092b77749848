#pragma once
#include "core/UserText.h"
#include "shell/StartStep.h"

#include <QString>

// The database housekeeping of the start, before the connection opens: the
// check, the backup copy and the compaction. The program runs it, and so do
// the crash tests, so what they try is what ships.
namespace housekeeping {

struct Outcome {
    // The lock file said the database is in use (or a crash left it): the
    // files were not touched.
    bool databaseInUse = false;
    // What the user should be told, the start going on (a step skipped).
    UserText notice;
};

// Throws AppError, leaving the database and its backup as they were, when the
// data directory is read-only or the database cannot be used; `report` hears
// each step as it begins.
Outcome run(const QString& dataDir, const StartStepReport& report = {});

// The message for a database that could not be opened after the housekeeping
// was skipped for its lock file: the failure as the check gives it, and that
// the lock file may be left from a crash.
UserText unusableDespiteLockFile(const QString& dataDir, const UserText& failure);

}
