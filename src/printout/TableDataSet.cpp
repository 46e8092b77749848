/*
 * Reads a table for a report through a row number of its own. beginReport sets that cursor to the
 * table's current row, first and next walk it, and value answers for the row it stands on. The
 * table's current row is read here but not changed.
 */
#include "printout/TableDataSet.h"

#include "db/DateValue.h"
#include "db/Table.h"

TableDataSet::TableDataSet(QString name, db::Table& table) : m_name(std::move(name)), m_table(&table) {}

QStringList TableDataSet::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_table->columnCount(); ++i)
        names << m_table->column(i).name;
    return names;
}

QString TableDataSet::fieldCaption(const QString& field) const
{
    const int column = m_table->columnIndex(field);
    return column < 0 ? QString() : m_table->column(column).displayLabel;
}

void TableDataSet::next()
{
    if (!eof())
        ++m_row;
}

// A cursor of -1, as it is before the first report, also counts as the end, so value returns
// nothing and next stays put.
bool TableDataSet::eof() const { return m_row < 0 || m_row >= m_table->recordCount(); }

QVariant TableDataSet::value(const QString& field) const
{
    const int column = m_table->columnIndex(field);
    if (column < 0 || eof())
        return {};
    const QVariant v = m_row == m_table->currentRow() && m_table->isEditing() ? m_table->field(column).value()
                                                                              : m_table->valueAt(m_row, column);
    if (v.isNull() || m_table->column(column).kind != db::FieldKind::DateTime)
        return v;
    // Dates come as days; the engine takes a day, or a moment when there is a time.
    const QDateTime at = db::fromDays(v.toDouble());
    if (!at.isValid())
        return {};
    // A moment at 00:00 comes back as a QDate, one at 14:30 as a QDateTime.
    return at.time() == QTime(0, 0) ? QVariant(at.date()) : QVariant(at);
}

void TableDataSet::beginReport()
{
    m_row = m_table->currentRow();
    // A printout is one pass: calculated values of the moment it starts.
    m_table->refreshCalculated();
}

void TableDataSet::endReport() { m_row = m_table->currentRow(); }
