/*
 * Lets the user preview a CSV file or sheet, choose the card field each column fills, and import
 * the rows as cards. load() opens the source, then parse() reads the preview rows and guesses the
 * fields, replan() works out what an import would do, and fillPreview() draws the table. That
 * order matters, because the cells are shown as the current plan reads them. Changed controls
 * repeat just the steps they affect. importCards() stores the plan after a confirmation and asks
 * again when the store reports that it was recounted.
 */
#include "cards/CsvImportForm.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "data/CsvReader.h"
#include "data/ImportFile.h"
#include "db/DateValue.h"
#include "os/MessageBox.h"
#include "widgets/ErrorGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order must match the entries of cmbSeparatore, since load() and parse() translate between
// the two by index: index 1 is the semicolon in both.
const QList<QChar> kSeparators = {u',', u';', u'\t', u'|'};

}

TfrmImportCsv::TfrmImportCsv(db::Database& database, Translate translate, data::HeaderNames headerNames,
                             QWidget* parent)
    : QDialog(parent), m_db(database), m_translate(std::move(translate)), m_headerNames(std::move(headerNames))
{
    setObjectName(QStringLiteral("frmImportCsv"));
    setWindowTitle(tr_("[CSV_IMPORTA_TITOLO]"));
    resize(900, 600);

    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblSeparatore = new QLabel(tr_("[CSV_SEPARATORE]"), this);
    lblSeparatore->setObjectName(QStringLiteral("lblSeparatore"));
    cmbSeparatore = new QComboBox(this);
    cmbSeparatore->setObjectName(QStringLiteral("cmbSeparatore"));
    cmbSeparatore->addItems(
        {tr_("[CSV_VIRGOLA]"), tr_("[CSV_PUNTO_E_VIRGOLA]"), tr_("[CSV_TABULAZIONE]"), QStringLiteral("|")});
    lblSeparatore->setBuddy(cmbSeparatore);
    auto* lblOrdineDate = new QLabel(tr_("[CSV_ORDINE_DATE]"), this);
    lblOrdineDate->setObjectName(QStringLiteral("lblOrdineDate"));
    cmbOrdineDate = new QComboBox(this);
    cmbOrdineDate->setObjectName(QStringLiteral("cmbOrdineDate"));
    // Each entry carries its DateOrder as an int, which options() casts back, so the entries can
    // be reordered freely.
    cmbOrdineDate->addItem(tr_("[CSV_DATE_DAL_FILE]"), int(data::DateOrder::Unknown));
    cmbOrdineDate->addItem(tr_("[CSV_DMY]"), int(data::DateOrder::DayMonthYear));
    cmbOrdineDate->addItem(tr_("[CSV_MDY]"), int(data::DateOrder::MonthDayYear));
    cmbOrdineDate->addItem(tr_("[CSV_YMD]"), int(data::DateOrder::YearMonthDay));
    lblOrdineDate->setBuddy(cmbOrdineDate);

    grdAnteprima = new QTableWidget(this);
    grdAnteprima->setObjectName(QStringLiteral("grdAnteprima"));
    grdAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAnteprima->verticalHeader()->setVisible(false);
    grdAnteprima->setTabKeyNavigation(false); // Tab leaves the preview for the next control

    auto* existing = new QGroupBox(tr_("[CSV_ESISTENTI]"), this);
    existing->setObjectName(QStringLiteral("grpEsistenti"));
    rbAggiorna = new QRadioButton(tr_("[CSV_AGGIORNA]"), existing);
    rbAggiorna->setObjectName(QStringLiteral("rbAggiorna"));
    // Set before the signals are connected, so it does not start a replan while there is no source
    // yet.
    rbAggiorna->setChecked(true);
    rbTralascia = new QRadioButton(tr_("[CSV_TRALASCIA]"), existing);
    rbTralascia->setObjectName(QStringLiteral("rbTralascia"));
    auto* existingLayout = new QHBoxLayout(existing);
    existingLayout->addWidget(rbAggiorna);
    existingLayout->addWidget(rbTralascia);
    existingLayout->addStretch(1);
    chkPerNome = new QCheckBox(tr_("[CSV_PER_NOME]"), this);
    chkPerNome->setObjectName(QStringLiteral("chkPerNome"));

    lblRiepilogo = new QLabel(this);
    lblRiepilogo->setObjectName(QStringLiteral("lblRiepilogo"));
    lblRiepilogo->setWordWrap(true);
    lstRifiutate = new QListWidget(this);
    lstRifiutate->setObjectName(QStringLiteral("lstRifiutate"));
    lstRifiutate->setMaximumHeight(110);

    btnImporta = new QPushButton(tr_("[CSV_IMPORTA]"), this);
    btnImporta->setObjectName(QStringLiteral("btnImporta"));
    btnImporta->setDefault(true);
    btnAnnulla = new QPushButton(tr_("[ANNULLA]"), this);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));

    auto* top = new QHBoxLayout;
    top->addWidget(lblFile, 1);
    top->addWidget(lblSeparatore);
    top->addWidget(cmbSeparatore);
    top->addWidget(lblOrdineDate);
    top->addWidget(cmbOrdineDate);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnImporta);
    buttons->addWidget(btnAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdAnteprima, 1);
    layout->addWidget(existing);
    layout->addWidget(chkPerNome);
    layout->addWidget(lblRiepilogo);
    layout->addWidget(lstRifiutate);
    layout->addLayout(buttons);

    // The activated signal comes from the user's choice alone, so setCurrentIndex() in load() does
    // not trigger this. Another separator changes the header itself, hence the full sequence,
    // which also replaces the field choices by a new guess.
    connect(cmbSeparatore, &QComboBox::activated, this, guard::wrap([this] {
                parse();
                replan();
                fillPreview();
            }));
    // The rows and field choices stay as they are; just the plan and the way the dates are read
    // change.
    connect(cmbOrdineDate, &QComboBox::activated, this, guard::wrap([this] {
                replan();
                fillCells();
            }));
    connect(chkPerNome, &QCheckBox::toggled, this, guard::wrap([this] { replan(); }));
    // Watching one of the two radio buttons is enough: they exclude each other, so each switch
    // toggles this one exactly once.
    connect(rbAggiorna, &QRadioButton::toggled, this, guard::wrap([this] { replan(); }));
    connect(btnImporta, &QPushButton::clicked, this, guard::wrap([this] { importCards(); }));
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmImportCsv::load(const QString& path)
{
    m_path = path;
    m_source = data::openImportFile(path);
    // A borrowed view of m_source, null when the source is not CSV. It has to be taken again
    // whenever m_source is replaced.
    m_csv = dynamic_cast<data::CsvSource*>(m_source.get());
    lblSeparatore->setVisible(m_csv);
    cmbSeparatore->setVisible(m_csv);
    QString kind = tr_("[CSV_FOGLIO]");
    if (m_csv) {
        // Has to come before parse(), which writes the box's separator back to the source. A
        // separator outside the list gives -1, which clears the selection, and parse() then falls
        // back to the comma.
        cmbSeparatore->setCurrentIndex(int(kSeparators.indexOf(m_csv->separator())));
        kind = data::encodingName(m_csv->encoding());
    }
    lblFile->setText(QFileInfo(path).fileName() + QStringLiteral(" (") + kind + u')');
    parse();
    replan();
    fillPreview();
}

void TfrmImportCsv::parse()
{
    if (m_csv)
        m_csv->setSeparator(kSeparators.value(cmbSeparatore->currentIndex(), u','));
    // The separator is set first and the source then rewound, so the preview starts from the first
    // row under the new separator.
    m_source->restart();
    m_preview.clear();
    data::SourceRow row;
    // Stops at kPreviewRows or at the end of the file, whichever comes first; the size is tested
    // first so that no extra row is read.
    while (m_preview.size() < kPreviewRows && m_source->next(row))
        m_preview.append(row);
    // The field choices follow the header the separator gives.
    const QStringList guessed = data::guessCardMapping(m_source->header(), m_headerNames);
    m_chosen = guessed;
    // Without a Codice column, matching without the code is switched on. The signal is blocked
    // because toggled would start a replan, and the callers of parse() do that themselves
    // afterwards.
    chkPerNome->blockSignals(true);
    chkPerNome->setChecked(!guessed.contains(QStringLiteral("Codice")));
    chkPerNome->blockSignals(false);
}

namespace {

// A value of the file and what it is read as, when that is not plain from
// the text itself ("1.250 → 1250", "31/12/2027 → 2027-12-31"; "?" for
// what cannot be read).
QString asRead(const QString& text, const QString& read)
{
    if (read == text.trimmed())
        return text;
    return text + QStringLiteral(" → ") + (read.isEmpty() ? QStringLiteral("?") : read);
}

}

QString TfrmImportCsv::shownAsRead(const QString& target, const QVariant& cell) const
{
    // Cells that arrive already typed need no interpretation: dates are shown in ISO form, other
    // values as their text. Strings are shown unchanged while there is no plan, as after a failed
    // replan().
    const QString text = cell.toString();
    if (cell.typeId() != QMetaType::QString || !m_plan)
        return cell.typeId() == QMetaType::QDate ? cell.toDate().toString(Qt::ISODate) : text;
    if (text.trimmed().isEmpty())
        return text;
    for (const auto& d : std::as_const(m_plan->dates))
        if (d.target == target) {
            const std::optional<double> day = data::parseDateIn(text, d.order);
            // A day number of 0 counts as no date, so it is shown with "?" like a text that cannot
            // be parsed.
            return asRead(text, day && *day != 0 ? db::fromDays(*day).date().toString(Qt::ISODate) : QString());
        }
    for (const auto& n : std::as_const(m_plan->numbers))
        if (n.target == target) {
            const std::optional<double> value = data::parseNumberIn(text, n.decimal);
            // Fifteen significant digits keep binary rounding out of sight: 0.1 is shown as 0.1
            // without a tail of stray digits.
            return asRead(text, value ? QString::number(*value, 'g', 15) : QString());
        }
    return text;
}

void TfrmImportCsv::fillPreview()
{
    const QStringList& header = m_source->header();
    const int rows = int(m_preview.size());
    grdAnteprima->clear();
    grdAnteprima->setColumnCount(int(header.size()));
    // One row more than the preview, because row 0 holds the field boxes; preview row r appears in
    // table row r + 1.
    grdAnteprima->setRowCount(rows + 1);
    grdAnteprima->setHorizontalHeaderLabels(header);
    // The first row chooses the card field each column fills.
    const QStringList& targets = data::cardImportTargets();
    QWidget* previousBox = cmbOrdineDate;
    for (int c = 0; c < header.size(); ++c) {
        auto* box = new QComboBox(grdAnteprima);
        box->setObjectName(QStringLiteral("cmbCampo%1").arg(c));
        box->addItem(tr_("[CSV_NON_IMPORTARE]"), QString());
        for (const QString& target : targets)
            box->addItem(m_translate(data::cardImportCaption(target)), target);
        // findData() gives -1 for a field that is not on offer, and the clamp turns that into
        // entry 0, which leaves the column out.
        box->setCurrentIndex(std::max(0, box->findData(m_chosen.value(c))));
        // Refills the cells instead of calling fillPreview(), which would replace the very box
        // that is sending this signal.
        connect(box, &QComboBox::activated, this, guard::wrap([this, box, c] {
                    m_chosen[c] = box->currentData().toString();
                    replan();
                    fillCells();
                }));
        grdAnteprima->setCellWidget(0, c, box);
        // The field choices come right after the separator and the dates, column by column.
        QWidget::setTabOrder(previousBox, box);
        previousBox = box;
    }
    QWidget::setTabOrder(previousBox, grdAnteprima);
    fillCells();
}

void TfrmImportCsv::fillCells()
{
    const qsizetype columns = m_source->header().size();
    for (int r = 0; r < m_preview.size(); ++r) {
        const data::SourceRow& row = m_preview.at(r);
        if (row.refused())
            grdAnteprima->setItem(r + 1, 0, new QTableWidgetItem(row.refusal.text(m_translate)));
        // Cells beyond the header are dropped, and a short row simply ends early. setItem()
        // deletes the item it replaces, so refilling leaks nothing.
        for (int c = 0; c < row.cells.size() && c < columns; ++c)
            grdAnteprima->setItem(r + 1, c, new QTableWidgetItem(shownAsRead(m_chosen.value(c), row.cells.at(c))));
    }
    grdAnteprima->resizeColumnsToContents();
}

// Pads the choices with empty entries up to the number of header columns: 3 choices for 5 columns
// gain 2.
QStringList TfrmImportCsv::mapping() const
{
    QStringList result = m_chosen;
    while (result.size() < m_source->header().size())
        result << QString();
    return result;
}

data::ImportOptions TfrmImportCsv::options() const
{
    data::ImportOptions options;
    options.mapping = mapping();
    options.existing = rbAggiorna->isChecked() ? data::ExistingCards::Update : data::ExistingCards::Skip;
    options.matchWithoutCode = chkPerNome->isChecked();
    options.dateOrder = data::DateOrder(cmbOrdineDate->currentData().toInt());
    return options;
}

// Returns a callback that takes progress from 0 to 1000 and answers whether to go on. At 250
// without a cancel it returns true; once cancelled it closes the dialog and returns false. The
// dialog deletes itself on closing, so the callback must not be used after that, and each store()
// call gets a new one.
data::ImportProgress TfrmImportCsv::progressShown(const QString& label)
{
    auto* progress = new QProgressDialog(label, tr_("[ANNULLA]"), 0, 1000, this);
    progress->setObjectName(QStringLiteral("prgImporta"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(500);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    return [progress](int permille) {
        progress->setValue(permille);
        if (permille >= 1000 || progress->wasCanceled()) {
            // Read before close(), because closing a QProgressDialog counts as cancelling it and
            // would make a finished import look cancelled.
            const bool cancelled = progress->wasCanceled();
            progress->close();
            return !cancelled;
        }
        return true;
    };
}

void TfrmImportCsv::replan()
{
    // The old plan goes first, so when planning fails none is left that no longer matches the
    // options, and the button stays disabled. An AppError is shown in the summary label; other
    // exceptions pass to the caller.
    m_plan.reset();
    lstRifiutate->clear();
    btnImporta->setEnabled(false);
    try {
        m_plan = data::CardImport(m_db).plan(*m_source, options());
    } catch (const AppError& e) {
        lblRiepilogo->setText(e.message(m_translate));
        return;
    }
    showPlan();
}

void TfrmImportCsv::showPlan()
{
    // Needed although replan() has cleared the list as well: importCards() calls this directly,
    // with the earlier lines still in it.
    lstRifiutate->clear();
    lblRiepilogo->setText(m_plan->summary(0).text(m_translate) + u'\n' + m_plan->reading().text(m_translate));
    for (const UserText& line : m_plan->lines())
        lstRifiutate->addItem(line.text(m_translate));
    // A plan that would store nothing cannot be started.
    btnImporta->setEnabled(m_plan->storesAnything());
}

bool TfrmImportCsv::confirmed(const QString& before)
{
    const QString question = before + m_plan->summary(3).text(m_translate) + u'\n' + m_plan->reading().text(m_translate)
                             + QStringLiteral("\n\n") + tr_("[CSV_CONFERMA]");
    return StyledMessageBox().question(question, this);
}

void TfrmImportCsv::importCards()
{
    if (!m_plan || !m_plan->storesAnything() || !confirmed(QString()))
        return;
    // Taken once, before the loop, so a repeated attempt uses the same day even if midnight passes
    // during a question.
    const double today = db::dayOnly(db::toDays(Clock::current().now()));
    data::CardImport import(m_db);
    import.setTablesToTell(m_tablesToTell);
    // Repeats until the plan is stored, the user cancels or declines, or nothing is left to store.
    // In every case but the first the dialog stays open.
    while (true) {
        const auto outcome = import.store(*m_source, *m_plan, today, progressShown(tr_("[CSV_IMPORTAZIONE]")));
        if (outcome == data::CardImport::Outcome::Cancelled) {
            StyledMessageBox().notice(tr_("[CSV_ANNULLATO]"), this);
            return;
        }
        if (outcome == data::CardImport::Outcome::Stored)
            break;
        // Counted again on the cellar as it is now: shown, and asked again.
        showPlan();
        if (!m_plan->storesAnything() || !confirmed(tr_("[CSV_CAMBIATA_PRIMA]") + QStringLiteral("\n\n")))
            return;
    }
    // Set just after a completed store, so cancelled and declined imports leave it untouched.
    m_imported = true;
    StyledMessageBox().notice(m_plan->summary(0).text(m_translate) + u'\n' + m_plan->reading().text(m_translate), this);
    accept();
}
