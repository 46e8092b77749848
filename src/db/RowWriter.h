#pragma once
#include "db/HeldRow.h"

#include <QString>
#include <memory>
#include <vector>

namespace db {

class Database;
class Statement;
class TableColumns;

// Writes a table's rows: an INSERT of a new row, and an UPDATE of a stored
// one that writes only if nobody changed the row since it was read (the
// optimistic check). Both are prepared once: a movement writes two rows, and
// preparing them anew costs as much as running them.
class RowWriter {
public:
    RowWriter(Database& db, QString tableName, const TableColumns& columns);
    ~RowWriter();

    // The new row's id.
    qint64 insert(const std::vector<QVariant>& values);
    // False, nothing written, when the row no longer holds `original` (the
    // stored values as read when the edit began) or is gone.
    bool update(qint64 id, const std::vector<QVariant>& values, const std::vector<QVariant>& original);
    // False when the row was gone already.
    bool remove(qint64 id);
    // After the columns changed.
    void reset();

    // The stored columns whose values differ between the two rows.
    static std::vector<int> changedColumns(const TableColumns& columns, const HeldRow& a, const HeldRow& b);

private:
    void bindStored(Statement& st, int& index, int column, const QVariant& value) const;

    Database& m_db;
    QString m_tableName;
    const TableColumns& m_columns;
    std::unique_ptr<Statement> m_insert;
    std::unique_ptr<Statement> m_update;
};

}
