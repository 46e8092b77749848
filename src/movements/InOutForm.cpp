#include "movements/InOutForm.h"

#include "context/CellarContext.h"
#include "core/Clock.h"
#include "core/ProductCode.h"
#include "data/CardColumns.h"
#include "db/DateValue.h"
#include "db/Table.h"
#include "localisation/WindowWalk.h"
#include "movements/StockMovement.h"
#include "widgets/CommonCreation.h"
#include "widgets/CurrencyEdit.h"
#include "widgets/DBGrid.h"
#include "widgets/ErrorGuard.h"
#include "widgets/OthersChanges.h"
#include "widgets/ScanInput.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QVector<TableModel::Column> cardColumns()
{
    return {
        {QStringLiteral("Descrizione"), QStringLiteral("[DESCRIZIONE]"), 228},
        {QStringLiteral("Anno"), QStringLiteral("[ANNO]")},
        {QStringLiteral("Produttore"), QStringLiteral("[PRODUTTORE]")},
        {QStringLiteral("Gradi"), QStringLiteral("[GRADI]")},
        {QStringLiteral("Codice"), QStringLiteral("[CODICE]")},
        {QStringLiteral("Fornitore"), QStringLiteral("[FORNITORE]")},
        {QStringLiteral("Gruppo"), QStringLiteral("[GRUPPO]")},
        {QStringLiteral("Composizione"), QStringLiteral("[VITIGNO]")},
        {QStringLiteral("Tipologia"), QStringLiteral("[TIPOLOGIA]")},
        {QStringLiteral("Collocazione"), QStringLiteral("[POSIZIONE]")},
        {QStringLiteral("Quantita"), QStringLiteral("[QUANTITA]")},
        {QStringLiteral("Prezzo_Acq"), QStringLiteral("[PREZZO_ACQUISTO]")},
        {QStringLiteral("Prezzo_Ven"), QStringLiteral("[PREZZO_VENDITA]")},
        {QStringLiteral("Scorta"), QStringLiteral("[SOTTOSCORTA]")},
        {QStringLiteral("Ultimo_carico"), QStringLiteral("[DATA_UCARICO]")},
        {QStringLiteral("Scadenza"), QStringLiteral("[SCADENZA]")},
    };
}

}

TfrmInOut::TfrmInOut(CellarContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_cards(context.cards())
{
    setObjectName(QStringLiteral("frmInOut"));
    setWindowTitle(QStringLiteral("[MOVIMENTI]"));
    // A fixed dialog border with only the close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    buildComponents();
    // No card is chosen until the person picks one.
    setMovementsEnabled(false);
    setFixedSize(406, 306);
    // Centred on the screen until the user has placed it (the placement kept
    // in the layout file wins from then on).
    centreOnScreen(this);
    commonCreationStep(this, "Movimentifrm");
    WindowWalk(this, m_context.translationTable())
        .caption()
        .groupBox("GroupBox2")
        .gridTitles("DBGrid1")
        .components(WindowWalk::Labels | WindowWalk::BitButtons);
    cardGrid->fitColumnWidths();
}

TfrmInOut::~TfrmInOut() { m_context.detachCardFilter(m_searchFilter, m_cards); }

void TfrmInOut::buildComponents()
{
    searchBox = named(new QGroupBox(QStringLiteral(" [RICERCA] "), this), "GroupBox2");
    ckdescrizione = named(new QLineEdit(searchBox), "ckdescrizione");
    auto* search = new QHBoxLayout(searchBox);
    search->setContentsMargins(8, 4, 8, 6);
    search->addWidget(ckdescrizione);

    cardGrid = named(new DBGrid(m_cards, cardColumns(), this), "DBGrid1");
    // The chosen card stays visible while the user types in the boxes below.
    QPalette grid = cardGrid->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        grid.setColor(QPalette::Inactive, role, grid.color(QPalette::Active, role));
    cardGrid->setPalette(grid);

    movementPanel = named(new QFrame(this), "Panel1");
    movementPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    purchasePriceLabel = named(new QLabel(QStringLiteral("[PREZZO_ACQUISTO]"), movementPanel), "Label1");
    PrAcq = named(new CurrencyEdit(movementPanel), "PrAcq");
    sellingPriceLabel = named(new QLabel(QStringLiteral("[PREZZO_VENDITA]"), movementPanel), "Label2");
    PrVen = named(new CurrencyEdit(movementPanel), "PrVen");
    quantityLabel = named(new QLabel(QStringLiteral("[QUANTITA]"), movementPanel), "Label3");
    Quant = named(new CurrencyEdit(movementPanel), "Quant");
    Quant->setDisplayFormat(QStringLiteral("0;;#"));
    loadButton = named(new QPushButton(QStringLiteral("[CARICO]"), movementPanel), "BitBtn1");
    unloadButton = named(new QPushButton(QStringLiteral("[SCARICO]"), movementPanel), "BitBtn2");
    quantityLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    purchasePriceLabel->setBuddy(PrAcq);
    sellingPriceLabel->setBuddy(PrVen);
    quantityLabel->setBuddy(Quant);
    for (CurrencyEdit* box : {PrAcq, PrVen, Quant})
        box->setFixedWidth(80);
    for (QPushButton* button : {loadButton, unloadButton}) {
        // Enter in a box must not record a movement: only a click or the
        // keyboard on the button itself does.
        button->setAutoDefault(false);
        button->setMinimumWidth(90);
    }

    // Each price's caption above its box: beside it, the two captions and
    // boxes do not fit the window's width in every language.
    auto* prices = new QGridLayout;
    prices->setVerticalSpacing(2);
    prices->addWidget(purchasePriceLabel, 0, 0);
    prices->addWidget(PrAcq, 1, 0, Qt::AlignLeft);
    prices->setColumnStretch(1, 1);
    prices->addWidget(sellingPriceLabel, 0, 2);
    prices->addWidget(PrVen, 1, 2, Qt::AlignLeft);
    auto* actions = new QHBoxLayout;
    actions->addWidget(loadButton);
    actions->addStretch();
    actions->addWidget(quantityLabel);
    actions->addWidget(Quant);
    actions->addStretch();
    actions->addWidget(unloadButton);
    auto* panel = new QVBoxLayout(movementPanel);
    panel->setContentsMargins(8, 8, 8, 8);
    panel->setSpacing(10);
    panel->addLayout(prices);
    panel->addLayout(actions);

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(4, 4, 4, 4);
    window->setSpacing(4);
    window->addWidget(searchBox);
    window->addWidget(cardGrid, 1);
    window->addWidget(movementPanel);

    setTabOrder(ckdescrizione, cardGrid);
    setTabOrder(cardGrid, PrAcq);
    setTabOrder(PrAcq, PrVen);
    setTabOrder(PrVen, Quant);
    setTabOrder(Quant, loadButton);
    setTabOrder(loadButton, unloadButton);

    // The text goes to the filter first, then the list is narrowed by it
    // (slots run in the order they were connected).
    connect(ckdescrizione, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_searchFilter.setSearchText(text); });
    connect(ckdescrizione, &QLineEdit::textChanged, this, guard::wrap([this] { ckdescrizioneChange(); }));
    connect(cardGrid, &DBGrid::cellClicked, this, guard::wrap([this] { DBGrid1CellClick(); }));
    connect(&m_cards, &db::Table::currentChanged, this, guard::wrap([this] { currentCardChanged(); }));
    connect(loadButton, &QPushButton::clicked, this, guard::wrap([this] { BitBtn1Click(); }));
    connect(unloadButton, &QPushButton::clicked, this, guard::wrap([this] { BitBtn2Click(); }));
    refreshOnOthersChanges(*this, m_context.database(), {QLatin1String(data::kCardTable)},
                           [this] { showOthersChanges(); });

    // A scanner types into whichever box has the focus: the search, or the
    // quantity after a first scan.
    m_scanner = new ScanInput(this);
    for (QWidget* w :
         std::initializer_list<QWidget*>{ckdescrizione, cardGrid, PrAcq, PrVen, Quant, loadButton, unloadButton})
        m_scanner->watch(w);
    connect(m_scanner, &ScanInput::scanned, this,
            [this](const QString& code) { guard::run([&] { chooseCardByCode(code, true); }); });
    connect(ckdescrizione, &QLineEdit::returnPressed, this, guard::wrap([this] {
                if (!ckdescrizione->text().isEmpty())
                    chooseCardByCode(ckdescrizione->text(), false);
            }));
}

void TfrmInOut::showOthersChanges()
{
    // The card chosen stays chosen, its boxes as typed, while it is still
    // listed; no other card is chosen for the person.
    const QScopedValueRollback refreshing(m_refreshing, true);
    m_cards.refresh();
}

void TfrmInOut::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return; // restored from the task bar, not opened
    guard::run([this] { FormShow(); });
}

void TfrmInOut::FormShow() { filterCardsBySearchText(); }

void TfrmInOut::filterCardsBySearchText()
{
    // Listed in the card list's order, which its titles and the card
    // printouts set.
    if (m_cards.sortedBy() != m_context.cards().sortedBy())
        m_cards.setSortedBy(m_context.cards().sortedBy());
    if (!m_cards.isOpen())
        m_cards.open();
    m_context.attachCardFilter(m_searchFilter, m_cards);
    m_cards.setFiltered(true);
    // The search runs at every key: its texts are made now, while the window
    // opens, rather than at the first key.
    m_cards.prepareRowTexts();
    // A search text left from the last opening narrows the list again, so the
    // list always matches the box.
    if (!ckdescrizione->text().isEmpty())
        m_cards.first();
    // The boxes are kept as they were left only while they still belong to
    // the card that is current now.
    m_following = true;
    currentCardChanged();
}

void TfrmInOut::done(int result)
{
    guard::run([this] { FormClose(); });
    QDialog::done(result);
}

void TfrmInOut::FormClose() { stopFilteringCards(); }

void TfrmInOut::stopFilteringCards()
{
    m_following = false;
    m_context.detachCardFilter(m_searchFilter, m_cards);
    m_cards.setFiltered(false);
}

void TfrmInOut::keyPressEvent(QKeyEvent* e)
{
    // Enter presses the focused button (as in every window) and nothing else:
    // there is no default button, so Enter in the search box or in a box never
    // records a movement.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier)
        return;
    QDialog::keyPressEvent(e);
}

qint64 TfrmInOut::currentCardId()
{
    db::Table& cards = m_cards;
    return cards.isOpen() && cards.currentRow() >= 0 ? cards.field("ID").asInteger() : -1;
}

void TfrmInOut::fillFromCurrentCard()
{
    db::Table& cards = m_cards;
    PrAcq->setValue(cards.field("Prezzo_Acq").asFloat());
    PrVen->setValue(cards.field("Prezzo_Ven").asFloat());
    Quant->setValue(1);
    m_chosenCard = currentCardId();
    setMovementsEnabled(m_chosenCard >= 0);
}

void TfrmInOut::clearBoxes()
{
    for (CurrencyEdit* box : {PrAcq, PrVen, Quant})
        box->setValue(0);
    m_chosenCard = -1;
    m_scannedCode.clear();
}

void TfrmInOut::currentCardChanged()
{
    // The boxes only ever hold the prices of the card a movement would act
    // on. Moving through the list (arrow keys, Page Down, a click) chooses the
    // card moved to; any other move (the search, the end of a movement)
    // leaves no card chosen until one is.
    if (!m_following || currentCardId() == m_chosenCard)
        return;
    if (cardGrid->hasFocus() && currentCardId() >= 0 && !m_refreshing) {
        fillFromCurrentCard();
        return;
    }
    clearBoxes();
    setMovementsEnabled(false);
}

void TfrmInOut::setMovementsEnabled(bool enabled)
{
    loadButton->setEnabled(enabled);
    unloadButton->setEnabled(enabled);
}

void TfrmInOut::ckdescrizioneChange() { narrowCardsToSearchText(); }

void TfrmInOut::narrowCardsToSearchText()
{
    m_scannedCode.clear();
    db::Table& cards = m_cards;
    cards.first(); // re-runs the filter with the new text
    if (cards.recordCount() == 1 || chooseExactCode(ckdescrizione->text())) {
        fillFromCurrentCard();
    } else {
        clearBoxes();
        setMovementsEnabled(false);
    }
}

bool TfrmInOut::chooseExactCode(const QString& code)
{
    // A card's code typed whole picks that card before the others that
    // merely contain it.
    return !code.isEmpty() && m_cards.locate(QStringLiteral("Codice"), code);
}

void TfrmInOut::chooseCardByCode(const QString& code, bool scanned)
{
    if (code == m_scannedCode && m_chosenCard >= 0 && currentCardId() == m_chosenCard) {
        // The same bottle again: one more.
        Quant->setValue(Quant->value() + 1);
    } else {
        ckdescrizione->setText(code);
        if (!chooseExactCode(code)) {
            // A name typed and Enter is a search, not a bottle.
            if (scanned || ProductCode::looksLikeOne(code))
                offerNewCard(code);
            return;
        }
        fillFromCurrentCard();
        m_scannedCode = code;
    }
    Quant->setFocus();
    Quant->selectAll();
}

void TfrmInOut::offerNewCard(const QString& code)
{
    if (!newCardWithCode)
        return;
    const UserText question("[MSG_CODICE_IGNOTO]", "No card has the code \"%1\". Make a new card with it?", {code});
    if (!m_context.messageBox().question(QStringLiteral("   ") + m_context.traduci(question) + QStringLiteral("   "),
                                         this))
        return;
    // The card window filters the cards by its own search while it is shown.
    stopFilteringCards();
    newCardWithCode(code);
    activateWindow();
    filterCardsBySearchText();
    m_cards.first();
    if (chooseExactCode(code)) {
        fillFromCurrentCard();
        m_scannedCode = code;
        Quant->setFocus();
        Quant->selectAll();
    }
}

void TfrmInOut::DBGrid1CellClick() { chooseClickedCard(); }

void TfrmInOut::chooseClickedCard()
{
    fillFromCurrentCard();
    Quant->setFocus();
}

void TfrmInOut::BitBtn1Click() { recordMovement(StockMovement::Kind::Load); }

void TfrmInOut::BitBtn2Click() { recordMovement(StockMovement::Kind::Unload); }

void TfrmInOut::recordMovement(StockMovement::Kind kind)
{
    const bool isLoad = kind == StockMovement::Kind::Load;
    db::Table& cards = m_cards;
    // No card, no movement: with an empty list there is nothing to act on.
    if (cards.currentRow() < 0)
        return;
    StockMovement movement;
    movement.kind = kind;
    movement.quantity = Quant->value();
    const double stock = cards.field("Quantita").asFloat();
    if (!isLoad && movement.quantity > stock) {
        // The user is told how far the stock falls short, not only that it does.
        const QString shortage = QStringLiteral("   ") + m_context.traduci(movement.shortfall(stock))
                                 + QStringLiteral("   ");
        m_context.messageBox().warning(shortage, this);
        ckdescrizione->clear();
        ckdescrizione->setFocus();
        return;
    }
    movement.purchasePrice = PrAcq->value();
    if (PrVen->value() == 0)
        PrVen->setValue(movement.purchasePrice * cards.field("Ricarico").asFloat());
    movement.salePrice = PrVen->value();
    movement.day = db::dayOnly(db::toDays(Clock::current().now()));
    movement.record(cards, m_context.journal());
    finishMovement();
}

void TfrmInOut::finishMovement()
{
    ckdescrizione->clear();
    clearBoxes();
    setMovementsEnabled(false);
    ckdescrizione->setFocus();
}
