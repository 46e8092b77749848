/*
 * Takes one printout from its catalogue number to the closed preview. run() reads the catalogue
 * row, presets the selection window from it and, once the window is accepted, passes what the
 * window holds to the printout, which narrows its rows only while the pages are prepared. The CSV
 * saves are offered inside that same step, so they read the table the preview shows. The window
 * and the report component outlive a run.
 */
#include "printing/PrintRun.h"

#include "context/CellarContext.h"
#include "core/Errors.h"
#include "data/CardColumns.h"
#include "data/CsvExport.h"
#include "os/Modal.h"
#include "printing/SelezioneForm.h"
#include "printout/CataloguePrintout.h"
#include "printout/SelectionText.h"
#include "report/TemplateFile.h"
#include "widgets/CsvSave.h"
#include "widgets/DateEdit.h"

#include <QComboBox>
#include <QStackedWidget>

namespace {

// These must equal the object names the window gives its pages: setActivePage() looks a page up by
// object name and changes nothing when it finds none.
const QString kJournalPage = QStringLiteral("GIORNALE");
const QString kCardPage = QStringLiteral("ENOCELL");

// The preview's own saves go with the run.
struct CsvSavesOffered {
    CellarContext& context;
    ~CsvSavesOffered() { context.reportComponent().setExtraSaves({}); }
};

}

PrintRun::PrintRun(CellarContext& context, TSelezioneForm& selection, QWidget* previewParent)
    : m_context(context), m_selection(selection), m_previewParent(previewParent)
{}

void PrintRun::run(int catalogueId)
{
    printout::CataloguePrintout printout(m_context, m_context.reportComponent());
    printout.choose(catalogueId);
    presetWindow(printout);
    m_selection.setLabelPlaces(printout.entry().journal ? 0 : labelPlacesOf(printout.entry()));
    if (Modal::run(m_selection) != QDialog::Accepted)
        return;

    // The page shown is the one the row chose; the window cannot change it.
    const bool journal = m_selection.activePage() == kJournalPage;
    if (!journal)
        printout.orderCards(chosenSortOrder(printout.sortOrders())); // checked before anything is loaded
    printout.loadTemplate();
    const auto translate = [this](const QString& text) { return m_context.traduci(text); };
    // The printout narrows to what the window held when it was confirmed.
    QString line;
    if (journal) {
        const data::DateRange days = m_selection.journalDays();
        printout.selectJournalDays(days);
        line = describeJournalDays(days, translate);
    } else {
        const data::CardSelection cards = m_selection.cardSelection();
        printout.selectCards(cards);
        line = describeCardSelection(cards, translate);
    }
    // Declared after the printout, so it is destroyed first, also on an exception, and the saves
    // are gone before the cards table they refer to.
    CsvSavesOffered saves{m_context};
    m_context.reportComponent().setFirstLabel(m_selection.firstLabel());
    // The filters are put back as soon as this callback returns, so saves and preview both have to
    // be done inside it.
    printout.prepareNarrowed(line, [&] {
        offerCsvSaves(journal, journal ? m_context.journal() : printout.cards());
        m_context.reportComponent().prepareAndPreview(m_previewParent);
    });
}

int PrintRun::labelPlacesOf(const printout::CatalogueEntry& entry) const
{
    // A template that cannot be read is said so when it is loaded for the run.
    try {
        return report::labelPlaces(report::TemplateFile::load(m_context.dataDir() + entry.templateFile));
    } catch (const AppError&) {
        return 0;
    }
}

void PrintRun::presetWindow(const printout::CataloguePrintout& printout)
{
    if (printout.entry().journal) {
        m_selection.setActivePage(kJournalPage);
        const data::DateRange span = printout.journalSpan();
        m_selection.adata->setDays(span.to);
        m_selection.dadata->setDays(span.from);
    } else {
        m_selection.setActivePage(kCardPage);
        m_selection.adata->clear();
        m_selection.dadata->clear();
    }
    // The position counts within sortOrders(), and the box is filled in that same order: with IDs
    // 2, 5 and 9 and the setting "5" it is 1, so the box shows its second entry and is disabled.
    // Without a locked order the first entry is preset and the box is enabled.
    const std::optional<int> locked = printout.lockedSortPosition();
    QComboBox* box = m_selection.selOrder;
    box->clear();
    for (const printout::SortOrder& order : printout.sortOrders())
        box->addItem(order.name);
    box->setCurrentIndex(locked.value_or(0));
    box->setEnabled(!locked);
}

const printout::SortOrder& PrintRun::chosenSortOrder(const QList<printout::SortOrder>& orders) const
{
    // The box is editable: what counts is the entry whose text it shows.
    const QComboBox* box = m_selection.selOrder;
    // The index can still name the old entry after another text was typed over it: with entry 0
    // chosen and the name of entry 2 typed, the texts differ and findText() gives 2. A text in
    // other letter case is not found and ends in the message below.
    int position = box->currentIndex();
    if (position < 0 || box->itemText(position) != box->currentText())
        position = box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (position < 0 || position >= orders.size())
        throw AppError(UserText("[ERR_ORDINE_NON_IN_LISTA]",
                                "The sort order \"%1\" is not one of the list: choose one from the "
                                "list.",
                                {box->currentText()}));
    return orders.at(position);
}

void PrintRun::offerCsvSaves(bool journal, db::Table& table)
{
    // The rows the printout shows, as the table holds them while it is open.
    QVector<data::CsvColumn> columns;
    if (journal)
        columns = data::journalCsvColumns();
    else
        for (const data::ColumnCaption& c : data::kCardCaptions)
            columns.append({QString::fromUtf8(c.column), QString::fromUtf8(c.token), {}});
    const auto translate = [this](const QString& text) { return m_context.traduci(text); };
    columns = data::translatedColumns(columns, translate);
    const QString folder = m_context.dataDir();
    QList<report::ReportComponent::ExtraSave> saves;
    // Each save captures the table by reference, so it writes the rows the table holds when the
    // save is chosen, not a copy made now.
    for (const RowsFile file : kRowsFiles)
        saves.append({QStringLiteral("actSave") + rowsFileName(file), translate(rowsFileMenuToken(file)),
                      [&table, columns, file, translate, folder](QWidget* parent) {
                          saveRowsAs(parent, table, columns, file, translate, folder);
                      }});
    m_context.reportComponent().setExtraSaves(saves);
}
