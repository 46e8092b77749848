#include "widgets/DBGrid.h"

#include "db/Table.h"
#include "widgets/ErrorGuard.h"

#include <QHeaderView>
#include <QScrollBar>

DBGrid::DBGrid(db::Table& table, QVector<TableModel::Column> columns, QWidget* parent)
    : QTableView(parent), m_model(new TableModel(table, std::move(columns), this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    setRowHeight(17);
    const auto& cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).width > 0)
            setColumnWidth(i, cols.at(i).width);

    // The table's current row is the grid's selection, both ways.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, guard::wrap([this] {
        if (m_moving)
            return;
        const int row = currentIndex().row();
        db::Table& t = m_model->table();
        if (row >= 0 && row != t.currentRow()) {
            m_moving = true;
            try {
                t.moveTo(row);
            } catch (...) {
                m_moving = false;
                followTable();
                throw;
            }
            m_moving = false;
        }
    }));
    connect(&table, &db::Table::currentChanged, this, [this] { followTable(); });
    connect(&table, &db::Table::viewReset, this, [this] { followTable(); });
    connect(this, &QTableView::clicked, this, guard::wrap([this] {
        const QModelIndex at = currentIndex();
        if (at.isValid())
            emit cellClicked(at.row(), at.column());
    }));
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        guard::run([&] { emit titleClicked(column, m_model->columns().value(column).field); });
    });
    followTable();
}

void DBGrid::paintEvent(QPaintEvent* event)
{
    // Calculated values shown are those of the moment of painting.
    m_model->table().refreshCalculated();
    QTableView::paintEvent(event);
}

void DBGrid::setRowHeight(int pixels)
{
    // The header would otherwise keep rows at least as high as its font wants.
    verticalHeader()->setMinimumSectionSize(std::min(pixels, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(pixels);
}

void DBGrid::followTable()
{
    if (m_moving)
        return;
    const int row = m_model->table().isOpen() ? m_model->table().currentRow() : -1;
    m_moving = true;
    if (row < 0) {
        selectionModel()->clearSelection();
    } else if (currentIndex().row() != row) {
        // Only the rows scroll to the current one: the columns stay where the
        // user left them, also when the rows were read again.
        const int left = horizontalScrollBar()->value();
        const QModelIndex at = m_model->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(at);
        horizontalScrollBar()->setValue(left);
    }
    m_moving = false;
}
