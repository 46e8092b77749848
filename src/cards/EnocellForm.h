#pragma once
#include "cards/LookupBoxes.h"
#include "data/CardColumns.h"
#include "data/CardFilter.h"
#include "widgets/FormPlacement.h"

#include <QDialog>
#include <array>
#include <functional>

class CardForm;
class CellarContext;
class CardList;
class DBNavigator;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QStackedWidget;
enum class RowsFile;
class QStatusBar;
class QToolButton;
namespace db {
class Table;
}

// The wine-card window: the cards of the cellar's card table, one at a
// time as a form (page "SINGOLO") or all of them as a list (page "LISTA").
// It browses until New or Modify puts the current card into editing (the edit
// layout: tool bar and navigator disabled, Confirm and Cancel shown) and goes
// back to browsing on a successful Confirm or on Cancel. While it is shown the
// card table is filtered by the window's own card-search filter, which the
// search box gives its text as it is typed.
class TfrmEnocell : public QDialog {
    Q_OBJECT
public:
    // Keeps the lookup lists in step with the cards it stores.
    explicit TfrmEnocell(CellarContext& context, QWidget* parent = nullptr);
    ~TfrmEnocell() override;

    QLineEdit* ricerca = nullptr;
    // The seven lookup lists, in the order the main window rebuilds them.
    QComboBox* EDITGruppo = nullptr;
    QComboBox* EditZona = nullptr;
    QComboBox* EDITProduttore = nullptr;
    QComboBox* EditFORNITORE = nullptr;
    QComboBox* EditTipologia = nullptr;
    QComboBox* EditCapacita = nullptr;
    QComboBox* EditRegione = nullptr;

    // Shows the window on a new card that has this code, for the user to
    // complete: for a bottle scanned elsewhere that no card has yet.
    void openNewCardWithCode(const QString& code);

    // Shows the journal's movements of a wine: its code, name and vintage.
    std::function<void(const QString& code, const QString& name, const QString& vintage)> showMovements;

    // Handlers, as the buttons and the list call them.
    void btnGiornaleClick();
    void actEsciExecute();
    void actNuovoExecute();
    void actModificaExecute();
    void actEliminaExecute();
    void actElencoExecute();
    void actConfermaExecute();
    void actAnnullaExecute();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void schedeGridDblClick();
    void schedeGridTitleBtnClick(int column, const QString& field);

    // The list as shown to a CSV file; cards from one.
    void exportRows(RowsFile file);
    void importCsv();

    bool inEditLayout() const;
    CellarContext& context() const { return m_context; }

    // Rebuilds the seven lookup lists from the cards when they changed since
    // the lists were last built.
    void rebuildLookupLists();
    // Adds the values of the card just stored that the lists lack.
    void addLookupValues(db::Table& cards);

    // Closing: a changed card is confirmed as Confirm does (the window stays
    // open when it is refused), an unchanged one abandoned; then the card
    // filter detached and off. Reached by btnEsci, Escape
    // outside an edit and the close box.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* buildToolBar();
    void connectHandlers();
    void translateTexts();
    void FormShow();
    // The window's card filter attached and on; the card page, browsing.
    void startBrowsing();
    void setEditLayout(bool edit);
    // Every way out of an edit: an unchanged card is abandoned, a changed one
    // goes through Confirm. False when it is refused and stays in editing.
    bool endEdit();
    // Confirm's steps; false when the card is refused and stays in editing.
    bool confirmCard();
    // The edit given up when the program must end and the card cannot be stored.
    void abandonCard();
    // The edit layout, then the card table into editing.
    void startEdit(void (db::Table::*start)());
    // Writes what the boxes hold into the card being edited, as leaving them does.
    void commitPending();
    void setSellingPriceFromMarkup();

    // What the handlers do.
    void startNewCard();
    void editCurrentCard();
    void cancelEdit();
    void showList();
    void showCurrentCard();
    // Selling price := purchase price x markup, while a card is being edited.
    void recomputeSellingPrice();
    void searchAgain();
    // The card whose code the search text is, made current before the
    // others that contain it; a scanned code, or one typed like a bottle's,
    // that no card has offers a new card with it.
    void showCardWithCode(bool scanned);
    void startNewCardWithCode(const QString& code);
    // Warns of a bottle's code whose check digit is wrong, once it is stored.
    void warnOfMistypedCode(const QString& code);
    void clearSearch();
    // By the clicked column, then by description.
    void sortListBy(const QString& field);
    // The file dialog, its answer into the card's note; stored when the card is confirmed.
    void attachFile();
    // The note, when it names a file or an address, opened by the desktop.
    void openAttachedFile();
    void openProducerDocument();
    void openSupplierDocument();
    // The document of archivi/ named after the card's value in `column`.
    void openPartnerDocumentOf(const QString& column);
    void restoreColumns();
    void saveColumns();
    // Another terminal stored a change: the cards shown are read again, a
    // card being edited is kept as typed and the notice says how it stands.
    void showOthersChanges();
    db::Table& cardTable() const;
    // The seven lookup boxes in the order of the lookup columns.
    QList<QComboBox*> lookupBoxes() const;

    CellarContext& m_context;
    data::CardFilter m_searchFilter{data::FilterMode::CardSearch};
    QString m_dialogFolder;
    QString m_newCardCode; // the code of the new card the next showing starts
    bool m_listsBuilt = false;
    quint64 m_listsStamp = 0;
    std::array<OfferedValues, data::kLookupFields.size()> m_offeredValues;

    QFrame* toolPanel = nullptr;
    QToolButton* btnEsci = nullptr;
    QToolButton* btnNew = nullptr;
    QToolButton* btnModify = nullptr;
    QToolButton* btnDelete = nullptr;
    QToolButton* btnfind = nullptr;
    QToolButton* btnGiornale = nullptr;
    DBNavigator* DBNav = nullptr;
    QLabel* lblCampoRicerca = nullptr;
    QToolButton* searchAgainButton = nullptr;
    QToolButton* clearSearchButton = nullptr;
    QToolButton* btnEsportaCsv = nullptr;
    QToolButton* btnImportaCsv = nullptr;
    QAction* actCsvFoglio = nullptr;
    QAction* actCsvSemplice = nullptr;
    QAction* actFoglioXlsx = nullptr;
    QAction* actFoglioOds = nullptr;
    QStackedWidget* cardPages = nullptr;
    CardForm* card = nullptr;       // page "SINGOLO"
    CardList* schedeGrid = nullptr; // page "LISTA"
    QStatusBar* hintStatusBar = nullptr;
    // What another terminal did to the card being edited.
    QLabel* lblAltroTerminale = nullptr;
    bool m_othersChangedDuringEdit = false;
    QAction* actConferma = nullptr;
    QAction* actAnnulla = nullptr;
    FormPlacement windowPlacement{this, QStringLiteral("SCHEDA")};
};
