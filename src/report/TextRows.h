#pragma once
#include "report/Prepared.h"

#include <QList>

namespace report {

// The text lines of a page gathered into rows that share a baseline, each row
// ordered left to right; plain text and RTF lay out from these.
struct RowItem {
    double left = 0, right = 0; // mm
    HAlign align = HAlign::Left;
    int font = -1;
    QColor color;
    QString text;
};

struct TextRow {
    double top = 0, bottom = 0; // mm
    bool rule = false;          // a horizontal line from left to right of its one item
    QList<RowItem> items;
};

QList<TextRow> textRows(const PreparedPage& page, bool withRules);

}
