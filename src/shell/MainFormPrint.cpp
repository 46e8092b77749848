// The main window's printing handlers: a print catalogue entry and the report designer.
#include "shell/MainForm.h"

#include "printing/PrintRun.h"
#include "printing/ReportSetup.h"
#include "shell/Program.h"

#include <QAction>

void TMainForm::StampeClick(QAction* entry)
{
    if (!entry || !m_program.SelezioneForm)
        return;
    PrintRun(m_context, *m_program.SelezioneForm, this).run(entry->data().toInt());
}

void TMainForm::Personalizzazionestampe1Click()
{
    // On whatever the component holds; a preview from the designer sees the
    // tables as they are, filters off.
    setUpReport(m_context);
    frReport1.design(this);
}
