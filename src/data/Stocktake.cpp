/*
 * Keeps one stock count in the database: a row in "Inventari" for the count itself and one in
 * "Conteggi" for each card listed or unknown code scanned. m_id ties the object to that row and is
 * 0 when no count is open; load() and start() set it, post() and abandon() clear it, and the other
 * methods refuse to run without it. Counting stores the number found together with the stock of
 * that moment. post() then adds only the difference to the card's present stock and records it in
 * the journal.
 */
#include "data/Stocktake.h"

#include "core/Errors.h"
#include "data/JournalEntry.h"
#include "db/Collation.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Engine.h"
#include "db/Query.h"
#include "db/Statement.h"

#include <algorithm>

namespace data {

namespace {

const QString kCards = QStringLiteral("Schede");
const QString kJournal = QStringLiteral("Giornale");

}

bool Stocktake::load()
{
    db::Query count(m_database);
    count.setSql(QStringLiteral("SELECT \"ID\", \"Data\", \"Descrizione\", \"Mostra_attesa\" FROM \"Inventari\" "
                                "ORDER BY \"ID\""));
    count.open();
    // With no row only m_id is reset. The day, the description and the flag keep what they held,
    // so callers go by the result or by isOpen().
    if (count.rowCount() == 0) {
        m_id = 0;
        return false;
    }
    m_id = count.value(0, 0).toLongLong();
    m_day = db::storedToDays(count.value(0, 1));
    m_description = count.text(0, 2);
    m_showExpected = count.value(0, 3).toInt() != 0;
    return true;
}

void Stocktake::requireOpen() const
{
    if (m_id == 0)
        throw AppError(UserText("[INV_ERR_NESSUNO]", "No stocktake is in progress."));
}

int Stocktake::start(const StocktakeCards& cards, double day, const QString& description, bool showExpected)
{
    db::Transaction transaction(m_database);
    // Asks the database rather than m_id, so a count begun through another object is noticed too.
    // When one is found, load() has already made it this object's count before the refusal is
    // thrown.
    if (load())
        throw AppError(UserText("[INV_ERR_APERTO]",
                                "A stocktake is in progress already: post it or abandon it before starting another."));
    db::Statement insert(m_database, QStringLiteral("INSERT INTO \"Inventari\" (\"Data\", \"Descrizione\", "
                                                    "\"Mostra_attesa\") VALUES (?, ?, ?)")
                                         + m_database.engine().insertedIdClause(QStringLiteral("\"ID\"")));
    insert.bindAll({db::daysToStored(db::dayOnly(day)), description.left(250), showExpected ? 1 : 0});
    insert.exec();
    const qint64 id = insert.insertedId();

    // The order of the values must follow the question marks of the INSERT below: the count's id
    // in the SELECT list, then those of the selection, then the two of the position prefix.
    QVariantList values{id};
    QString condition = cards.selection.sqlCondition(values);
    if (!cards.positionPrefix.isEmpty()) {
        // Letters of either case, as the positions are written on the shelves.
        condition += QStringLiteral(" AND upper(substr(coalesce(\"Collocazione\", ''), 1, ?)) = upper(?)");
        // The length is bound before the text. With the prefix "A1" a position "a12" is cut to
        // "a1" and matches; a card without a position is read as '' and does not.
        values << int(cards.positionPrefix.size()) << cards.positionPrefix;
    }
    // The code is copied into the line so that a card deleted later can still be named; lines()
    // falls back on this copy.
    const int listed = m_database.execute(
        QStringLiteral("INSERT INTO \"Conteggi\" (\"Inventario\", \"Scheda\", \"Codice\", \"Giacenza\") "
                       "SELECT CAST(? AS integer), \"ID\", \"Codice\", coalesce(\"Quantita\", 0) FROM \"Schede\" "
                       "WHERE %1")
            .arg(condition),
        values);
    transaction.commit();
    // Set only after the commit, so that a failed insert cannot leave the object pointing at a
    // count that was never stored.
    m_id = id;
    m_day = db::dayOnly(day);
    m_description = description.left(250);
    m_showExpected = showExpected;
    return listed;
}

std::vector<StocktakeLine> Stocktake::lines() const
{
    requireOpen();
    db::Query rows(m_database);
    // The LEFT JOIN keeps the lines whose card is missing. The card's own ID is read as the last
    // column because a null there is what tells a deleted card from a present one.
    rows.setSql(
        QStringLiteral("SELECT c.\"ID\", c.\"Scheda\", coalesce(s.\"Codice\", c.\"Codice\"), s.\"Descrizione\", "
                       "s.\"Anno\", s.\"Collocazione\", s.\"Quantita\", c.\"Contato\", c.\"Giacenza\", "
                       "s.\"Prezzo_Acq\", s.\"ID\" FROM \"Conteggi\" c LEFT JOIN \"Schede\" s "
                       "ON s.\"ID\" = c.\"Scheda\" WHERE c.\"Inventario\" = ?"),
        {m_id});
    rows.open();
    std::vector<StocktakeLine> lines;
    lines.reserve(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r) {
        StocktakeLine line;
        line.id = rows.value(r, 0).toLongLong();
        line.card = rows.value(r, 1).toLongLong();
        line.code = rows.text(r, 2);
        line.name = rows.text(r, 3);
        line.vintage = rows.text(r, 4);
        line.position = rows.text(r, 5);
        line.stock = rows.value(r, 6).toDouble();
        // NULL means not counted yet, which differs from a count of 0: the latter says that no
        // bottle was found and takes the whole stock off.
        if (!rows.value(r, 7).isNull())
            line.counted = rows.value(r, 7).toDouble();
        line.countedAgainst = rows.value(r, 8).toDouble();
        line.purchasePrice = rows.value(r, 9).toDouble();
        // A scanned code without a card has a null "Scheda", read as 0, and so is not taken for a
        // deleted card.
        line.gone = line.card != 0 && rows.value(r, 10).isNull();
        lines.push_back(std::move(line));
    }
    // The cards in the order of the shelves, the codes no card has last.
    std::sort(lines.begin(), lines.end(), [](const StocktakeLine& a, const StocktakeLine& b) {
        if ((a.card == 0) != (b.card == 0))
            return b.card == 0;
        if (const int c = db::compareText(a.position, b.position); c != 0)
            return c < 0;
        if (const int c = db::compareText(a.name, b.name); c != 0)
            return c < 0;
        if (const int c = db::compareText(a.code, b.code); c != 0)
            return c < 0;
        // The id settles the remaining ties, so the order is the same at each reading and
        // countScan() picks the same line when cards share a code.
        return a.id < b.id;
    });
    return lines;
}

void Stocktake::setCount(qint64 line, std::optional<double> counted)
{
    // An empty `counted` is stored as NULL and makes the line uncounted again. The UPDATE asks for
    // both the line and the count, so an id from elsewhere changes nothing.
    requireOpen();
    // The stock the count is held against is the card's now: what was
    // moved before this count was on the shelf or gone already.
    m_database.execute(
        QStringLiteral("UPDATE \"Conteggi\" SET \"Contato\" = ?, \"Giacenza\" = "
                       "(SELECT coalesce(\"Quantita\", 0) FROM \"Schede\" "
                       "WHERE \"ID\" = \"Conteggi\".\"Scheda\") WHERE \"ID\" = ? AND \"Inventario\" = ?"),
        {counted ? QVariant(*counted) : QVariant(), line, m_id});
}

qint64 Stocktake::countScan(const QString& code)
{
    requireOpen();
    db::Transaction transaction(m_database);
    std::optional<qint64> line;
    // Only the id is taken out of the loop, because the vector it runs over is a temporary that
    // ends with it. Deleted cards are passed over, and their code is then counted on a line apart.
    for (const StocktakeLine& l : lines())
        if (l.card != 0 && !l.gone && l.code == code) {
            line = l.id;
            break;
        }
    if (line) {
        // coalesce() makes the first scan give 1; NULL + 1 would stay NULL and the line would
        // never count as counted.
        m_database.execute(QStringLiteral("UPDATE \"Conteggi\" SET \"Contato\" = coalesce(\"Contato\", 0) + 1, "
                                          "\"Giacenza\" = (SELECT coalesce(\"Quantita\", 0) FROM \"Schede\" "
                                          "WHERE \"ID\" = \"Conteggi\".\"Scheda\") WHERE \"ID\" = ?"),
                           {*line});
    } else {
        // The code is cut to 13 characters here as in the INSERT below. Searching with the full
        // text would miss the line of a longer code and add a new one at each scan.
        db::Query apart(m_database);
        apart.setSql(QStringLiteral("SELECT \"ID\" FROM \"Conteggi\" WHERE \"Inventario\" = ? AND \"Scheda\" IS NULL "
                                    "AND \"Codice\" = ?"),
                     {m_id, code.left(13)});
        apart.open();
        if (apart.rowCount() > 0) {
            line = apart.value(0, 0).toLongLong();
            m_database.execute(
                QStringLiteral("UPDATE \"Conteggi\" SET \"Contato\" = coalesce(\"Contato\", 0) + 1 WHERE \"ID\" = ?"),
                {*line});
        } else {
            db::Statement insert(m_database, QStringLiteral("INSERT INTO \"Conteggi\" (\"Inventario\", \"Codice\", "
                                                            "\"Contato\", \"Giacenza\") VALUES (?, ?, 1, 0)")
                                                 + m_database.engine().insertedIdClause(QStringLiteral("\"ID\"")));
            insert.bindAll({m_id, code.left(13)});
            insert.exec();
            line = insert.insertedId();
        }
    }
    transaction.commit();
    return *line;
}

int Stocktake::post()
{
    requireOpen();
    db::Transaction transaction(m_database);
    const std::vector<StocktakeLine> all = lines();
    QStringList gone;
    // Checked over all lines before the first UPDATE. A deleted card that was not counted does not
    // stand in the way: the loop below skips it.
    for (const StocktakeLine& line : all)
        if (line.gone && line.counted)
            gone << line.code;
    if (!gone.isEmpty())
        throw AppError(UserText("[INV_ERR_SCHEDE_ELIMINATE]",
                                "Cards counted in this stocktake have been deleted since (codes: %1): empty their "
                                "counts before posting. Nothing has been written.",
                                {gone.join(QStringLiteral(", "))}));
    JournalWriter journal(m_database);
    int written = 0;
    for (const StocktakeLine& line : all) {
        // For example, 10 counted against 12 is a difference of -2. If 3 bottles left after the
        // count, the stock of 9 becomes 7, not 10.
        if (line.card == 0 || !line.counted || line.difference() == 0)
            continue;
        // Relative to the stock as it is now: what moved since the card was
        // counted stays moved.
        m_database.execute(
            QStringLiteral("UPDATE \"Schede\" SET \"Quantita\" = coalesce(\"Quantita\", 0) + ? WHERE \"ID\" = ?"),
            {line.difference(), line.card});
        // The row is there to read, since a counted line whose card is gone has been refused
        // above.
        db::Query card(m_database);
        card.setSql(QStringLiteral("SELECT \"Codice\", \"Descrizione\", \"Anno\", \"Prezzo_Acq\", \"Prezzo_Ven\" "
                                   "FROM \"Schede\" WHERE \"ID\" = ?"),
                    {line.card});
        card.open();
        JournalEntry entry;
        // The quantity keeps its sign beside the kind: a difference of -2 is entered as -2 and as
        // Unload.
        entry.quantity = line.difference();
        entry.kind = entry.quantity > 0 ? JournalEntry::Kind::Load : JournalEntry::Kind::Unload;
        entry.day = m_day;
        entry.code = card.text(0, 0);
        entry.name = card.text(0, 1);
        entry.vintage = card.text(0, 2);
        entry.purchasePrice = card.value(0, 3).toDouble();
        entry.salePrice = card.value(0, 4).toDouble();
        entry.adjustment = true;
        journal.append(entry);
        ++written;
    }
    // Lines not counted and codes without a card are deleted with the rest and leave no journal
    // entry.
    m_database.execute(QStringLiteral("DELETE FROM \"Conteggi\" WHERE \"Inventario\" = ?"), {m_id});
    m_database.execute(QStringLiteral("DELETE FROM \"Inventari\" WHERE \"ID\" = ?"), {m_id});
    transaction.commit();
    m_database.noteWrite(kCards);
    m_database.noteWrite(kJournal);
    // Cleared last, so that a failure before the commit leaves the count open for another try.
    m_id = 0;
    return written;
}

void Stocktake::abandon()
{
    requireOpen();
    db::Transaction transaction(m_database);
    // Neither the cards nor the journal change here, hence no noteWrite() as in post().
    m_database.execute(QStringLiteral("DELETE FROM \"Conteggi\" WHERE \"Inventario\" = ?"), {m_id});
    m_database.execute(QStringLiteral("DELETE FROM \"Inventari\" WHERE \"ID\" = ?"), {m_id});
    transaction.commit();
    m_id = 0;
}

}
