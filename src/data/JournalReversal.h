#pragma once
#include "data/JournalEntry.h"

#include <QtGlobal>

namespace db {
class Database;
}

namespace data {

// Corrects a movement without deleting it: writes the opposite movement (the
// other kind, the quantity negated, the same prices, dated `day`) and gives
// the card back its stock as it was before the movement, in one transaction.
// The reversal names the movement it reverses in "Storno" and the movement
// names its reversal in "Stornato", so a movement is reversed at most once
// and a reversal is never reversed itself; both rows stay in the journal.
//
// A journal row keeps the card's code, name and vintage, not the card itself:
// the card is the one card with all three equal. The card's prices and
// last-movement date stay as they are.
//
// Throws the reason, with nothing stored, when the movement is gone, is a
// reversal or reversed already, no single card matches it, or the stock
// would fall below zero (bottles loaded by mistake and since unloaded).
// Returns the reversal's ID.
qint64 reverseMovement(db::Database& database, qint64 movementId, double day);

// What reversing a movement wrote.
struct WrittenReversal {
    qint64 reversalId = 0;
    JournalEntry reversal; // the row written
    qint64 cardId = 0;
    double stock = 0; // the card's stock after
};

// The writing of reverseMovement inside the caller's transaction, in five
// statements (the movement read under its lock, its card found, the
// reversal written, the movement marked, the stock corrected), telling no
// table: the caller hands the tables what was written.
WrittenReversal writeReversal(db::Database& database, qint64 movementId, double day);

}
