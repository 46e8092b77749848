/*
 * Takes a bottle count from the choice of cards to its posting or abandonment. The state lives in
 * m_stocktake, and the grid, the summary and the printouts read its lines through the model built
 * on it. Opening the window, starting, posting and abandoning all end in showCount, which loads
 * the count and enables either the criteria or the counting widgets, so the two halves are not
 * usable together. A scanned or typed code goes through countCode, which counts first, reloads the
 * model and then finds the row to show. The model's signals keep the summary in step with typed
 * counts and reloads.
 */
#include "movements/InventarioForm.h"

#include "context/CellarContext.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "data/DataDirectorySetup.h"
#include "db/DateValue.h"
#include "localisation/WindowWalk.h"
#include "movements/StocktakeModel.h"
#include "printing/ReportSetup.h"
#include "printout/TemplateWalk.h"
#include "report/MemoryDataSet.h"
#include "widgets/CommonCreation.h"
#include "widgets/ErrorGuard.h"
#include "widgets/ListEntries.h"
#include "widgets/ScanInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Returns the pointer it was given, so a widget is created, named and stored in one expression.
// The constructor passes some of these names to WindowWalk ("GroupBox1", "chkAttesa",
// "gridConteggio"), so a name changed here has to change there too.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QString bottles(double count) { return QLocale().toString(count, 'f', count == std::floor(count) ? 0 : 2); }

}

// The order of the steps matters: the model is made before the grid that shows it, the criteria
// before the buttons, and every widget before the translation and the connections. Captions in
// square brackets are tokens until WindowWalk runs.
TfrmInventario::TfrmInventario(CellarContext& context, QWidget* parent)
    : QDialog(parent), m_context(context), m_stocktake(context.database())
{
    setObjectName(QStringLiteral("frmInventario"));
    setWindowTitle(QStringLiteral("[INV_TITOLO]"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    m_model = new StocktakeModel(m_stocktake, this);

    auto* window = new QVBoxLayout(this);
    window->addWidget(buildCriteria());
    lblConteggio = named(new QLabel(this), "lblConteggio");
    lblConteggio->setWordWrap(true);
    window->addWidget(lblConteggio);
    gridConteggio = named(new QTableView(this), "gridConteggio");
    gridConteggio->setModel(m_model);
    gridConteggio->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridConteggio->setSelectionMode(QAbstractItemView::SingleSelection);
    // A key typed on a cell starts the edit at once, so counts can be entered down the column
    // without a double click.
    gridConteggio->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                                   | QAbstractItemView::EditKeyPressed);
    gridConteggio->verticalHeader()->hide();
    gridConteggio->setWordWrap(false);
    // The wine's name takes the room the others leave.
    const std::pair<int, int> widths[] = {{StocktakeModel::Position, 105}, {StocktakeModel::Code, 110},
                                          {StocktakeModel::Vintage, 60},   {StocktakeModel::Expected, 75},
                                          {StocktakeModel::Counted, 75},   {StocktakeModel::Difference, 80},
                                          {StocktakeModel::Value, 85}};
    for (const auto& [column, width] : widths)
        gridConteggio->setColumnWidth(column, width);
    gridConteggio->horizontalHeader()->setSectionResizeMode(StocktakeModel::Name, QHeaderView::Stretch);
    window->addWidget(gridConteggio, 1);

    auto* scan = new QHBoxLayout;
    lblScansione = named(new QLabel(QStringLiteral("[INV_SCANSIONE]"), this), "lblScansione");
    editScansione = named(new QLineEdit(this), "editScansione");
    lblScansione->setBuddy(editScansione);
    scan->addWidget(lblScansione);
    scan->addWidget(editScansione, 1);
    window->addLayout(scan);
    lblNonTrovati = named(new QLabel(this), "lblNonTrovati");
    lblNonTrovati->setWordWrap(true);
    window->addWidget(lblNonTrovati);
    lblRiepilogo = named(new QLabel(this), "lblRiepilogo");
    lblRiepilogo->setWordWrap(true);
    window->addWidget(lblRiepilogo);
    window->addWidget(buildButtons());

    resize(780, 580);
    commonCreationStep(this, "Inventariofrm");
    // The walk comes once all widgets exist. The labels created without a text (lblConteggio,
    // lblNonTrovati, lblRiepilogo) are filled later, through tr, by showCount and updateSummary.
    WindowWalk(this, m_context.translationTable())
        .caption()
        .groupBox("GroupBox1")
        .checkBox("chkAttesa")
        .gridTitles("gridConteggio")
        .components(WindowWalk::Labels | WindowWalk::BitButtons);
    connectHandlers();
}

TfrmInventario::~TfrmInventario() = default;

// Builds the upper box with what defines a new count. It also creates btnInizia, which
// buildButtons and connectHandlers use afterwards.
QGroupBox* TfrmInventario::buildCriteria()
{
    cardSelectionBox = named(new QGroupBox(QStringLiteral(" [INV_SCHEDE] "), this), "GroupBox1");
    auto* grid = new QGridLayout(cardSelectionBox);
    // The lists accept free text, and NoInsert keeps what is typed from becoming an entry: it is a
    // criterion for this count, not a new group or region.
    auto list = [this](const char* name) {
        auto* c = named(new QComboBox(cardSelectionBox), name);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    selGruppo = list("selGruppo");
    selTipologia = list("selTipologia");
    selRegione = list("selRegione");
    selProduttore = list("selProduttore");
    selFornitore = list("selFornitore");
    editPosizione = named(new QLineEdit(cardSelectionBox), "editPosizione");
    editPosizione->setMaxLength(10);
    const std::pair<const char*, QWidget*> rows[] = {
        {"[GRUPPO]", selGruppo},         {"[TIPOLOGIA]", selTipologia}, {"[REGIONE]", selRegione},
        {"[PRODUTTORE]", selProduttore}, {"[FORNITORE]", selFornitore}, {"[INV_POSIZIONE]", editPosizione},
    };
    // Three pairs to a row, each taking a label column and a box column: the fifth pair has i = 4,
    // so it goes to row 1, columns 2 and 3. Only the box columns stretch. The labels are named
    // from Label1 to Label6.
    int i = 0;
    for (const auto& [caption, box] : rows) {
        auto* label = new QLabel(QLatin1String(caption), cardSelectionBox);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setBuddy(box);
        grid->addWidget(label, i / 3, (i % 3) * 2);
        grid->addWidget(box, i / 3, (i % 3) * 2 + 1);
        grid->setColumnStretch((i % 3) * 2 + 1, 1);
        ++i;
    }
    chkAttesa = named(new QCheckBox(QStringLiteral("[INV_MOSTRA_ATTESA]"), cardSelectionBox), "chkAttesa");
    // The tick is read when a count is started. From then on the count's own showsExpected
    // decides, so the box has no effect on a count in progress.
    chkAttesa->setChecked(true);
    btnInizia = named(new QPushButton(QStringLiteral("[INV_INIZIA]"), cardSelectionBox), "btnInizia");
    grid->addWidget(chkAttesa, 2, 0, 1, 4);
    grid->addWidget(btnInizia, 2, 5, Qt::AlignRight);
    return cardSelectionBox;
}

// Returns the bottom row: printouts on the left, the actions that end the count or close the
// window on the right.
QWidget* TfrmInventario::buildButtons()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    btnFoglio = named(new QPushButton(QStringLiteral("[INV_FOGLIO]"), bar), "btnFoglio");
    btnDifferenze = named(new QPushButton(QStringLiteral("[INV_STAMPA_DIFFERENZE]"), bar), "btnDifferenze");
    btnRegistra = named(new QPushButton(QStringLiteral("[INV_REGISTRA]"), bar), "btnRegistra");
    btnAbbandona = named(new QPushButton(QStringLiteral("[INV_ABBANDONA]"), bar), "btnAbbandona");
    btnChiudi = named(new QPushButton(QStringLiteral("[INV_CHIUDI]"), bar), "btnChiudi");
    // QDialog makes its push buttons auto-default, and then an Enter typed after a code could
    // press one of them. btnInizia is in the list although it sits in the criteria box, which is
    // why buildCriteria has to run first.
    for (QPushButton* b : {btnInizia, btnFoglio, btnDifferenze, btnRegistra, btnAbbandona, btnChiudi})
        b->setAutoDefault(false);
    row->addWidget(btnFoglio);
    row->addWidget(btnDifferenze);
    row->addStretch(1);
    row->addWidget(btnRegistra);
    row->addWidget(btnAbbandona);
    row->addWidget(btnChiudi);
    return bar;
}

void TfrmInventario::connectHandlers()
{
    // Each click handler runs inside guard::wrap, because an exception must not travel through
    // Qt's signal delivery; printLines, for one, rethrows what the preview throws.
    auto onClick = [this](QPushButton* b, void (TfrmInventario::*handler)()) {
        connect(b, &QPushButton::clicked, this, guard::wrap([this, handler] { (this->*handler)(); }));
    };
    onClick(btnInizia, &TfrmInventario::btnIniziaClick);
    onClick(btnFoglio, &TfrmInventario::btnFoglioClick);
    onClick(btnDifferenze, &TfrmInventario::btnDifferenzeClick);
    onClick(btnRegistra, &TfrmInventario::btnRegistraClick);
    onClick(btnAbbandona, &TfrmInventario::btnAbbandonaClick);
    // Closing neither posts nor abandons: a count in progress stays open and showCount picks it up
    // at the next opening.
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);
    // A scanner types into the code box or into the list; a person types a
    // code in the box and presses Enter. Either counts one bottle.
    auto* scanner = new ScanInput(this);
    scanner->watch(editScansione);
    scanner->watch(gridConteggio);
    connect(scanner, &ScanInput::scanned, this, [this](const QString& code) { guard::run([&] { countCode(code); }); });
    connect(editScansione, &QLineEdit::returnPressed, this, guard::wrap([this] {
                const QString code = editScansione->text().trimmed();
                // The box is emptied before counting, so it is ready for the next code even if
                // countCode throws. A text of blanks only is trimmed to nothing and not counted.
                editScansione->clear();
                if (!code.isEmpty())
                    countCode(code);
            }));
    connect(m_model, &StocktakeModel::refused, this, [this](const QString& typed) {
        m_context.messageBox().warning(
            tr(UserText("[INV_ERR_NUMERO]", "\"%1\" is not a number of bottles: the count is as it was.", {typed})),
            this);
    });
    // A count typed in the grid arrives as dataChanged and a reload as modelReset; both change the
    // totals, so neither the grid nor countCode has to ask for a new summary.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { updateSummary(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { updateSummary(); });
}

// Hides QObject::tr: in this class tr looks texts up in the context's translations, not in Qt's
// catalogues.
QString TfrmInventario::tr(const QString& token) const { return m_context.traduci(token); }

QString TfrmInventario::tr(const UserText& text) const { return m_context.traduci(text); }

void TfrmInventario::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, as when a minimised window is restored.
    // The lists and the count are read again only when the program itself shows the window.
    if (e->spontaneous())
        return;
    refillLists();
    guard::run([this] { showCount(); });
}

void TfrmInventario::keyPressEvent(QKeyEvent* e)
{
    // Enter never closes the window or posts the count: it ends a count
    // typed in the list, or counts the code in the box. A focused button
    // has been pressed already by the window's Enter filter.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier)
        return;
    // Other keys keep QDialog's handling, among them Escape, which closes the window through
    // reject and leaves the count as it is.
    QDialog::keyPressEvent(e);
}

void TfrmInventario::refillLists()
{
    copyListEntries(m_listSources.gruppo, selGruppo);
    copyListEntries(m_listSources.tipologia, selTipologia);
    copyListEntries(m_listSources.regione, selRegione);
    copyListEntries(m_listSources.produttore, selProduttore);
    copyListEntries(m_listSources.fornitore, selFornitore);
}

// Brings the window in line with the stored count. load comes first, because isOpen, the day and
// the description are asked of m_stocktake afterwards.
void TfrmInventario::showCount()
{
    m_stocktake.load();
    m_model->reload();
    const bool open = m_stocktake.isOpen();
    // Disabling the group box disables all it contains, btnInizia included, so no second count can
    // be started over an open one. btnChiudi is in neither set and works in both states.
    cardSelectionBox->setEnabled(!open);
    for (QWidget* w : std::initializer_list<QWidget*>{gridConteggio, editScansione, lblScansione, btnFoglio,
                                                      btnDifferenze, btnRegistra, btnAbbandona})
        w->setEnabled(open);
    if (open)
        lblConteggio->setText(
            tr(UserText("[INV_IN_CORSO]", "Count of %1: %2",
                        {QLocale().toString(db::fromDays(m_stocktake.day()).date(), QLocale::ShortFormat),
                         m_stocktake.description()})));
    else
        lblConteggio->setText(tr(UserText("[INV_NESSUNO]", "No count in progress: choose the cards and start one.")));
    updateSummary();
    // The focus goes to the code box so that scanning can begin at once.
    if (open)
        editScansione->setFocus();
}

// Adds up the lines of the model. The bottles and the value are net sums, in which surplus and
// shortage offset each other: differences of -2 and +3 show as 2 differences and "+1" bottles.
void TfrmInventario::updateSummary()
{
    if (!m_stocktake.isOpen()) {
        lblRiepilogo->clear();
        lblNonTrovati->hide();
        return;
    }
    int counted = 0, differences = 0;
    double bottlesOff = 0, value = 0;
    for (const data::StocktakeLine& line : m_model->cards()) {
        // A card not yet counted is no difference; it only appears in the "not counted" figure. A
        // card counted as zero does have a count and goes on to the comparison.
        if (!line.counted)
            continue;
        ++counted;
        if (line.difference() != 0) {
            ++differences;
            bottlesOff += line.difference();
            value += line.value();
        }
    }
    const int cards = int(m_model->cards().size());
    lblRiepilogo->setText(tr(UserText(
        "[INV_RIEPILOGO]",
        "Cards counted: %1 of %2 (not counted: %3). Differences: %4, %5 bottles, worth %6 at "
        "purchase price.",
        {QString::number(counted), QString::number(cards), QString::number(cards - counted),
         QString::number(differences), (bottlesOff > 0 ? QStringLiteral("+") : QString()) + bottles(bottlesOff),
         QLocale().toString(value, 'f', 2)})));
    QStringList apart;
    // Codes that belong to no card are listed with their bottles, as in "12345 (2)", and stay out
    // of the totals above. The label is hidden when there are none.
    for (const data::StocktakeLine& line : m_model->unknownCodes())
        apart << QStringLiteral("%1 (%2)").arg(line.code, bottles(line.counted.value_or(0)));
    lblNonTrovati->setVisible(!apart.isEmpty());
    lblNonTrovati->setText(tr(UserText("[INV_CODICI_IGNOTI]", "Codes scanned that no card of the count has: %1",
                                       {apart.join(QStringLiteral(", "))})));
}

// Describes the chosen cards in words, skipping empty criteria, as in "Region: Tuscany · Position:
// A1". startCount hands the text to the count as its description, so it is in the language in use
// at that moment.
QString TfrmInventario::criteriaText() const
{
    QStringList parts;
    const std::pair<const char*, QString> criteria[] = {
        {"[GRUPPO]", selGruppo->currentText()},       {"[TIPOLOGIA]", selTipologia->currentText()},
        {"[REGIONE]", selRegione->currentText()},     {"[PRODUTTORE]", selProduttore->currentText()},
        {"[FORNITORE]", selFornitore->currentText()}, {"[INV_POSIZIONE]", editPosizione->text()},
    };
    // The captions also serve as box labels, so the shortcut mark and the colon are taken out
    // before the value is added: "&Region:" becomes "Region". With no criterion at all the text
    // for all cards is used.
    for (const auto& [caption, value] : criteria)
        if (!value.isEmpty())
            parts << tr(QLatin1String(caption)).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed()
                         + QStringLiteral(": ") + value;
    return parts.isEmpty() ? tr(QStringLiteral("[INV_TUTTE]")) : parts.join(QStringLiteral(" · "));
}

void TfrmInventario::btnIniziaClick() { startCount(); }

// Starts a count over the cards that meet the criteria; an empty box passes an empty text.
void TfrmInventario::startCount()
{
    data::StocktakeCards cards;
    cards.selection.gruppo = selGruppo->currentText();
    cards.selection.tipologia = selTipologia->currentText();
    cards.selection.regione = selRegione->currentText();
    cards.selection.produttore = selProduttore->currentText();
    cards.selection.fornitore = selFornitore->currentText();
    cards.positionPrefix = editPosizione->text().trimmed();
    // The time of day is dropped, since a count belongs to a day: the same day is shown above the
    // grid, printed on the sheet and named in the posting question.
    const double today = db::dayOnly(db::toDays(Clock::current().now()));
    const int listed = m_stocktake.start(cards, today, criteriaText(), chkAttesa->isChecked());
    // Whether any card matches is known only once start has run. A count without cards is
    // abandoned at once, so that showCount finds none open and the criteria stay enabled for
    // another try.
    if (listed == 0) {
        m_stocktake.abandon();
        m_context.messageBox().warning(tr(UserText("[INV_ERR_VUOTO]", "No card matches: there is nothing to count.")),
                                       this);
    }
    showCount();
}

// Counts one bottle of the code and moves the grid to its line. It serves both the scanner and the
// code box.
void TfrmInventario::countCode(const QString& code)
{
    // A scan can arrive when no count is open, for the scanner is watched whatever the state of
    // the count; it is then ignored.
    if (!m_stocktake.isOpen())
        return;
    const qint64 line = m_stocktake.countScan(code);
    // The reload comes before rowOf, so that the row is looked up among the lines as they are
    // after the scan. A code that no card has gives a negative row.
    m_model->reload();
    const int row = m_model->rowOf(line);
    if (row >= 0) {
        // The Counted cell becomes the current one, so a wrong figure can be corrected by
        // selecting the grid and typing.
        gridConteggio->setCurrentIndex(m_model->index(row, StocktakeModel::Counted));
        gridConteggio->scrollTo(m_model->index(row, StocktakeModel::Counted));
    } else {
        QApplication::beep(); // counted apart: no card of the count has it
    }
    // The focus returns to the box even when the scan came in through the grid, ready for the next
    // bottle.
    editScansione->setFocus();
}

void TfrmInventario::btnFoglioClick() { printLines(QStringLiteral("conteggio.frf"), false); }

void TfrmInventario::btnDifferenzeClick() { printLines(QStringLiteral("differenze.frf"), true); }

// Fills two datasets, one with a row per card and one with a single row for the headings, lends
// them to the context's report and shows the preview. The same method serves both printouts;
// differencesOnly leaves out the cards whose difference is zero.
void TfrmInventario::printLines(const QString& templateFile, bool differencesOnly)
{
    m_model->reload();
    // A count may be set to keep the expected stock off its sheet; the printout of differences
    // shows it in any case.
    const bool showExpected = differencesOnly || m_stocktake.showsExpected();
    report::MemoryDataSet lines(QStringLiteral("Conteggio"),
                                {QStringLiteral("Collocazione"), QStringLiteral("Codice"),
                                 QStringLiteral("Descrizione"), QStringLiteral("Anno"), QStringLiteral("Attesa"),
                                 QStringLiteral("Contato"), QStringLiteral("Differenza"), QStringLiteral("Prezzo_Acq"),
                                 QStringLiteral("Valore")});
    int counted = 0;
    for (const data::StocktakeLine& line : m_model->cards()) {
        // Counted before the filter below, so the totals cover the whole count even when only the
        // differences are printed.
        counted += line.counted ? 1 : 0;
        if (differencesOnly && line.difference() == 0)
            continue;
        // The values follow the order of the field names above. An empty QVariant stands for a
        // card not counted, which has to look different from one counted as 0.
        lines.addRow(
            {line.position, line.code, line.name, line.vintage, showExpected ? QVariant(line.expected()) : QVariant(),
             line.counted ? QVariant(*line.counted) : QVariant(), line.difference(), line.purchasePrice, line.value()});
    }
    // The title of the expected column is data too: it is empty when the figures are withheld.
    report::MemoryDataSet count(QStringLiteral("Inventario"),
                                {QStringLiteral("Data"), QStringLiteral("Descrizione"), QStringLiteral("Titolo_attesa"),
                                 QStringLiteral("Schede"), QStringLiteral("Contate"), QStringLiteral("Non_contate")});
    const int cards = int(m_model->cards().size());
    count.addRow({db::fromDays(m_stocktake.day()).date(), m_stocktake.description(),
                  showExpected ? tr(QStringLiteral("[INV_ATTESA]")) : QString(), cards, counted, cards - counted});

    // A data directory made by an earlier version lacks these templates:
    // the shipped ones serve until it has its own.
    QString path = m_context.dataDir() + templateFile;
    if (!QFileInfo::exists(path))
        path = DataDirectorySetup::shippedDataDirectory() + QStringLiteral("/templates/") + templateFile;
    report::ReportComponent& report = m_context.reportComponent();
    loadReportTemplate(m_context, path);
    report.setTitle(tr(report.title()));
    translateTemplate(report, [this](const QString& text) { return tr(text); });
    setUpReport(m_context);
    // The two sets are added to those that setUpReport has put in place, so this has to follow
    // that call. The report gets the addresses of local variables, valid only until this method
    // returns.
    QList<report::DataSet*> sets = report.dataSets();
    sets << &lines << &count;
    report.setDataSets(sets);
    try {
        report.prepareAndPreview(this);
    } catch (...) {
        // The report belongs to the context and outlives this call. It is set up again on the
        // failing path as well, so that it does not keep pointers to the two local datasets.
        setUpReport(m_context);
        throw;
    }
    // The datasets of this printout go with it.
    setUpReport(m_context);
}

void TfrmInventario::btnRegistraClick() { postCount(); }

// Posts the count after a confirmation. The lines are reloaded first so that the figures in the
// question are those of the count as it stands.
void TfrmInventario::postCount()
{
    m_model->reload();
    int differences = 0, notCounted = 0;
    for (const data::StocktakeLine& line : m_model->cards()) {
        // The && is evaluated before the ?:, so a line adds 1 only if it is counted and differs.
        // Of three cards, one counted with a difference, one without and one not counted, the
        // question says 1 difference and 1 not counted.
        differences += line.counted && line.difference() != 0 ? 1 : 0;
        notCounted += line.counted ? 0 : 1;
    }
    const UserText question("[INV_CONFERMA_REGISTRA]",
                            "Post the count? %1 differences are written to the journal as corrections dated %2; "
                            "the %3 cards not counted keep their stock.",
                            {QString::number(differences),
                             QLocale().toString(db::fromDays(m_stocktake.day()).date(), QLocale::ShortFormat),
                             QString::number(notCounted)});
    if (!m_context.messageBox().question(QStringLiteral("   ") + tr(question) + QStringLiteral("   "), this))
        return;
    const int written = m_stocktake.post();
    // The window is refreshed before the notice, so it already shows the state after posting while
    // the message is open. The number in the notice is what post returned, not the differences
    // counted above.
    showCount();
    m_context.messageBox().notice(tr(UserText("[INV_REGISTRATO]", "The count has been posted: %1 corrections written.",
                                              {QString::number(written)})),
                                  this);
}

void TfrmInventario::btnAbbandonaClick() { abandonCount(); }

// Asks before discarding, as the counts cannot be brought back. startCount calls
// m_stocktake.abandon directly instead, since an empty count has nothing to lose.
void TfrmInventario::abandonCount()
{
    const UserText question("[INV_CONFERMA_ABBANDONA]",
                            "Abandon the count? What has been counted is lost and no stock changes.");
    if (!m_context.messageBox().question(QStringLiteral("   ") + tr(question) + QStringLiteral("   "), this))
        return;
    m_stocktake.abandon();
    showCount();
}
