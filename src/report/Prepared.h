#pragma once
// Prepared pages: what preparation makes and every output draws. Drawing
// primitives in millimetres on the paper; texts are already broken into lines,
// so screen, printer and files all show the same lines.
#include "report/Template.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

struct Primitive {
    enum Kind : quint8 { Text, Line, Rect, RoundRect, Ellipse, Image };
    Kind kind = Text;
    QRectF rect;              // mm; a line runs from topLeft to bottomRight
    QColor color = Qt::black; // text or pen colour
    QColor fill;              // invalid: none
    double penWidth = 0;      // mm; 0: no outline
    Qt::PenStyle penStyle = Qt::SolidLine;
    double radius = 0; // round rectangle
    // Text: lines drawn one under the other from rect.top() + textTop.
    int font = -1; // index into PreparedReport::fonts
    HAlign align = HAlign::Left;
    double padding = 0;
    double textTop = 0;
    double lineHeight = 0;
    QStringList lines;
    int image = -1; // index into PreparedReport::images

    QRectF lineRect(int line) const
    {
        return QRectF(rect.left() + padding, rect.top() + textTop + line * lineHeight, rect.width() - 2 * padding,
                      lineHeight);
    }
};

struct PreparedPage {
    QSizeF size; // mm
    std::vector<Primitive> items;
    QString text() const; // the page's texts, one line per text line, in drawing order
};

struct PreparedReport {
    QString title;
    QList<FontStyle> fonts;
    QList<QImage> images;
    std::vector<PreparedPage> pages;

    int pageCount() const { return int(pages.size()); }
    int fontIndex(const FontStyle& font);
    int imageIndex(const QImage& image);
};

}
