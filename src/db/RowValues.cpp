/*
 * Stores a row's values in one of two forms: compact, with a 64-bit cell per column read by the
 * column's kind, or loose, as plain variants. A row made from columns starts compact, and set or
 * resize turns it loose through loosen when the cells can't serve; nothing here turns it back. The
 * typed setters write straight into the cells, so they need a compact row and a value that fits
 * the column's kind.
 */
#include "db/RowValues.h"

#include <cstring>

namespace db {
namespace {

QMetaType typeOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Text: return QMetaType::fromType<QString>();
    case FieldKind::Float:
    case FieldKind::DateTime: return QMetaType::fromType<double>();
    case FieldKind::Boolean: return QMetaType::fromType<bool>();
    default: return QMetaType::fromType<qint64>();
    }
}

}

RowValues::RowValues(std::shared_ptr<CellColumns> columns)
    : m_columns(std::move(columns)), m_count(quint32(m_columns->kinds.size()))
{
    // The null bits follow the cells, 64 to a word: 70 columns take 70 cells and 2 words, 72 in
    // all.
    m_cells.assign(m_count + (m_count + 63) / 64, 0);
    for (size_t i = 0; i < m_count; ++i)
        setNullBit(i, true);
}

void RowValues::resize(size_t count)
{
    loosen();
    m_loose.resize(count);
}

void RowValues::setNullBit(size_t i, bool null)
{
    // For column 67 of 70 this is word 71, bit 3.
    quint64& word = m_cells[m_count + i / 64];
    const quint64 bit = quint64(1) << (i % 64);
    word = null ? word | bit : word & ~bit;
}

bool RowValues::isNull(size_t i) const
{
    if (!m_columns)
        return m_loose[i].isNull();
    return nullBit(i);
}

// The pointer leads into the variant or the shared pool, not to a copy, so don't keep it across a
// set or a loosen.
const QString* RowValues::text(size_t i) const
{
    if (!m_columns) {
        const QVariant& v = m_loose[i];
        return v.metaType() == QMetaType::fromType<QString>() ? static_cast<const QString*>(v.constData()) : nullptr;
    }
    if (nullBit(i) || m_columns->kinds[i] != FieldKind::Text)
        return nullptr;
    return &m_columns->texts.at(i, textIndex(i));
}

double RowValues::number(size_t i) const
{
    if (!m_columns)
        return m_loose[i].toDouble();
    // A null counts as 0 here; ask isNull where the difference matters.
    if (nullBit(i))
        return 0;
    switch (m_columns->kinds[i]) {
    case FieldKind::Text: return m_columns->texts.at(i, textIndex(i)).toDouble();
    case FieldKind::Float:
    case FieldKind::DateTime: {
        double d;
        std::memcpy(&d, &m_cells[i], sizeof d);
        return d;
    }
    default: return double(qint64(m_cells[i]));
    }
}

QVariant RowValues::operator[](size_t i) const
{
    if (!m_columns)
        return m_loose[i];
    if (nullBit(i))
        return {};
    switch (m_columns->kinds[i]) {
    case FieldKind::Text: return m_columns->texts.at(i, textIndex(i));
    case FieldKind::Float:
    case FieldKind::DateTime: return number(i);
    case FieldKind::Boolean: return m_cells[i] != 0;
    default: return qint64(m_cells[i]);
    }
}

void RowValues::setInteger(size_t i, qint64 value)
{
    m_cells[i] = quint64(value);
    setNullBit(i, false);
}

void RowValues::setReal(size_t i, double value)
{
    std::memcpy(&m_cells[i], &value, sizeof value);
    setNullBit(i, false);
}

// The index must come from the pool of this same column, as texts.add(i, ...) gives it.
void RowValues::setText(size_t i, quint32 index)
{
    m_cells[i] = index;
    setNullBit(i, false);
}

void RowValues::set(size_t i, const QVariant& value)
{
    // The type must match exactly: a QVariant holding an int, set in a qint64 column, turns the
    // whole row loose. A null fits any kind.
    if (m_columns && !value.isNull() && value.metaType() != typeOf(m_columns->kinds[i]))
        loosen();
    if (!m_columns) {
        m_loose[i] = value;
        return;
    }
    if (value.isNull()) {
        m_cells[i] = 0;
        setNullBit(i, true);
        return;
    }
    switch (m_columns->kinds[i]) {
    case FieldKind::Text: {
        // The cast holds because a value of another type has already made the row loose and
        // returned above.
        const QString& given = *static_cast<const QString*>(value.constData());
        // A text set again as it was adds none.
        if (const QString* now = text(i); !now || *now != given || now->isNull() != given.isNull())
            setText(i, m_columns->texts.add(i, given));
        break;
    }
    case FieldKind::Float:
    case FieldKind::DateTime: setReal(i, value.toDouble()); break;
    case FieldKind::Boolean: setBoolean(i, value.toBool()); break;
    default: setInteger(i, value.toLongLong());
    }
}

std::vector<QVariant> RowValues::toVector() const
{
    if (!m_columns)
        return m_loose;
    std::vector<QVariant> values(m_count);
    for (size_t i = 0; i < m_count; ++i)
        values[i] = (*this)[i];
    return values;
}

void RowValues::loosen()
{
    if (!m_columns)
        return;
    // Must come before the columns are let go, as the texts are read from their pool.
    m_loose = toVector();
    m_cells = {};
    m_count = 0;
    m_columns.reset();
}

}
