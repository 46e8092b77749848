#pragma once
#include "data/CardSelection.h"
#include "data/TextSearch.h"
#include "db/Table.h"

#include <QString>
#include <optional>

namespace data {

// Which test the cards are judged by while the card table is filtered: the
// mode of the filter attached to it, or none.
enum class FilterMode {
    None,           // no filter attached: every card
    CardSearch,     // the wine-card window's search text
    MovementSearch, // the load and unload window's description search
    Selection,      // the criteria of the selection window, for a card printout
};

// The card filter of one of its users: the wine-card window, the load and
// unload window and the card printouts each hold their own. It keeps what it
// judges by as values, which its user sets whenever they change; it reads
// no window. A filter nobody has set anything on lets every card through.
class CardFilter {
public:
    explicit CardFilter(FilterMode mode) : m_mode(mode) {}
    CardFilter(const CardFilter&) = delete;
    CardFilter& operator=(const CardFilter&) = delete;

    FilterMode mode() const { return m_mode; }

    // The search modes' text as typed so far. A change is judged by at the
    // table's next pass, which the user starts when it wants the list
    // narrowed.
    void setSearchText(const QString& text) { m_search.setText(text); }
    QString searchText() const { return m_search.text(); }
    // The selection mode's criteria.
    void setSelection(const CardSelection& selection) { m_selection = selection; }
    const CardSelection& selection() const { return m_selection; }

    // Makes this the record filter of `cards`, with the scope that spares a
    // pass reading what it need not. Whatever the table showed before was
    // judged by another filter, so no pass is taken as this one's last.
    void attachTo(db::Table& cards);
    // Takes whichever filter is attached off `cards`: every card passes.
    static void detachFrom(db::Table& cards);

    // Whether the row `cards` is reading or showing passes.
    bool accepts(db::Table& cards);
    // Asked before each filtered pass: every card for an empty search text,
    // only cards of this filter's last pass for its last text made longer.
    db::Table::FilterScope scope();

private:
    FilterMode m_mode;
    TextSearch m_search;
    CardSelection m_selection;
    CardSelectionFilter m_selectionColumns;
    // The search text of the last pass, since this filter was attached.
    std::optional<QString> m_lastPassText;
};

}
