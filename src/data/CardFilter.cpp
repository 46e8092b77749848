/*
 * Narrows a card table to the rows one filter lets through: attachTo() hands the table accepts()
 * as row test and scope() as hint of what a pass must read; both capture this, so the filter must
 * outlive the attachment.
 */
#include "data/CardFilter.h"

#include <utility>

namespace data {

void CardFilter::attachTo(db::Table& cards)
{
    m_lastPassText.reset();
    cards.setRecordFilter([this](db::Table& t) { return accepts(t); });
    cards.setFilterScope([this] { return scope(); });
}

void CardFilter::detachFrom(db::Table& cards)
{
    cards.setRecordFilter({});
    cards.setFilterScope({});
}

bool CardFilter::accepts(db::Table& cards)
{
    switch (m_mode) {
    case FilterMode::CardSearch:
    case FilterMode::MovementSearch: return m_search.matchesCard(cards);
    case FilterMode::Selection: return m_selectionColumns.accepts(m_selection, cards);
    case FilterMode::None: break;
    }
    return true;
}

db::Table::FilterScope CardFilter::scope()
{
    using Scope = db::Table::FilterScope;
    if (m_mode != FilterMode::CardSearch && m_mode != FilterMode::MovementSearch)
        return Scope::Unknown;
    // Replaced on each search pass, even for an empty text. After "bar", "baro" contains it, so
    // the last pass is enough.
    const std::optional<QString> last = std::exchange(m_lastPassText, m_search.text());
    if (m_search.isEmpty())
        return Scope::EveryRow;
    return last && foldAscii(m_search.text()).contains(foldAscii(*last)) ? Scope::WithinLastPass : Scope::Unknown;
}

}
