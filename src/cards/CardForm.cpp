/*
 * Builds the entry page for one wine card and ties its boxes to the columns of a table. The
 * constructor runs in a fixed sequence: boxes are created, arranged in blocks, chained for the Tab
 * key and finally bound through FieldBinding. The later steps use the box pointers, which have no
 * value until the create methods have run. While the blocks are laid out, the labels of their
 * leftmost column are collected in m_firstLabels, which alignLabels() later evens out.
 */
#include "cards/CardForm.h"

#include "cards/CardIcons.h"
#include "cards/PictureButton.h"
#include "db/Table.h"
#include "widgets/DateEdit.h"
#include "widgets/FieldBinding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates a widget owned by its parent and gives it the object name by which findChild() and style
// sheets can address it. The name is read as Latin-1, and T needs a constructor that takes just
// the parent.
template <class T>
T* named(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The buddy lets a mnemonic in the caption move the focus to the box.
QLabel* label(QWidget* parent, const char* token, QWidget* buddy)
{
    auto* l = new QLabel(QLatin1String(token), parent);
    l->setBuddy(buddy);
    return l;
}

// Being editable gives the combo box a line edit. bindAll() relies on that when it calls
// lineEdit() to set the length limit; without it the pointer would be null.
QComboBox* lookupBox(QWidget* parent, const char* name)
{
    auto* c = named<QComboBox>(parent, name);
    c->setEditable(true);
    c->setMinimumContentsLength(6);
    // The width comes from six characters plus an icon instead of the longest entry, so a long
    // name in the list cannot push the grid columns apart.
    c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return c;
}

// The fixed width keeps a number box from growing with its layout. The three scores pass 40
// pixels; the price and stock boxes take the default of 66.
QLineEdit* numberBox(QWidget* parent, const char* name, int width = 66)
{
    auto* e = named<QLineEdit>(parent, name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFixedWidth(width);
    return e;
}

// A small flat picture button beside a box.
QToolButton* sideButton(QWidget* parent, const char* name, const QIcon& icon, const char* hint)
{
    auto* b = named<QToolButton>(parent, name);
    b->setAutoRaise(true);
    // Keeps the button out of the Tab chain and leaves the focus in the box being edited when the
    // button is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(icon);
    b->setIconSize(QSize(16, 16));
    b->setToolTip(QLatin1String(hint));
    return b;
}

// The document buttons: push buttons with a picture and no caption, out of
// the tab order.
QPushButton* documentButton(QWidget* parent, const char* name)
{
    auto* b = named<QPushButton>(parent, name);
    b->setIcon(cardIcon(CardIcon::Document));
    // A click does take the focus here, unlike with sideButton(), so the box being edited loses it
    // before the click is reported.
    b->setFocusPolicy(Qt::ClickFocus);
    // In a dialog, push buttons are auto-default unless told otherwise, and Enter typed in a box
    // could press this one.
    b->setAutoDefault(false);
    b->setFixedSize(26, 24);
    return b;
}

// Packs several widgets into one, so that they fill a single grid cell; the layout makes them
// children of the new wrapper. With a stretching widget, that one takes the spare width, as
// EDITProduttore does beside its 26-pixel button. Without one, a trailing spacer takes it and the
// boxes stay at the left edge.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets, QWidget* stretching = nullptr)
{
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (QWidget* w : widgets)
        layout->addWidget(w, w == stretching ? 1 : 0);
    if (!stretching)
        layout->addStretch(1);
    return box;
}

}

CardForm::CardForm(db::Table& cards, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SINGOLO"));
    // The boxes are created in tab order, block by block, before any label.
    createCardBoxes();
    createTastingBoxes();
    createPriceBoxes();
    createNoteBoxes();
    createConfirmButtons();

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 6, 8, 6);
    page->setSpacing(6);
    page->addLayout(layOutCardBlock());
    // This block installs its layout on tastingBox, so the group box is added as a widget. The
    // other blocks return a layout without a parent, which addLayout() takes over.
    layOutTastingBlock();
    page->addWidget(tastingBox);
    page->addLayout(layOutPriceBlock());
    page->addLayout(layOutNoteBlock());
    // Spare height collects here, so the blocks keep their row heights and the confirm buttons
    // stay at the bottom.
    page->addStretch(1);
    page->addLayout(layOutConfirmButtons());

    setTypingOrder();
    bindAll(cards);
}

void CardForm::createCardBoxes()
{
    EditCODICE = named<QLineEdit>(this, "EditCODICE");
    EDITGruppo = lookupBox(this, "EDITGruppo");
    EditDESCRIZION = named<QLineEdit>(this, "EditDESCRIZION");
    EditANNO = named<QLineEdit>(this, "EditANNO");
    EditGRADI = named<QLineEdit>(this, "EditGRADI");
    EditZona = lookupBox(this, "EditZona");
    EditRegione = lookupBox(this, "EditRegione");
    EDITProduttore = lookupBox(this, "EDITProduttore");
    // The object name differs from the member name here and for several other widgets. A lookup by
    // name has to use the object name.
    producerDocumentButton = documentButton(this, "BitBtn2");
    EditFORNITORE = lookupBox(this, "EditFORNITORE");
    supplierDocumentButton = documentButton(this, "BitBtn3");
    EditCOMPOSIZIO = named<QLineEdit>(this, "EditCOMPOSIZIO");
    EditTipologia = lookupBox(this, "EditTipologia");
    EditCapacita = lookupBox(this, "EditCapacita");
    Editcarta = named<QCheckBox>(this, "Editcarta");
    Editcarta->setText(QStringLiteral("[CARTA_VINI]"));
    placeEdit = named<QLineEdit>(this, "DBEdit9");
    // Built without named(), because this constructor takes the caption before the parent.
    tastingCardButton = new PictureButton(QStringLiteral("[SCHEDA]"), this);
    tastingCardButton->setObjectName(QStringLiteral("BitBtn1"));
    tastingCardButton->setToolTip(QStringLiteral("Stampa Scheda per degustazione"));
    tastingCardButton->setIcon(cardIcon(CardIcon::TastingCard));
    tastingCardButton->setIconSize(QSize(32, 32));
    tastingCardButton->setFixedSize(75, 77);
    tastingCardButton->setAutoDefault(false);
    EditANNO->setFixedWidth(56);
    EditGRADI->setFixedWidth(56);
    placeEdit->setFixedWidth(84);
}

void CardForm::createTastingBoxes()
{
    tastingBox = named<QGroupBox>(this, "GroupBox1");
    tastingBox->setTitle(QStringLiteral(" [HINT_DEGU] "));
    // The notes and scores are children of the group box, not of the page, to match the layout
    // that is installed on it.
    EditDegustazione = named<QLineEdit>(tastingBox, "EditDegustazione");
    EditP1 = numberBox(tastingBox, "EditP1", 40);
    EditP2 = numberBox(tastingBox, "EditP2", 40);
    EditP3 = numberBox(tastingBox, "EditP3", 40);
}

void CardForm::createPriceBoxes()
{
    EditUltimoCarico = named<DateEdit>(this, "EditUltimoCarico");
    EditPrezzoAcq = numberBox(this, "EditPrezzoAcq");
    EditRicarico = numberBox(this, "EditRicarico");
    EditScadenza = named<DateEdit>(this, "EditScadenza");
    EditPrezzoVen = numberBox(this, "EditPrezzoVen");
    recomputePriceButton = sideButton(this, "SpeedButton1", cardIcon(CardIcon::Recompute), "[HINT_RICALCOLA]");
    EditScorta = numberBox(this, "EditScorta");
    EditPrezzoBic = numberBox(this, "EditPrezzoBic");
    EditGiacenza = numberBox(this, "EditGiacenza");
    // Both date boxes go into the same grid column without a row() wrapper; the equal widths keep
    // their edges in line.
    EditUltimoCarico->setFixedWidth(118);
    EditScadenza->setFixedWidth(118);
}

void CardForm::createNoteBoxes()
{
    EditNOTE = named<QLineEdit>(this, "EditNOTE");
    openFileButton = sideButton(this, "SpeedButton5", cardIcon(CardIcon::OpenFile), "[HINT_APRI_FILE]");
    attachFileButton = sideButton(this, "SpeedButton4", cardIcon(CardIcon::Attach), "[HINT_ALLEGA]");
}

void CardForm::createConfirmButtons()
{
    btnConferma = named<QPushButton>(this, "btnConferma");
    btnConferma->setText(QStringLiteral("[CONFERMA]"));
    btnConferma->setToolTip(QStringLiteral("[HINT_CONFERMA]"));
    btnConferma->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnAnnulla = named<QPushButton>(this, "btnAnnulla");
    btnAnnulla->setText(QStringLiteral("[ANNULLA]"));
    btnAnnulla->setToolTip(QStringLiteral("[HINT_ANNULLA]"));
    btnAnnulla->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QPushButton* b : {btnConferma, btnAnnulla}) {
        // Otherwise a dialog could treat one of the two as its default, and Enter typed in a box
        // would confirm or cancel the card.
        b->setAutoDefault(false);
        b->setMinimumWidth(88);
        // The page keeps its layout whether or not the two are shown.
        QSizePolicy keep = b->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        b->setSizePolicy(keep);
    }
}

QLayout* CardForm::layOutCardBlock()
{
    // What the card is: two columns of label and box, the tasting-card
    // button at the right.
    auto* general = new QGridLayout;
    general->setHorizontalSpacing(6);
    general->setVerticalSpacing(3);
    // Below the tasting-card button the right-hand boxes reach under it.
    auto pair = [&](int r, int c, const char* token, QWidget* box, QWidget* shown = nullptr) {
        // The buddy is the box itself even when a row() wrapper is shown in its place, since the
        // wrapper takes no input.
        QLabel* l = label(this, token, box);
        general->addWidget(l, r, c);
        // Columns 0 to 3 hold label, box, label, box; column 4 is a gap and column 5 holds the
        // tasting-card button over rows 0 to 2. So a right-hand box in row 2 spans column 3 alone,
        // while one in row 3 spans columns 3 to 5. The test r > 2 has to change together with the
        // button's row span.
        general->addWidget(shown ? shown : box, r, c + 1, 1, c == 2 && r > 2 ? 3 : 1);
        if (c == 0)
            m_firstLabels << l;
    };
    pair(0, 0, "[CODICE]", EditCODICE);
    pair(0, 2, "[GRUPPO]", EDITGruppo);
    // Added by hand because the box spans columns 1 to 3, which pair() cannot do. The label still
    // has to enter m_firstLabels, or alignLabels() would pass it over.
    general->addWidget(m_firstLabels.emplace_back(label(this, "[DESCRIZIONE]", EditDESCRIZION)), 1, 0);
    general->addWidget(EditDESCRIZION, 1, 1, 1, 3);
    // The wrapper keeps the 56-pixel box at the left of its cell; alone in the wider cell it would
    // be centred.
    pair(2, 0, "[ANNO]", EditANNO, row(this, {EditANNO}));
    pair(2, 2, "[GRADI]", EditGRADI, row(this, {EditGRADI}));
    pair(3, 0, "[ZONA]", EditZona);
    pair(3, 2, "[REGIONE]", EditRegione);
    pair(4, 0, "[PRODUTTORE]", EDITProduttore, row(this, {EDITProduttore, producerDocumentButton}, EDITProduttore));
    pair(4, 2, "[FORNITORE]", EditFORNITORE, row(this, {EditFORNITORE, supplierDocumentButton}, EditFORNITORE));
    pair(5, 0, "[VITIGNO]", EditCOMPOSIZIO);
    pair(5, 2, "[TIPOLOGIA]", EditTipologia);
    pair(6, 0, "[CONTENITORE]", EditCapacita);
    auto* wineListAndPlace = new QHBoxLayout;
    wineListAndPlace->setSpacing(6);
    wineListAndPlace->addWidget(Editcarta);
    wineListAndPlace->addStretch(1);
    wineListAndPlace->addWidget(label(this, "[POSIZIONE]", placeEdit));
    wineListAndPlace->addWidget(placeEdit);
    // Check box, label and place share one layout across columns 2 to 5, so this label does not
    // line up with the right-hand label column.
    general->addLayout(wineListAndPlace, 6, 2, 1, 4);
    // The two box columns share the spare width equally; the label and button columns keep their
    // natural size.
    general->setColumnStretch(1, 1);
    general->setColumnStretch(3, 1);
    general->setColumnMinimumWidth(4, 6);
    general->addWidget(tastingCardButton, 0, 5, 3, 1, Qt::AlignRight | Qt::AlignTop);
    return general;
}

void CardForm::layOutTastingBlock()
{
    // How it tastes: the notes, then the three scores.
    auto* tasting = new QHBoxLayout(tastingBox);
    tasting->setContentsMargins(8, 4, 8, 6);
    tasting->setSpacing(4);
    tasting->addWidget(EditDegustazione, 1);
    tasting->addSpacing(6);
    // The score labels stay out of m_firstLabels: this block starts with a box, so it has no label
    // column to line up.
    tasting->addWidget(label(tastingBox, "[PUNTI1]", EditP1));
    tasting->addWidget(EditP1);
    tasting->addSpacing(4);
    tasting->addWidget(label(tastingBox, "[PUNTI2]", EditP2));
    tasting->addWidget(EditP2);
    tasting->addSpacing(4);
    tasting->addWidget(label(tastingBox, "[PUNTI3]", EditP3));
    tasting->addWidget(EditP3);
}

QLayout* CardForm::layOutPriceBlock()
{
    // Stock and prices: three columns of label and box.
    auto* prices = new QGridLayout;
    prices->setHorizontalSpacing(6);
    prices->setVerticalSpacing(3);
    auto price = [&](int r, int c, const char* token, QWidget* box, QWidget* shown = nullptr) {
        // Here c counts pairs of label and box: c = 1 fills grid columns 2 and 3, c = 2 fills 4
        // and 5. Column 6 therefore holds no widget and can absorb the spare width.
        QLabel* l = label(this, token, box);
        prices->addWidget(l, r, 2 * c);
        prices->addWidget(shown ? shown : box, r, 2 * c + 1);
        if (c == 0)
            m_firstLabels << l;
    };
    price(0, 0, "[DATA_UCARICO]", EditUltimoCarico);
    price(0, 1, "[PREZZO_ACQUISTO]", EditPrezzoAcq, row(this, {EditPrezzoAcq}));
    price(0, 2, "[RICARICO]", EditRicarico, row(this, {EditRicarico}));
    price(1, 0, "[SCADENZA]", EditScadenza);
    price(1, 1, "[PREZZO_VENDITA]", EditPrezzoVen, row(this, {EditPrezzoVen, recomputePriceButton}));
    price(1, 2, "[SOTTOSCORTA]", EditScorta, row(this, {EditScorta}));
    price(2, 1, "[BICCHIERE]", EditPrezzoBic, row(this, {EditPrezzoBic}));
    price(2, 2, "[GIACENZA]", EditGiacenza, row(this, {EditGiacenza}));
    // The block keeps its size; a wider window widens the boxes above.
    prices->setColumnStretch(6, 1);
    return prices;
}

QLayout* CardForm::layOutNoteBlock()
{
    auto* notes = new QHBoxLayout;
    notes->setSpacing(6);
    QLabel* notesLabel = label(this, "[ANNOTAZIONI]", EditNOTE);
    m_firstLabels << notesLabel;
    notes->addWidget(notesLabel);
    // Two stretches work together: the 1 here widens the wrapper, and naming EditNOTE as the
    // stretching widget passes that width on to the box.
    notes->addWidget(row(this, {EditNOTE, openFileButton, attachFileButton}, EditNOTE), 1);
    return notes;
}

QLayout* CardForm::layOutConfirmButtons()
{
    // At the lower right.
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch(1);
    buttons->addWidget(btnConferma);
    buttons->addWidget(btnAnnulla);
    return buttons;
}

void CardForm::setTypingOrder()
{
    // The tab order is the order in which a card is typed.
    const QList<QWidget*> order{EditCODICE,       EDITGruppo,   EditDESCRIZION, EditANNO,      EditGRADI,
                                EditZona,         EditRegione,  EDITProduttore, EditFORNITORE, EditCOMPOSIZIO,
                                EditTipologia,    EditCapacita, Editcarta,      placeEdit,     tastingCardButton,
                                EditDegustazione, EditP1,       EditP2,         EditP3,        EditUltimoCarico,
                                EditPrezzoAcq,    EditRicarico, EditScadenza,   EditPrezzoVen, EditScorta,
                                EditPrezzoBic,    EditGiacenza, EditNOTE,       btnConferma,   btnAnnulla};
    // Each call puts the second widget straight after the first, so walking the list from the
    // front builds the whole chain. A new box has to be entered in the list at its typing
    // position. The document and side buttons are left out because Tab skips them anyway.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void CardForm::bindAll(db::Table& cards)
{
    // These tables decide which column a box shows, and the names do not always agree:
    // EditGiacenza holds Quantita and placeEdit holds Collocazione. The 17 line boxes, 7 combo
    // boxes and 3 single bindings below make 27 columns.
    const struct {
        QLineEdit* box;
        const char* column;
    } lines[] = {
        {EditCODICE, "Codice"},
        {EditDESCRIZION, "Descrizione"},
        {EditANNO, "Anno"},
        {EditGRADI, "Gradi"},
        {EditCOMPOSIZIO, "Composizione"},
        {placeEdit, "Collocazione"},
        {EditDegustazione, "Degustazione"},
        {EditP1, "Punti1"},
        {EditP2, "Punti2"},
        {EditP3, "Punti3"},
        {EditPrezzoAcq, "Prezzo_Acq"},
        {EditRicarico, "Ricarico"},
        {EditPrezzoVen, "Prezzo_Ven"},
        {EditScorta, "Scorta"},
        {EditPrezzoBic, "Prezzo_Bic"},
        {EditGiacenza, "Quantita"},
        {EditNOTE, "Note"},
    };
    // A text box takes no more than its column keeps.
    const auto limit = [&cards](QLineEdit* box, const char* column) {
        // A negative index means the table has no such column, and the box then keeps Qt's own
        // limit. A width of 0 is passed over too, since setMaxLength(0) would block typing
        // altogether.
        const int at = cards.columnIndex(QLatin1String(column));
        if (at >= 0 && cards.column(at).kind == db::FieldKind::Text && cards.column(at).width > 0)
            box->setMaxLength(cards.column(at).width);
    };
    for (const auto& l : lines) {
        FieldBinding::bind(l.box, cards, QLatin1String(l.column));
        limit(l.box, l.column);
    }
    const struct {
        QComboBox* box;
        const char* column;
    } lists[] = {
        {EDITGruppo, "Gruppo"},         {EditZona, "Zona"},           {EditRegione, "Regione"},
        {EDITProduttore, "Produttore"}, {EditFORNITORE, "Fornitore"}, {EditTipologia, "Tipologia"},
        {EditCapacita, "Capacita"},
    };
    for (const auto& l : lists) {
        FieldBinding::bind(l.box, cards, QLatin1String(l.column));
        limit(l.box->lineEdit(), l.column);
    }
    FieldBinding::bind(Editcarta, cards, QStringLiteral("Incarta"));
    FieldBinding::bind(EditUltimoCarico, cards, QStringLiteral("Ultimo_carico"));
    FieldBinding::bind(EditScadenza, cards, QStringLiteral("Scadenza"));
}

// The leftmost labels sit in three separate layouts that know nothing of each other's widths.
// Giving them one minimum width makes the boxes beside them start at the same place: hints of 60,
// 85 and 70 pixels all become 85. The hints are measured afresh on each run, so it can be repeated
// after the captions change.
void CardForm::alignLabels()
{
    int widest = 0;
    for (QWidget* l : std::as_const(m_firstLabels))
        widest = std::max(widest, l->sizeHint().width());
    for (QWidget* l : std::as_const(m_firstLabels))
        l->setMinimumWidth(widest);
}
