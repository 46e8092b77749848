/*
 * Sets up the grid of cards and keeps the arrow in its header in step with the order of the table.
 * cardColumns() turns the caption list into grid columns for the base class, the constructor sets
 * colours and header, and showSortOrder() runs there once and again whenever the header's arrow
 * changes or the table's view is reset. The widths are read and written by column position, so a
 * saved list fits only the same sequence of columns.
 */
#include "cards/CardList.h"

#include "data/CardColumns.h"
#include "db/Table.h"

#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QSignalBlocker>

namespace {

QVector<TableModel::Column> cardColumns()
{
    // The tasting notes and the notes get a wide column, the rest the grid's default.
    constexpr int kLongText = 304;
    QVector<TableModel::Column> columns;
    for (const data::ColumnCaption& c : data::kCardCaptions) {
        const QString field = QLatin1String(c.column);
        const bool longText = field == QLatin1String("Degustazione") || field == QLatin1String("Note");
        // The titles go in as caption tokens; the window translates them later.
        columns.push_back({field, QLatin1String(c.token), longText ? kLongText : -1});
    }
    return columns;
}

}

CardList::CardList(db::Table& cards, QWidget* parent) : DBGrid(cards, cardColumns(), parent)
{
    setObjectName(QStringLiteral("schedeGrid"));
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAlternatingRowColors(true);
    QPalette colours = palette();
    const QColor window = colours.color(QPalette::Base);
    const QColor buttonFace = colours.color(QPalette::Button);
    // Active and inactive get the same colours, so the current row stays navy while the focus is
    // in another window.
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, QPalette::Base, window);
        colours.setColor(group, QPalette::AlternateBase, buttonFace);
        colours.setColor(group, QPalette::Highlight, QColor(0, 0, 128));
        colours.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(colours);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setMinimumSectionSize(24);
    horizontalHeader()->setSortIndicatorShown(true);
    // The header turns its arrow over at each click; the arrow shows the
    // table's order, which a click sets ascending.
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] { showSortOrder(); });
    connect(&cards, &db::Table::viewReset, this, [this] { showSortOrder(); });
    showSortOrder();
}

void CardList::showSortOrder()
{
    const db::Table& cards = tableModel()->table();
    // Section -1 means no arrow. It stays so when the table is closed or unsorted, or when the
    // sort column is not in the grid.
    int section = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    if (!cards.sortColumns().empty() && cards.isOpen()) {
        // The first sort column alone decides: cards sorted by Anno and then Descrizione show the
        // arrow on Anno.
        const db::Table::SortColumn& first = cards.sortColumns().front();
        const QString& field = cards.column(first.column).name;
        const auto& columns = tableModel()->columns();
        for (int i = 0; i < columns.size() && section < 0; ++i)
            if (columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
                section = i;
        order = first.descending ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    QHeaderView* header = horizontalHeader();
    if (header->sortIndicatorSection() == section && header->sortIndicatorOrder() == order)
        return;
    // Without the blocker setSortIndicator() would emit sortIndicatorChanged, which is connected
    // to this very method.
    const QSignalBlocker quiet(header);
    header->setSortIndicator(section, order);
    header->viewport()->update();
}

QList<int> CardList::columnWidths() const
{
    QList<int> widths;
    for (int i = 0; i < model()->columnCount(); ++i)
        widths << columnWidth(i);
    return widths;
}

void CardList::setColumnWidths(const QList<int>& widths)
{
    // Extra widths are ignored and a width of 0 or less leaves its column alone: 120, 0, 80 sets
    // the first and third columns.
    for (int i = 0; i < widths.size() && i < model()->columnCount(); ++i)
        if (widths.at(i) > 0)
            setColumnWidth(i, widths.at(i));
}
