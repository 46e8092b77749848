#pragma once
#include "data/JournalEntry.h"

#include <QString>
#include <QtGlobal>

namespace db {
class Database;
}

namespace data {

// A load or unload of bottles as the journal records it.
struct JournalMovement {
    QString cause;            // "C" a load, "S" an unload
    double day = 0;           // the day of the movement, without a time
    double quantity = 0;      // bottles in positive, out negative
    double purchasePrice = 0; // per bottle
    double salePrice = 0;     // per bottle
};

// What recording a movement found and wrote.
struct RecordedMovement {
    enum class Outcome { Recorded, ShortOfStock, CardGone };
    Outcome outcome = Outcome::Recorded;
    double stock = 0;     // after the movement; when short of stock, the stock found
    qint64 journalId = 0; // the journal row written
    JournalEntry entry;   // and what it holds, naming the card as stored
};

// Records `movement` against the card `cardId`, inside the caller's
// transaction, in two statements: the card's stock (an empty one counting as
// 0), last-movement date and prices updated as stored, then the journal row
// naming the card as the update found it. An unload of more bottles than the
// stock stored writes nothing and says so, with the stock found; so does a
// card that another terminal deleted.
RecordedMovement recordMovement(db::Database& database, qint64 cardId, const JournalMovement& movement);

}
