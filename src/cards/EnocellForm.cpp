/*
 * Lets the user browse, search, edit, print, export and import the cellar's cards in one window,
 * with a card page and a list page over the context's card table. Button and key handlers run
 * through guard and act on that table; text typed in the card's boxes reaches it through
 * commitPending, which has to run before the fields are judged or used. An edit starts in
 * startEdit and ends in confirmCard, cancelEdit or abandonCard, while setEditLayout keeps the
 * buttons in step with the table. Searching, sorting and closing first call endEdit, and go no
 * further when the card is refused. The search filter is attached to the context when the window
 * is shown and detached when it closes.
 */
#include "cards/EnocellForm.h"

#include "cards/CardForm.h"
#include "cards/CardIcons.h"
#include "cards/CardList.h"
#include "cards/CsvImportForm.h"
#include "cards/LookupBoxes.h"
#include "cards/PartnerDocument.h"
#include "context/CellarContext.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/ProductCode.h"
#include "core/TranslationTable.h"
#include "data/CardColumns.h"
#include "data/CardImportMapping.h"
#include "data/CardOperations.h"
#include "data/CardRules.h"
#include "data/LookupList.h"
#include "db/DateValue.h"
#include "db/Table.h"
#include "localisation/WindowWalk.h"
#include "os/FileDialogs.h"
#include "os/Modal.h"
#include "os/Shell.h"
#include "os/ShortcutText.h"
#include "printing/TastingCard.h"
#include "widgets/CommonCreation.h"
#include "widgets/CsvSave.h"
#include "widgets/DBNavigator.h"
#include "widgets/ErrorGuard.h"
#include "widgets/FieldBinding.h"
#include "widgets/OthersChanges.h"
#include "widgets/ScanInput.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// The entry of windowPlacement that holds the list's column widths, written by saveColumns and
// read by restoreColumns.
const QString kColumnsKey = QStringLiteral("schedeGrid");

// The hint is passed as a token and translated later by translateTexts. With no focus policy, a
// click leaves the keyboard focus in the box being typed in, so that box gets no focus-out;
// handlers that need its text call commitPending themselves.
QToolButton* speedButton(QWidget* parent, const char* name, CardIcon icon, const char* hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(cardIcon(icon));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(QLatin1String(hint));
    return b;
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}

// The order matters: the widgets are built with bracketed tokens as texts, translateTexts replaces
// them, the layouts are measured again, and the handlers are connected before the first
// setEditLayout, which needs both the toolbar and the two actions to exist.
TfrmEnocell::TfrmEnocell(CellarContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmEnocell"));
    setWindowTitle(QStringLiteral("[TITOLO]"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    db::Table& table = cardTable();

    toolPanel = qobject_cast<QFrame*>(buildToolBar());
    cardPages = new QStackedWidget(this);
    cardPages->setObjectName(QStringLiteral("Notebook1"));
    card = new CardForm(table, cardPages);
    auto* listPage = new QWidget(cardPages);
    listPage->setObjectName(QStringLiteral("LISTA"));
    schedeGrid = new CardList(table, listPage);
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(2, 2, 2, 2);
    listLayout->addWidget(schedeGrid);
    cardPages->addWidget(card);
    cardPages->addWidget(listPage);
    hintStatusBar = new QStatusBar(this);
    hintStatusBar->setObjectName(QStringLiteral("StatusBar1"));
    lblAltroTerminale = new QLabel(hintStatusBar);
    lblAltroTerminale->setObjectName(QStringLiteral("lblAltroTerminale"));
    lblAltroTerminale->setStyleSheet(QStringLiteral("QLabel { color: #a00000; font-weight: bold; }"));
    lblAltroTerminale->hide();
    // Its text never widens the window; the hint holds it whole.
    lblAltroTerminale->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // A permanent widget stays visible beside the temporary messages, so the hints that event()
    // shows there do not cover the notice about the other terminal.
    hintStatusBar->addPermanentWidget(lblAltroTerminale, 1);

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addWidget(toolPanel);
    window->addWidget(cardPages, 1);
    window->addWidget(hintStatusBar);

    // Shortcuts to boxes that belong to the card page; lookupBoxes returns them in the order the
    // lookup lists need.
    EDITGruppo = card->EDITGruppo;
    EditZona = card->EditZona;
    EDITProduttore = card->EDITProduttore;
    EditFORNITORE = card->EditFORNITORE;
    EditTipologia = card->EditTipologia;
    EditCapacita = card->EditCapacita;
    EditRegione = card->EditRegione;

    // Confirm and cancel are actions; their buttons show, hide and run with them.
    actConferma = new QAction(QStringLiteral("[CONFERMA]"), this);
    actConferma->setObjectName(QStringLiteral("actConferma"));
    actAnnulla = new QAction(QStringLiteral("[ANNULLA]"), this);
    actAnnulla->setObjectName(QStringLiteral("actAnnulla"));
    // While a card is edited, Escape cancels the edit rather than closing.
    actAnnulla->setShortcut(QKeySequence(Qt::Key_Escape));
    actConferma->setShortcut(QKeySequence::Save);
    addAction(actConferma);
    addAction(actAnnulla);
    // The action is the one source of truth: the button copies its visibility and enabled state at
    // each change, and a click triggers the action, so mouse and shortcut reach the same handler.
    for (const auto& pair : {std::pair{actConferma, card->btnConferma}, std::pair{actAnnulla, card->btnAnnulla}}) {
        // Named copies: clang 14 cannot capture a structured binding in a lambda.
        QAction* action = pair.first;
        QPushButton* button = pair.second;
        button->setToolTip(hintWithShortcut(button->toolTip(), action->shortcut()));
        connect(action, &QAction::changed, button, [action, button] {
            button->setVisible(action->isVisible());
            button->setEnabled(action->isEnabled());
        });
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
    }

    resize(641, 461);
    commonCreationStep(this, "EnocellFrm");
    m_dialogFolder = m_context.dataDir();
    translateTexts();
    // The layouts measured the tokens; the translated texts measure otherwise.
    for (QLayout* l : findChildren<QLayout*>())
        l->invalidate();
    connectHandlers();
    // Hiding the actions fires the changed connections made above, which also hide the card's two
    // buttons. A hidden action counts as disabled in Qt, so outside an edit Escape goes to the
    // dialog and closes it.
    setEditLayout(false);
    // A stored card brings its own values to the lookup boxes, without the lists being read again.
    connect(&m_context, &CellarContext::cardStored, this, &TfrmEnocell::addLookupValues);
}

// startBrowsing hands this member to the context, so it is detached before it is destroyed, even
// if the window goes away without passing through done.
TfrmEnocell::~TfrmEnocell() { m_context.detachCardFilter(m_searchFilter); }

// Reads the choices of the lookup boxes again, but just when the card table's stamp differs from
// the one of the last reading. If reading throws, the stamp is not kept and the next call tries
// again.
void TfrmEnocell::rebuildLookupLists()
{
    // Without a connection there is nothing to list; an error here would come
    // back each time the main window is activated again.
    if (!m_context.database().isOpen())
        return;
    // The stamp is taken first: a change made while the lists are read is
    // listed at the next activation.
    const quint64 stamp = m_context.database().changeStamp(QLatin1String(data::kCardTable));
    // With stamp 7 taken and a change raising it to 8 during the reading, 7 is what gets kept; the
    // next call compares 8 with 7 and reads again.
    if (m_listsBuilt && stamp == m_listsStamp)
        return;
    const std::vector<QStringList> lists = data::readLookupLists(m_context.database());
    // Box and list are paired by position alone, so readLookupLists must give its lists in the
    // order of lookupBoxes.
    const QList<QComboBox*> boxes = lookupBoxes();
    for (int i = 0; i < boxes.size(); ++i)
        replaceLookupItems(*boxes[i], lists[size_t(i)]);
    m_listsBuilt = true;
    m_listsStamp = stamp;
}

// Adds to each lookup box the value the given card holds, unless the box's record says it is
// offered already. The record is told after the addition, so the same value is not added again
// with the next card.
void TfrmEnocell::addLookupValues(db::Table& cards)
{
    const QList<QComboBox*> boxes = lookupBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        const QString value = cards.field(QLatin1String(data::kLookupFields[size_t(i)])).asString();
        OfferedValues& offered = m_offeredValues[size_t(i)];
        if (offered.offers(*boxes[i], value))
            continue;
        addLookupValue(*boxes[i], value);
        offered.taken(*boxes[i], value);
    }
}

// The order must be that of data::kLookupFields, because addLookupValues uses one index for box
// and field. The assertion guards the number of fields, not their order: swapping two entries
// would compile and put values in the wrong boxes.
QList<QComboBox*> TfrmEnocell::lookupBoxes() const
{
    static_assert(data::kLookupFields.size() == 7);
    return {EDITGruppo, EditZona, EDITProduttore, EditFORNITORE, EditTipologia, EditCapacita, EditRegione};
}

// Creates the buttons with tokens as hints, gives some of them keys, then lays them out from left
// to right. A button added here that must not work during an edit also has to be listed in
// setEditLayout.
QWidget* TfrmEnocell::buildToolBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setFrameShadow(QFrame::Raised);
    bar->setMinimumHeight(29);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    btnEsci = speedButton(bar, "btnEsci", CardIcon::Exit, "[HINT_ESCI]");
    btnNew = speedButton(bar, "btnNew", CardIcon::New, "[HINT_NUOVO]");
    btnModify = speedButton(bar, "btnModify", CardIcon::Modify, "[HINT_MODIFICA]");
    btnDelete = speedButton(bar, "btnDelete", CardIcon::Delete, "[HINT_CANCELLA]");
    btnfind = speedButton(bar, "btnfind", CardIcon::List, "[HINT_TABELLA]");
    btnGiornale = speedButton(bar, "btnGiornale", CardIcon::Document, "[HINT_GIORNALE]");
    DBNav = new DBNavigator(cardTable(), bar);
    DBNav->setObjectName(QStringLiteral("DBNav"));
    DBNav->setHints({QStringLiteral("[HINT_PRIMO]"), QStringLiteral("[HINT_INDIETRO]"), QStringLiteral("[HINT_AVANTI]"),
                     QStringLiteral("[HINT_ULTIMO]")});
    lblCampoRicerca = new QLabel(QStringLiteral("[RICERCA]"), bar);
    lblCampoRicerca->setObjectName(QStringLiteral("lblCampoRicerca"));
    ricerca = new QLineEdit(bar);
    ricerca->setObjectName(QStringLiteral("ricerca"));
    ricerca->setMinimumWidth(150);
    ricerca->setMaximumWidth(260);
    lblCampoRicerca->setBuddy(ricerca);
    searchAgainButton = speedButton(bar, "SpeedButton2", CardIcon::Search, "[HINT_CERCA]");
    clearSearchButton = speedButton(bar, "SpeedButton3", CardIcon::ClearSearch, "[HINT_PULISCI_RICERCA]");
    btnEsportaCsv = speedButton(bar, "btnEsportaCsv", CardIcon::List, "[HINT_ESPORTA_CSV]");
    btnEsportaCsv->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    auto* exports = new QMenu(btnEsportaCsv);
    actCsvFoglio = exports->addAction(QStringLiteral("[CSV_PER_FOGLIO]"));
    actCsvFoglio->setObjectName(QStringLiteral("actCsvFoglio"));
    actCsvSemplice = exports->addAction(QStringLiteral("[CSV_SEMPLICE]"));
    actCsvSemplice->setObjectName(QStringLiteral("actCsvSemplice"));
    actFoglioXlsx = exports->addAction(QStringLiteral("[FOGLIO_XLSX]"));
    actFoglioXlsx->setObjectName(QStringLiteral("actFoglioXlsx"));
    actFoglioOds = exports->addAction(QStringLiteral("[FOGLIO_ODS]"));
    actFoglioOds->setObjectName(QStringLiteral("actFoglioOds"));
    btnEsportaCsv->setMenu(exports);
    // A click opens the menu at once, so the button has no click handler of its own;
    // connectHandlers connects the four entries instead.
    btnEsportaCsv->setPopupMode(QToolButton::InstantPopup);
    btnImportaCsv = speedButton(bar, "btnImportaCsv", CardIcon::List, "[HINT_IMPORTA_CSV]");
    btnImportaCsv->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    // Keys for the commands used most; a disabled button ignores its key.
    const auto key = [this](QAbstractButton* button, const QKeySequence& sequence) {
        // The action belongs to the window, so the key works wherever the focus is inside it, and
        // it clicks the button so that key and mouse share one handler.
        auto* action = new QAction(this);
        action->setShortcut(sequence);
        addAction(action);
        button->setToolTip(hintWithShortcut(button->toolTip(), sequence));
        connect(action, &QAction::triggered, button, &QAbstractButton::click);
    };
    key(btnNew, QKeySequence::New);
    key(btnModify, Qt::Key_F2);
    key(btnGiornale, Qt::CTRL | Qt::Key_J);
    key(DBNav->button(DBNavigator::Prior), Qt::CTRL | Qt::Key_PageUp);
    key(DBNav->button(DBNavigator::Next), Qt::CTRL | Qt::Key_PageDown);

    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(3, 1, 3, 1);
    row->setSpacing(1);
    const QList<QWidget*> left{btnEsci,        separator(bar), btnNew,         btnModify,     btnDelete,
                               btnfind,        btnGiornale,    separator(bar), btnEsportaCsv, btnImportaCsv,
                               separator(bar), DBNav,          separator(bar)};
    for (QWidget* w : left)
        row->addWidget(w);
    row->addSpacing(6);
    row->addWidget(lblCampoRicerca);
    row->addSpacing(4);
    row->addWidget(ricerca, 1);
    row->addWidget(searchAgainButton);
    row->addWidget(clearSearchButton);
    row->addStretch(0);
    return bar;
}

// Replaces the tokens set at construction with texts in the language in use. The steps are
// ordered: hints are translated before they are copied to the status tips, and labels and columns
// are fitted last, when the texts have their final length.
void TfrmEnocell::translateTexts()
{
    const Translator translate = [this](const QString& text) { return m_context.traduci(text); };
    WindowWalk(this, translate)
        .caption()
        .groupBox("GroupBox1")
        .checkBox("Editcarta")
        .navigatorHints("DBNav")
        .gridTitles("schedeGrid")
        .components(WindowWalk::Labels | WindowWalk::BitButtons | WindowWalk::SpeedButtons);
    // The confirm and cancel hints are tokens as well; a raw token in a hint
    // would help nobody.
    for (QAction* a : {actConferma, actAnnulla, actCsvFoglio, actCsvSemplice, actFoglioXlsx, actFoglioOds})
        a->setText(translate(a->text()));
    for (QPushButton* b : {card->btnConferma, card->btnAnnulla})
        b->setToolTip(translate(b->toolTip()));
    // The status bar repeats the hint of the control under the mouse.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->toolTip().isEmpty())
            w->setStatusTip(w->toolTip());
    card->alignLabels();
    schedeGrid->fitColumnWidths();
}

// Errors thrown by a handler are caught and shown by guard instead of escaping into Qt's event
// loop, so new handlers should be connected through guard as well.
void TfrmEnocell::connectHandlers()
{
    auto onClick = [this](QAbstractButton* b, void (TfrmEnocell::*handler)()) {
        connect(b, &QAbstractButton::clicked, this, guard::wrap([this, handler] { (this->*handler)(); }));
    };
    onClick(btnEsci, &TfrmEnocell::actEsciExecute);
    onClick(btnNew, &TfrmEnocell::actNuovoExecute);
    onClick(btnModify, &TfrmEnocell::actModificaExecute);
    onClick(btnDelete, &TfrmEnocell::actEliminaExecute);
    onClick(btnfind, &TfrmEnocell::actElencoExecute);
    onClick(btnGiornale, &TfrmEnocell::btnGiornaleClick);
    onClick(searchAgainButton, &TfrmEnocell::SpeedButton2Click);
    onClick(clearSearchButton, &TfrmEnocell::SpeedButton3Click);
    onClick(btnImportaCsv, &TfrmEnocell::importCsv);
    connect(actCsvFoglio, &QAction::triggered, this, guard::wrap([this] { exportRows(RowsFile::CsvForSpreadsheet); }));
    connect(actCsvSemplice, &QAction::triggered, this, guard::wrap([this] { exportRows(RowsFile::CsvPlain); }));
    connect(actFoglioXlsx, &QAction::triggered, this, guard::wrap([this] { exportRows(RowsFile::Xlsx); }));
    connect(actFoglioOds, &QAction::triggered, this, guard::wrap([this] { exportRows(RowsFile::Ods); }));
    onClick(card->recomputePriceButton, &TfrmEnocell::SpeedButton1Click);
    onClick(card->attachFileButton, &TfrmEnocell::SpeedButton4Click);
    onClick(card->openFileButton, &TfrmEnocell::SpeedButton5Click);
    onClick(card->tastingCardButton, &TfrmEnocell::BitBtn1Click);
    onClick(card->producerDocumentButton, &TfrmEnocell::BitBtn2Click);
    onClick(card->supplierDocumentButton, &TfrmEnocell::BitBtn3Click);
    // The text as typed so far is what the filter judges by, at whichever
    // pass comes next: Enter and the search button start one.
    connect(ricerca, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_searchFilter.setSearchText(text); });
    // Enter in the search box searches, as its button does.
    connect(ricerca, &QLineEdit::returnPressed, this, guard::wrap([this] { SpeedButton2Click(); }));
    // A scanned code replaces the search text, then follows the path of the search button, except
    // that the code is passed on as scanned.
    auto* scanner = new ScanInput(this);
    scanner->watch(ricerca);
    connect(scanner, &ScanInput::scanned, this, [this](const QString& code) {
        guard::run([&] {
            // Setting the text also updates the filter through textChanged, so it has to come
            // before first(), which reads the cards through that filter.
            ricerca->setText(code);
            if (endEdit()) {
                cardTable().first();
                showCardWithCode(true);
            }
        });
    });
    connect(actConferma, &QAction::triggered, this, guard::wrap([this] { actConfermaExecute(); }));
    connect(actAnnulla, &QAction::triggered, this, guard::wrap([this] { actAnnullaExecute(); }));
    connect(schedeGrid, &QAbstractItemView::doubleClicked, this, guard::wrap([this] { schedeGridDblClick(); }));
    connect(schedeGrid, &DBGrid::titleClicked, this,
            [this](int column, const QString& field) { schedeGridTitleBtnClick(column, field); });
    refreshOnOthersChanges(*this, m_context.database(), {QLatin1String(data::kCardTable)},
                           [this] { showOthersChanges(); });
}

// Runs when the card table was changed elsewhere. It reads the cards again and shows a notice when
// the card on screen was changed or deleted; the notice stays until the next setEditLayout.
void TfrmEnocell::showOthersChanges()
{
    // The cards shown are read once the edit ends.
    m_othersChangedDuringEdit = cardTable().isEditing();
    const db::Table::Elsewhere state = cardTable().refresh();
    if (state == db::Table::Elsewhere::Unchanged)
        return;
    lblAltroTerminale->setText(m_context.traduci(state == db::Table::Elsewhere::Deleted
                                                     ? QStringLiteral("[MSG_SCHEDA_ELIMINATA_ALTROVE]")
                                                     : QStringLiteral("[MSG_SCHEDA_CAMBIATA_ALTROVE]")));
    lblAltroTerminale->setToolTip(lblAltroTerminale->text());
    lblAltroTerminale->show();
}

// A reference to the context's own table, not a copy: the filter, order, current row and edit
// state set here are those of that shared table.
db::Table& TfrmEnocell::cardTable() const { return m_context.cards(); }

// Showing and closing.

void TfrmEnocell::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, as when a minimised window is restored.
    // Acting on them would run startBrowsing in the middle of an edit and put the buttons in the
    // browsing layout while the table is still editing.
    if (!event->spontaneous()) {
        // Centred on the screen until a placement is stored.
        if (!windowPlacement.value(QStringLiteral("NormPos")).isValid())
            centreOnScreen(this);
        restoreColumns();
        guard::run([this] { FormShow(); });
    }
    QDialog::showEvent(event);
}

// Browsing is set up first because startBrowsing ends in the browsing layout; a new card started
// before it would lose its edit layout. The waiting code is emptied as it is taken, so one request
// makes one card.
void TfrmEnocell::FormShow()
{
    startBrowsing();
    if (!m_newCardCode.isEmpty())
        startNewCardWithCode(std::exchange(m_newCardCode, QString()));
}

// The code waits in m_newCardCode until FormShow takes it, since the card can be started once the
// window is set up. It is cleared afterwards in case FormShow failed before taking it; otherwise
// the next ordinary opening would start a card with an old code.
void TfrmEnocell::openNewCardWithCode(const QString& code)
{
    m_newCardCode = code;
    Modal::run(*this);
    m_newCardCode.clear();
}

// The row must exist before its code can be set. startNewCard leaves the focus on the code, which
// is already known here, so the focus moves on to the description.
void TfrmEnocell::startNewCardWithCode(const QString& code)
{
    startNewCard();
    cardTable().field(QStringLiteral("Codice")).setAsString(code);
    card->EditDESCRIZION->setFocus();
}

// Also called while the window is being shown, so it touches just the filter, the layout and the
// page. The filter is attached before filtering is switched on.
void TfrmEnocell::startBrowsing()
{
    m_context.attachCardFilter(m_searchFilter);
    cardTable().setFiltered(true);
    setEditLayout(false);
    cardPages->setCurrentWidget(card);
}

// Accepting, rejecting and the window's close button all arrive here, which makes it the one place
// where closing can be held back.
void TfrmEnocell::done(int result)
{
    // A changed card goes through the same checks as Confirm, an unchanged
    // one is abandoned. When the card is refused (or writing it fails), the
    // message has been shown and the window stays open on the card, to be
    // completed or cancelled.
    bool ended = false;
    guard::run([&] { ended = endEdit(); });
    // When the whole program is ending, a refused card must not keep the window open: the edit is
    // dropped and logged. Since ended starts as false, an error thrown by endEdit counts as a
    // refusal too.
    if (!ended && m_context.ending()) {
        abandonCard();
        ended = true;
    }
    if (!ended)
        return;
    // Guarded apart from the rest, so a failure while removing the filter is reported but the
    // widths are still saved and the window still closes.
    guard::run([this] {
        m_context.detachCardFilter(m_searchFilter);
        cardTable().setFiltered(false);
    });
    saveColumns();
    QDialog::done(result);
}

// Returns true when no edit remains open: there was none, the card was unchanged and is cancelled,
// or confirmCard stored it. False means the card is still being edited, and the caller must not
// move, sort or close.
bool TfrmEnocell::endEdit()
{
    // isModified sees what has reached the table. Without this step, a card whose single change is
    // still in the box being typed in would look unchanged and be cancelled, losing the text.
    commitPending();
    db::Table& t = cardTable();
    if (t.isEditing() && !t.isModified()) {
        t.cancel();
        setEditLayout(false);
    }
    return !t.isEditing() || confirmCard();
}

// Drops the edit without asking and logs which card was lost. The names are read before cancel,
// which discards the typed values; a card without description and with code 123 is logged as: code
// "123", no description.
void TfrmEnocell::abandonCard()
{
    db::Table& t = cardTable();
    const QString description = t.field(QStringLiteral("Descrizione")).asString();
    const QString code = t.field(QStringLiteral("Codice")).asString();
    const QString which = description.isEmpty() ? QStringLiteral("code \"%1\", no description").arg(code) : description;
    qWarning("The card being edited (%s) was not stored: the program was told to end", qPrintable(which));
    // An error in cancel is kept inside, so done can still close the window.
    guard::run([&] {
        t.cancel();
        setEditLayout(false);
    });
}

// Qt sends this event when the mouse enters a control with a status tip, and an empty tip when it
// leaves, which clears the message. Returning true stops it from travelling on to the parent
// window.
bool TfrmEnocell::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        hintStatusBar->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

// Accepts the widths as a string list or as one comma-separated string. An unusable part becomes 0
// instead of being skipped, so the widths after it stay with their own columns: "120,abc,5000,80"
// gives 120, 0, 0, 80.
void TfrmEnocell::restoreColumns()
{
    const QVariant stored = windowPlacement.value(kColumnsKey);
    const QStringList parts = stored.typeId() == QMetaType::QStringList ? stored.toStringList()
                                                                        : stored.toString().split(QLatin1Char(','));
    QList<int> widths;
    for (const QString& part : parts) {
        bool ok = false;
        const int width = part.trimmed().toInt(&ok);
        widths << (ok && width > 0 && width < 4000 ? width : 0);
    }
    schedeGrid->setColumnWidths(widths);
}

void TfrmEnocell::saveColumns()
{
    QStringList widths;
    for (int w : schedeGrid->columnWidths())
        widths << QString::number(w);
    windowPlacement.setValue(kColumnsKey, widths.join(QLatin1Char(',')));
}

// Layouts.

void TfrmEnocell::setEditLayout(bool edit)
{
    // Changes the widgets, not the table's state: callers start the edit afterwards through
    // startEdit, and store or cancel it before passing false. Entering an edit brings up the card
    // page; leaving one keeps the page in view.
    if (edit)
        cardPages->setCurrentWidget(card);
    for (QWidget* w : std::initializer_list<QWidget*>{DBNav, btnEsci, btnNew, btnModify, btnDelete, btnfind,
                                                      btnGiornale, btnEsportaCsv, btnImportaCsv})
        w->setEnabled(!edit);
    actConferma->setVisible(edit);
    actAnnulla->setVisible(edit);
    lblAltroTerminale->hide(); // about one edit only
    // Changes from elsewhere that arrived during the edit are read now, once, as the flag is reset
    // while it is tested. The table must have left editing by this point.
    if (!edit && std::exchange(m_othersChangedDuringEdit, false)) {
        try {
            cardTable().refresh();
        } catch (const AppError&) {
            // Read again at the next move.
        }
    }
}

// Asks the action, not its button: an action's visibility is its own setting and does not depend
// on the page in view or on the window being shown.
bool TfrmEnocell::inEditLayout() const { return actConferma->isVisible(); }

void TfrmEnocell::commitPending() { FieldBinding::commitAll(card); }

// The edit cycle.

void TfrmEnocell::actEsciExecute() { reject(); }

void TfrmEnocell::actNuovoExecute() { startNewCard(); }

void TfrmEnocell::actModificaExecute() { editCurrentCard(); }

// The focus goes to the code box after the edit has started, because startEdit brings the card
// page to the front.
void TfrmEnocell::startNewCard()
{
    startEdit(&db::Table::append);
    card->EditCODICE->setFocus();
}

void TfrmEnocell::editCurrentCard()
{
    startEdit(&db::Table::edit);
    card->EditCODICE->setFocus();
}

// Takes append or edit as the way to start. If the table refuses, the layout goes back, or the
// toolbar would stay disabled with no edit to end; the error then goes on to the caller's guard.
void TfrmEnocell::startEdit(void (db::Table::*start)())
{
    setEditLayout(true);
    try {
        (cardTable().*start)();
    } catch (...) {
        setEditLayout(false);
        throw;
    }
}

void TfrmEnocell::actEliminaExecute() { data::deleteCard(cardTable()); }

void TfrmEnocell::actElencoExecute() { showList(); }

void TfrmEnocell::showList()
{
    // The grid's parent is the page held by the stack. The grid itself is not one of its pages and
    // could not be passed here.
    cardPages->setCurrentWidget(schedeGrid->parentWidget());
    schedeGrid->setFocus();
}

void TfrmEnocell::actConfermaExecute() { confirmCard(); }

// Checks, completes and stores the card, returning false when the description is missing. On
// refusal the edit stays open with the price and trimmed name already filled in. Outside an edit
// it changes nothing in the table, but a current card without a description still gives false.
bool TfrmEnocell::confirmCard()
{
    // What was typed last belongs to the card before it is checked.
    card->EditCODICE->setFocus();
    commitPending();
    db::Table& t = cardTable();
    // A price of exactly 0 counts as not given, so a typed 0 is replaced as well; any other price
    // is left as it is. The markup was committed just above and is therefore the latest one typed.
    if (t.isEditing() && t.field(QStringLiteral("Prezzo_Ven")).asFloat() == 0)
        setSellingPriceFromMarkup();
    // A name is stored without the blanks around it; blanks alone are no name.
    db::Field name = t.field(QStringLiteral("Descrizione"));
    // Written just when trimming changes something. "  Barolo " becomes "Barolo", while three
    // blanks become an empty name, which the next check refuses.
    if (t.isEditing() && name.asString() != name.asString().trimmed())
        name.setAsString(name.asString().trimmed());
    if (name.asString().isEmpty()) {
        m_context.messageBox().warning(m_context.traduci(QStringLiteral("   [MSG_OBB_DESCR]   ")), this);
        return false;
    }
    // Decided before storing, since afterwards the stored code equals the typed one. A new card
    // counts as typed, an old one when its code differs: correcting the price of a card with an
    // odd code brings no warning.
    const QString code = t.field(QStringLiteral("Codice")).asString();
    const bool codeTyped = t.state() == db::TableState::Insert
                           || (t.isEditing() && t.storedValue(QStringLiteral("Codice")).toString() != code);
    // If storing throws, the lines below are skipped: the edit layout stays and the typed values
    // can be corrected or cancelled. The date handed over is today without its time.
    if (t.isEditing())
        data::storeCard(t, m_context.journal(), db::dayOnly(db::toDays(Clock::current().now())));
    setEditLayout(false);
    // The warning comes after storing because it does not refuse the card; its text says the code
    // was stored as typed.
    if (codeTyped)
        warnOfMistypedCode(code);
    return true;
}

// Silent for codes that do not look like a product code, such as those made up by the user, and
// for those whose last digit is right.
void TfrmEnocell::warnOfMistypedCode(const QString& code)
{
    if (!ProductCode::looksLikeOne(code) || ProductCode::checks(code))
        return;
    // The right digit is worked out from the code without its last character: for a code of 13
    // characters, from the first 12.
    const int expected = ProductCode::checkDigit(code.left(code.size() - 1)).value_or(0);
    const UserText warning("[MSG_CODICE_CONTROLLO]",
                           "The code \"%1\" looks like a bottle's bar code, but its last digit does not check "
                           "(it would be %2): it has been stored as typed. Compare it with the bottle.",
                           {code, QString::number(expected)});
    m_context.messageBox().warning(QStringLiteral("   ") + m_context.traduci(warning) + QStringLiteral("   "), this);
}

void TfrmEnocell::actAnnullaExecute() { cancelEdit(); }

// Discards the typed values without asking. The table is cancelled first, because setEditLayout
// may refresh it and expects the edit to be over.
void TfrmEnocell::cancelEdit()
{
    cardTable().cancel();
    setEditLayout(false);
}

// Overwrites the selling price with one worked out from purchase price and markup, as held by the
// table. Callers make sure that the table is editing and that typed text has been committed.
void TfrmEnocell::setSellingPriceFromMarkup()
{
    db::Table& t = cardTable();
    t.field(QStringLiteral("Prezzo_Ven"))
        .setAsFloat(data::defaultSellingPrice(t.field(QStringLiteral("Prezzo_Acq")).asFloat(),
                                              t.field(QStringLiteral("Ricarico")).asFloat()));
}

void TfrmEnocell::SpeedButton1Click() { recomputeSellingPrice(); }

// Unlike confirmCard, which fills in a missing price, this replaces whatever price is there,
// because the user asked for it. Outside an edit the button does nothing.
void TfrmEnocell::recomputeSellingPrice()
{
    if (!cardTable().isEditing())
        return;
    commitPending();
    setSellingPriceFromMarkup();
}

void TfrmEnocell::schedeGridDblClick() { showCurrentCard(); }

void TfrmEnocell::showCurrentCard() { cardPages->setCurrentWidget(card); }

// Search and order.

void TfrmEnocell::SpeedButton2Click() { searchAgain(); }

void TfrmEnocell::searchAgain()
{
    // Ends an edit as closing does (a refused card stays in editing and
    // nothing moves), then reads the cards afresh through the search text.
    if (endEdit()) {
        cardTable().first();
        showCardWithCode(false);
    }
}

// Goes to the card whose code is exactly the search text, or offers to make one. Both callers have
// just called first(), so the table already holds the cards that pass the filter.
void TfrmEnocell::showCardWithCode(bool scanned)
{
    const QString code = ricerca->text();
    if (code.isEmpty() || cardTable().locate(QStringLiteral("Codice"), code))
        return;
    // No question while other cards match the text. With none left, a scanned code is asked about
    // whatever its form, a typed text just when it looks like a product code, so a mistyped wine
    // name does not offer a new card.
    if (!cardTable().isEmpty() || (!scanned && !ProductCode::looksLikeOne(code)))
        return;
    const UserText question("[MSG_CODICE_IGNOTO]", "No card has the code \"%1\". Make a new card with it?", {code});
    if (m_context.messageBox().question(QStringLiteral("   ") + m_context.traduci(question) + QStringLiteral("   "),
                                        this))
        startNewCardWithCode(code);
}

void TfrmEnocell::SpeedButton3Click() { clearSearch(); }

// Clearing the box empties the filter's text through textChanged, and first() then reads the cards
// through it. When the card being edited is refused, the search text stays too.
void TfrmEnocell::clearSearch()
{
    if (!endEdit())
        return;
    ricerca->clear();
    cardTable().first();
}

void TfrmEnocell::schedeGridTitleBtnClick(int, const QString& field) { sortListBy(field); }

// Cards with equal values are ordered by description: a click on Anno sorts by Anno, then
// Descrizione. A click on Descrizione gives that single key, so it is not listed twice.
void TfrmEnocell::sortListBy(const QString& field)
{
    if (!endEdit())
        return;
    QStringList keys{field};
    if (field != QLatin1String("Descrizione"))
        keys << QStringLiteral("Descrizione");
    cardTable().setSortedBy(keys);
}

// Attachment and documents.

void TfrmEnocell::SpeedButton4Click() { attachFile(); }

// Puts the path of a chosen file in the card's Note field. It needs an edit in progress, since it
// writes to the field; closing the file dialog without a choice leaves the note as it was.
void TfrmEnocell::attachFile()
{
    if (!inEditLayout() || !cardTable().isEditing())
        return;
    commitPending();
    const QString current = cardTable().field(QStringLiteral("Note")).asString();
    // The note may be plain text instead of a path, so the dialog starts from it just when it
    // names an existing file.
    const QString preset = !current.isEmpty() && QFileInfo(current).isFile() ? current : QString();
    const QString chosen = FileDialogs::current().openFile(this, QString(), m_dialogFolder, QString(), preset);
    if (chosen.isEmpty())
        return;
    // Stored when the card is confirmed; the column keeps 100 characters.
    cardTable().field(QStringLiteral("Note")).setAsString(QFileInfo(chosen).absoluteFilePath());
}

void TfrmEnocell::btnGiornaleClick()
{
    db::Table& cards = cardTable();
    // Nothing happens until the window's owner has set showMovements, or when there is no current
    // card to show the movements of.
    if (!showMovements || cards.currentRow() < 0)
        return;
    showMovements(cards.field(QStringLiteral("Codice")).asString(),
                  cards.field(QStringLiteral("Descrizione")).asString(),
                  cards.field(QStringLiteral("Anno")).asString());
}

void TfrmEnocell::SpeedButton5Click() { openAttachedFile(); }

// Works while browsing and during an edit; committing first makes a path just typed the one that
// is opened.
void TfrmEnocell::openAttachedFile()
{
    commitPending();
    const QString note = cardTable().field(QStringLiteral("Note")).asString();
    // A note that names no file and no address is only a note.
    if (Shell::addressOf(note).isValid())
        Shell::current().open(note);
}

void TfrmEnocell::BitBtn1Click() { printTastingCard(m_context); }

void TfrmEnocell::BitBtn2Click() { openProducerDocument(); }

void TfrmEnocell::BitBtn3Click() { openSupplierDocument(); }

void TfrmEnocell::openProducerDocument() { openPartnerDocumentOf(QStringLiteral("Produttore")); }

void TfrmEnocell::openSupplierDocument() { openPartnerDocumentOf(QStringLiteral("Fornitore")); }

// The given column of the current card supplies the partner's name, committed first so that a name
// just typed or chosen is the one used.
void TfrmEnocell::openPartnerDocumentOf(const QString& column)
{
    commitPending();
    cards::openPartnerDocument(m_context.dataDir(), cardTable().field(column).asString());
}

// The four export entries meet here and differ in the file kind alone. The rows come from the card
// table, the columns from the list's grid.
void TfrmEnocell::exportRows(RowsFile file)
{
    saveRowsAs(
        this, cardTable(), gridCsvColumns(*schedeGrid), file,
        [this](const QString& text) { return m_context.traduci(text); }, m_dialogFolder);
}

// Asks for a file, gathers the header names to recognise, then runs the import window on it.
void TfrmEnocell::importCsv()
{
    const auto translate = [this](const QString& text) { return m_context.traduci(text); };
    const QString path = FileDialogs::current().openFile(
        this, translate(QStringLiteral("[CSV_IMPORTA_TITOLO]")), m_dialogFolder,
        translate(QStringLiteral("[CSV_E_FOGLI_FILTRO]")) + QStringLiteral(" (*.csv *.txt *.tsv *.xlsx *.ods);;* (*)"),
        QString());
    if (path.isEmpty())
        return;
    // This program's own headers in the language in use and both shipped ones.
    QList<UserText::Translate> languages{translate};
    for (const char* file : {"english.lng", "italiano.lng"}) {
        // Shared, because the function added to the list outlives this turn of the loop and needs
        // its table. A language file that cannot be read is skipped, and its headers are simply
        // not recognised. The name is appended directly to dataDir(), which must therefore end
        // with a separator.
        auto table = std::make_shared<TranslationTable>();
        try {
            table->load(m_context.dataDir() + QLatin1String(file));
        } catch (const AppError&) {
            continue;
        }
        languages << [table](const QString& text) { return table->translate(text); };
    }
    TfrmImportCsv window(m_context.database(), translate, data::captionHeaderNames(languages), this);
    // The import writes to the database, so the window needs to know which tables on screen to
    // tell.
    window.setTablesToTell({&cardTable(), &m_context.journal()});
    // Throws when the file cannot be read at all; the import window is then not shown, and the
    // guard around this handler reports the error.
    window.load(path);
    Modal::run(window);
}
