/*
 * Shows a CSV file with a field choice above each column, works out what an import would do and
 * stores it on request. load() reads the text and guesses the separator; then parse(),
 * fillPreview() and replan() run in that order, each building on the result before it. Another
 * separator repeats all three, while another field or another treatment of existing cards repeats
 * just replan(). The plan is the state they lead up to: replan() builds or clears it, and
 * importCards() stores that same plan, so the summary on screen describes what is stored.
 */
#include "cards/CsvImportForm.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "data/CsvFormat.h"
#include "db/DateValue.h"
#include "os/MessageBox.h"
#include "widgets/ErrorGuard.h"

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

// The position here is the position in the separator box: index 1 is the semicolon in both. The
// two lists must be changed together.
const QList<QChar> kSeparators = {u',', u';', u'\t', u'|'};

}

// Builds an empty dialog; no file is read before load(). The texts come from tr_(), which needs
// m_translate, so they can be set only after the initialiser list. The database is kept by
// reference and must outlive the dialog.
TfrmImportCsv::TfrmImportCsv(db::Database& database, Translate translate, data::HeaderNames headerNames,
                             QWidget* parent)
    : QDialog(parent), m_db(database), m_translate(std::move(translate)), m_headerNames(std::move(headerNames))
{
    setObjectName(QStringLiteral("frmImportCsv"));
    setWindowTitle(tr_("[CSV_IMPORTA_TITOLO]"));
    resize(900, 600);

    lblFile = new QLabel(this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    auto* lblSeparatore = new QLabel(tr_("[CSV_SEPARATORE]"), this);
    lblSeparatore->setObjectName(QStringLiteral("lblSeparatore"));
    cmbSeparatore = new QComboBox(this);
    cmbSeparatore->setObjectName(QStringLiteral("cmbSeparatore"));
    cmbSeparatore->addItems(
        {tr_("[CSV_VIRGOLA]"), tr_("[CSV_PUNTO_E_VIRGOLA]"), tr_("[CSV_TABULAZIONE]"), QStringLiteral("|")});
    lblSeparatore->setBuddy(cmbSeparatore);

    grdAnteprima = new QTableWidget(this);
    grdAnteprima->setObjectName(QStringLiteral("grdAnteprima"));
    grdAnteprima->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAnteprima->verticalHeader()->setVisible(false);
    grdAnteprima->setTabKeyNavigation(false); // Tab leaves the preview for the next control

    auto* existing = new QGroupBox(tr_("[CSV_ESISTENTI]"), this);
    existing->setObjectName(QStringLiteral("grpEsistenti"));
    rbAggiorna = new QRadioButton(tr_("[CSV_AGGIORNA]"), existing);
    rbAggiorna->setObjectName(QStringLiteral("rbAggiorna"));
    // Checked before the toggled signal is connected below, so this does not start a plan while
    // there is no file.
    rbAggiorna->setChecked(true);
    rbTralascia = new QRadioButton(tr_("[CSV_TRALASCIA]"), existing);
    rbTralascia->setObjectName(QStringLiteral("rbTralascia"));
    auto* existingLayout = new QHBoxLayout(existing);
    existingLayout->addWidget(rbAggiorna);
    existingLayout->addWidget(rbTralascia);
    existingLayout->addStretch(1);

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
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnImporta);
    buttons->addWidget(btnAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdAnteprima, 1);
    layout->addWidget(existing);
    layout->addWidget(lblRiepilogo);
    layout->addWidget(lstRifiutate);
    layout->addLayout(buttons);

    // activated is emitted for a choice by the user, not for setCurrentIndex(), so load() can set
    // the guessed separator without running these steps twice.
    connect(cmbSeparatore, &QComboBox::activated, this, guard::wrap([this] {
                parse();
                fillPreview();
                replan();
            }));
    // The two buttons exclude each other, so this one toggles whichever of them is chosen, and one
    // connection is enough.
    connect(rbAggiorna, &QRadioButton::toggled, this, guard::wrap([this] { replan(); }));
    connect(btnImporta, &QPushButton::clicked, this, guard::wrap([this] { importCards(); }));
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmImportCsv::load(const QString& path)
{
    m_path = path;
    m_text = data::readCsvText(path);
    // A guess outside the list gives index -1, which leaves the box blank; parse() then falls back
    // to the comma.
    cmbSeparatore->setCurrentIndex(int(kSeparators.indexOf(data::guessCsvSeparator(m_text.text))));
    lblFile->setText(QFileInfo(path).fileName() + QStringLiteral(" (") + m_text.encoding + u')');
    parse();
    fillPreview();
    replan();
}

void TfrmImportCsv::parse()
{
    m_table = data::parseCsvTable(m_text.text, kSeparators.value(cmbSeparatore->currentIndex(), u','));
}

void TfrmImportCsv::fillPreview()
{
    const QStringList guessed = data::guessCardMapping(m_table.header, m_headerNames);
    // The grid has one row more than the preview, for the field boxes: a file with 5 records gives
    // 6 rows, one with 500 gives 21.
    const int rows = std::min(kPreviewRows, int(m_table.rows.size()));
    grdAnteprima->clear();
    grdAnteprima->setColumnCount(int(m_table.header.size()));
    grdAnteprima->setRowCount(rows + 1);
    grdAnteprima->setHorizontalHeaderLabels(m_table.header);
    // The first row chooses the card field each column fills.
    const QStringList& targets = data::cardImportTargets();
    QWidget* previousBox = nullptr;
    for (int c = 0; c < m_table.header.size(); ++c) {
        auto* box = new QComboBox(grdAnteprima);
        box->setObjectName(QStringLiteral("cmbCampo%1").arg(c));
        // Not importing is the first entry and carries an empty string, which is what mapping()
        // then reports for the column.
        box->addItem(tr_("[CSV_NON_IMPORTARE]"), QString());
        for (const QString& target : targets)
            box->addItem(m_translate(data::cardImportCaption(target)), target);
        // findData() gives -1 for a guess that is not among the targets; max() turns that into
        // entry 0, so the column is not imported unless the user chooses a field.
        box->setCurrentIndex(std::max(0, box->findData(guessed.value(c))));
        connect(box, &QComboBox::activated, this, guard::wrap([this] { replan(); }));
        grdAnteprima->setCellWidget(0, c, box);
        // The field choices come right after the separator, column by column.
        QWidget::setTabOrder(c == 0 ? static_cast<QWidget*>(cmbSeparatore) : previousBox, box);
        previousBox = box;
    }
    if (previousBox)
        QWidget::setTabOrder(previousBox, grdAnteprima);
    for (int r = 0; r < rows; ++r) {
        const data::CsvRecord& record = m_table.rows.at(r);
        // A record shorter than the header leaves its last cells empty, and fields beyond the
        // header are not shown. Record 0 goes to row 1, below the boxes.
        for (int c = 0; c < record.fields.size() && c < m_table.header.size(); ++c)
            grdAnteprima->setItem(r + 1, c, new QTableWidgetItem(data::csvFieldText(record.fields.at(c))));
    }
    grdAnteprima->resizeColumnsToContents();
}

// Reads the choices back from the boxes in the grid, one entry for each column in file order, so
// fillPreview() must have run first.
QStringList TfrmImportCsv::mapping() const
{
    QStringList result;
    for (int c = 0; c < grdAnteprima->columnCount(); ++c) {
        const auto* box = qobject_cast<QComboBox*>(grdAnteprima->cellWidget(0, c));
        result << (box ? box->currentData().toString() : QString());
    }
    return result;
}

// Builds the dialog and returns the function that feeds it. The function takes thousandths of the
// work and returns false to stop. After it has returned false or been given 1000 it must not be
// called again, because close() also deletes the dialog.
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
            // Read before close(), since closing a QProgressDialog counts as cancelling it and a
            // finished import would look cancelled.
            const bool cancelled = progress->wasCanceled();
            progress->close();
            return !cancelled;
        }
        return true;
    };
}

void TfrmImportCsv::replan()
{
    // The old plan goes first. If planning fails, no plan is left and the button stays disabled,
    // so a plan made for earlier choices cannot be stored.
    m_plan.reset();
    lstRifiutate->clear();
    btnImporta->setEnabled(false);
    try {
        m_plan = data::CardImport(m_db).plan(
            m_table, mapping(), rbAggiorna->isChecked() ? data::ExistingCards::Update : data::ExistingCards::Skip);
    } catch (const AppError& e) {
        // The reason takes the place of the summary, and the user can go on changing the choices.
        lblRiepilogo->setText(e.message(m_translate));
        return;
    }
    lblRiepilogo->setText(m_plan->summary(0).text(m_translate));
    for (const data::ImportRefusal& r : std::as_const(m_plan->refused))
        lstRifiutate->addItem(
            UserText("[CSV_RIGA]", "line %1: %2", {QString::number(r.line), r.reason}).text(m_translate));
    // A plan may consist of refused lines alone; then there is nothing to import.
    btnImporta->setEnabled(!m_plan->cards.isEmpty());
}

void TfrmImportCsv::importCards()
{
    if (!m_plan || m_plan->cards.isEmpty())
        return;
    const QString question = m_plan->summary(3).text(m_translate) + QStringLiteral("\n\n") + tr_("[CSV_CONFERMA]");
    if (!StyledMessageBox().question(question, this))
        return;
    // The cards get the date without the time of day, taken from the program's clock.
    const double today = db::dayOnly(db::toDays(Clock::current().now()));
    // False means that the user cancelled. The dialog stays open with the plan still in place, so
    // the import can be started again.
    if (!data::CardImport(m_db).store(*m_plan, today, progressShown(tr_("[CSV_IMPORTAZIONE]")))) {
        StyledMessageBox().notice(tr_("[CSV_ANNULLATO]"), this);
        return;
    }
    // Tells the opener, after the dialog has closed, that it has to read the cards again.
    m_imported = true;
    StyledMessageBox().notice(m_plan->summary(0).text(m_translate), this);
    accept();
}
