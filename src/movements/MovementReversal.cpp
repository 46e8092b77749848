#include "movements/MovementReversal.h"

#include "data/JournalReversal.h"
#include "db/Database.h"
#include "db/Table.h"

qint64 reverseMovement(db::Table& cards, db::Table& journal, qint64 movementId, double day)
{
    // Declared before the writes, so that a failure rolls back after both
    // tables have taken the rows: they then re-read what the database holds.
    db::Transaction transaction(cards.database());
    const data::WrittenReversal done = data::writeReversal(cards.database(), movementId, day);
    cards.takeWrittenRow(done.cardId, {{QStringLiteral("Quantita"), done.stock}});
    journal.takeWrittenRow(movementId, {{QStringLiteral("Stornato"), done.reversalId}});
    journal.takeNewRow(done.reversalId, done.reversal.heldValues());
    transaction.commit();
    return done.reversalId;
}
