#pragma once
#include "movements/StockMovement.h"
#include "widgets/FormPlacement.h"

#include <QDialog>

class CellarContext;
class CurrencyEdit;
class DBGrid;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The load and unload window: the user picks a card by typing part of its
// texts or by clicking it in the list, enters a quantity and the unit prices,
// and records a load or an unload. It works on the context's card and journal
// tables and keeps no data of its own.
class TfrmInOut : public QDialog {
    Q_OBJECT
public:
    // Fills the context's movement-search input.
    explicit TfrmInOut(CellarContext& context, QWidget* parent = nullptr);
    ~TfrmInOut() override;

    QGroupBox* GroupBox2 = nullptr;
    QLineEdit* ckdescrizione = nullptr; // read by the card filter in the movement-search mode
    DBGrid* DBGrid1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    CurrencyEdit* PrAcq = nullptr;
    QLabel* Label2 = nullptr;
    CurrencyEdit* PrVen = nullptr;
    QLabel* Label3 = nullptr;
    CurrencyEdit* Quant = nullptr;
    QPushButton* BitBtn1 = nullptr; // load
    QPushButton* BitBtn2 = nullptr; // unload
    FormPlacement FormStorage1{this, QStringLiteral("INOUT")};

    void ckdescrizioneChange();
    void DBGrid1CellClick();
    void BitBtn1Click();
    void BitBtn2Click();

    // The close steps run on every way out: the buttons, Escape, the close box.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildComponents();
    void FormShow();
    // The movement-search filter mode and the card filter on, the list narrowed to the search box.
    void filterCardsBySearchText();
    void FormClose();
    // Filter mode back to blank and the card filter off.
    void stopFilteringCards();
    void narrowCardsToSearchText();
    void chooseClickedCard();
    qint64 currentCardId() const; // -1 when there is none
    void currentCardChanged();
    void showOthersChanges();
    void fillFromCurrentCard();
    void clearBoxes();
    void setMovementsEnabled(bool enabled);
    void recordMovement(StockMovement::Kind kind);
    void finishMovement();

    CellarContext& m_context;
    qint64 m_chosenCard = -1;  // the card whose prices the boxes hold
    bool m_following = false;  // while shown, the boxes follow the current card
    bool m_refreshing = false; // reading what another terminal stored
};
