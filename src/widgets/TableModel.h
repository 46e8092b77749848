#pragma once
#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

namespace db {
class Table;
}

// The rows a table shows, as a read-only grid model. Cells are read from the
// table when painted, so a long table costs nothing until it is scrolled.
class TableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        int width = -1; // pixels; -1 for the grid's default
    };

    TableModel(db::Table& table, QVector<Column> columns, QObject* parent = nullptr);

    db::Table& table() const { return m_table; }
    const QVector<Column>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;

private:
    void resolveColumns();

    db::Table& m_table;
    QVector<Column> m_columns;
    QVector<int> m_tableColumns; // index in the table per grid column, -1 unknown
};
