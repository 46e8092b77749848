/*
 * Presents the rows of a db::Table to Qt's views, in chosen columns with their own titles. No
 * values are copied: data() asks the table each time, and the table's signals are passed on as a
 * model reset or as a change of the current row. m_tableColumns runs parallel to m_columns and
 * holds the table's index for each of them, looked up again at every viewReset.
 */
#include "widgets/TableModel.h"

#include "db/DisplayFormat.h"
#include "db/Table.h"

TableModel::TableModel(db::Table& table, QVector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_columns(std::move(columns))
{
    resolveColumns();
    connect(&m_table, &db::Table::viewReset, this, [this] {
        // The indexes are renewed between the two reset calls, so that views do not read through
        // the old ones afterwards.
        beginResetModel();
        resolveColumns();
        endResetModel();
    });
    // The whole row is announced, whichever field changed.
    connect(&m_table, &db::Table::fieldChanged, this, [this] {
        const int row = m_table.currentRow();
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&m_table, &db::Table::stateChanged, this, [this] {
        const int row = m_table.currentRow();
        // The state may change while the current row lies outside the rows shown, as when a closed
        // table counts none.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void TableModel::resolveColumns()
{
    m_tableColumns.clear();
    // A field the table lacks still takes its place, with a negative index, for which data()
    // returns nothing; leaving it out would shift the columns after it.
    for (const Column& c : std::as_const(m_columns))
        m_tableColumns << m_table.columnIndex(c.field);
}

int TableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent asks for the children of a cell, and a flat table has none.
    return parent.isValid() || !m_table.isOpen() ? 0 : m_table.recordCount();
}

int TableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns.size(); }

QVariant TableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= m_tableColumns.size())
        return {};
    const int column = m_tableColumns.at(index.column());
    if (column < 0)
        return {};
    const db::ColumnInfo& info = m_table.column(column);
    if (role == Qt::DisplayRole) {
        const QVariant v = m_table.valueAt(index.row(), column);
        // A flag shows its tick box alone, without "true" or "false" beside it.
        if (info.kind == db::FieldKind::Boolean)
            return {};
        return db::displayValue(v, info.displayFormat, info.kind == db::FieldKind::DateTime);
    }
    if (role == Qt::CheckStateRole && info.kind == db::FieldKind::Boolean)
        return m_table.valueAt(index.row(), column).toBool() ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) {
        // Numbers are found by exclusion, so a field kind added later is aligned right unless it
        // is named here.
        const bool number = info.kind != db::FieldKind::Text && info.kind != db::FieldKind::Boolean
                            && info.kind != db::FieldKind::DateTime;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Changes the title in this model only, not in the table. QAbstractItemModel's own default role is
// Qt::EditRole, so a caller going through it must pass Qt::DisplayRole or the title stays.
bool TableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return false;
    m_columns[section].title = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}
