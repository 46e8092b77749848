/*
 * Keeps the ids of a table's rows in sort order, read from the database with ORDER BY or sorted in
 * memory by the RowStore's ranks. Pointers to the held rows and their texts may lie beside the
 * ids, matched by position alone, so a change to the ids must be carried over to them or drop
 * them. Reading, sorting and placing follow the keys setKeys() last took; without keys the id
 * alone decides. A single changed row is placed by binary search instead of a new sort.
 */
#include "db/RowOrder.h"

#include "core/Errors.h"
#include "db/Collation.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Identifier.h"
#include "db/RowStore.h"
#include "db/SortRanks.h"
#include "db/Statement.h"
#include "db/TableColumns.h"

#include <QRegularExpression>
#include <algorithm>

namespace db {
namespace {

// `from` gives, for each new position, the old one: {2, 0, 1} turns a, b, c into c, a, b. It must
// name each position once, because the items are moved out.
template <class T>
void permute(std::vector<T>& items, const std::vector<quint32>& from)
{
    std::vector<T> permuted;
    permuted.reserve(items.size());
    for (quint32 at : from)
        permuted.push_back(std::move(items[at]));
    items = std::move(permuted);
}

// Moves the item at `from` to `to`, the others keeping their order.
template <class T>
void moveItem(std::vector<T>& items, size_t from, size_t to)
{
    // `to` is the final index, counted with the item already taken out: moving 0 to 2 turns a, b,
    // c, d into b, c, a, d. Equal positions change nothing.
    if (from < to)
        std::rotate(items.begin() + from, items.begin() + from + 1, items.begin() + to + 1);
    else if (to < from)
        std::rotate(items.begin() + to, items.begin() + from, items.begin() + from + 1);
}

}

// With an engine, a key that names no column or a calculated one throws. Without one, an unknown
// key stays in `given` but takes no part in the sorting.
void RowOrder::setKeys(const QStringList& keys, const TableColumns& columns, const Engine* engine)
{
    // Filled aside and moved in at the end, so a throw leaves the former keys whole.
    Keys taken;
    // Takes one name, bracketed or bare, and a direction in either case: "[Year] desc" gives
    // "Year" and "desc". A name with a space in it does not match.
    static const QRegularExpression shape(QStringLiteral("^\\s*\\[?([^\\[\\]\\s]+)\\]?\\s*(ASC|DESC)?\\s*$"),
                                          QRegularExpression::CaseInsensitiveOption);
    for (const QString& key : keys) {
        if (key.trimmed().isEmpty())
            continue;
        const auto m = shape.match(key);
        const int index = m.hasMatch() ? columns.index(m.captured(1)) : -1;
        if (engine && (index < 0 || columns.at(index).calculated))
            throw AppError(
                UserText("[ERR_DB_CHIAVE_ORDINE]", "'%1' is not a column and cannot be a sort key", {key.trimmed()}));
        taken.given << key;
        if (index >= 0) {
            const ColumnInfo& c = columns.at(index);
            QString part = quoted(c.name);
            if (c.kind == FieldKind::Text)
                part += QStringLiteral(" COLLATE ") + QLatin1String(kCollation);
            // A key without a direction captures nothing here and so sorts ascending.
            const bool descending = m.captured(2).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            part += descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
            if (engine)
                part += engine->nullsInOrder(descending);
            taken.sql << part;
            taken.columns.push_back({index, descending});
        }
    }
    m_keys = std::move(taken);
}

bool RowOrder::sortsBy(int column) const
{
    return std::any_of(m_keys.columns.begin(), m_keys.columns.end(),
                       [column](const SortColumn& key) { return key.column == column; });
}

// The row id comes last, so rows with equal keys still have one fixed order.
QString RowOrder::orderBy(const QString& rowIdSql) const
{
    QStringList parts = m_keys.sql;
    parts << rowIdSql;
    return QStringLiteral(" ORDER BY ") + parts.join(QLatin1Char(','));
}

void RowOrder::setIds(std::vector<qint64> ids)
{
    m_ids = std::move(ids);
    forgetRows();
}

void RowOrder::readIds(Database& db, const QString& tableName, const QString& rowIdSql)
{
    // Collected apart from m_ids, so the old order survives a statement that throws midway.
    std::vector<qint64> ids;
    ids.reserve(m_ids.size());
    Statement st(db, QStringLiteral("SELECT %1 FROM %2%3").arg(rowIdSql, quoted(tableName), orderBy(rowIdSql)));
    while (st.step())
        ids.push_back(st.integer(0));
    setIds(std::move(ids));
}

// A position past the end appends.
void RowOrder::insertId(size_t at, qint64 id)
{
    m_ids.insert(m_ids.begin() + qsizetype(std::min(at, m_ids.size())), id);
    forgetRows();
}

void RowOrder::insertHeld(size_t at, qint64 id, HeldRow& row, const RowStore& store)
{
    // Asked before the id goes in, since afterwards the ids outnumber the rows and the answer
    // would be no.
    const bool withRows = rowsCurrent(store);
    at = std::min(at, m_ids.size());
    m_ids.insert(m_ids.begin() + qsizetype(at), id);
    if (!withRows) {
        forgetRows();
        return;
    }
    m_rows.insert(m_rows.begin() + qsizetype(at), &row);
    // m_rows has already grown: with 3 rows and 3 texts before, it is now 3 + 1 == 4, and an empty
    // text keeps the positions matched. A partial set of texts is dropped.
    if (m_texts.size() + 1 == m_rows.size())
        m_texts.insert(m_texts.begin() + qsizetype(at), QByteArray());
    else
        m_texts.clear();
}

void RowOrder::takeIdsOf(const RowStore& store) { setIds(store.ids()); }

void RowOrder::removeId(qint64 id)
{
    const auto at = std::find(m_ids.begin(), m_ids.end(), id);
    if (at == m_ids.end())
        return;
    const size_t position = size_t(at - m_ids.begin());
    m_ids.erase(at);
    // The id is already gone, so rows that matched the ids are now one too many. The generation is
    // not checked here; rowsCurrent() still decides whether the pointers may be used.
    if (m_rows.size() == m_ids.size() + 1) {
        m_rows.erase(m_rows.begin() + qsizetype(position));
        if (m_texts.size() == m_ids.size() + 1)
            m_texts.erase(m_texts.begin() + qsizetype(position));
        else
            m_texts.clear();
    } else {
        forgetRows();
    }
}

void RowOrder::forgetRows()
{
    m_rows.clear();
    m_texts.clear();
}

bool RowOrder::rowsCurrent(const RowStore& store) const
{
    // The sizes differ once forgetRows() has emptied the rows, unless there are no ids either.
    return m_generation == store.generation() && m_rows.size() == m_ids.size();
}

bool RowOrder::holdRows(RowStore& store)
{
    if (rowsCurrent(store))
        return true;
    forgetRows();
    std::vector<HeldRow*> rows;
    rows.reserve(m_ids.size());
    for (qint64 id : m_ids) {
        // One row not held ends the attempt with m_rows empty, never partly filled.
        HeldRow* row = store.find(id);
        if (!row)
            return false;
        rows.push_back(row);
    }
    m_rows = std::move(rows);
    m_generation = store.generation();
    return true;
}

int RowOrder::positionOf(const HeldRow* row) const
{
    const auto at = std::find(m_rows.begin(), m_rows.end(), row);
    return at != m_rows.end() ? int(at - m_rows.begin()) : -1;
}

void RowOrder::forgetText(const HeldRow* row)
{
    if (!holdsTexts())
        return;
    const int at = positionOf(row);
    // Emptied rather than erased, so later texts keep their positions.
    if (at >= 0)
        m_texts[size_t(at)] = QByteArray();
}

bool RowOrder::canSortHeld(const RowStore& store, const TableColumns& columns) const
{
    // Sorting in memory needs every row at hand, and exactly as many as there are ids.
    if (!store.isComplete() || store.size() != m_ids.size())
        return false;
    for (const SortColumn& key : m_keys.columns)
        if (columns.at(key.column).kind == FieldKind::DateTime)
            return false;
    return true;
}

// The order of orderBy(), worked out on the rows held: the keys in turn, null
// first, texts by their collation keys, then the row id.
bool RowOrder::sortHeld(RowStore& store)
{
    // Only the presence of the rows is checked here; canSortHeld() is a separate question for the
    // caller.
    if (!holdRows(store))
        return false;
    const size_t n = m_ids.size();
    std::vector<SortRanks> gathered;
    gathered.reserve(m_keys.columns.size());
    for (const SortColumn& key : m_keys.columns) {
        const SortRanks& bySlot = store.ranks(key.column);
        SortRanks inOrder;
        inOrder.highest = bySlot.highest;
        inOrder.ranks.resize(n);
        // The store ranks by slot, the sort works by position: if the row at position 0 has slot
        // 7, its rank is bySlot.ranks[7].
        for (size_t i = 0; i < n; ++i)
            inOrder.ranks[i] = bySlot.ranks[m_rows[i]->slot];
        gathered.push_back(std::move(inOrder));
    }
    std::vector<RankedKey> keys;
    // The keys point into `gathered`, which must neither grow nor go away until the positions are
    // sorted.
    for (size_t k = 0; k < gathered.size(); ++k)
        keys.push_back({&gathered[k], m_keys.columns[k].descending});
    const std::vector<quint32> from = sortedPositions(keys, m_ids);
    // What is kept beside the ids follows them into the new order.
    permute(m_ids, from);
    permute(m_rows, from);
    if (m_texts.size() == n)
        permute(m_texts, from);
    return true;
}

// The order of the statements' ORDER BY: the keys in turn, null first, texts
// in the cellar's text order, then the row id.
int RowOrder::compare(const std::vector<QVariant>& keysA, qint64 idA, const HeldRow& b, qint64 idB,
                      const TableColumns& columns) const
{
    // keysA holds one value for each sort key, in key order, as keysOf() returns them.
    for (size_t k = 0; k < m_keys.columns.size(); ++k) {
        const SortColumn& key = m_keys.columns[k];
        const QVariant& x = keysA[k];
        const QVariant y = size_t(key.column) < b.values.size() ? b.values[size_t(key.column)] : QVariant();
        int c = 0;
        // A null against a value gives 0 - 1 = -1, so it comes first, or last under a descending
        // key. Two nulls tie and the next key decides.
        if (x.isNull() || y.isNull())
            c = int(!x.isNull()) - int(!y.isNull());
        else if (columns.at(key.column).kind == FieldKind::Text)
            c = compareText(x.toString(), y.toString());
        else {
            const double dx = x.toDouble(), dy = y.toDouble();
            c = (dx > dy) - (dx < dy);
        }
        if (c != 0)
            return key.descending ? -c : c;
    }
    // Ids ascend even under descending keys, as in orderBy(). Only the same id gives 0.
    return (idA > idB) - (idA < idB);
}

std::vector<QVariant> RowOrder::keysOf(const HeldRow& row) const
{
    std::vector<QVariant> keys;
    for (const SortColumn& key : m_keys.columns)
        keys.push_back(size_t(key.column) < row.values.size() ? row.values[size_t(key.column)] : QVariant());
    return keys;
}

// Returns the new and the old index. With ids 4, 7, 9, a row 4 that now belongs after 7 gives 7,
// 4, 9 and {1, 0}. The old index is -1 for an added id; both are -1 when the id is absent and
// `add` is false.
std::pair<int, int> RowOrder::moveInto(std::vector<qint64>& ids, qint64 id, const HeldRow& row, RowStore& store,
                                       const TableColumns& columns, bool add) const
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    if (found == ids.end() && !add)
        return {-1, -1};
    const int from = found == ids.end() ? -1 : int(found - ids.begin());
    // Taken out before the search, which needs the remaining ids in order; the changed row may no
    // longer fit where it stood.
    if (from >= 0)
        ids.erase(found);
    const std::vector<QVariant> keys = keysOf(row);
    // Rows that another process deleted meanwhile sort first; the order is
    // read again at the next rebuild anyway.
    const auto at = std::partition_point(ids.begin(), ids.end(), [&](qint64 other) {
        const HeldRow* r = store.get(other);
        return !r || compare(keys, id, *r, other, columns) > 0;
    });
    return {int(ids.insert(at, id) - ids.begin()), from};
}

void RowOrder::placeInIds(qint64 id, const HeldRow& row, RowStore& store, const TableColumns& columns)
{
    // The search in moveInto() may read rows into the store, so the state is noted before it and
    // checked again after.
    const bool withRows = rowsCurrent(store);
    const auto [to, from] = moveInto(m_ids, id, row, store, columns, false);
    if (!withRows || to < 0)
        return;
    if (!rowsCurrent(store)) {
        forgetRows(); // rows read to place it pushed others out
        return;
    }
    moveItem(m_rows, size_t(from), size_t(to));
    if (m_texts.size() == m_rows.size())
        moveItem(m_texts, size_t(from), size_t(to));
}

// Adds the id when `shown` lacks it, and leaves the order's own ids alone.
int RowOrder::placeShown(qint64 id, const HeldRow& row, RowStore& store, const TableColumns& columns,
                         std::vector<qint64>& shown) const
{
    return moveInto(shown, id, row, store, columns, true).first;
}

// Moves the row in both lists but adds it to neither. The result is its index in `shown`, or -1
// when it is not there.
int RowOrder::place(qint64 id, const HeldRow& row, RowStore& store, const TableColumns& columns,
                    std::vector<qint64>& shown)
{
    placeInIds(id, row, store, columns);
    return moveInto(shown, id, row, store, columns, false).first;
}

}
