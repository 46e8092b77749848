#pragma once
#include "context/CellarContext.h"
#include "data/CellarSummary.h"
#include "shell/StartStep.h"
#include "widgets/FormPlacement.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class PictureBanner;
class SummaryPanel;
class HintStatusBar;
class Program;

// The main window: its menu opens every other window. What the windows share
// (the database, the tables, the report component, the translation table, the
// message box) is the cellar context, which each of them is given.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window's components, then runs FormCreate; a failure there
    // is shown in the general error display and leaves created() false.
    // `program` holds the other windows, which the menu opens.
    TMainForm(CellarContext& context, Program& program, QWidget* parent = nullptr);
    ~TMainForm() override;

    bool created() const { return m_created; }
    CellarContext& context() const { return m_context; }

    bool trasferisci(const QString& sourceDir, const QString& sourceName, const QString& destinationDir,
                     QString destinationName);

    void popola_lista(const QString& tableName, const QString& fieldName, QComboBox* list);
    // Rebuilds the lookup lists of the wine-card window, when the cards
    // changed since they were last built.
    void FormActivate();

    // Menu handlers.
    void ArchivioClick();
    void MovimentiClick();
    void Giornale1Click();
    void Inventario1Click();
    void StampeClick(QAction* entry); // entry->data() holds the catalogue row's ID
    void Manutenzione1Click();
    void Statistiche1Click();
    void Manuale1Click();
    void VendorSiteClick();
    void Personalizzazionestampe1Click();
    void CambioLinguaClick();
    void Informazioni1Click();
    void CartaVini1Click();
    void CartaViniWeb1Click(bool on);
    // After the other windows exist: the wine list's page served on
    // `address` for the whole run, or as the menu's tick remembers.
    void startWineListPage(const QString& address);
    // The wine list's settings were stored: a page served on the address of
    // the settings moves to the new one.
    void wineListSettingsStored();
    void Image1Click();

    // A later copy of the program asked this one to come to the front.
    void bringToFront();
    // Disables the menu entries of windows whose creation failed.
    void offerCreatedWindowsOnly();
    // After every resize.
    void FormResize();

    HintStatusBar* StatusLine = nullptr;
    PictureBanner* vendorBanner = nullptr;
    SummaryPanel* summary = nullptr; // the cellar at a glance, on the background

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    // The data directory from the current directory, a new cellar offered
    // when it has none, the language file read and the title translated.
    void enterDataDirectory();
    static QString shippedLanguageFolder();
    // The splash translated and shown; the report names each step on it.
    StartStepReport showSplash();
    // Conversion, housekeeping, then the database, the print menu, the menus'
    // texts, the caption and the card and journal tables.
    void openCellar(const StartStepReport& report);
    // The owner's name in the caption and the status bar, as stored.
    void showOwner();
    // True when the lock file said the database is in use, so nothing was checked.
    bool housekeeping(const StartStepReport& report);
    void buildMenu();
    void buildClientArea();
    void buildPrintMenu();
    void openVendorSite();
    // The movements window, with the card filter on while it is shown.
    void showMovementsWindow();
    // The maintenance window, the configuration row in editing while it is shown.
    void showMaintenanceWindow();
    void showJournalWindow();
    void openManual();
    // Runs the printout of the catalogue row `catalogueId`.
    void printCatalogueEntry(int catalogueId);
    void openReportDesigner();
    // The entries of the print menu after the catalogue's: the wine list's
    // settings.
    void buildWineListEntries();
    // The summary's figures read again once the window is idle; a summary
    // link opens the window or printout behind its figure.
    void refreshSummaryWhenIdle();
    void refreshSummary();
    void openFromSummary(const QString& what);
    // Switches the page on or off; the tick follows, and is remembered when
    // `remember` (not for an address of the command line).
    void serveWineListPage(bool on, const QString& address, bool remember);
    // No smaller than 600 x 200, frame included.
    void keepMinimumSize();

    CellarContext& m_context;
    Program& m_program;
    QMenu* m_printMenu = nullptr;
    QHash<QString, int> m_printoutByTemplate; // catalogue IDs by template file, lower case
    bool m_summaryDue = false;
    // The summary's figures as last read, and what they were read from: an
    // activation with no card or movement changed and the same day shows
    // them again without asking the database.
    struct SummaryRead {
        quint64 cardsStamp = 0;
        quint64 journalStamp = 0;
        QDate day;
        data::CellarSummary figures;
    };
    std::optional<SummaryRead> m_lastSummary;
    bool m_created = false;
    FormPlacement windowPlacement{this, QStringLiteral("MAIN")};
};
