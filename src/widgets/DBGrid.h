#pragma once
#include "widgets/TableModel.h"

#include <QTableView>

// A read-only grid over a table: whole rows selected, the selected row always
// the table's current row, rows of fixed height so that any number of rows
// scrolls without measuring them.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    DBGrid(db::Table& table, QVector<TableModel::Column> columns, QWidget* parent = nullptr);

    TableModel* tableModel() const { return m_model; }
    // Widths that hold each column's (translated) title with the sort arrow, a
    // typical value of its field, and the longest value among the first rows
    // up to about 40 characters; a column given a width keeps at least that.
    // Run after the titles are translated.
    void fitColumnWidths();
    void setRowHeight(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;

signals:
    // A cell was clicked (after the table moved to its row).
    void cellClicked(int row, int column);
    void titleClicked(int column, const QString& field);

private:
    void followTable();

    TableModel* m_model;
    bool m_moving = false;
};
