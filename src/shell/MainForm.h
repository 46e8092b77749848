#pragma once
#include "db/Database.h"
#include "db/Query.h"
#include "db/Table.h"
#include "localisation/TranslationTable.h"
#include "report_ui/ReportComponent.h"
#include "shell/StartStep.h"
#include "widgets/FormPlacement.h"
#include "os/MessageBox.h"

#include <QMainWindow>
#include <QString>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class PictureBanner;
class HintStatusBar;

// The main window: it owns the database connection, every table, the report
// component, the translation table and the message box that all windows use,
// and its menu opens every other window.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window's components, then runs FormCreate; a failure there
    // is shown in the general error display and leaves created() false.
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    bool created() const { return m_created; }

    // Program-wide state.
    QString DataDir;        // current directory at start + "/"
    char FilterMode = ' ';  // ' ', 'S', 'M' or 'P': which test the card filter applies

    // Data components, opened by the creation sequence.
    db::Database DB;
    db::Table intestazione{DB, QStringLiteral("Configurazione")};
    db::Table Schede{DB, QStringLiteral("Schede")};
    db::Table giornale{DB, QStringLiteral("Giornale")};
    db::Table stampe{DB, QStringLiteral("Stampe")};
    db::Table indici{DB, QStringLiteral("Indici")};
    db::Query Liste{DB};

    report::ReportComponent frReport1;
    StyledMessageBox Mymsg;
    TranslationTable translationTable;

    QString traduci(const QString& text) const;
    // A message with its arguments, in the language in use.
    QString traduci(const UserText& text) const;
    bool trasferisci(const QString& sourceDir, const QString& sourceName, const QString& destinationDir,
                     QString destinationName);

    // Card rules and record filters, attached to the tables at creation.
    void SchedeNewRecord(db::Table& table);
    void SchedeCalcFields(db::Table& table);
    void SchedeBeforeDelete(db::Table& table);
    void SchedeAfterPost(db::Table& table);
    bool SchedeFilterRecord(db::Table& table);
    bool giornaleFilterRecord(db::Table& table);
    // What the card search is known to accept: every card for an empty
    // search text, only cards of the last pass for the same window's search
    // text made longer.
    db::Table::FilterScope SchedeFilterScope();
    void popola_lista(const QString& tableName, const QString& fieldName, QComboBox* list);
    // Rebuilds the seven lookup lists of the wine-card window, when the cards
    // changed since they were last built.
    void FormActivate();

    // Menu handlers.
    void ArchivioClick();
    void MovimentiClick();
    void StampeClick(QAction* entry); // entry->data() holds the catalogue row's ID
    void Manutenzione1Click();
    void Manuale1Click();
    void VendorSiteClick();
    void Personalizzazionestampe1Click();
    void CambioLinguaClick();
    void Informazioni1Click();
    void Image1Click();

    // A later copy of the program asked this one to come to the front.
    void bringToFront();
    // Disables the menu entries of windows whose creation failed.
    void offerCreatedWindowsOnly();
    // After every resize: no smaller than 600 x 200, frame included.
    void FormResize();

    HintStatusBar* StatusLine = nullptr;
    PictureBanner* Image1 = nullptr;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    // True when the lock file said the database is in use, so nothing was checked.
    bool housekeeping(const StartStepReport& report);
    void attachTableEvents();
    void buildMenu();
    void buildClientArea();
    void buildPrintMenu();
    void openVendorSite();

    QMenu* m_printMenu = nullptr;
    bool m_created = false;
    char m_lastFilterMode = ' ';
    bool m_listsBuilt = false;
    quint64 m_listsStamp = 0;
    FormPlacement FormStorage1{this, QStringLiteral("MAIN")};
};
