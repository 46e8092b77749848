#include "movements/StockMovement.h"

#include "core/Errors.h"
#include "db/Database.h"
#include "db/Table.h"

#include <QLocale>
#include <cmath>
#include <utility>

namespace {

// A number of bottles as the user reads it: whole numbers without decimals.
QString bottles(double count) { return QLocale().toString(count, 'f', count == std::floor(count) ? 0 : 2); }

// The table's posting event held back while this lives.
class PostingEventHeld {
public:
    explicit PostingEventHeld(db::Table& table) : m_table(table), m_event(std::exchange(table.onPosting, {})) {}
    ~PostingEventHeld() { m_table.onPosting = std::move(m_event); }
    PostingEventHeld(const PostingEventHeld&) = delete;
    PostingEventHeld& operator=(const PostingEventHeld&) = delete;

private:
    db::Table& m_table;
    db::Table::PostingStep m_event;
};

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
    // Declared before the writes, so that it rolls back only after both tables
    // have left their edits: they then re-read what the database holds.
    db::Transaction transaction(cards.database());
    try {
        // The card first: inside the transaction it is read as stored and
        // stays so until the end, so the journal row names it as it is.
        cards.edit();
        const double stock = cards.field("Quantita").asFloat();
        if (kind == Kind::Unload && quantity > stock)
            throw AppError(shortfall(stock));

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

        cards.field("Quantita").setAsFloat(stockAfter(stock));
        cards.field("Ultimo_carico").setAsDateTime(day);
        cards.field("Prezzo_Acq").setAsFloat(purchasePrice);
        cards.field("Prezzo_Ven").setAsFloat(salePrice);
        // The journal row just written records the change of stock: the
        // card's own correction of typed stock is not for this post.
        const PostingEventHeld held(cards);
        cards.post();
    } catch (...) {
        journal.cancel();
        cards.cancel();
        throw;
    }
    transaction.commit();
}
