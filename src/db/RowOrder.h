#pragma once
#include "db/HeldRow.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

class Database;
class Engine;
class RowStore;
class TableColumns;

struct SortColumn {
    int column;
    bool descending;
};

// The order of a table's rows: its sort keys, and the id of every row in that
// order. Beside the ids, once looked up, the rows held for them and their
// texts, in the same order: a pass over every row walks these one after the
// other rather than looking each row up, which costs as much as the pass's
// own work.
class RowOrder {
public:
    struct Keys {
        QStringList given; // as given: "[Name] ASC"
        QStringList sql;   // as the statements sort
        std::vector<SortColumn> columns;
    };
    // Validates and takes the keys. `engine` is null while the table is
    // closed: the names are checked, and the engine's words added, on opening.
    void setKeys(const QStringList& keys, const TableColumns& columns, const Engine* engine);
    void restoreKeys(Keys keys) { m_keys = std::move(keys); }
    const Keys& keys() const { return m_keys; }
    const std::vector<SortColumn>& columns() const { return m_keys.columns; }
    bool sortsBy(int column) const;
    QString orderBy(const QString& rowIdSql) const;

    const std::vector<qint64>& ids() const { return m_ids; }
    // A new list of ids; what was kept beside the old one is forgotten.
    void setIds(std::vector<qint64> ids);
    void readIds(Database& db, const QString& tableName, const QString& rowIdSql);
    void insertId(size_t at, qint64 id);
    // The same for a row held, which is kept beside its id when the rows are.
    void insertHeld(size_t at, qint64 id, HeldRow& row, const RowStore& store);
    void removeId(qint64 id);
    void clear() { setIds({}); }

    // The rows held for the ids, looked up once per order; false, nothing
    // kept, when one is not held.
    bool holdRows(RowStore& store);
    const std::vector<HeldRow*>& rows() const { return m_rows; }
    // The texts beside the rows, null until made; empty unless asked for.
    std::vector<QByteArray>& texts() { return m_texts; }
    void holdTexts()
    {
        if (m_texts.size() != m_rows.size())
            m_texts.assign(m_rows.size(), QByteArray());
    }
    bool holdsTexts() const { return !m_rows.empty() && m_texts.size() == m_rows.size(); }
    // The position of a row among those kept, or -1.
    int positionOf(const HeldRow* row) const;
    // Its text, when kept, is made again when next asked for.
    void forgetText(const HeldRow* row);
    // Every id of the rows held, when the store holds the whole table.
    void takeIdsOf(const RowStore& store);

    // Whether sorting the rows held gives exactly the order the database's
    // ORDER BY would: every row is held, and no key is a date, which is held
    // as a day number that can't tell apart the stored texts the database
    // sorts ("2026-12-20" before "2026-12-20 00:00:00").
    bool canSortHeld(const RowStore& store, const TableColumns& columns) const;
    // Sorts the ids by the ranks of the store; false when a row is missing.
    bool sortHeld(RowStore& store);

    // Moves a row whose values changed to its place in this order and in
    // `shown` (the rows shown, in the same order); returns its position in
    // `shown`, or -1 when it is not there.
    int place(qint64 id, const HeldRow& row, RowStore& store, const TableColumns& columns, std::vector<qint64>& shown);
    // The same in this order alone.
    void placeInIds(qint64 id, const HeldRow& row, RowStore& store, const TableColumns& columns);
    // The same in `shown` alone, where the row is added when missing.
    int placeShown(qint64 id, const HeldRow& row, RowStore& store, const TableColumns& columns,
                   std::vector<qint64>& shown) const;

private:
    void forgetRows();
    bool rowsCurrent(const RowStore& store) const;
    std::vector<QVariant> keysOf(const HeldRow& row) const;
    // Moves `id` within `ids`, or adds it when missing and `add`; its new
    // position and where it was (-1 when missing).
    std::pair<int, int> moveInto(std::vector<qint64>& ids, qint64 id, const HeldRow& row, RowStore& store,
                                 const TableColumns& columns, bool add) const;
    int compare(const std::vector<QVariant>& keysA, qint64 idA, const HeldRow& b, qint64 idB,
                const TableColumns& columns) const;

    Keys m_keys;
    std::vector<qint64> m_ids;
    std::vector<HeldRow*> m_rows;
    std::vector<QByteArray> m_texts;
    quint64 m_generation = 0; // of the store the rows were looked up in
};

}
