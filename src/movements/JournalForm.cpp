/*
 * Lists the journal's movements, narrowed by days, search text and possibly one card, and reverses
 * the selected one. Opening the window, a changed criterion, another terminal's change and a
 * reversal all lead to reloadSelecting, which gives the criteria to the model's view, reloads and
 * selects a movement by its id, since row numbers shift between reloads. The selection in turn
 * decides whether the reversal button is enabled. showMovementsOf and showAllMovements only set
 * the card and its label; the list follows at the next reload.
 */
#include "movements/JournalForm.h"

#include "context/CellarContext.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "data/CardColumns.h"
#include "db/DateValue.h"
#include "localisation/WindowWalk.h"
#include "movements/JournalColumns.h"
#include "movements/JournalModel.h"
#include "movements/MovementReversal.h"
#include "widgets/CommonCreation.h"
#include "widgets/DateEdit.h"
#include "widgets/DateText.h"
#include "widgets/ElidingHeader.h"
#include "widgets/ErrorGuard.h"
#include "widgets/OthersChanges.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// The grid's name, "DBGrid1", is the one the constructor gives to gridTitles, so the two have to
// agree.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Writes the quantity without its sign: -6 gives "6" and -1.5 gives "1.50" in an English locale.
// The reversal question names the kind of movement beside it.
QString bottles(double count) { return QLocale().toString(std::abs(count), 'f', count == std::floor(count) ? 0 : 2); }

}

// The model is made first because buildComponents attaches it to the grid and connects to its
// signals. fitColumns comes last: it measures the column titles, which have to be translated by
// then.
TfrmGiornale::TfrmGiornale(CellarContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("frmGiornale"));
    setWindowTitle(QStringLiteral("[GIO_TITOLO]"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    m_model = new JournalModel(
        context.database(), [this](const QString& token) { return tr(token); }, this);
    buildComponents();
    resize(960, 560);
    commonCreationStep(this, "Giornalefrm");
    WindowWalk(this, context.translationTable())
        .caption()
        .gridTitles("DBGrid1")
        .components(WindowWalk::Labels | WindowWalk::BitButtons);
    fitColumns();
}

// Widens the window to suit the columns, within the screen. If the columns need 900 for the least
// name and 1100 for a roomy one, with 22 of margins, the minimum becomes 922 and a 960 wide window
// grows to 1122; on a screen 1024 wide it stops at 1024.
void TfrmGiornale::fitColumns()
{
    const auto* columns = new JournalColumns(journalGrid, *m_model);
    // Opened wide enough for long names, never wider than the screen.
    const int around = layout()->contentsMargins().left() + layout()->contentsMargins().right();
    const QScreen* screen = this->screen();
    // Without a screen to ask, Qt's largest widget size stands in, so the limit has no effect.
    const int screenWidth = screen ? screen->availableGeometry().width() : QWIDGETSIZE_MAX;
    setMinimumWidth(std::min(std::max(minimumWidth(), columns->widthWithNameAtLeast() + around), screenWidth));
    resize(std::min(std::max(width(), columns->widthWithRoomyName() + around), screenWidth), height());
}

QString TfrmGiornale::tr(const QString& token) const { return m_context.traduci(token); }

QString TfrmGiornale::tr(const UserText& text) const { return m_context.traduci(text); }

void TfrmGiornale::buildComponents()
{
    fromDateLabel = named(new QLabel(QStringLiteral("[DA_DATA]"), this), "Label1");
    dadata = named(new DateEdit(this), "dadata");
    toDateLabel = named(new QLabel(QStringLiteral("[A_DATA]"), this), "Label2");
    adata = named(new DateEdit(this), "adata");
    searchLabel = named(new QLabel(QStringLiteral("[RICERCA]"), this), "Label3");
    ricerca = named(new QLineEdit(this), "ricerca");
    ricerca->setClearButtonEnabled(true);
    fromDateLabel->setBuddy(dadata);
    toDateLabel->setBuddy(adata);
    searchLabel->setBuddy(ricerca);
    lblScheda = named(new QLabel(this), "lblScheda");
    btnTutti = named(new QPushButton(QStringLiteral("[GIO_TUTTI]"), this), "btnTutti");
    // The card's label and the button that drops the card show only while the list is limited to
    // one card.
    lblScheda->hide();
    btnTutti->hide();

    journalGrid = named(new QTableView(this), "DBGrid1");
    // The header is replaced before anything is set on it, since settings made on the old one
    // would go with it.
    journalGrid->setHorizontalHeader(new ElidingHeader(Qt::Horizontal, journalGrid));
    journalGrid->horizontalHeader()->setSectionsClickable(true); // a click on a title sorts
    journalGrid->setModel(m_model);
    journalGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    journalGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    journalGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    journalGrid->setAlternatingRowColors(true);
    journalGrid->setSortingEnabled(true);
    // With sorting already enabled, setting the indicator also sorts, so the list starts in order
    // of day.
    journalGrid->horizontalHeader()->setSortIndicator(data::JournalView::Day, Qt::AscendingOrder);
    journalGrid->horizontalHeader()->setSectionsMovable(false);
    journalGrid->horizontalHeader()->setStretchLastSection(false);
    journalGrid->verticalHeader()->hide();
    // Rows of one height: a million of them scroll without being measured.
    journalGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    journalGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // Tab leaves the grid for the next widget instead of moving from cell to cell, which the tab
    // order below relies on.
    journalGrid->setTabKeyNavigation(false);

    lblConteggio = named(new QLabel(this), "lblConteggio");
    btnStorna = named(new QPushButton(QStringLiteral("[GIO_STORNA]"), this), "btnStorna");
    btnChiudi = named(new QPushButton(QStringLiteral("[GIO_CHIUDI]"), this), "btnChiudi");
    for (QPushButton* b : {btnTutti, btnStorna, btnChiudi})
        b->setAutoDefault(false);

    auto* criteria = new QHBoxLayout;
    criteria->addWidget(fromDateLabel);
    criteria->addWidget(dadata);
    criteria->addSpacing(12);
    criteria->addWidget(toDateLabel);
    criteria->addWidget(adata);
    criteria->addSpacing(12);
    criteria->addWidget(searchLabel);
    criteria->addWidget(ricerca, 1);
    auto* card = new QHBoxLayout;
    card->addWidget(lblScheda, 1);
    card->addWidget(btnTutti);
    auto* actions = new QHBoxLayout;
    actions->addWidget(lblConteggio, 1);
    actions->addWidget(btnStorna);
    actions->addWidget(btnChiudi);
    auto* window = new QVBoxLayout(this);
    window->addLayout(criteria);
    window->addLayout(card);
    window->addWidget(journalGrid, 1);
    window->addLayout(actions);

    setTabOrder(dadata, adata);
    setTabOrder(adata, ricerca);
    setTabOrder(ricerca, btnTutti);
    setTabOrder(btnTutti, journalGrid);
    setTabOrder(journalGrid, btnStorna);
    setTabOrder(btnStorna, btnChiudi);

    // Each change of a day or of a single letter in the search box reloads the list, while the
    // selected movement stays selected as long as it is still listed.
    connect(dadata, &DateEdit::daysChanged, this, guard::wrap([this] { criteriaChanged(); }));
    connect(adata, &DateEdit::daysChanged, this, guard::wrap([this] { criteriaChanged(); }));
    connect(ricerca, &QLineEdit::textChanged, this, guard::wrap([this] { criteriaChanged(); }));
    // The card is dropped first, because the reload reads m_card.
    connect(btnTutti, &QPushButton::clicked, this, guard::wrap([this] {
                showAllMovements();
                criteriaChanged();
            }));
    connect(btnStorna, &QPushButton::clicked, this, guard::wrap([this] { btnStornaClick(); }));
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        lblConteggio->setText(
            tr(UserText("[GIO_CONTEGGIO]", "Movements listed: %1", {QLocale().toString(m_model->rowCount())})));
    });
    // The selection model exists only once the grid has its model, so this connection has to
    // follow setModel.
    connect(journalGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { selectionChanged(); });
    // A reset clears the current row without emitting currentRowChanged, so the button's state is
    // worked out again here too. Otherwise it could stay enabled over an empty list.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { selectionChanged(); });
    // A change made elsewhere to the journal table reloads the list around the movement the user
    // has selected.
    refreshOnOthersChanges(*this, m_context.database(), {QLatin1String(data::kJournalTable)},
                           [this] { reloadSelecting(selectedId()); });
}

void TfrmGiornale::showAllMovements()
{
    m_card.reset();
    lblScheda->hide();
    btnTutti->hide();
}

// Builds the label from the parts the card has, as in "Barolo 2016 (A12)"; an empty vintage or
// code is left out with its space or brackets. Called before the window is shown, it takes effect
// with the reload in showEvent.
void TfrmGiornale::showMovementsOf(const data::JournalCriteria::Card& card)
{
    m_card = card;
    QString wine = card.name;
    if (!card.vintage.isEmpty())
        wine += QLatin1Char(' ') + card.vintage;
    if (!card.code.isEmpty())
        wine += QStringLiteral(" (") + card.code + QLatin1Char(')');
    lblScheda->setText(tr(UserText("[GIO_DI_SCHEDA]", "Movements of %1", {wine})));
    lblScheda->show();
    btnTutti->show();
}

void TfrmGiornale::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (e->spontaneous())
        return;
    // The journal is read afresh at each opening: movements were made since.
    guard::run([this] {
        // Zero stands for no movement, so each opening selects the last row.
        reloadSelecting(0);
        journalGrid->setFocus();
    });
}

void TfrmGiornale::keyPressEvent(QKeyEvent* e)
{
    // Enter presses the focused button only: nothing is reversed by an Enter
    // meant for a box.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        // focusWidget may be null or a box; the cast then gives null and the Enter is swallowed
        // without effect.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled())
            button->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TfrmGiornale::criteriaChanged() { reloadSelecting(selectedId()); }

// Selects the movement with this id after the reload. If 57 is listed in row 12, row 12 is
// selected; if the criteria leave it out, or the id is 0, the last row is taken.
void TfrmGiornale::reloadSelecting(qint64 id)
{
    data::JournalCriteria criteria;
    criteria.days = {dadata->days(), adata->days()};
    criteria.search = ricerca->text();
    criteria.card = m_card;
    m_model->view().setCriteria(criteria);
    m_model->reload();
    // With nothing listed there is no row to select, and the model's reset has already disabled
    // the reversal button.
    if (m_model->rowCount() == 0)
        return;
    int row = id != 0 ? m_model->view().indexOf(id) : -1;
    if (row < 0)
        row = m_model->rowCount() - 1; // the latest movement, in the journal's own order
    const QModelIndex index = m_model->index(row, 0);
    journalGrid->selectionModel()->setCurrentIndex(index,
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    journalGrid->scrollTo(index);
}

// Gives 0 when no row is current, which reloadSelecting reads as no preference. The row is checked
// against the model's count before the view is asked for it.
qint64 TfrmGiornale::selectedId() const
{
    const QModelIndex current = journalGrid->selectionModel()->currentIndex();
    return current.isValid() && current.row() < m_model->rowCount() ? m_model->view().idAt(current.row()) : 0;
}

void TfrmGiornale::selectionChanged()
{
    const QModelIndex current = journalGrid->selectionModel()->currentIndex();
    // The tests run from left to right, so the view is asked for a row only when that row exists.
    btnStorna->setEnabled(current.isValid() && current.row() < m_model->rowCount()
                          && m_model->view().row(current.row()).canBeReversed());
}

void TfrmGiornale::btnStornaClick()
{
    const QModelIndex current = journalGrid->selectionModel()->currentIndex();
    if (!current.isValid() || current.row() >= m_model->rowCount())
        return;
    // A copy, not a row number: the list may be reloaded while the question is open, and the row
    // could then hold another movement. The id reversed below is that of the movement the user was
    // asked about.
    const data::JournalRow movement = m_model->view().row(current.row());
    if (!movement.canBeReversed())
        return;
    const QLocale locale;
    const UserText question(
        "[GIO_CONFERMA_STORNO]",
        "Reverse the movement \"%1\" of %2 bottles of %3 of %4? The opposite movement is written "
        "with today's date and the card's stock is corrected; both stay in the journal.",
        {m_model->kindText(movement), bottles(movement.quantity), movement.name,
         // The day as the list shows it, in every locale.
         movement.day == 0 ? QString()
                           : locale.toString(db::fromDays(movement.day).date(), datetext::displayFormat(locale))});
    if (!m_context.messageBox().question(tr(question), this))
        return;
    // The moment of the reversal is passed with its time of day. The returned id is that of the
    // new movement, which is then selected, or the last row if the criteria hide it.
    const qint64 reversal = reverseMovement(m_context.cards(), m_context.journal(), movement.id,
                                            db::toDays(Clock::current().now()));
    reloadSelecting(reversal);
}
