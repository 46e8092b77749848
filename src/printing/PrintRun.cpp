#include "printing/PrintRun.h"

#include "context/CellarContext.h"
#include "core/Errors.h"
#include "core/FileNames.h"
#include "core/WindowsTemplate.h"
#include "data/CardColumns.h"
#include "data/CommaText.h"
#include "data/CsvExport.h"
#include "localisation/TemplateWalk.h"
#include "os/Modal.h"
#include "printing/ReportSetup.h"
#include "printing/SelectionText.h"
#include "printing/SelezioneForm.h"
#include "report/TemplateFile.h"
#include "widgets/CsvSave.h"
#include "widgets/DateEdit.h"

#include <QComboBox>
#include <QStackedWidget>

namespace {

const QString kJournalPage = QStringLiteral("GIORNALE");
const QString kCardPage = QStringLiteral("ENOCELL");

// Closes the catalogue tables however the run ends.
struct CatalogueOpen {
    CellarContext& form;
    explicit CatalogueOpen(CellarContext& f) : form(f)
    {
        form.indici.open();
        form.stampe.open();
    }
    ~CatalogueOpen()
    {
        form.indici.close();
        form.stampe.close();
    }
};

}

PrintRun::PrintRun(CellarContext& context, TSelezioneForm& selection, QWidget* previewParent)
    : m_form(context), m_selection(selection), m_previewParent(previewParent)
{}

void PrintRun::run(int catalogueId)
{
    CatalogueOpen catalogue(m_form);
    const Printout printout = readPrintout(catalogueId);
    readSortOrders();
    presetWindow(printout, lockedSortPosition(printout));
    m_selection.setLabelPlaces(printout.journal ? 0 : labelPlacesOf(printout));
    if (Modal::run(m_selection) != QDialog::Accepted)
        return;

    // The page shown decides the kind of printout; the window cannot change it.
    const bool journal = m_selection.activePage() == kJournalPage;
    const QStringList previousOrder = m_form.Schede.sortedBy();
    if (!journal)
        orderCards(chosenSortOrder()); // checks the sort keys before anything is loaded
    try {
        loadTemplate(printout);
    } catch (...) {
        if (!journal)
            m_form.Schede.setSortedBy(previousOrder);
        throw;
    }
    prepareAndPreview(journal);
}

int PrintRun::labelPlacesOf(const Printout& printout) const
{
    // A template that cannot be read is said so when it is loaded for the run.
    try {
        return report::labelPlaces(report::TemplateFile::load(m_form.DataDir + printout.templateFile));
    } catch (const AppError&) {
        return 0;
    }
}

PrintRun::Printout PrintRun::readPrintout(int catalogueId)
{
    db::Table& stampe = m_form.stampe;
    if (!stampe.locate(QStringLiteral("ID"), catalogueId))
        throw AppError(UserText("[ERR_STAMPA_ASSENTE]",
                                "The print catalogue has no printout number %1 any more: start the "
                                "program again to rebuild the print menu.",
                                {QString::number(catalogueId)}));
    Printout p;
    p.name = m_form.traduci(stampe.field("Stampa").asString());
    p.templateFile = stampe.field("Tracciato").asString();
    p.sorting = stampe.field("Ordinamento").asString();
    const QString kind = stampe.field("Selezione").asString();
    if (kind != QLatin1String("G") && kind != QLatin1String("C"))
        throw AppError(UserText("[ERR_STAMPA_SELEZIONE]",
                                "The printout \"%1\" cannot be run: its kind is \"%2\", and it must "
                                "be \"C\" (wine cards) or \"G\" (journal).",
                                {p.name, kind}));
    p.journal = kind == QLatin1String("G");
    return p;
}

void PrintRun::readSortOrders()
{
    db::Table& indici = m_form.indici; // ordered by ascending ID
    m_orders.clear();
    for (indici.first(); !indici.eof(); indici.next())
        m_orders.append({indici.field("ID").asInteger(), m_form.traduci(indici.field("Indice").asString()),
                         indici.field("Ordine").asString()});
}

int PrintRun::lockedSortPosition(const Printout& printout) const
{
    if (printout.sorting == QLatin1String("*"))
        return -1;
    if (printout.sorting == QLatin1String("G"))
        return 0;
    bool whole = false;
    const int id = printout.sorting.trimmed().toInt(&whole);
    if (!whole)
        throw AppError(UserText("[ERR_STAMPA_ORDINAMENTO]",
                                "The printout \"%1\" cannot be run: its sort setting is \"%2\", "
                                "and it must be \"*\", \"G\" or the number of a sort order.",
                                {printout.name, printout.sorting}));
    for (int position = 0; position < m_orders.size(); ++position)
        if (m_orders.at(position).id == id)
            return position;
    throw AppError(UserText("[ERR_ORDINE_ASSENTE]",
                            "The printout \"%1\" cannot be run: it asks for sort order number %2, "
                            "which does not exist.",
                            {printout.name, QString::number(id)}));
}

void PrintRun::presetWindow(const Printout& printout, int lockedPosition)
{
    if (printout.journal) {
        // The journal's first and last days, in its stored order, unfiltered.
        db::Table& giornale = m_form.giornale;
        m_selection.setActivePage(kJournalPage);
        giornale.last();
        m_selection.adata->setDays(giornale.field("Data").asDateTime());
        giornale.first();
        m_selection.dadata->setDays(giornale.field("Data").asDateTime());
    } else {
        m_selection.setActivePage(kCardPage);
        m_selection.adata->clear();
        m_selection.dadata->clear();
    }
    QComboBox* box = m_selection.selOrder;
    box->clear();
    for (const SortOrder& order : std::as_const(m_orders))
        box->addItem(order.name);
    box->setCurrentIndex(lockedPosition < 0 ? 0 : lockedPosition);
    box->setEnabled(lockedPosition < 0);
}

const PrintRun::SortOrder& PrintRun::chosenSortOrder() const
{
    // The box is editable: what counts is the entry whose text it shows.
    const QComboBox* box = m_selection.selOrder;
    int position = box->currentIndex();
    if (position < 0 || box->itemText(position) != box->currentText())
        position = box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (position < 0 || position >= m_orders.size())
        throw AppError(UserText("[ERR_ORDINE_NON_IN_LISTA]",
                                "The sort order \"%1\" is not one of the list: choose one from the "
                                "list.",
                                {box->currentText()}));
    return m_orders.at(position);
}

void PrintRun::orderCards(const SortOrder& order)
{
    try {
        m_form.Schede.setSortedBy(splitCommaText(order.keys));
    } catch (const AppError& e) {
        throw AppError(
            UserText("[ERR_ORDINE_CHIAVE]", "The sort order \"%1\" cannot be used: %2", {order.name, e.text()}));
    }
}

void PrintRun::loadTemplate(const Printout& printout)
{
    report::Report& report = m_form.frReport1;
    report.setTitle(m_form.traduci(report.title()));
    // The catalogue is read from the database, which a conversion or another
    // program may have filled: its name is looked for in the data directory only.
    const QString path = FileNames::inside(m_form.DataDir, printout.templateFile);
    if (path.isEmpty())
        throw AppError(UserText("[REP_ERR_MODELLO_ASSENTE]", "The report template \"%1\" cannot be found",
                                {withTemplateExtension(printout.templateFile)}));
    loadReportTemplate(m_form, path);
    translateTemplate(report, [this](const QString& text) { return m_form.traduci(text); });
}

void PrintRun::prepareAndPreview(bool journal)
{
    // Worked out afresh for every run, and gone once the preview is closed,
    // so neither a later printout nor the designer's preview shows it.
    const auto translate = [this](const QString& text) { return m_form.traduci(text); };
    m_form.frReport1.setSelection(journal ? describeJournalDays(m_selection.journalDays(), translate)
                                          : describeCardSelection(m_selection.cardSelection(), translate));
    m_form.frReport1.setFirstLabel(m_selection.firstLabel());
    try {
        if (journal) {
            m_form.giornale.setFiltered(true);
        } else {
            m_form.cardRules.filterMode = data::FilterMode::Selection;
            m_form.Schede.setFiltered(true);
        }
        setUpReport(m_form);
        offerCsvSaves(journal);
        m_form.frReport1.prepareAndPreview(m_previewParent);
    } catch (...) {
        putFiltersBack();
        throw;
    }
    putFiltersBack();
}

void PrintRun::offerCsvSaves(bool journal)
{
    // The rows the printout shows, as the table holds them while it is open.
    QVector<data::CsvColumn> columns;
    if (journal)
        columns = data::journalCsvColumns();
    else
        for (const data::ColumnCaption& c : data::kCardCaptions)
            columns.append({QString::fromUtf8(c.column), QString::fromUtf8(c.token), {}});
    const auto translate = [this](const QString& text) { return m_form.traduci(text); };
    columns = data::translatedColumns(columns, translate);
    db::Table& table = journal ? m_form.giornale : m_form.Schede;
    const QString folder = m_form.DataDir;
    QList<report::ReportComponent::ExtraSave> saves;
    for (const RowsFile file : kRowsFiles)
        saves.append({QStringLiteral("actSave") + rowsFileName(file), translate(rowsFileMenuToken(file)),
                      [&table, columns, file, translate, folder](QWidget* parent) {
                          saveRowsAs(parent, table, columns, file, translate, folder);
                      }});
    m_form.frReport1.setExtraSaves(saves);
}

void PrintRun::putFiltersBack()
{
    m_form.frReport1.setExtraSaves({});
    m_form.frReport1.setFirstLabel(1);
    m_form.frReport1.setSelection(QString());
    // All three, in this order, even when one of them fails.
    std::exception_ptr failure;
    try {
        m_form.giornale.setFiltered(false);
    } catch (...) {
        failure = std::current_exception();
    }
    m_form.cardRules.filterMode = data::FilterMode::None;
    try {
        m_form.Schede.setFiltered(false);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}
