#pragma once
#include "core/UserText.h"

namespace db {
class Table;
}

// One load or unload of bottles against the current card of the card table:
// a row appended to the journal and the card's stock, prices and last-movement
// date updated, stored together or not at all.
struct StockMovement {
    enum class Kind { Load, Unload };

    Kind kind = Kind::Load;
    double quantity = 0;      // as typed: an unload takes it off the stock
    double purchasePrice = 0; // per bottle
    double salePrice = 0;     // per bottle
    double day = 0;           // the day of the movement, without a time

    // The stock after the movement, from the card's stock before it (an empty
    // stock counts as 0).
    double stockAfter(double stockBefore) const;
    // What the journal row's quantity records: bottles in are positive, out negative.
    double journalQuantity() const { return kind == Kind::Load ? quantity : -quantity; }

    // Why this unload cannot come out of a stock of `stock` bottles.
    UserText shortfall(double stock) const;

    // Reads the card afresh under its lock, writes the journal row from it,
    // then updates the card through the card table (so the card rules run),
    // in one transaction of the tables' database. An unload of more than the
    // stock so read is refused with the shortfall: another terminal may have
    // taken the bottles since the caller looked. On a failure nothing is
    // stored, both tables are left browsing and the error goes on to the
    // caller. Needs a current card.
    void record(db::Table& cards, db::Table& journal) const;
};
