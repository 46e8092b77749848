#include "movements/StockMovement.h"

#include "core/Errors.h"
#include "data/CardMovement.h"
#include "db/Database.h"
#include "db/StaleRow.h"
#include "db/Table.h"

#include <QLocale>
#include <cmath>

namespace {

// A number of bottles as the user reads it: whole numbers without decimals.
QString bottles(double count) { return QLocale().toString(count, 'f', count == std::floor(count) ? 0 : 2); }

}

double StockMovement::stockAfter(double stockBefore) const { return stockBefore + journalQuantity(); }

UserText StockMovement::shortfall(double stock) const
{
    return UserText::joined("%1 %2",
                            {UserText("[ERR_INSUFFICIENTI]", "There are not enough bottles in stock for this unload."),
                             UserText("[ERR_INSUFFICIENTI_GIACENZA]", "Bottles in stock: %1; to unload: %2.",
                                      {bottles(stock), bottles(quantity)})});
}

void StockMovement::record(db::Table& cards, db::Table& journal) const
{
    // A change typed into the card is stored first, as leaving it would.
    cards.checkBrowseMode();
    const qint64 cardId = cards.field("ID").asInteger();
    // Declared before the writes, so that a failure rolls back after both
    // tables have taken the rows: they then re-read what the database holds.
    db::Transaction transaction(cards.database());
    const data::RecordedMovement done = data::recordMovement(
        cards.database(), cardId,
        {kind == Kind::Load ? QStringLiteral("C") : QStringLiteral("S"), day, journalQuantity(), purchasePrice,
         salePrice});
    switch (done.outcome) {
    case data::RecordedMovement::Outcome::ShortOfStock: throw AppError(shortfall(done.stock));
    case data::RecordedMovement::Outcome::CardGone: throw AppError(db::staleRowRefusal(false));
    case data::RecordedMovement::Outcome::Recorded: break;
    }
    // The tables take what was written, inside the transaction as their own
    // posts would, without reading any row again.
    cards.takeWrittenRow(cardId, {{QStringLiteral("Quantita"), done.stock},
                                  {QStringLiteral("Ultimo_carico"), day},
                                  {QStringLiteral("Prezzo_Acq"), purchasePrice},
                                  {QStringLiteral("Prezzo_Ven"), salePrice}});
    journal.takeNewRow(done.journalId, done.entry.heldValues());
    transaction.commit();
}
