#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <memory>
#include <optional>

namespace db {
class Database;
class Statement;
class Table;
}

namespace data {

// One row of the movement journal as the program writes it. A row keeps
// copies of the card's code, name and vintage, not the card itself.
struct JournalEntry {
    enum class Kind { Load, Unload }; // "C" and "S"

    Kind kind = Kind::Load;
    double day = 0; // without a time
    QString code, name, vintage;
    double quantity = 0; // bottles in positive, out negative
    double purchasePrice = 0, salePrice = 0;
    // A correction of the stock (typed on a card, an import's opening
    // stock, a stocktake's difference), not a purchase or a sale.
    bool adjustment = false;
    qint64 reverses = 0; // the movement this one reverses, or 0

    // The correction that takes the stock of the card that `cards` is
    // editing or has just read from `before` to `after`: a load when it
    // rises, an unload when it falls, at the card's prices.
    static JournalEntry adjustmentOf(db::Table& cards, double before, double after, double day);

    // The row's stored columns as a table over the journal holds them once
    // it is written, for handing it the row without reading it again.
    QList<QPair<QString, QVariant>> heldValues() const;
};

// The one writer of journal rows: every path that moves stock (a movement,
// a reversal, a correction typed on a card, an import's opening stock, a
// stocktake) stores its row through it, with the same columns, marks and
// stored dates. One statement prepared once, so an import or a stocktake
// writes thousands as cheaply as one. Inside the caller's transaction.
class JournalWriter {
public:
    explicit JournalWriter(db::Database& database);
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Inserts the row and returns its ID; the caller hands the row to the
    // tables over the journal itself.
    qint64 write(const JournalEntry& entry);
    // Inserts the row, tells the tables over the journal, returns its ID.
    qint64 append(const JournalEntry& entry);

private:
    db::Database& m_database;
    std::unique_ptr<db::Statement> m_insert;
};

// Whether the card being posted changes its stock: the one it was read
// with (none for a new card) and the one being stored differ.
bool stockChanges(db::Table& cards);
// The correction of a card whose stock the user changed, dated `day`: the
// difference between those two; none when they are equal.
std::optional<JournalEntry> stockCorrection(db::Table& cards, double day);
// Writes that correction in the card's own post.
void journalStockChange(db::Table& cards, double day);

}
