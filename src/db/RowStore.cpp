/*
 * Keeps a table's rows in memory in numbered slots, with a map from id to slot, and fills them
 * from SQL one at a time through get or in slices through startReading and readMore. Both decode
 * the statement's row with read, into cells whose texts lie in shared pools, and hand it to put,
 * which settles the slot. Sort ranks are indexed by slot, so put extends them for a new slot,
 * while a changed value needs rankAgain from the caller. Once dropRows has moved the generation
 * on, pointers to rows must be looked up again.
 */
#include "db/RowStore.h"

#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Engine.h"
#include "db/Identifier.h"
#include "db/Statement.h"
#include "db/TableColumns.h"

#include <QAnyStringView>
#include <limits>

namespace db {
namespace {

double dayOf(Statement& st, int col)
{
    if (!st.isText(col))
        return storedToDays(st.value(col));
    const auto [utf8, size] = st.rawText(col);
    return storedTextToDays(utf8, size);
}

}

RowStore::RowStore(Database& db, QString tableName, const TableColumns& columns)
    : m_db(db), m_tableName(std::move(tableName)), m_columns(columns)
{}

RowStore::~RowStore() = default;

HeldRow* RowStore::find(qint64 id)
{
    const auto it = m_slotOf.find(id);
    return it != m_slotOf.end() ? &m_rows[it->second] : nullptr;
}

std::vector<qint64> RowStore::ids() const
{
    std::vector<qint64> ids;
    ids.reserve(m_slotOf.size());
    for (const auto& [id, slot] : m_slotOf)
        ids.push_back(id);
    return ids;
}

HeldRow* RowStore::get(qint64 id)
{
    if (HeldRow* held = find(id))
        return held;
    HeldRow row = fetch(id);
    if (row.values.empty())
        return nullptr;
    // A whole table is not let go here, however far it grows past the capacity. Otherwise
    // everything goes at once: with a capacity of 250000 and as many rows held, the next unknown
    // id leaves one row, and pointers got earlier are void.
    if (!m_complete && size() >= m_capacity)
        dropRows();
    return &put(id, std::move(row));
}

HeldRow& RowStore::put(qint64 id, HeldRow row)
{
    // A new id takes the slot after the last, counted before the row is added. An id already held
    // keeps its slot and address, and its ranks stay as they were until rankAgain.
    const auto [it, added] = m_slotOf.try_emplace(id, quint32(m_rows.size()));
    row.slot = it->second;
    if (!row.values.empty() && row.values.cells() != cellColumns().get()) {
        // Held in the cells of the rows held (an edit's row, or one read
        // before the rows held were let go).
        const std::vector<QVariant> given = row.values.toVector();
        // A text's index means something only in the pool it came from, so the values are taken
        // out as variants and set anew. Columns beyond those given stay null.
        row.values = RowValues(cellColumns());
        for (size_t i = 0; i < given.size() && i < row.values.size(); ++i)
            row.values.set(i, given[i]);
    }
    if (added) {
        m_rows.push_back(std::move(row));
        rankNewSlot(m_rows.back());
        return m_rows.back();
    }
    return m_rows[it->second] = std::move(row);
}

void RowStore::erase(qint64 id)
{
    const auto it = m_slotOf.find(id);
    if (it == m_slotOf.end())
        return;
    // The slot is emptied, not taken out: removing it would shift later rows away from their slots
    // and their places in the ranks.
    m_rows[it->second] = HeldRow{{}, 0, {}, false, it->second};
    m_slotOf.erase(it);
}

void RowStore::dropRows()
{
    m_rows.clear();
    m_slotOf.clear();
    m_ranks.clear();
    // Their texts with them: a table too large to hold reads rows without
    // end. Rows outside the store keep the texts they point into.
    m_cells.reset();
    ++m_generation;
}

void RowStore::forgetTexts()
{
    for (HeldRow& row : m_rows) {
        row.hasText = false;
        row.text.clear();
    }
}

void RowStore::clear()
{
    dropRows();
    m_complete = false;
    m_fetch.reset();
    m_lockingFetch.reset();
    m_slice.reset();
    m_firstSlice.reset();
    m_reading = false;
}

// A row without values means the id was not found, which is what get tests for; `stored` is then
// left as it was.
HeldRow RowStore::fetch(qint64 id, std::vector<QVariant>* stored, bool locking)
{
    std::unique_ptr<Statement>& fetch = locking ? m_lockingFetch : m_fetch;
    if (!fetch)
        fetch = std::make_unique<Statement>(
            m_db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                          .arg(m_columns.selectList(), quoted(m_tableName), m_columns.rowIdSql())
                      + (locking ? m_db.engine().lockingReadClause() : QString()));
    fetch->reset();
    fetch->bind(1, id);
    if (!fetch->step()) {
        fetch->reset();
        return {};
    }
    // Column 0 is the id, hence the + 1. The raw values suit the comparison in RowWriter::update,
    // where a date turned into a day number might not match its stored text.
    if (stored) {
        stored->clear();
        for (int i = 0; i < m_columns.storedCount(); ++i)
            stored->push_back(fetch->value(i + 1));
    }
    HeldRow row = read(*fetch, 1, find(id));
    fetch->reset();
    return row;
}

const std::shared_ptr<CellColumns>& RowStore::cellColumns()
{
    // Columns added or read again since: the rows held keep the cells they
    // were made in.
    const auto count = size_t(m_columns.count());
    // Only the number of columns and their kinds count: a renamed column keeps the cells, a number
    // column turned into text gets new ones.
    bool same = m_cells && m_cells->kinds.size() == count;
    for (size_t i = 0; same && i < count; ++i)
        same = m_cells->kinds[i] == m_columns.at(int(i)).kind;
    if (!same) {
        m_cells = std::make_shared<CellColumns>();
        for (size_t i = 0; i < count; ++i)
            m_cells->kinds.push_back(m_columns.at(int(i)).kind);
    }
    return m_cells;
}

HeldRow RowStore::read(Statement& st, int firstColumn, const HeldRow* like)
{
    HeldRow row;
    row.values = RowValues(cellColumns());
    TextPools& texts = m_cells->texts;
    // A loose row has no cells to take a text's index from.
    if (like && (!like->values.isCompact() || like->values.size() != row.values.size()))
        like = nullptr;
    for (int i = 0; i < m_columns.storedCount(); ++i) {
        const int col = firstColumn + i;
        const auto at = size_t(i);
        // Cells start out null, so a null needs no write; columns past the stored ones stay null
        // too.
        if (st.isNull(col))
            continue;
        switch (m_columns.at(i).kind) {
        case FieldKind::Text: {
            const auto [utf8, size] = st.rawText(col);
            // A row read again keeps its texts: changing a row adds only
            // the texts that changed.
            const QString* held = like ? like->values.text(at) : nullptr;
            if (held && size > 0 && QAnyStringView::equal(QUtf8StringView(utf8, size), *held))
                row.values.setText(at, like->values.textIndex(at));
            else
                row.values.setText(at, texts.add(at, utf8, size));
            break;
        }
        case FieldKind::Float: row.values.setReal(at, st.real(col)); break;
        case FieldKind::Boolean: row.values.setBoolean(at, st.integer(col) != 0); break;
        case FieldKind::DateTime: row.values.setReal(at, dayOf(st, col)); break;
        default: row.values.setInteger(at, st.integer(col));
        }
    }
    return row;
}

HeldRow RowStore::readAside(Statement& st, int firstColumn)
{
    HeldRow row;
    row.values.resize(size_t(m_columns.count()));
    for (int i = 0; i < m_columns.storedCount(); ++i) {
        const int col = firstColumn + i;
        const auto at = size_t(i);
        if (st.isNull(col))
            continue;
        switch (m_columns.at(i).kind) {
        case FieldKind::Text: {
            const auto [utf8, size] = st.rawText(col);
            row.values.set(at, QString::fromUtf8(utf8, size));
            break;
        }
        case FieldKind::Float: row.values.set(at, st.real(col)); break;
        case FieldKind::Boolean: row.values.set(at, st.integer(col) != 0); break;
        case FieldKind::DateTime: row.values.set(at, dayOf(st, col)); break;
        default: row.values.set(at, st.integer(col));
        }
    }
    return row;
}

void RowStore::startReading(size_t expected)
{
    clear();
    m_slotOf.reserve(expected);
    m_reading = true;
    m_readAny = false;
}

// A slice that comes back short ends the reading. With slices of 1000, a table of 2500 rows ends
// on the third, which finds 500; one of 2000 also takes a third, which finds none. `rows` must be
// above 0, as no count falls short of 0.
bool RowStore::readMore(size_t rows)
{
    if (m_complete)
        return true;
    // Each slice a statement of its own, so that no read stays open while
    // the program serves the user; the rows follow the id, which the engine
    // keeps them by. The first slice starts at the first row, whatever its id.
    const bool first = !m_readAny;
    std::unique_ptr<Statement>& slice = first ? m_firstSlice : m_slice;
    if (!slice)
        slice = std::make_unique<Statement>(
            m_db, QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT ?")
                      .arg(m_columns.selectList(), quoted(m_tableName),
                           first ? QString() : QStringLiteral(" WHERE %1 > ?").arg(m_columns.rowIdSql()),
                           m_columns.rowIdSql()));
    Statement& st = *slice;
    st.reset();
    int index = 1;
    if (!first)
        st.bind(index++, m_readUpTo);
    // readAll asks for the highest size_t, which would turn into -1 as a qint64.
    st.bind(index, qint64(std::min<size_t>(rows, size_t(std::numeric_limits<qint64>::max()))));
    size_t count = 0;
    while (st.step()) {
        m_readUpTo = st.integer(0);
        m_readAny = true;
        put(m_readUpTo, read(st, 1));
        ++count;
    }
    st.reset();
    if (count < rows) {
        // The rows share the pooled texts now; the pools' keys would only
        // take memory for the rows read later.
        if (m_cells)
            m_cells->texts.clear();
        m_complete = true;
        m_reading = false;
        m_slice.reset();
        m_firstSlice.reset();
    }
    return m_complete;
}

void RowStore::readAll(size_t expected)
{
    startReading(expected);
    readMore(std::numeric_limits<size_t>::max());
}

void RowStore::rankAgain(int column, const HeldRow& row)
{
    const auto it = m_ranks.find(column);
    if (it == m_ranks.end())
        return;
    SortRanks& ranks = it->second;
    // With ranks 1, 2, 3 for 10, 20, 30, a row going from 10 to 20 takes rank 2; rank 1 may then
    // belong to no row, which leaves the order right. A change to 25 finds no rank, so the
    // column's ranks are dropped until next asked for.
    const std::optional<quint32> rank = ranks.ranks.size() == m_rows.size() && size_t(column) < row.values.size()
                                            ? rankOf(ranks, row.values[size_t(column)],
                                                     m_columns.at(column).kind == FieldKind::Text)
                                            : std::nullopt;
    if (rank)
        ranks.ranks[row.slot] = *rank;
    else
        m_ranks.erase(it);
}

// The row is already in m_rows, so ranks that were up to date are one short: 5 ranks for 6 rows.
// Pushing the new rank at the end puts it at the new slot's index.
void RowStore::rankNewSlot(const HeldRow& row)
{
    for (auto it = m_ranks.begin(); it != m_ranks.end();) {
        SortRanks& ranks = it->second;
        const int column = it->first;
        const std::optional<quint32> rank = ranks.ranks.size() + 1 == m_rows.size()
                                                    && size_t(column) < row.values.size()
                                                ? rankOf(ranks, row.values[size_t(column)],
                                                         m_columns.at(column).kind == FieldKind::Text)
                                                : std::nullopt;
        if (rank) {
            ranks.ranks.push_back(*rank);
            ++it;
        } else {
            it = m_ranks.erase(it);
        }
    }
}

// The reference holds until the column's ranks are dropped, which put, rankAgain or a drop of the
// rows may do.
const SortRanks& RowStore::ranks(int column)
{
    SortRanks& ranks = m_ranks[column];
    if (ranks.ranks.size() != m_rows.size()) {
        // The values of the column for a while, sharing the rows' texts.
        std::vector<QVariant> held(m_rows.size());
        // These point into `held`, which has its full size from the start so that its variants
        // don't move. An erased slot stays null and ranks as 0.
        std::vector<const QVariant*> values(m_rows.size());
        for (size_t slot = 0; slot < m_rows.size(); ++slot) {
            const RowValues& v = m_rows[slot].values;
            if (size_t(column) < v.size())
                held[slot] = v[size_t(column)];
            values[slot] = &held[slot];
        }
        ranks = m_columns.at(column).kind == FieldKind::Text ? textRanks(values) : numberRanks(values);
    }
    return ranks;
}

}
