#pragma once
#include "data/CardValues.h"
#include "db/Table.h"

#include <QDateTime>

namespace data {

// The selling price of a card confirmed without one: its purchase price ×
// its markup, the markup being a factor.
double defaultSellingPrice(double purchase, double markup);

// The rules of the card table that need no window: the default markup of a
// new card and the calculated fields. (Each user of the cards' filter holds
// a CardFilter of its own.)
class CardRules {
public:
    // A new card takes the markup of the settings row (0 when it is not open).
    void newRecord(db::Table& cards, db::Table& settings) const;
    void calcFields(db::Table& cards);

private:
    CardCalculatedFields m_calculated;
    // The time is asked once per pass over the cards, not once per card.
    QDateTime m_now;
    quint64 m_nowPass = 0;
};

}
