// The main window's printing handlers: a print catalogue entry and the report designer.
#include "shell/MainForm.h"

#include "data/WineListSettings.h"
#include "os/Modal.h"
#include "printing/CartaViniForm.h"
#include "printing/PrintRun.h"
#include "printing/ReportSetup.h"
#include "shell/Program.h"
#include "shell/WineListService.h"
#include "widgets/ErrorGuard.h"

#include <QAction>
#include <QMenu>
#include <cstdio>

// Each catalogue entry carries its id in the action's data, so one handler serves the whole menu;
// a null action is ignored.
void TMainForm::StampeClick(QAction* entry)
{
    if (entry)
        printCatalogueEntry(entry->data().toInt());
}

void TMainForm::printCatalogueEntry(int catalogueId)
{
    // The start goes on when the selection window could not be created, which leaves this pointer
    // null; printing then does nothing.
    if (!m_program.SelezioneForm)
        return;
    PrintRun(m_context, *m_program.SelezioneForm, this).run(catalogueId);
}

// The object names matter: serveWineListPage finds the page's entry again by "CartaViniWeb1", and
// without that name it would return before starting or stopping anything.
void TMainForm::buildWineListEntries()
{
    m_printMenu->addSeparator()->setObjectName(QStringLiteral("N3"));
    QAction* settings = m_printMenu->addAction(QStringLiteral("[MENU_CARTA_IMPOSTAZIONI]"));
    settings->setObjectName(QStringLiteral("CartaVini1"));
    connect(settings, &QAction::triggered, this, guard::wrap([this] { CartaVini1Click(); }));
    QAction* page = m_printMenu->addAction(QStringLiteral("[MENU_CARTA_WEB]"));
    page->setObjectName(QStringLiteral("CartaViniWeb1"));
    page->setCheckable(true);
    // Qt flips a checkable action before it emits triggered, so "on" is the state asked for. The
    // later setChecked emits no triggered, so correcting the tick does not come back here.
    connect(page, &QAction::triggered, this, [this](bool on) { CartaViniWeb1Click(on); });
}

void TMainForm::CartaViniWeb1Click(bool on) { serveWineListPage(on, {}, true); }

// A given address wins over the remembered choice. Both calls pass remember as false, so the start
// neither rewrites the stored choice nor opens a message box.
void TMainForm::startWineListPage(const QString& address)
{
    if (!address.isEmpty())
        serveWineListPage(true, address, false);
    else if (windowPlacement.value(QStringLiteral("PaginaCarta")).toBool())
        serveWineListPage(true, {}, false);
}

void TMainForm::wineListSettingsStored()
{
    WineListService* service = m_program.wineList();
    if (!service)
        return;
    // Off the page, the tables' code sends guests to the settings' address.
    service->publishGuestsAddress();
    // A page that is off stays off, and one on an address given at the start is not moved by the
    // settings.
    if (!service->isServing() || service->onGivenAddress())
        return;
    if (service->address() != data::loadWineListSettings(m_context.database()).address)
        serveWineListPage(true, {}, true);
}

// Switches the page on or off and brings the menu entry in line; an empty address names none in
// particular. With remember set, the outcome is stored and a running page is announced in a
// message box.
void TMainForm::serveWineListPage(bool on, const QString& address, bool remember)
{
    WineListService* service = m_program.wineList();
    auto* tick = findChild<QAction*>(QStringLiteral("CartaViniWeb1"));
    if (!service || !tick)
        return;
    if (!on)
        service->stop();
    else
        guard::run([&] { service->start(address); });
    // The tick follows the service, not the request: if start() fails and nothing is served, it is
    // cleared again and a remembered call stores 0, so the next start does not try.
    tick->setChecked(service->isServing());
    // Without a message box, only a page on a given address is reported, on standard output; one
    // resumed from the remembered choice starts silently.
    tick->setStatusTip(service->url());
    if (remember)
        windowPlacement.setValue(QStringLiteral("PaginaCarta"), service->isServing() ? 1 : 0);
    if (service->isServing() && remember)
        m_context.messageBox().notice(
            m_context.traduci(service->thisComputerOnly()
                                  ? UserText("[CARTA_WEB_SOLO_QUESTO]",
                                             "The wine list is served at %1, which only this computer reaches. For "
                                             "the guests' phones, set the address of the web page to 0.0.0.0:8080 in "
                                             "the wine list's settings.",
                                             {service->url()})
                                  : UserText("[CARTA_WEB_ATTIVA]",
                                             "The wine list is served at %1. Print the code for the tables from the "
                                             "Print menu.",
                                             {service->url()})),
            this);
    else if (service->isServing() && !address.isEmpty())
        std::fprintf(stdout, "enocell: the wine list is served at %s\n", qPrintable(service->url()));
}

void TMainForm::CartaVini1Click()
{
    // Null when the window's creation failed during the start.
    if (m_program.frmCartaVini)
        Modal::run(*m_program.frmCartaVini);
}

void TMainForm::Personalizzazionestampe1Click() { openReportDesigner(); }

void TMainForm::openReportDesigner()
{
    // On whatever the component holds; a preview from the designer sees the
    // tables as they are, filters off.
    setUpReport(m_context);
    m_context.reportComponent().design(this);
}
