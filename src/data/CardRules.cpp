/*
 * Works out the default markup and selling price of a card, and fills its calculated fields.
 */
#include "data/CardRules.h"

#include "core/Clock.h"

namespace data {

double defaultSellingPrice(double purchase, double markup) { return purchase * markup; }

void CardRules::newRecord(db::Table& cards, db::Table& settings) const
{
    const double markup = settings.isOpen() ? settings.field(QStringLiteral("Ricarico")).asFloat() : 0.0;
    cards.field(QStringLiteral("Ricarico")).setAsFloat(markup);
}

void CardRules::calcFields(db::Table& cards)
{
    // The validity test makes the first call read the clock even if its pass number is 0.
    if (m_nowPass != cards.calcPass() || !m_now.isValid()) {
        m_now = Clock::current().now();
        m_nowPass = cards.calcPass();
    }
    m_calculated.fill(cards, m_now);
}

}
