/*
 * Prepares one printout from a row of the catalogue table. choose() has to come first, since the
 * sort orders, the template name and the kind of printout come from what it reads; a card printout
 * is then ordered, the template loaded, the selection set, and prepareNarrowed() runs the caller's
 * step with the filters on. Cards are read through a table of the printout's own, while the
 * journal is the cellar's shared table. The report is pointed back to the cellar's cards
 * afterwards.
 */
#include "printout/CataloguePrintout.h"

#include "core/Errors.h"
#include "core/FileNames.h"
#include "core/WindowsTemplate.h"
#include "data/CellarTables.h"
#include "data/CommaText.h"
#include "db/Table.h"
#include "printout/CellarReport.h"
#include "printout/TemplateWalk.h"
#include "report/Report.h"

namespace printout {

CataloguePrintout::CataloguePrintout(data::CellarTables& cellar, report::Report& report)
    : m_cellar(cellar), m_report(report), m_cards(std::make_unique<db::Table>(cellar.cards()))
{
    m_cellar.indexes().open();
    m_cellar.prints().open();
}

CataloguePrintout::~CataloguePrintout()
{
    // The report reads the cellar's own cards again, not the view that goes.
    setUpReport(m_cellar, m_report);
    m_cellar.indexes().close();
    m_cellar.prints().close();
}

QList<CatalogueEntry> CataloguePrintout::entries()
{
    QList<CatalogueEntry> all;
    db::Table& stampe = m_cellar.prints();
    // Moves the cursor of the shared table, which choose() later places anew by ID. The kind is
    // not checked here: whatever is not "G" is listed as no journal until choose() refuses it.
    for (stampe.first(); !stampe.eof(); stampe.next())
        all.append({int(stampe.field("ID").asInteger()), m_cellar.traduci(stampe.field("Stampa").asString()),
                    stampe.field("Tracciato").asString(), stampe.field("Selezione").asString() == QLatin1String("G"),
                    stampe.field("Ordinamento").asString()});
    return all;
}

void CataloguePrintout::choose(int catalogueId)
{
    db::Table& stampe = m_cellar.prints();
    if (!stampe.locate(QStringLiteral("ID"), catalogueId))
        throw AppError(UserText("[ERR_STAMPA_ASSENTE]",
                                "The print catalogue has no printout number %1 any more: start the "
                                "program again to rebuild the print menu.",
                                {QString::number(catalogueId)}));
    CatalogueEntry e;
    e.id = catalogueId;
    e.name = m_cellar.traduci(stampe.field("Stampa").asString());
    e.templateFile = stampe.field("Tracciato").asString();
    e.sorting = stampe.field("Ordinamento").asString();
    const QString kind = stampe.field("Selezione").asString();
    // The comparison is exact, so a lower-case letter or an empty kind is refused; m_entry is
    // still the previous one then.
    if (kind != QLatin1String("G") && kind != QLatin1String("C"))
        throw AppError(UserText("[ERR_STAMPA_SELEZIONE]",
                                "The printout \"%1\" cannot be run: its kind is \"%2\", and it must "
                                "be \"C\" (wine cards) or \"G\" (journal).",
                                {e.name, kind}));
    e.journal = kind == QLatin1String("G");
    // lockedSortPosition() below reads m_entry and m_orders, so both are filled before it is
    // called.
    m_entry = e;

    db::Table& indici = m_cellar.indexes(); // ordered by ascending ID
    m_orders.clear();
    for (indici.first(); !indici.eof(); indici.next())
        m_orders.append({indici.field("ID").asInteger(), m_cellar.traduci(indici.field("Indice").asString()),
                         indici.field("Ordine").asString()});
    lockedSortPosition(); // a setting that cannot be used stops the run here
}

// Turns the row's sort setting into a position in m_orders. With orders numbered 1, 4 and 7, "7"
// gives 2, "G" gives 0 and "*" gives nothing, while "5" is a whole number but no order and throws.
std::optional<int> CataloguePrintout::lockedSortPosition() const
{
    if (m_entry.sorting == QLatin1String("*"))
        return std::nullopt;
    if (m_entry.sorting == QLatin1String("G"))
        return 0;
    bool whole = false;
    const int id = m_entry.sorting.trimmed().toInt(&whole);
    if (!whole)
        throw AppError(UserText("[ERR_STAMPA_ORDINAMENTO]",
                                "The printout \"%1\" cannot be run: its sort setting is \"%2\", "
                                "and it must be \"*\", \"G\" or the number of a sort order.",
                                {m_entry.name, m_entry.sorting}));
    for (int position = 0; position < m_orders.size(); ++position)
        if (m_orders.at(position).id == id)
            return position;
    throw AppError(UserText("[ERR_ORDINE_ASSENTE]",
                            "The printout \"%1\" cannot be run: it asks for sort order number %2, "
                            "which does not exist.",
                            {m_entry.name, QString::number(id)}));
}

data::DateRange CataloguePrintout::journalSpan() const
{
    db::Table& giornale = m_cellar.journal();
    data::DateRange span;
    // The dates come from the last and first rows as stored, without comparing them; the journal
    // is left on its first row.
    giornale.last();
    span.to = giornale.field("Data").asDateTime();
    giornale.first();
    span.from = giornale.field("Data").asDateTime();
    return span;
}

db::Table& CataloguePrintout::cards()
{
    // Opened only when the cards are first asked for, so a journal printout need not open this
    // table; putFiltersBack() and leaveOrderOnCardList() check for that.
    if (!m_cards->isOpen())
        m_cards->open();
    return *m_cards;
}

void CataloguePrintout::orderCards(const SortOrder& order)
{
    // Opened outside the try, so a failure to open is not reported as a faulty sort order.
    db::Table& ordered = cards();
    try {
        ordered.setSortedBy(splitCommaText(order.keys));
    } catch (const AppError& e) {
        throw AppError(
            UserText("[ERR_ORDINE_CHIAVE]", "The sort order \"%1\" cannot be used: %2", {order.name, e.text()}));
    }
}

void CataloguePrintout::loadTemplate()
{
    m_report.setTitle(m_cellar.traduci(m_report.title()));
    // The catalogue is read from the database, which a conversion or another
    // program may have filled: its name is looked for in the data directory only.
    const QString path = FileNames::inside(m_cellar.dataDir(), m_entry.templateFile);
    if (path.isEmpty())
        throw AppError(UserText("[REP_ERR_MODELLO_ASSENTE]", "The report template \"%1\" cannot be found",
                                {withTemplateExtension(m_entry.templateFile)}));
    loadReportTemplate(m_report, path);
    translateTemplate(m_report, [this](const QString& text) { return m_cellar.traduci(text); });
}

void CataloguePrintout::prepareNarrowed(const QString& selectionLine, const std::function<void()>& prepare)
{
    // Worked out afresh for every run, and gone once the pages are made, so
    // neither a later printout nor the designer's preview shows it.
    m_report.setSelection(selectionLine);
    // The try also covers attaching the filters, so a failure halfway undoes what was already set.
    try {
        if (m_entry.journal) {
            m_journalFilter.attachTo(m_cellar.journal());
            m_cellar.journal().setFiltered(true);
            setUpReport(m_cellar, m_report);
        } else {
            m_cellar.attachCardFilter(m_cardFilter, cards());
            m_cards->setFiltered(true);
            // The third argument makes the report read the narrowed table instead of the cellar's
            // own cards.
            setUpReport(m_cellar, m_report, *m_cards);
        }
        prepare();
    } catch (...) {
        putFiltersBack();
        throw;
    }
    putFiltersBack();
}

void CataloguePrintout::putFiltersBack()
{
    m_report.setSelection(QString());
    // Back to the first place, so that the next sheet of labels does not start where this one did.
    m_report.setFirstLabel(1);
    // All three, in this order, even when one of them fails.
    std::exception_ptr failure;
    // This failure is kept and thrown at the end; a later one from the second try is then dropped,
    // so that the message tells what went wrong first.
    try {
        m_cellar.journal().setFiltered(false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (m_entry.journal)
        data::JournalFilter::detachFrom(m_cellar.journal());
    m_cellar.detachCardFilter(m_cardFilter, *m_cards);
    try {
        if (m_cards->isOpen())
            m_cards->setFiltered(false);
        setUpReport(m_cellar, m_report);
        if (!m_entry.journal)
            leaveOrderOnCardList();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

void CataloguePrintout::leaveOrderOnCardList()
{
    // The card list then shows the cards in the printout's order, on the
    // card it showed.
    db::Table& list = m_cellar.cards();
    if (!m_cards->isOpen() || !list.isOpen() || list.sortedBy() == m_cards->sortedBy())
        return;
    // Sorting can move the current row, so the card is remembered by its ID and sought again; -1
    // stands for a list without a current row, and the search is then left out.
    const qint64 shown = list.currentRow() >= 0 ? list.field(QStringLiteral("ID")).asInteger() : -1;
    list.setSortedBy(m_cards->sortedBy());
    if (shown >= 0)
        list.locate(QStringLiteral("ID"), shown);
}

}
