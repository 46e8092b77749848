#pragma once
#include "report/DataSet.h"

namespace db {
class Table;
}

// A table of the main window as a report reads it: its rows as the program has
// them at that moment (sort order and record filter in force), every column
// including the calculated ones, under the name templates use for it.
//
// The report walks a cursor of its own over the rows shown, so the table
// itself never moves: a window showing it keeps its card, and a card being
// edited is neither posted nor abandoned. A report starts on the table's
// current row, which is what a template bound to the current record prints;
// that row reads through the edit buffer while the card is being edited.
class TableDataSet : public report::DataSet {
public:
    TableDataSet(QString name, db::Table& table);

    QString name() const override { return m_name; }
    QStringList fieldNames() const override;
    void first() override { m_row = 0; }
    void next() override;
    bool eof() const override;
    QVariant value(const QString& field) const override;
    QString fieldCaption(const QString& field) const override;
    void beginReport() override;
    void endReport() override;

    // The table read from now on: a view of its own for a printout that
    // orders and narrows the rows without moving any window's.
    void setTable(db::Table& table) { m_table = &table; }
    db::Table& table() const { return *m_table; }

private:
    QString m_name;
    db::Table* m_table;
    int m_row = -1;
};
