// The main window's menu handlers that belong to the shell.
#include "shell/MainForm.h"

#include "cards/EnocellForm.h"
#include "core/FileNames.h"
#include "core/LanguageLocale.h"
#include "info/InfoForm.h"
#include "localisation/LanguageChange.h"
#include "localisation/ToolkitLanguage.h"
#include "maintenance/ManutenzioneForm.h"
#include "movements/InOutForm.h"
#include "movements/InventarioForm.h"
#include "movements/JournalForm.h"
#include "os/Modal.h"
#include "os/Shell.h"
#include "shell/Program.h"
#include "statistics/StatisticheForm.h"

void TMainForm::ArchivioClick() { Modal::run(*m_program.frmEnocell); }

void TMainForm::MovimentiClick() { showMovementsWindow(); }

void TMainForm::showMovementsWindow()
{
    // The window lists the cards through a view of its own, which its
    // filter narrows while it is shown.
    db::Table& cards = m_program.frmInOut->cardView();
    cards.setFiltered(true);
    struct FilterOff {
        db::Table& table;
        ~FilterOff() { table.setFiltered(false); }
    } off{cards};
    Modal::run(*m_program.frmInOut);
}

void TMainForm::Giornale1Click() { showJournalWindow(); }

void TMainForm::showJournalWindow()
{
    // Called before the window runs, so a selection left from an earlier use is gone when it
    // appears.
    m_program.frmGiornale->showAllMovements();
    Modal::run(*m_program.frmGiornale);
}

void TMainForm::Manutenzione1Click() { showMaintenanceWindow(); }

void TMainForm::showMaintenanceWindow()
{
    m_context.settings().edit();
    Modal::run(*m_program.ManutenzioneForm);
    showOwner(); // a new name shows at once, not at the next start
}

void TMainForm::Statistiche1Click() { Modal::run(*m_program.frmStatistiche); }

void TMainForm::Inventario1Click() { Modal::run(*m_program.frmInventario); }

void TMainForm::Manuale1Click() { openManual(); }

void TMainForm::openManual()
{
    Shell::current().open(FileNames::resolveCase(m_context.dataDir() + m_context.traduci(QStringLiteral("[MANUALE]"))));
}

void TMainForm::VendorSiteClick() { openVendorSite(); }

void TMainForm::Image1Click() { openVendorSite(); }

// The macro must expand to a string literal, as QStringLiteral builds its data at compile time.
void TMainForm::openVendorSite() { Shell::current().open(QStringLiteral(ENOCELL_VENDOR_URL)); }

void TMainForm::CambioLinguaClick()
{
    // Dialogs shown from now on follow the new language; those made follow
    // it at the next start, like every window.
    bool restartNow = false;
    if (changeLanguage(this, m_context.translationTable(), m_context.dataDir(), shippedLanguageFolder(), &restartNow)) {
        useToolkitLanguage(m_context.translationTable(), toolkitTranslationsFolder());
        useLanguageLocale(m_context.translationTable());
    }
    if (restartNow) {
        m_program.restartWhenEnded();
        close();
    }
}

void TMainForm::Informazioni1Click() { Modal::run(*m_program.frmInfo); }
