#pragma once
#include "widgets/DBGrid.h"

// The list page of the wine-card window: every card, one row each, the 27
// columns in the order and with the titles of the card form. Rows alternate
// between the button-face and window colours, the current row is navy with
// white text, only the horizontal scroll bar shows, and the titles are
// buttons (a click reports the column's field); the title of the column the
// cards are sorted by shows the order.
class CardList : public DBGrid {
    Q_OBJECT
public:
    explicit CardList(db::Table& cards, QWidget* parent = nullptr);

    // The column widths, first to last, to keep with the window's placement.
    QList<int> columnWidths() const;
    void setColumnWidths(const QList<int>& widths);

private:
    void showSortOrder();
};
