#pragma once
#include <QtGlobal>

namespace db {
class Table;
}

// Reverses the movement `movementId` of the journal (see
// data::reverseMovement) in one transaction of the tables' database, dated
// `day`, then hands both tables what was written, as a movement does: the
// card's stock, the movement's mark and the reversal's row, without reading
// any row again. On a refusal nothing is stored and the reason goes on to
// the caller. Returns the reversal's ID.
qint64 reverseMovement(db::Table& cards, db::Table& journal, qint64 movementId, double day);
