/*
 * Turns prepared pages into one RTF document. Each text row becomes a paragraph whose items are
 * placed by tab stops, and each rule becomes a thin paragraph with a bottom border. A first pass
 * over the pages gathers the rows and the margins, a second writes the body. The header is put
 * together last because the colour table is filled while the body is being written.
 */
#include "report/Outputs.h"

#include "core/SafeWrite.h"
#include "report/TextRows.h"

#include <QList>
#include <cmath>

namespace report {

namespace {

// RTF measures in twips, 1440 to the inch: 210 mm gives 11905.5, rounded to 11906.
int twips(double mm) { return int(std::lround(mm * 1440.0 / 25.4)); }

QByteArray escape(const QString& text)
{
    QByteArray out;
    // Control characters other than tab match no branch and are dropped.
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
    return out;
}

}

QByteArray toRtf(const PreparedReport& report)
{
    QList<QColor> colours{QColor(Qt::black)};
    auto colourIndex = [&](const QColor& c) {
        int i = int(colours.indexOf(c));
        if (i < 0) {
            colours.append(c);
            i = int(colours.size()) - 1;
        }
        // Entry 0 of the colour table is the empty one written by "\colortbl;", so black, first in
        // the list, is \cf1.
        return i + 1;
    };

    // One font table entry per family; size and weight belong to each run.
    QStringList families;
    // Runs parallel to report.fonts: it turns an item's font index into a font table index.
    QList<int> familyOf;
    for (const FontStyle& f : report.fonts) {
        const QString family = f.family.section(QLatin1Char(','), 0, 0).trimmed();
        if (!families.contains(family))
            families << family;
        familyOf << int(families.indexOf(family));
    }
    // \deff0 in the header needs an entry 0 even when the report has no fonts.
    if (families.isEmpty())
        families << QStringLiteral("Sans");

    QSizeF paper = report.pages.empty() ? QSizeF(210, 297) : report.pages.front().size;
    // The start values are reversed so that the first row found replaces them. With no rows at
    // all, the clamps below set the margins.
    double left = paper.width(), right = 0, top = paper.height();
    QList<QList<TextRow>> pages;
    for (const PreparedPage& page : report.pages) {
        pages.append(textRows(page, true));
        for (const TextRow& row : pages.last()) {
            top = std::min(top, row.top);
            for (const RowItem& item : row.items) {
                left = std::min(left, item.left);
                right = std::max(right, item.right);
            }
        }
    }
    // Leaves up to a millimetre or two of air: text starting at 10.4 mm gives a margin of 9 mm.
    // The margin stays between 5 mm and a third of the paper.
    left = std::clamp(std::floor(left) - 1, 5.0, paper.width() / 3);
    top = std::clamp(std::floor(top) - 1, 5.0, paper.height() / 3);
    const double rightMargin = std::clamp(paper.width() - right - 1, 5.0, paper.width() / 3);

    QByteArray body;
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            body += "\\page\n";
        double previous = top;
        for (const TextRow& row : pages.at(p)) {
            // The gap from the row above, in twips: 5 mm gives 283. Overlapping rows get 0, since
            // a paragraph cannot move up.
            const int before = std::max(0, twips(row.top - previous));
            // A rule's paragraph is exactly 20 twips high (\sl-20), which is 0.35 mm.
            previous = row.rule ? row.top + 0.35 : row.bottom;
            if (row.rule) {
                const RowItem& rule = row.items.first();
                body += "\\pard\\plain\\sb" + QByteArray::number(before) + "\\sl-20\\slmult0\\li"
                        + QByteArray::number(std::max(0, twips(rule.left - left))) + "\\ri"
                        + QByteArray::number(std::max(0, twips(paper.width() - rightMargin - rule.right)))
                        + "\\brdrb\\brdrs\\brdrw10\\brdrcf" + QByteArray::number(colourIndex(rule.color))
                        + "\\fs2\\par\n";
                continue;
            }
            QByteArray stops, text;
            int lastStop = 0;
            for (const RowItem& item : row.items) {
                // The tab stop sits at the edge or centre that the item is aligned to.
                double at = item.align == HAlign::Right    ? item.right
                            : item.align == HAlign::Center ? (item.left + item.right) / 2
                                                           : item.left;
                int stop = twips(at - left);
                QByteArray run = "{";
                if (item.font >= 0) {
                    const FontStyle& f = report.fonts.at(item.font);
                    // \fs counts half points, so 10 points is \fs20.
                    run += "\\f" + QByteArray::number(familyOf.at(item.font)) + "\\fs"
                           + QByteArray::number(int(std::lround(f.size * 2)));
                    if (f.bold)
                        run += "\\b";
                    if (f.italic)
                        run += "\\i";
                    if (f.underline)
                        run += "\\ul";
                }
                // The space ends the \cf control word and is not printed.
                run += "\\cf" + QByteArray::number(colourIndex(item.color)) + ' ' + escape(item.text) + '}';
                // A stop needs to lie more than 20 twips (one point) past the last one. An item at
                // the left margin therefore needs no tab, and one too close to its neighbour
                // follows after a space.
                if (stop > lastStop + 20) {
                    // The alignment word has to stand before the \tx it applies to.
                    stops += item.align == HAlign::Right ? "\\tqr" : item.align == HAlign::Center ? "\\tqc" : "";
                    stops += "\\tx" + QByteArray::number(stop);
                    text += "\\tab";
                    lastStop = stop;
                } else if (!text.isEmpty()) {
                    text += ' ';
                }
                text += run;
            }
            // A negative \sl fixes the line height exactly; it is never below 200 twips, or 10
            // points.
            const int height = std::max(200, twips(row.bottom - row.top));
            body += "\\pard\\plain\\sb" + QByteArray::number(before) + "\\sl-" + QByteArray::number(height)
                    + "\\slmult0" + stops + ' ' + text + "\\par\n";
        }
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < families.size(); ++i)
        out += "{\\f" + QByteArray::number(i) + "\\fnil " + escape(families.at(i)) + ";}";
    out += "}\n{\\colortbl;";
    for (const QColor& c : colours)
        out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
               + QByteArray::number(c.blue()) + ';';
    out += "}\n{\\info{\\title " + escape(report.title) + "}}\n";
    out += "\\paperw" + QByteArray::number(twips(paper.width())) + "\\paperh"
           + QByteArray::number(twips(paper.height())) + "\\margl" + QByteArray::number(twips(left)) + "\\margr"
           + QByteArray::number(twips(rightMargin)) + "\\margt" + QByteArray::number(twips(top)) + "\\margb"
           + QByteArray::number(twips(5));
    if (paper.width() > paper.height())
        out += "\\landscape";
    out += "\n" + body + "}\n";
    return out;
}

void writeRtf(const PreparedReport& report, const QString& path) { writeFileSafely(path, toRtf(report)); }

}
