// The main window's printing handlers: a print catalogue entry and the report designer.
#include "shell/MainForm.h"

#include "os/Errors.h"
#include "printing/PrintRun.h"
#include "shell/Program.h"

#include <QAction>

void TMainForm::StampeClick(QAction* entry)
{
    if (!entry || !Program::current().SelezioneForm)
        return;
    PrintRun(*this, *Program::current().SelezioneForm).run(entry->data().toInt());
}

void TMainForm::Personalizzazionestampe1Click()
{
    // The report engine has no designer yet.
    throw AppError(QStringLiteral("The report designer is not available"));
}
