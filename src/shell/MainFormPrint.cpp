// The main window's printing handlers: a print catalogue entry and the report designer.
#include "shell/MainForm.h"

#include "os/Modal.h"
#include "printing/CartaViniForm.h"
#include "printing/PrintRun.h"
#include "printing/ReportSetup.h"
#include "shell/Program.h"
#include "widgets/ErrorGuard.h"

#include <QAction>
#include <QMenu>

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

void TMainForm::buildWineListEntries()
{
    m_printMenu->addSeparator()->setObjectName(QStringLiteral("N3"));
    QAction* settings = m_printMenu->addAction(QStringLiteral("[MENU_CARTA_IMPOSTAZIONI]"));
    settings->setObjectName(QStringLiteral("CartaVini1"));
    connect(settings, &QAction::triggered, this, guard::wrap([this] { CartaVini1Click(); }));
}

void TMainForm::CartaVini1Click()
{
    if (m_program.frmCartaVini)
        Modal::run(*m_program.frmCartaVini);
}

void TMainForm::Personalizzazionestampe1Click() { openReportDesigner(); }

void TMainForm::openReportDesigner()
{
    // On whatever the component holds; a preview from the designer sees the
    // tables as they are, filters off.
    setUpReport(m_context);
    frReport1.design(this);
}
