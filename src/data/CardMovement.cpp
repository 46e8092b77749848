/*
 * Records a load or unload by updating the card and then writing the journal row, in a transaction
 * the caller must hold: nothing here begins or commits one. The update hands back the card's new
 * stock and its naming, which fill the journal entry without another read. A refused update
 * returns before the journal is touched.
 */
#include "data/CardMovement.h"

#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Statement.h"

namespace data {

RecordedMovement recordMovement(db::Database& database, qint64 cardId, const JournalMovement& movement)
{
    RecordedMovement done;
    const QString day = db::daysToStored(movement.day);
    {
        // The update locks the card and checks the stock in one step, so no
        // other terminal can take the bottles between the check and the write.
        const bool unload = movement.quantity < 0;
        db::Statement card(
            database, QStringLiteral("UPDATE \"Schede\" SET \"Quantita\" = COALESCE(\"Quantita\", 0) + ?, "
                                     "\"Ultimo_carico\" = ?, \"Prezzo_Acq\" = ?, \"Prezzo_Ven\" = ? WHERE \"ID\" = ?")
                          + (unload ? QStringLiteral(" AND COALESCE(\"Quantita\", 0) >= ?") : QString())
                          + QStringLiteral(" RETURNING \"Quantita\", \"Codice\", \"Descrizione\", \"Anno\""));
        QVariantList values{movement.quantity, day, movement.purchasePrice, movement.salePrice, cardId};
        // The bound of the stock check, as a positive count: a movement of -6 binds 6, so a stock
        // of 4 matches no row, while a stock of 6 goes down to 0.
        if (unload)
            values << -movement.quantity;
        card.bindAll(values);
        // A row comes back only when the update took place, so its stock already includes the
        // movement.
        if (card.step()) {
            done.stock = card.real(0);
            done.entry.code = card.text(1);
            done.entry.name = card.text(2);
            done.entry.vintage = card.text(3);
            card.exec(); // to the end, so that the update is complete
        } else {
            // Only on a refusal: what stopped it.
            db::Statement stock(database, QStringLiteral("SELECT COALESCE(\"Quantita\", 0) FROM \"Schede\" "
                                                         "WHERE \"ID\" = ?"));
            stock.bindAll({cardId});
            // A load carries no stock check, so for it a missing row can only mean that the card
            // is gone.
            done.outcome = stock.step() ? RecordedMovement::Outcome::ShortOfStock : RecordedMovement::Outcome::CardGone;
            done.stock = done.outcome == RecordedMovement::Outcome::ShortOfStock ? stock.real(0) : 0;
            return done;
        }
    }
    JournalEntry& entry = done.entry;
    // The kind follows the cause, while the stock check above follows the sign of the quantity, so
    // the caller must pass the two in agreement.
    entry.kind = movement.cause == QLatin1String("C") ? JournalEntry::Kind::Load : JournalEntry::Kind::Unload;
    entry.day = movement.day;
    entry.quantity = movement.quantity;
    entry.purchasePrice = movement.purchasePrice;
    entry.salePrice = movement.salePrice;
    done.journalId = JournalWriter(database).write(entry);
    return done;
}

}
