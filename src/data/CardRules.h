#pragma once
#include "data/CardSelection.h"
#include "data/CardValues.h"
#include "data/DateRange.h"
#include "data/TextSearch.h"
#include "db/Table.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace data {

// The selling price of a card confirmed without one: its purchase price ×
// its markup, the markup being a factor.
double defaultSellingPrice(double purchase, double markup);

// Which test the card filter applies while the card table is filtered.
enum class FilterMode {
    None,           // every card
    CardSearch,     // the wine-card window's search text
    MovementSearch, // the load and unload window's description search
    Selection,      // the criteria of the selection window, for a card printout
};

// Where the filters read what the user asked for. The windows fill these in
// with functions that read their controls, so every row is judged on the
// values as they stand at that moment (a search text as typed so far). An
// input nobody provides reads as an empty control; a selection nobody
// provides lets every row through.
struct FilterInputs {
    std::function<QString()> cardSearchText;
    std::function<QString()> movementSearchText;
    std::function<CardSelection()> cardSelection;
    std::function<DateRange()> journalDays;
};

// The rules of the card and journal tables that need no window: the default
// markup of a new card, the calculated fields, the record filters of the
// cards (by filter mode) and of the journal (by the chosen days).
class CardRules {
public:
    FilterMode filterMode = FilterMode::None;
    FilterInputs inputs;

    // A new card takes the markup of the settings row (0 when it is not open).
    void newRecord(db::Table& cards, db::Table& settings) const;
    void calcFields(db::Table& cards);
    bool filterCard(db::Table& cards);
    // What the card search is known to accept: every card for an empty
    // search text, only cards of the last pass for the same mode's search
    // text made longer.
    db::Table::FilterScope cardFilterScope();
    bool filterJournal(db::Table& journal) const;

private:
    QString searchText() const;

    // Column positions and the folded search text, worked out once instead
    // of for every row the filters judge.
    TextSearch m_search;
    CardSelectionFilter m_selection;
    CardCalculatedFields m_calculated;
    // The time is asked once per pass over the cards, not once per card.
    QDateTime m_now;
    quint64 m_nowPass = 0;
    FilterMode m_lastScopeMode = FilterMode::None;
};

}
