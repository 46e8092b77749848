#pragma once
#include "data/CardFilter.h"
#include "db/Table.h"
#include "movements/StockMovement.h"
#include "widgets/FormPlacement.h"

#include <QDialog>
#include <functional>

class CellarContext;
class CurrencyEdit;
class DBGrid;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ScanInput;

// The load and unload window: the user picks a card by typing part of its
// texts or by clicking it in the list, enters a quantity and the unit prices,
// and records a load or an unload. It works on the context's card and journal
// tables, narrowing the cards with a movement-search filter of its own.
class TfrmInOut : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInOut(CellarContext& context, QWidget* parent = nullptr);
    ~TfrmInOut() override;

    QGroupBox* searchBox = nullptr;
    QLineEdit* ckdescrizione = nullptr; // its text is the card filter's, as typed
    DBGrid* cardGrid = nullptr;
    QFrame* movementPanel = nullptr;
    QLabel* purchasePriceLabel = nullptr;
    CurrencyEdit* PrAcq = nullptr;
    QLabel* sellingPriceLabel = nullptr;
    CurrencyEdit* PrVen = nullptr;
    QLabel* quantityLabel = nullptr;
    CurrencyEdit* Quant = nullptr;
    QPushButton* loadButton = nullptr;   // load
    QPushButton* unloadButton = nullptr; // unload
    FormPlacement windowPlacement{this, QStringLiteral("INOUT")};

    void ckdescrizioneChange();
    void DBGrid1CellClick();
    void BitBtn1Click();
    void BitBtn2Click();

    // The close steps run on every way out: the buttons, Escape, the close box.
    void done(int result) override;

    // The cards as this window lists them: its own order, search and
    // current card over the context's card rows.
    db::Table& cardView() { return m_cards; }

    // Opens the card window on a new card with this code; the load window
    // offers it for a scanned code that no card has.
    std::function<void(const QString& code)> newCardWithCode;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildComponents();
    void FormShow();
    // The window's card filter attached and on, the list narrowed to the search box.
    void filterCardsBySearchText();
    void FormClose();
    // The card filter detached and off.
    void stopFilteringCards();
    void narrowCardsToSearchText();
    void chooseClickedCard();
    qint64 currentCardId(); // -1 when there is none
    void currentCardChanged();
    void showOthersChanges();
    void fillFromCurrentCard();
    void clearBoxes();
    void setMovementsEnabled(bool enabled);
    void recordMovement(StockMovement::Kind kind);
    void finishMovement();
    // A code scanned or typed with Enter: the card with that code chosen,
    // one bottle in the quantity and the focus there; the same code again
    // adds one. An unknown code scanned, or typed like a bottle's, offers a
    // new card.
    void chooseCardByCode(const QString& code, bool scanned);
    bool chooseExactCode(const QString& code);
    void offerNewCard(const QString& code);

    CellarContext& m_context;
    // The window's own view of the cards: its search and current card move
    // no other window's.
    db::Table m_cards;
    data::CardFilter m_searchFilter{data::FilterMode::MovementSearch};
    ScanInput* m_scanner = nullptr;
    QString m_scannedCode;     // the code that chose the card in the boxes
    qint64 m_chosenCard = -1;  // the card whose prices the boxes hold
    bool m_following = false;  // while shown, the boxes follow the current card
    bool m_refreshing = false; // reading what another terminal stored
};
