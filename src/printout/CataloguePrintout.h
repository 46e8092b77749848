#pragma once
#include "data/CardFilter.h"
#include "data/DateRange.h"
#include "data/JournalFilter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace data {
class CellarTables;
}
namespace db {
class Table;
}
namespace report {
class Report;
}

namespace printout {

// One row of the print catalogue ("Stampe").
struct CatalogueEntry {
    int id = 0;
    QString name;         // translated menu caption, for messages
    QString templateFile; // "Tracciato"
    bool journal = false; // "Selezione" "G"; "C" is a card printout
    QString sorting;      // "Ordinamento": "*", "G" or the ID of a sort order
};

// One row of "Indici".
struct SortOrder {
    qint64 id = 0;
    QString name; // translated
    QString keys; // comma text
};

// A printout of the print catalogue prepared over the cellar's tables: the
// catalogue row and its sort orders read, the cards ordered, the template
// loaded and translated, and the rows narrowed (the cards by the selection,
// or the journal by its days, through filters of its own) while the report
// is prepared, then the filters put back. The print menu's run and the command line both prepare their
// printouts through it; what the selection is, and what becomes of the pages,
// is theirs.
//
// A catalogue row that cannot be printed as it stands (an unknown kind or sort
// setting, a sort order that does not exist or names no column of the cards)
// throws a message before anything is loaded or narrowed.
class CataloguePrintout {
public:
    // The catalogue tables are open while this lives.
    CataloguePrintout(data::CellarTables& cellar, report::Report& report);
    ~CataloguePrintout();
    CataloguePrintout(const CataloguePrintout&) = delete;
    CataloguePrintout& operator=(const CataloguePrintout&) = delete;

    // Every row of the catalogue, in the order of the print menu.
    QList<CatalogueEntry> entries();
    // Reads the row and the sort orders; throws when the row is missing or
    // cannot be printed.
    void choose(int catalogueId);
    const CatalogueEntry& entry() const { return m_entry; }
    // By ascending ID, as the sort box lists them.
    const QList<SortOrder>& sortOrders() const { return m_orders; }
    // The position of the order the row fixes, or nullopt when the user picks.
    std::optional<int> lockedSortPosition() const;
    // The journal's first and last days, in its stored order, unfiltered:
    // what a journal printout offers before the user narrows it.
    data::DateRange journalSpan() const;

    // Orders the cards for a card printout; a sort order whose keys the
    // cards cannot take throws, naming the order. The printout orders and
    // narrows a view of its own over the cellar's cards, so no window's
    // cards move or change order.
    void orderCards(const SortOrder& order);
    // The cards as the printout reads them.
    db::Table& cards();
    // Translates the report's title, loads the row's template from the data
    // directory and translates its texts.
    void loadTemplate();
    // What the printout narrows to, as confirmed: the cards of a card
    // printout, the days of a journal printout. Nothing set: every row.
    void selectCards(const data::CardSelection& selection) { m_cardFilter.setSelection(selection); }
    void selectJournalDays(const data::DateRange& days) { m_journalFilter.setDays(days); }

    // Runs `prepare` with the rows narrowed as the printout reads them, the
    // report given the tables and `selectionLine` as its [SELECTION]; puts
    // the filters back afterwards, in this order, whatever happens.
    void prepareNarrowed(const QString& selectionLine, const std::function<void()>& prepare);

private:
    void putFiltersBack();
    // After a card printout the card list keeps the printout's order.
    void leaveOrderOnCardList();

    data::CellarTables& m_cellar;
    report::Report& m_report;
    CatalogueEntry m_entry;
    QList<SortOrder> m_orders;
    data::CardFilter m_cardFilter{data::FilterMode::Selection};
    std::unique_ptr<db::Table> m_cards;
    data::JournalFilter m_journalFilter;
};

}
