/*
 * Keeps a table view and a database table on the same row. A row chosen in the grid moves the
 * table; a table that moves or is read again moves the grid's selection through followTable. Both
 * directions share m_moving, which stops one side's change from coming back as a new request from
 * the other. Handlers that reach the table or outside listeners run through the error guard.
 * Column widths come from the caller at construction and can be refitted later from titles, field
 * kinds and sample rows.
 */
#include "widgets/DBGrid.h"

#include "db/Table.h"
#include "widgets/ErrorGuard.h"

#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>

DBGrid::DBGrid(db::Table& table, QVector<TableModel::Column> columns, QWidget* parent)
    : QTableView(parent), m_model(new TableModel(table, std::move(columns), this))
{
    // Has to come before the connections below: setModel gives the view a new selection model, and
    // a connection made to the earlier one would never fire for this model.
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    // Tab goes on to the window's next control; the arrows move in the grid.
    setTabKeyNavigation(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    setRowHeight(17);
    // Read back from the model, because the `columns` argument was moved into it and can no longer
    // be relied on.
    const auto& cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols.at(i).width > 0)
            setColumnWidth(i, cols.at(i).width);

    // The table's current row is the grid's selection, both ways.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, guard::wrap([this] {
                // Set while followTable is changing the selection: the table is already on that
                // row and must not be moved again.
                if (m_moving)
                    return;
                const int row = currentIndex().row();
                db::Table& t = m_model->table();
                if (row >= 0 && row != t.currentRow()) {
                    m_moving = true;
                    try {
                        t.moveTo(row);
                    } catch (...) {
                        // The flag is cleared first, since followTable does nothing while it is
                        // set. The selection then goes back to the row the table is really on, and
                        // the error travels on to the guard.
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
        // An unknown column number gives a default Column, so listeners get its field instead of
        // an out-of-range access.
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

// The minimum is only ever lowered: with a minimum of 24, a height of 17 brings it down to 17,
// while a height of 30 leaves it at 24.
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
    // A closed table counts as having no current row, so its row number is not asked for.
    const int row = m_model->table().isOpen() ? m_model->table().currentRow() : -1;
    m_moving = true;
    if (row < 0) {
        selectionModel()->clearSelection();
    } else if (currentIndex().row() != row) {
        // Only the rows scroll to the current one: the columns stay where the
        // user left them, also when the rows were read again.
        const int left = horizontalScrollBar()->value();
        // With no current index the column is -1; the first column is used then, otherwise the one
        // the user was in.
        const QModelIndex at = m_model->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(at);
        horizontalScrollBar()->setValue(left);
    }
    m_moving = false;
}

void DBGrid::fitColumnWidths()
{
    // Bounds the work on long tables: a longer value beyond these rows does not widen its column.
    constexpr int sampledRows = 200;
    const QFontMetrics text = fontMetrics();
    const QFontMetrics titles = horizontalHeader()->fontMetrics();
    const int arrow = horizontalHeader()->isSortIndicatorShown()
                          ? style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, this)
                                + style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this)
                          : 0;
    // Caps what cell values can ask for: with an average character of 6 pixels, 40 * 6 + 12 = 252.
    // Titles and given widths may go beyond it.
    const int longest = text.averageCharWidth() * 40 + 12;
    const db::Table& cards = m_model->table();
    const auto& columns = m_model->columns();
    const int rows = std::min(m_model->rowCount(), sampledRows);
    for (int i = 0; i < columns.size(); ++i) {
        // Room for a typical value, at most about 26 characters.
        int characters = 10;
        // A field the table does not have gives a negative index and keeps the default of 10
        // characters.
        const int at = cards.columnIndex(columns.at(i).field);
        const bool isDate = at >= 0 && cards.column(at).kind == db::FieldKind::DateTime;
        if (at >= 0) {
            const db::ColumnInfo& info = cards.column(at);
            switch (info.kind) {
            // A text field 2 wide gets room for 4 characters, one 60 wide for 26.
            case db::FieldKind::Text: characters = std::clamp(info.width, 4, 26); break;
            case db::FieldKind::Boolean: characters = 2; break;
            case db::FieldKind::DateTime: characters = 10; break;
            default: characters = 8;
            }
        }
        // A width given for the column replaces the estimate. From here on the width only grows,
        // through std::max, so the given one stays the minimum.
        int width = columns.at(i).width > 0 ? columns.at(i).width : text.averageCharWidth() * characters + 12;
        if (isDate) {
            // As wide as the locale writes its widest day, whatever its form.
            const QString widest = QLocale().toString(QDate(2026, 12, 28), QLocale::ShortFormat);
            width = std::max(width, text.horizontalAdvance(widest) + 12);
        }
        width = std::max(width, titles.horizontalAdvance(columns.at(i).title) + 16 + arrow);
        for (int row = 0; row < rows; ++row) {
            const QString shown = m_model->data(m_model->index(row, i), Qt::DisplayRole).toString();
            width = std::max(width, std::min(longest, text.horizontalAdvance(shown) + 12));
        }
        setColumnWidth(i, width);
    }
}
