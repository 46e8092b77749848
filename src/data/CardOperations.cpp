/*
 * Stores and deletes single cards so that a change made at another terminal is noticed rather than
 * overwritten. Each write carries its own condition in the SQL, and only when it touches no row
 * does a second query find out why, to choose the message. Once the database has accepted a write,
 * the tables in memory are given the same values or told to drop the row. A failure throws before
 * that, which leaves an edit open with what was typed.
 */
#include "data/CardOperations.h"

#include "core/Errors.h"
#include "data/JournalEntry.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Engine.h"
#include "db/Identifier.h"
#include "db/StaleRow.h"
#include "db/Statement.h"
#include "db/Table.h"

#include <QStringList>
#include <optional>

namespace data {

namespace {

const QString kCardTable = QStringLiteral("\"Schede\"");

// Calculated fields have no column to write, and an AutoNumber is given by the database, so
// neither may appear in an INSERT or in the check of an UPDATE.
bool isStored(const db::ColumnInfo& column) { return !column.calculated && column.kind != db::FieldKind::AutoNumber; }

// A value as the database stores it: a date as its text.
QVariant storedForm(const db::ColumnInfo& column, const QVariant& value)
{
    if (column.kind != db::FieldKind::DateTime || value.isNull())
        return value;
    const QString stored = db::daysToStored(value.toDouble());
    // A date that has no stored text goes in as null, not as an empty text.
    return stored.isEmpty() ? QVariant() : QVariant(stored);
}

// Builds the column names, the marks and the values in one pass, so the nth value belongs to the
// nth name. Columns left empty are written too. The engine supplies the clause that makes the new
// ID available to insertedId().
qint64 insertCard(db::Table& cards)
{
    QStringList names, marks;
    QVariantList values;
    for (int i = 0; i < cards.columnCount(); ++i) {
        const db::ColumnInfo& column = cards.column(i);
        if (!isStored(column))
            continue;
        names << db::quoted(column.name);
        marks << QStringLiteral("?");
        values << storedForm(column, cards.field(i).value());
    }
    db::Database& database = cards.database();
    db::Statement insert(
        database, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(kCardTable, names.join(u','), marks.join(u','))
                      + database.engine().insertedIdClause(QStringLiteral("\"ID\"")));
    insert.bindAll(values);
    insert.exec();
    return insert.insertedId();
}

// Writes `changed` only where the card still holds what the edit read;
// throws why not.
void updateCard(db::Table& cards, qint64 id, const std::vector<int>& changed)
{
    // `changed` must not be empty, or the SET list would be; storeCard returns before calling in
    // that case.
    db::Database& database = cards.database();
    QStringList sets, checks;
    QVariantList values;
    for (int column : changed) {
        sets << db::quoted(cards.column(column).name) + QStringLiteral(" = ?");
        values << storedForm(cards.column(column), cards.field(column).value());
    }
    // The marks are bound by position: first the new values, then the ID, then the values for the
    // checks. Adding a condition to the statement means adding its value at the same place.
    values << id;
    for (int i = 0; i < cards.columnCount(); ++i) {
        const db::ColumnInfo& column = cards.column(i);
        if (!isStored(column))
            continue;
        checks << database.engine().sameValueSql(db::quoted(column.name));
        // The value the edit started from, not the one typed. Every stored column is compared, so
        // a change elsewhere to a field this edit never touched also refuses the write.
        values << cards.storedValue(column.name);
    }
    db::Statement update(database, QStringLiteral("UPDATE %1 SET %2 WHERE \"ID\" = ? AND %3")
                                       .arg(kCardTable, sets.join(u','), checks.join(QStringLiteral(" AND "))));
    update.bindAll(values);
    update.exec();
    // With the ID in the condition at most one row can match; 0 means that the card is gone or no
    // longer holds what was read.
    if (update.changes() == 1)
        return;
    // Only on a refusal: what stopped it.
    db::Statement exists(database, QStringLiteral("SELECT 1 FROM %1 WHERE \"ID\" = ?").arg(kCardTable));
    exists.bindAll({id});
    throw AppError(db::staleRowRefusal(exists.step()));
}

// The columns as the table holds them, for handing it the row written.
QList<QPair<QString, QVariant>> heldValues(db::Table& cards, const std::vector<int>& columns)
{
    QList<QPair<QString, QVariant>> values;
    for (int column : columns)
        values.append({cards.column(column).name, cards.field(column).value()});
    return values;
}

}

qint64 storeCard(db::Table& cards, db::Table& journal, double day)
{
    if (!cards.isEditing())
        throw programFault(QStringLiteral("storeCard: the card table is not editing a card"));
    // The state, the changed columns and the ID are read before anything can end the edit, because
    // cancel() comes before their last use.
    const bool isNew = cards.state() == db::TableState::Insert;
    const std::vector<int> changed = cards.changedColumns();
    qint64 id = isNew ? 0 : cards.field(QStringLiteral("ID")).asInteger();
    if (!isNew && changed.empty()) {
        cards.cancel();
        return id;
    }
    db::Database& database = cards.database();
    // Worked out while the table is still editing, as it depends on the stock the edit changed. It
    // is empty when the journal needs no entry.
    const std::optional<JournalEntry> correction = stockCorrection(cards, day);
    qint64 correctionId = 0;
    {
        // A card alone is one statement, which commits by itself; with its
        // correction, two that commit together.
        std::optional<db::Transaction> together;
        // Begun before the card is written, so that the card and its correction fall in the same
        // transaction. If either throws, commit() is not reached.
        if (correction)
            together.emplace(database);
        if (isNew)
            id = insertCard(cards);
        else
            updateCard(cards, id, changed);
        if (correction) {
            correctionId = JournalWriter(database).write(*correction);
            together->commit();
        }
    }
    // Stored: the edit gives its values to the row held, then ends.
    const QList<QPair<QString, QVariant>> written = heldValues(cards, changed);
    cards.cancel();
    if (isNew)
        cards.takeNewRow(id, written);
    else
        cards.takeWrittenRow(id, written);
    // After the commit, so the journal never shows a correction that was not stored.
    if (correction)
        journal.takeNewRow(correctionId, correction->heldValues());
    return id;
}

void deleteCard(db::Table& cards)
{
    if (cards.isEditing())
        throw programFault(QStringLiteral("deleteCard: the card table is editing a card"));
    if (cards.isEmpty() || cards.currentRow() < 0)
        throw AppError(UserText("[ERR_DB_NIENTE_DA_ELIMINARE]", "There is no record to delete"));
    // The card asked about: while the question is up, another terminal's
    // change may move the rows shown.
    const qint64 id = cards.field(QStringLiteral("ID")).asInteger();
    // May put a question to the user or refuse by throwing, in which case nothing has been deleted
    // yet.
    if (cards.onBeforeDelete)
        cards.onBeforeDelete(cards);
    db::Database& database = cards.database();
    // The stock is checked inside the DELETE itself, which leaves no gap between check and
    // removal. An empty stock counts as 0, so such a card can be deleted.
    db::Statement remove(
        database, QStringLiteral("DELETE FROM %1 WHERE \"ID\" = ? AND coalesce(\"Quantita\", 0) = 0").arg(kCardTable));
    remove.bindAll({id});
    remove.exec();
    if (remove.changes() == 1) {
        cards.takeRemovedRow(id);
        return;
    }
    // Only on a refusal: what stopped it. The card is shown again with the
    // stock that refused it.
    db::Statement stillThere(database, QStringLiteral("SELECT 1 FROM %1 WHERE \"ID\" = ?").arg(kCardTable));
    stillThere.bindAll({id});
    if (stillThere.step()) {
        // Ends the query before the table reads its rows again.
        stillThere.reset();
        cards.refresh();
        throw AppError(UserText("[CANCELLAZIONE_RIF]", "This wine still has bottles in stock, so its card cannot be "
                                                       "deleted. Unload the bottles first."));
    }
    // The card is gone from the database, so the row leaves the table before the message is
    // thrown.
    cards.takeRemovedRow(id);
    throw AppError(UserText("[ERR_DB_GIA_ELIMINATO]", "Another user had already deleted this record"));
}

}
