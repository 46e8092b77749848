#include "movements/StockMovement.h"

#include "db/Database.h"
#include "db/Table.h"

double StockMovement::stockAfter(double stockBefore) const { return stockBefore + journalQuantity(); }

void StockMovement::record(db::Table& cards, db::Table& journal) const
{
    // Declared before the writes, so that it rolls back only after both tables
    // have left their edits: they then re-read what the database holds.
    db::Transaction transaction(cards.database());
    try {
        journal.append();
        journal.field("Causale").setAsString(kind == Kind::Load ? QStringLiteral("C") : QStringLiteral("S"));
        journal.field("Data").setAsDateTime(day);
        journal.field("Codice").setAsString(cards.field("Codice").asString());
        journal.field("Descrizione").setAsString(cards.field("Descrizione").asString());
        journal.field("Anno").setAsString(cards.field("Anno").asString());
        journal.field("Quantita").setAsFloat(journalQuantity());
        journal.field("Prezzo_acq").setAsFloat(purchasePrice);
        journal.field("Prezzo_ven").setAsFloat(salePrice);
        journal.post();

        cards.edit();
        cards.field("Quantita").setAsFloat(stockAfter(cards.field("Quantita").asFloat()));
        cards.field("Ultimo_carico").setAsDateTime(day);
        cards.field("Prezzo_Acq").setAsFloat(purchasePrice);
        cards.field("Prezzo_Ven").setAsFloat(salePrice);
        cards.post();
    } catch (...) {
        journal.cancel();
        cards.cancel();
        throw;
    }
    transaction.commit();
}
