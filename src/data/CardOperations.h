#pragma once
#include <QtGlobal>

namespace db {
class Table;
}

namespace data {

// Stores the card that `cards` is editing, dated `day` for the journal: a
// new card is one INSERT; a changed one is one UPDATE of the columns the
// edit changed, written only while the stored card still holds every value
// the edit read (the card window shows the whole card, so what is typed
// rests on all of it). A stock changed by the edit adds its correction to
// the journal in one transaction with the card, so the stock stays the
// journal's sum; without one, the card's statement commits by itself.
//
// Then the tables take what was written, without reading it again: the
// card's edit ends on the row stored (the card rules' after-post step runs
// on it) and the journal shows its correction. A card the edit did not
// change ends its edit with nothing written.
//
// When another terminal changed or deleted the card meanwhile, nothing is
// stored, the message says so and the card stays in editing with what was
// typed. Returns the card's ID.
qint64 storeCard(db::Table& cards, db::Table& journal, double day);

// Deletes the current card of `cards` (the table browsing): first the
// table's before-delete step (the question, or the refusal of a card with
// stock, as the card rules ask), then one DELETE that takes the card only
// while it still has no stock, so bottles another terminal loaded meanwhile
// are never lost with it. The table then leaves the row out. A card with
// stock by now, or one another terminal deleted, is refused with a message.
void deleteCard(db::Table& cards);

}
