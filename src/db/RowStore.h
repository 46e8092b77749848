#pragma once
#include "db/HeldRow.h"
#include "db/RowValues.h"
#include "db/SortRanks.h"

#include <QString>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

namespace db {

class Database;
class Statement;
class TableColumns;

// The rows of a table held in memory, by id: read from the database one at a
// time as they are needed, or all at once. A table small enough is held whole;
// a larger one keeps only the rows read lately. A row keeps its address and
// its slot while it is held; the store's generation changes when rows held
// may have gone (a clear), so that those who point at them look again.
//
// Beside the rows, the ranks of each column sorted by in memory, by slot:
// made once from the rows, so that sorting again reads no row.
class RowStore {
public:
    RowStore(Database& db, QString tableName, const TableColumns& columns);
    ~RowStore();

    HeldRow* find(qint64 id);
    // The row held, else read and held; null when the database has none.
    HeldRow* get(qint64 id);
    // Holds the row given in place of the one held, if any (the same slot).
    HeldRow& put(qint64 id, HeldRow row);
    void erase(qint64 id);
    // Forgets every row and the statements reading them.
    void clear();
    // Forgets the texts made from the rows.
    void forgetTexts();

    size_t size() const { return m_slotOf.size(); }
    // The ids of the rows held, in no order.
    std::vector<qint64> ids() const;
    bool isComplete() const { return m_complete; }
    size_t capacity() const { return m_capacity; }
    void setCapacity(size_t rows) { m_capacity = rows; }
    quint64 generation() const { return m_generation; }

    // Reads the row from the database without holding it; an empty row when
    // there is none. `stored` receives the stored values as the engine gives
    // them; `locking` keeps the row as read until the transaction ends.
    HeldRow fetch(qint64 id, std::vector<QVariant>* stored = nullptr, bool locking = false);
    // The stored columns of the statement's row, from `firstColumn` on;
    // a text as `like` has it is the one it holds.
    HeldRow read(Statement& st, int firstColumn, const HeldRow* like = nullptr);
    // The same for a row looked at and let go: it adds no text to those held.
    HeldRow readAside(Statement& st, int firstColumn);
    // Reads and holds every row, by id, as the engine keeps them (no sort
    // of whole rows); `expected` is how many there may be. A reading may be
    // done in slices: each reads the next `rows` rows, and the store is
    // whole once one finds no more. Rows held meanwhile stay held.
    void startReading(size_t expected);
    bool isReading() const { return m_reading; }
    // True once every row is held.
    bool readMore(size_t rows);
    void readAll(size_t expected);

    // The ranks of a column over the slots (a slot no longer held as null).
    const SortRanks& ranks(int column);
    // After the row's value in the column changed: its rank is the one of
    // an equal value already ranked, and only a value unlike all of them,
    // which changes the ranks of others, has them all made again.
    void rankAgain(int column, const HeldRow& row);
    void dropAllRanks() { m_ranks.clear(); }

private:
    void dropRows();
    // A row in a new slot: ranked among the others where its values allow.
    void rankNewSlot(const HeldRow& row);
    // The cells of the columns as they are now.
    const std::shared_ptr<CellColumns>& cellColumns();

    Database& m_db;
    QString m_tableName;
    const TableColumns& m_columns;
    std::deque<HeldRow> m_rows; // by slot; a slot no longer held has no values
    std::unordered_map<qint64, quint32> m_slotOf;
    std::unordered_map<int, SortRanks> m_ranks;
    std::shared_ptr<CellColumns> m_cells;
    bool m_complete = false;
    size_t m_capacity = 250000;
    quint64 m_generation = 0;
    std::unique_ptr<Statement> m_fetch;
    std::unique_ptr<Statement> m_lockingFetch;
    std::unique_ptr<Statement> m_firstSlice;
    std::unique_ptr<Statement> m_slice;
    bool m_reading = false;
    bool m_readAny = false;
    qint64 m_readUpTo = 0; // the id of the last row a slice read
};

}
