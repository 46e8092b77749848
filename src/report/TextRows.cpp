/*
 * Flattens a page into pieces, one for each text line that isn't blank and, on request, one for
 * each long horizontal line. The pieces are sorted by vertical centre and swept once, each joining
 * the last row or starting a new one. Items are put in left-to-right order only at the end, since
 * the sweep meets them by height.
 */
#include "report/TextRows.h"

#include <algorithm>
#include <cmath>

namespace report {

QList<TextRow> textRows(const PreparedPage& page, bool withRules)
{
    struct Piece {
        double top, bottom;
        RowItem item;
        bool rule;
    };
    std::vector<Piece> pieces;
    for (const Primitive& p : page.items) {
        if (p.kind == Primitive::Text) {
            for (int i = 0; i < p.lines.size(); ++i) {
                if (p.lines.at(i).trimmed().isEmpty())
                    continue;
                QRectF r = p.lineRect(i);
                pieces.push_back(
                    {r.top(), r.bottom(), {r.left(), r.right(), p.align, p.font, p.color, p.lines.at(i)}, false});
            }
        } else if (withRules && p.kind == Primitive::Line && std::fabs(p.rect.height()) < 0.1
                   && std::fabs(p.rect.width()) > 5) {
            // A line may be drawn right to left, giving a negative width, so the ends are put in
            // order.
            double left = std::min(p.rect.left(), p.rect.right()), right = std::max(p.rect.left(), p.rect.right());
            RowItem item{left, right, HAlign::Left, -1, p.color, QString()};
            pieces.push_back({p.rect.top(), p.rect.top(), item, true});
        }
    }
    // Comparing top + bottom compares centres without halving. The sweep needs this order, as it
    // looks only at the last row.
    std::stable_sort(pieces.begin(), pieces.end(),
                     [](const Piece& a, const Piece& b) { return (a.top + a.bottom) < (b.top + b.bottom); });
    QList<TextRow> rows;
    for (const Piece& piece : pieces) {
        const double centre = (piece.top + piece.bottom) / 2;
        TextRow* row = rows.isEmpty() ? nullptr : &rows.last();
        // Rules always stand alone. A row from 10 to 14 and a piece from 11 to 15 have centres 1
        // apart, under 0.35 * 4 = 1.4, so they join and the row becomes 10 to 15.
        bool joins = row && !row->rule && !piece.rule
                     && std::fabs(centre - (row->top + row->bottom) / 2)
                            < 0.35 * std::min(row->bottom - row->top, piece.bottom - piece.top);
        if (!joins) {
            rows.append(TextRow{piece.top, piece.bottom, piece.rule, {}});
            row = &rows.last();
        }
        row->top = std::min(row->top, piece.top);
        row->bottom = std::max(row->bottom, piece.bottom);
        row->items.append(piece.item);
    }
    for (TextRow& row : rows)
        std::stable_sort(row.items.begin(), row.items.end(),
                         [](const RowItem& a, const RowItem& b) { return a.left < b.left; });
    return rows;
}

}
