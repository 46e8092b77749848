/*
 * Paints the button pictures in code and hands each out as a QIcon. cardIcon() calls render() for
 * each size and mode; render() sets up a transparent pixmap and a painter scaled to a 16 × 16
 * grid, and draw() picks the strokes for the picture asked for. The small helpers set their own
 * pen, and a brush where they fill, and leave them set on the painter, so a branch of draw() sets
 * its pen again before adding strokes of its own. Nothing is cached: a call paints ten pixmaps
 * afresh.
 */
#include "cards/CardIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

const QColor kInk(64, 64, 64);
const QColor kPaper(252, 252, 248);
const QColor kWine(128, 16, 40);
const QColor kGreen(40, 140, 60);
const QColor kRed(200, 40, 40);
const QColor kBlue(50, 90, 170);

// A sheet of paper with a folded corner, in a 16 × 16 design grid.
void page(QPainter& p, const QRectF& r)
{
    QPainterPath sheet;
    // The cut corner takes 35 % of the width, and the same length downwards. On a sheet 10 wide
    // that starts at x = 2.5, the fold is 3.5, so the top edge ends at x = 9 and the right edge is
    // at 12.5.
    const qreal fold = r.width() * 0.35;
    sheet.moveTo(r.left(), r.top());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.right(), r.bottom());
    sheet.lineTo(r.left(), r.bottom());
    sheet.closeSubpath();
    p.setPen(QPen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(sheet);
    // The outline has just the diagonal of the cut corner; these two strokes add the flap that is
    // turned over.
    p.drawLine(QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold));
    p.drawLine(QPointF(r.right() - fold, r.top() + fold), QPointF(r.right(), r.top() + fold));
}

void textLines(QPainter& p, qreal left, qreal right, qreal top, int count)
{
    p.setPen(QPen(kBlue, 1));
    // The lines stand 2 units apart: top 6.5 with a count of 3 draws them at 6.5, 8.5 and 10.5.
    // The caller must choose a count that stays on the sheet.
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(left, top + 2 * i), QPointF(right, top + 2 * i));
}

void magnifier(QPainter& p)
{
    p.setPen(QPen(kInk, 1.6));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QPointF(6.5, 6.5), 4.2, 4.2);
    // The handle starts 3.1 units right of and below the centre, about 4.4 away, so it meets the
    // ring of radius 4.2.
    p.setPen(QPen(kInk, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.6, 9.6), QPointF(14, 14));
}

// The reach is measured from the centre, so a half of 3 around 11.5 runs from 8.5 to 14.5, plus
// the round ends of the pen.
void cross(QPainter& p, const QPointF& centre, qreal half, qreal width)
{
    p.setPen(QPen(kRed, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    p.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
}

void wineGlass(QPainter& p)
{
    // Bowl, wine, stem and foot.
    QPainterPath bowl;
    bowl.moveTo(4.5, 1.5);
    bowl.lineTo(11.5, 1.5);
    bowl.cubicTo(12.2, 5.5, 11.0, 8.6, 8.0, 9.0);
    bowl.cubicTo(5.0, 8.6, 3.8, 5.5, 4.5, 1.5);
    // The wine ends in the same lowest point as the bowl (8, 9) but starts lower, at 4.2 instead
    // of 1.5, which leaves the top of the glass empty.
    QPainterPath wine;
    wine.moveTo(4.3, 4.2);
    wine.lineTo(11.7, 4.2);
    wine.cubicTo(11.6, 6.8, 10.4, 8.6, 8.0, 9.0);
    wine.cubicTo(5.6, 8.6, 4.4, 6.8, 4.3, 4.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 240, 245));
    p.drawPath(bowl);
    p.setBrush(kWine);
    p.drawPath(wine);
    // The bowl is drawn a second time as a bare outline, after the wine, so that the edge lies on
    // top; with a brush still set it would paint over the wine.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 0.8));
    p.drawPath(bowl);
    p.setPen(QPen(kInk, 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 9), QPointF(8, 13.5));
    p.drawLine(QPointF(5.5, 14), QPointF(10.5, 14));
}

// Expects a painter already scaled to the 16 × 16 grid. Later strokes cover earlier ones, so the
// sheet comes first and the mark on it last. There is no default branch: a new CardIcon value
// without a case here leaves the pixmap empty.
void draw(QPainter& p, CardIcon which)
{
    switch (which) {
    case CardIcon::Exit: {
        p.setPen(QPen(kInk, 1));
        p.setBrush(QColor(170, 120, 70));
        p.drawRect(QRectF(2.5, 1.5, 7, 13));
        p.setBrush(kInk);
        p.drawEllipse(QPointF(8, 8.5), 0.7, 0.7);
        p.setPen(QPen(kGreen, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(9, 8), QPointF(14.5, 8));
        p.drawPolyline(QPolygonF{QPointF(12, 5.5), QPointF(14.5, 8), QPointF(12, 10.5)});
        break;
    }
    case CardIcon::New:
        page(p, QRectF(2.5, 1.5, 10, 13));
        // These lines stop at 9 rather than 10.5 to leave room for the green plus, whose bar
        // begins at 9.2.
        textLines(p, 4.5, 9, 6.5, 3);
        p.setPen(QPen(kGreen, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 9.5), QPointF(12, 15));
        p.drawLine(QPointF(9.2, 12.2), QPointF(14.8, 12.2));
        break;
    case CardIcon::Modify: {
        page(p, QRectF(2.5, 1.5, 10, 13));
        textLines(p, 4.5, 10.5, 6.5, 4);
        QPainterPath pencil;
        pencil.moveTo(14.8, 4.2);
        pencil.lineTo(8.2, 10.8);
        pencil.lineTo(7.0, 13.0);
        pencil.lineTo(9.2, 11.8);
        pencil.lineTo(15.8, 5.2);
        pencil.closeSubpath();
        p.setPen(QPen(kInk, 0.8));
        p.setBrush(QColor(240, 190, 60));
        p.drawPath(pencil);
        break;
    }
    case CardIcon::Delete:
        page(p, QRectF(2.5, 1.5, 10, 13));
        textLines(p, 4.5, 10.5, 6.5, 4);
        cross(p, QPointF(11.5, 11.5), 3, 2.2);
        break;
    case CardIcon::List:
        p.setPen(QPen(kInk, 1));
        p.setBrush(kPaper);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(kBlue);
        p.drawRect(QRectF(1.5, 2.5, 13, 3));
        p.setPen(QPen(QColor(150, 150, 150), 1));
        for (qreal y : {8.0, 10.5})
            p.drawLine(QPointF(2, y), QPointF(14, y));
        p.drawLine(QPointF(6, 6), QPointF(6, 13));
        break;
    case CardIcon::Search: magnifier(p); break;
    case CardIcon::ClearSearch:
        magnifier(p);
        cross(p, QPointF(12.5, 3.5), 2.2, 1.8);
        break;
    case CardIcon::TastingCard:
        page(p, QRectF(5.5, 0.5, 10, 14));
        textLines(p, 7.5, 13.5, 9.5, 3);
        // The shift applies to the glass alone. It moves the stem from x = 8 to 5.8, over the left
        // edge of the sheet; restore() puts the grid back.
        p.save();
        p.translate(-2.2, 1.0);
        wineGlass(p);
        p.restore();
        break;
    case CardIcon::Document:
        page(p, QRectF(3.5, 1.5, 9, 13));
        textLines(p, 5.5, 10.5, 5.5, 4);
        break;
    case CardIcon::Recompute: {
        p.setPen(QPen(kGreen, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        const QRectF ring(3, 3, 10, 10);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. The arcs run
        // from 40 to 180 and from 220 to 360 degrees, and the two triangles below sit on the ends
        // at 180 and 360.
        p.drawArc(ring, 40 * 16, 140 * 16);
        p.drawArc(ring, 220 * 16, 140 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF{QPointF(1.2, 8.6), QPointF(5.0, 8.6), QPointF(3.0, 11.6)});
        p.drawPolygon(QPolygonF{QPointF(14.8, 7.4), QPointF(11.0, 7.4), QPointF(13.0, 4.4)});
        break;
    }
    case CardIcon::OpenFile:
        page(p, QRectF(1.5, 2.5, 9, 12));
        p.setPen(QPen(kGreen, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(7, 10), QPointF(14, 3));
        p.drawPolyline(QPolygonF{QPointF(10, 2.5), QPointF(14, 2.5), QPointF(14, 6.5)});
        break;
    case CardIcon::Attach: {
        QPainterPath clip;
        clip.moveTo(10.5, 5.5);
        clip.lineTo(10.5, 12);
        // arcTo takes whole degrees, and a negative sweep runs clockwise. This arc starts at
        // (10.5, 12), where the line before it ended, and passes through the bottom to (5.5, 12).
        clip.arcTo(QRectF(5.5, 9.5, 5, 5), 0, -180);
        clip.lineTo(5.5, 3.5);
        clip.arcTo(QRectF(5.5, 1.0, 3.5, 3.5), 180, -180);
        clip.lineTo(9.0, 11.5);
        clip.arcTo(QRectF(7.2, 10.6, 1.8, 1.8), 0, -180);
        clip.lineTo(7.2, 5.5);
        p.setPen(QPen(kInk, 1.2, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        p.drawPath(clip);
        break;
    }
    }
}

QPixmap render(CardIcon which, int size, QIcon::Mode mode)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on the drawing code thinks in sixteenths of the picture: at 24 pixels the factor
    // is 1.5. Dividing by 16.0 rather than 16 keeps that fraction.
    p.scale(size / 16.0, size / 16.0);
    if (mode == QIcon::Disabled)
        p.setOpacity(0.35);
    draw(p, which);
    return pixmap;
}

}

QIcon cardIcon(CardIcon which)
{
    QIcon icon;
    // The picture is painted at each size instead of being enlarged from one, so the strokes stay
    // sharp, and the faded version goes in under the disabled mode.
    for (int size : {16, 24, 32, 48, 64})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
            icon.addPixmap(render(which, size, mode), mode);
    return icon;
}
