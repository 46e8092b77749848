#include "data/CardRules.h"

#include "core/Clock.h"

namespace data {

namespace {

template <class Value>
Value read(const std::function<Value()>& input)
{
    return input ? input() : Value();
}

}

double defaultSellingPrice(double purchase, double markup) { return purchase * markup; }

void CardRules::newRecord(db::Table& cards, db::Table& settings) const
{
    const double markup = settings.isOpen() ? settings.field(QStringLiteral("Ricarico")).asFloat() : 0.0;
    cards.field(QStringLiteral("Ricarico")).setAsFloat(markup);
}

void CardRules::calcFields(db::Table& cards)
{
    if (m_nowPass != cards.calcPass() || !m_now.isValid()) {
        m_now = Clock::current().now();
        m_nowPass = cards.calcPass();
    }
    m_calculated.fill(cards, m_now);
}

QString CardRules::searchText() const
{
    return read(filterMode == FilterMode::CardSearch ? inputs.cardSearchText : inputs.movementSearchText);
}

bool CardRules::filterCard(db::Table& cards)
{
    switch (filterMode) {
    case FilterMode::CardSearch:
    case FilterMode::MovementSearch: m_search.setText(searchText()); return m_search.matchesCard(cards);
    case FilterMode::Selection:
        if (!inputs.cardSelection)
            return true;
        return m_selection.accepts(inputs.cardSelection(), cards);
    case FilterMode::None: break;
    }
    return true;
}

db::Table::FilterScope CardRules::cardFilterScope()
{
    using Scope = db::Table::FilterScope;
    const FilterMode last = m_lastScopeMode;
    m_lastScopeMode = filterMode;
    if (filterMode != FilterMode::CardSearch && filterMode != FilterMode::MovementSearch)
        return Scope::Unknown;
    const QString text = searchText();
    if (text.isEmpty())
        return Scope::EveryRow;
    return filterMode == last && m_search.narrowsTo(text) ? Scope::WithinLastPass : Scope::Unknown;
}

bool CardRules::filterJournal(db::Table& journal) const
{
    if (!inputs.journalDays)
        return true;
    return inputs.journalDays().contains(journal.field(QStringLiteral("Data")).asDateTime());
}

}
