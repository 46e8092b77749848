#pragma once
#include "db/Field.h"
#include "db/TextPool.h"

#include <QVariant>
#include <memory>
#include <vector>

namespace db {

// The kinds of a table's columns and the texts of its rows held, which the
// rows point into.
struct CellColumns {
    std::vector<FieldKind> kinds;
    TextPools texts;
};

// The values of a row. A row held keeps each value in eight bytes, by the
// kind of its column: a number, a day, a flag, or the index of a text among
// its column's texts; a value of another type than its column's, or a row of
// no table's columns (an edit), keeps its values as they were given.
class RowValues {
public:
    RowValues() = default;
    // Every value null, in cells of those columns.
    explicit RowValues(std::shared_ptr<CellColumns> columns);

    size_t size() const { return m_columns ? m_count : m_loose.size(); }
    bool empty() const { return size() == 0; }
    // Null values, given as they come.
    void resize(size_t count);

    QVariant operator[](size_t i) const;
    bool isNull(size_t i) const;
    // The text in place, or null when the value is no text.
    const QString* text(size_t i) const;
    // The number of a numeric value (a day, a flag as 0 or 1).
    double number(size_t i) const;
    void set(size_t i, const QVariant& value);

    void setInteger(size_t i, qint64 value);
    void setReal(size_t i, double value);
    void setBoolean(size_t i, bool value) { setInteger(i, value ? 1 : 0); }
    void setText(size_t i, quint32 index);
    quint32 textIndex(size_t i) const { return quint32(m_cells[i]); }

    std::vector<QVariant> toVector() const;
    // The values as given from now on, so that edits add no texts.
    void loosen();
    bool isCompact() const { return m_columns != nullptr; }
    const CellColumns* cells() const { return m_columns.get(); }

private:
    bool nullBit(size_t i) const { return (m_cells[m_count + i / 64] >> (i % 64)) & 1; }
    void setNullBit(size_t i, bool null);

    std::shared_ptr<CellColumns> m_columns; // null when loose
    std::vector<quint64> m_cells;           // the cells, then a bit per cell for null
    quint32 m_count = 0;
    std::vector<QVariant> m_loose;
};

}
