// The main window's printing handlers: a print catalogue entry and the report designer.
#include "shell/MainForm.h"

#include "printing/PrintRun.h"
#include "printing/ReportSetup.h"
#include "shell/Program.h"

#include <QAction>

void TMainForm::StampeClick(QAction* entry)
{
    if (entry)
        printCatalogueEntry(entry->data().toInt());
}

void TMainForm::printCatalogueEntry(int catalogueId)
{
    if (!m_program.SelezioneForm)
        return;
    PrintRun(m_context, *m_program.SelezioneForm, this).run(catalogueId);
}

void TMainForm::Personalizzazionestampe1Click() { openReportDesigner(); }

void TMainForm::openReportDesigner()
{
    // On whatever the component holds; a preview from the designer sees the
    // tables as they are, filters off.
    setUpReport(m_context);
    frReport1.design(this);
}
