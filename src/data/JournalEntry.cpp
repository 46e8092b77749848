/*
 * Records stock movements as rows of the table Giornale. A JournalEntry holds the values,
 * heldValues() pairs them with their columns, and JournalWriter turns the pairs into an INSERT.
 * For an edited card, journalStockChange() compares the stored quantity with the one in the field
 * and appends the difference, so it has to run while the two still differ, before the edit is
 * stored.
 */
#include "data/JournalEntry.h"

#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Engine.h"
#include "db/Statement.h"
#include "db/Table.h"

#include <utility>

namespace data {

// The quantity keeps its sign: from 12 to 9 gives -3 and an Unload, from 9 to 12 gives 3 and a
// Load. Names and prices are copied from the card, so the entry does not follow later changes to
// it.
JournalEntry JournalEntry::adjustmentOf(db::Table& cards, double before, double after, double day)
{
    JournalEntry entry;
    entry.quantity = after - before;
    entry.kind = entry.quantity >= 0 ? Kind::Load : Kind::Unload;
    entry.day = day;
    entry.code = cards.field(QStringLiteral("Codice")).asString();
    entry.name = cards.field(QStringLiteral("Descrizione")).asString();
    entry.vintage = cards.field(QStringLiteral("Anno")).asString();
    entry.purchasePrice = cards.field(QStringLiteral("Prezzo_Acq")).asFloat();
    entry.salePrice = cards.field(QStringLiteral("Prezzo_Ven")).asFloat();
    entry.adjustment = true;
    return entry;
}

namespace {

// A code, name or vintage the card lacks is stored lacking, as on the card.
QVariant orNull(const QString& text) { return text.isNull() ? QVariant() : QVariant(text); }

QString causeOf(JournalEntry::Kind kind)
{
    return kind == JournalEntry::Kind::Load ? QStringLiteral("C") : QStringLiteral("S");
}

}

// JournalWriter builds its statement from the first entry's pairs and binds later ones by
// position, so the columns and their order must be the same for every entry. That is why an absent
// value is given as null and not left out.
QList<QPair<QString, QVariant>> JournalEntry::heldValues() const
{
    return {{QStringLiteral("Causale"), causeOf(kind)},
            {QStringLiteral("Data"), db::dayOnly(day)},
            {QStringLiteral("Codice"), orNull(code)},
            {QStringLiteral("Descrizione"), orNull(name)},
            {QStringLiteral("Anno"), orNull(vintage)},
            {QStringLiteral("Quantita"), quantity},
            {QStringLiteral("Prezzo_acq"), purchasePrice},
            {QStringLiteral("Prezzo_ven"), salePrice},
            {QStringLiteral("Storno"), reverses != 0 ? QVariant(reverses) : QVariant()},
            {QStringLiteral("Rettifica"), adjustment ? QVariant(1) : QVariant()}};
}

JournalWriter::JournalWriter(db::Database& database) : m_database(database) {}

JournalWriter::~JournalWriter() = default;

// Stores the row without noting the write to the database object; append() adds that.
qint64 JournalWriter::write(const JournalEntry& entry)
{
    const QList<QPair<QString, QVariant>> row = entry.heldValues();
    if (!m_insert) {
        QStringList columns, marks;
        for (const auto& [column, value] : row) {
            columns << u'"' + column + u'"';
            marks << QStringLiteral("?");
        }
        // Prepared once and kept, so a run of entries costs a single preparation.
        m_insert = std::make_unique<db::Statement>(
            m_database, QStringLiteral("INSERT INTO \"Giornale\" (%1) VALUES (%2)")
                                .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))
                            + m_database.engine().insertedIdClause(QStringLiteral("\"ID\"")));
    }
    db::Statement& st = *m_insert;
    // An earlier call that threw in exec() did not reach its own reset, so the statement is made
    // ready here as well.
    st.reset();
    int index = 1;
    for (const auto& [column, value] : row)
        // The day as the program stores dates; the rest as held.
        st.bind(index++, column == QLatin1String("Data") ? QVariant(db::daysToStored(value.toDouble())) : value);
    st.exec();
    // Read before the reset below, while the statement still stands on its result.
    const qint64 id = st.insertedId();
    st.reset();
    return id;
}

qint64 JournalWriter::append(const JournalEntry& entry)
{
    const qint64 id = write(entry);
    m_database.noteWrite(QStringLiteral("Giornale"));
    return id;
}

namespace {

// A card being inserted has no stored quantity and counts from 0, so a new card with 6 yields a
// load of 6.
std::pair<double, double> stockBeforeAndAfter(db::Table& cards)
{
    const QString stock = QStringLiteral("Quantita");
    return {cards.state() == db::TableState::Insert ? 0.0 : cards.storedValue(stock).toDouble(),
            cards.field(stock).asFloat()};
}

}

// Compares exactly, with no tolerance, just as stockCorrection() does, so the two agree on whether
// an entry is due.
bool stockChanges(db::Table& cards)
{
    const auto [before, after] = stockBeforeAndAfter(cards);
    return before != after;
}

std::optional<JournalEntry> stockCorrection(db::Table& cards, double day)
{
    const auto [before, after] = stockBeforeAndAfter(cards);
    if (after == before)
        return std::nullopt;
    return JournalEntry::adjustmentOf(cards, before, after, day);
}

void journalStockChange(db::Table& cards, double day)
{
    // The writer lives for this one row, so its prepared statement is not reused; a caller with
    // many entries does better to keep one JournalWriter.
    if (const std::optional<JournalEntry> correction = stockCorrection(cards, day))
        JournalWriter(cards.database()).append(*correction);
}

}
