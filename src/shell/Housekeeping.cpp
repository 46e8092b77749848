// The start's database housekeeping as the main window runs it.
#include "shell/MainForm.h"

#include "core/SafeWrite.h"
#include "shell/StartupHousekeeping.h"

bool TMainForm::trasferisci(const QString& sourceDir, const QString& sourceName, const QString& destinationDir,
                            QString destinationName)
{
    if (destinationName.isEmpty())
        destinationName = sourceName;
    // Plain joining: both directories must already end in a separator, as the data directory does.
    return copyReplacing(sourceDir + sourceName, destinationDir + destinationName);
}

bool TMainForm::housekeeping(const StartStepReport& report)
{
    const housekeeping::Outcome outcome = housekeeping::run(m_context.dataDir(), report);
    if (!outcome.notice.isEmpty())
        m_context.messageBox().warning(m_context.traduci(outcome.notice));
    // When true, openCellar words a failure to open the database as one of a file left unchecked
    // because of its lock file.
    return outcome.databaseInUse;
}
