#pragma once
#include <QWidget>

class DateEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace db {
class Table;
}

// The card page of the wine-card window (page "SINGOLO"): one box per column
// of the current card, bound to it, in the tab order in which a card is
// typed, with the buttons that stand beside the boxes and the confirm and
// cancel buttons at the lower right. What the buttons do is the window's.
class CardForm : public QWidget {
    Q_OBJECT
public:
    CardForm(db::Table& cards, QWidget* parent = nullptr);

    QLineEdit* EditCODICE;
    QComboBox* EDITGruppo;
    QLineEdit* EditDESCRIZION;
    QLineEdit* EditANNO;
    QLineEdit* EditGRADI;
    QComboBox* EditZona;
    QComboBox* EditRegione;
    QComboBox* EDITProduttore;
    QPushButton* producerDocumentButton; // producer document
    QComboBox* EditFORNITORE;
    QPushButton* supplierDocumentButton; // supplier document
    QLineEdit* EditCOMPOSIZIO;
    QComboBox* EditTipologia;
    QComboBox* EditCapacita;
    QCheckBox* Editcarta;
    QLineEdit* placeEdit;
    QPushButton* tastingCardButton; // tasting card
    QGroupBox* tastingBox;
    QLineEdit* EditDegustazione;
    QLineEdit* EditP1;
    QLineEdit* EditP2;
    QLineEdit* EditP3;
    DateEdit* EditUltimoCarico;
    QLineEdit* EditPrezzoAcq;
    QLineEdit* EditRicarico;
    DateEdit* EditScadenza;
    QLineEdit* EditPrezzoVen;
    QToolButton* recomputePriceButton; // recompute the selling price
    QLineEdit* EditScorta;
    QLineEdit* EditPrezzoBic;
    QLineEdit* EditGiacenza;
    QLineEdit* EditNOTE;
    QToolButton* openFileButton;   // open the attached file
    QToolButton* attachFileButton; // attach a file
    QPushButton* btnConferma;
    QPushButton* btnAnnulla;

    // Lines up the label columns of the blocks; run after the labels are
    // translated.
    void alignLabels();

private:
    void createCardBoxes();
    void createTastingBoxes();
    void createPriceBoxes();
    void createNoteBoxes();
    void createConfirmButtons();
    QLayout* layOutCardBlock();
    void layOutTastingBlock();
    QLayout* layOutPriceBlock();
    QLayout* layOutNoteBlock();
    QLayout* layOutConfirmButtons();
    void setTypingOrder();
    void bindAll(db::Table& cards);
    QList<QWidget*> m_firstLabels;
};
