/*
 * Paints a cellar scene into a transparent pixmap from back to front, so that later shapes cover
 * earlier ones: background and glow, vault, wine glass, barrels, floor. splashPicture fixes the
 * layout and gives the drawing helpers a box or a centre to build their shapes on. Coordinates are
 * device-independent units, which the pixmap's device pixel ratio turns into pixels. A clip is set
 * between save and restore so that it ends with its shape, while pens and brushes stay changed, so
 * the next shape has to set its own.
 */
#include "info/SplashPicture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

const QColor kWine(0x9b, 0x10, 0x2c);
const QColor kWineDark(0x5a, 0x06, 0x18);

// The bowl of a tulip glass filling `box`.
QPainterPath bowlPath(const QRectF& box)
{
    // Turns fractions of the box into painter coordinates: in the 62 by 84 box with its top at 14
    // used below, at(0.50, 0.60) lies 31 from the left edge and at y = 14 + 50.4 = 64.4.
    auto at = [&box](double x, double y) {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    };
    QPainterPath bowl;
    bowl.moveTo(at(0.25, 0.02));
    bowl.cubicTo(at(0.15, 0.24), at(0.17, 0.52), at(0.50, 0.60));
    bowl.cubicTo(at(0.83, 0.52), at(0.85, 0.24), at(0.75, 0.02));
    bowl.closeSubpath();
    return bowl;
}

// A glass of red wine filling `box`.
void drawWineGlass(QPainter& p, const QRectF& box)
{
    auto at = [&box](double x, double y) {
        return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
    };
    const double w = box.width();
    const QPainterPath bowl = bowlPath(box);

    // The wine, with its surface.
    p.save();
    p.setClipPath(bowl);
    const double surface = 0.30;
    QLinearGradient wine(at(0.2, surface), at(0.8, 0.6));
    wine.setColorAt(0, kWine);
    wine.setColorAt(1, kWineDark);
    // The rectangle spans the whole box and ends at 0.62, just below the bowl's lowest point at
    // 0.60; the clip gives the wine the bowl's outline.
    p.fillRect(QRectF(at(0, surface), at(1, 0.62)), wine);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc4, 0x2a, 0x48));
    p.drawEllipse(QRectF(at(0.15, surface - 0.03), at(0.85, surface + 0.03)));
    p.restore();

    // The glass: bowl, stem and foot.
    const QColor glass(255, 255, 255, 215);
    // Almost clear, because this fill lies over the wine already painted.
    p.setBrush(QColor(255, 255, 255, 28));
    // The outline scales with the glass, 62 * 0.035 = 2.17 here, but is never thinner than one
    // unit.
    p.setPen(QPen(glass, qMax(1.0, w * 0.035)));
    p.drawPath(bowl);
    p.setBrush(glass);
    p.setPen(Qt::NoPen);
    QPainterPath stem;
    // The stem starts at 0.59, slightly above the bowl's lowest point, so no gap shows between
    // them.
    stem.moveTo(at(0.46, 0.59));
    stem.lineTo(at(0.54, 0.59));
    stem.lineTo(at(0.525, 0.90));
    stem.lineTo(at(0.475, 0.90));
    stem.closeSubpath();
    p.drawPath(stem);
    p.drawEllipse(QRectF(at(0.26, 0.88), at(0.74, 0.96)));

    // A highlight down the bowl's left side.
    QPainterPath shine;
    shine.moveTo(at(0.30, 0.08));
    shine.cubicTo(at(0.24, 0.22), at(0.25, 0.38), at(0.33, 0.47));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 150), qMax(1.0, w * 0.05), Qt::SolidLine, Qt::RoundCap));
    p.drawPath(shine);
}

QPixmap canvas(QSize size, qreal dpr)
{
    // A size of 300 by 200 at a ratio of 1.5 gives 450 by 300 pixels, still painted as 300 by 200
    // units. The fill is needed because a new QPixmap starts with undefined pixels.
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Courses of bricks filling `area`, clipped by the painter's clip.
void drawBricks(QPainter& p, const QRectF& area, const QColor& stone, const QColor& joint)
{
    p.fillRect(area, stone);
    p.setPen(QPen(joint, 1));
    const double course = 9, brick = 18;
    int row = 0;
    for (double y = area.top(); y < area.bottom(); y += course, ++row) {
        p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        // Odd rows start half a brick, 9 units, further right, so upright joints do not line up
        // from one course to the next. The last course is cut at the area's bottom.
        for (double x = area.left() + (row % 2 ? brick / 2 : 0); x < area.right(); x += brick)
            p.drawLine(QPointF(x, y), QPointF(x, qMin(y + course, area.bottom())));
    }
}

// The vault of the cellar: a brick arch on two pillars, the wall around it.
void drawVault(QPainter& p, const QRectF& room, const QPointF& centre, double outer, double inner, double floorY)
{
    const QColor wall(0x3a, 0x22, 0x18), wallJoint(0x24, 0x14, 0x0e);
    const QColor arch(0x7a, 0x50, 0x38), archJoint(0x45, 0x2c, 0x1e);

    // An arch of the given radius standing on the floor.
    auto archShape = [&](double radius) {
        QPainterPath path;
        path.moveTo(centre.x() - radius, floorY);
        path.lineTo(centre.x() - radius, centre.y());
        // Qt counts angles counter-clockwise from the right, so starting at 180 and sweeping -180
        // goes from the left pillar over the top to the right one.
        path.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 180, -180);
        path.lineTo(centre.x() + radius, floorY);
        path.closeSubpath();
        return path;
    };
    const QPainterPath opening = archShape(inner);
    const QPainterPath outerShape = archShape(outer);

    QPainterPath whole;
    whole.addRect(QRectF(room.left(), room.top(), room.width(), floorY - room.top()));

    // The wall outside the arch.
    p.save();
    // The clip ends at floorY and leaves out the arch with its opening, so the background and its
    // glow stay visible inside the vault.
    p.setClipPath(whole.subtracted(outerShape));
    drawBricks(p, room, wall, wallJoint);
    p.restore();

    // The arch's voussoirs and the pillars' stones.
    p.save();
    p.setClipPath(outerShape.subtracted(opening));
    p.fillRect(room, arch);
    p.setPen(QPen(archJoint, 1.2));
    // Joints from 0 to 180 degrees in steps of 12 divide the arch into 15 stones. The sine is
    // negated because y grows downwards.
    for (int degrees = 0; degrees <= 180; degrees += 12) {
        const double a = qDegreesToRadians(double(degrees));
        p.drawLine(centre + QPointF(inner * qCos(a), -inner * qSin(a)),
                   centre + QPointF(outer * qCos(a), -outer * qSin(a)));
    }
    for (double y = centre.y() + 12; y < floorY; y += 12) {
        p.drawLine(QPointF(centre.x() - outer, y), QPointF(centre.x() - inner, y));
        p.drawLine(QPointF(centre.x() + inner, y), QPointF(centre.x() + outer, y));
    }
    p.restore();

    // Drawn after the clip is gone: the stroke straddles the opening's edge, and the clip would
    // cut off its inner half.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x1a, 0x0c, 0x08, 180), 1.5));
    p.drawPath(opening);
}

// A barrel seen from its head, lying in its cradle.
void drawBarrel(QPainter& p, const QPointF& centre, double radius, bool withTap)
{
    const QRectF head(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // The light centre sits up and to the left of the barrel's own, which makes the head look
    // round.
    QRadialGradient oak(centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.3);
    oak.setColorAt(0, QColor(0xb5, 0x7c, 0x45));
    oak.setColorAt(1, QColor(0x5c, 0x35, 0x18));
    p.setPen(Qt::NoPen);
    p.setBrush(oak);
    p.drawEllipse(head);

    // The boards of the head.
    p.save();
    QPainterPath clip;
    clip.addEllipse(head);
    p.setClipPath(clip);
    p.setPen(QPen(QColor(0x3e, 0x22, 0x0e, 170), 1));
    for (double x = head.left() + radius / 3; x < head.right(); x += radius / 3)
        p.drawLine(QPointF(x, head.top()), QPointF(x, head.bottom()));
    p.restore();

    // The hoops.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0x26, 0x20, 0x1d), radius * 0.12));
    // The inset is half the pen's width, so the hoop's outer edge meets the head's edge: for a
    // radius of 27 the pen is 3.24 wide and the inset 1.62.
    p.drawEllipse(head.adjusted(radius * 0.06, radius * 0.06, -radius * 0.06, -radius * 0.06));
    p.setPen(QPen(QColor(0x26, 0x20, 0x1d, 200), radius * 0.05));
    p.drawEllipse(head.adjusted(radius * 0.28, radius * 0.28, -radius * 0.28, -radius * 0.28));

    if (withTap) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xb8, 0x8a, 0x3a));
        // With a radius of 27 the tap runs from 12.15 to 24.3 below the centre, and the drop under
        // it from 24.84 to 28.84.
        p.drawRoundedRect(QRectF(centre.x() - 3, centre.y() + radius * 0.45, 6, radius * 0.45), 1.5, 1.5);
        p.setBrush(kWine);
        p.drawEllipse(QRectF(centre.x() - 2, centre.y() + radius * 0.92, 4, 4));
    }
}

}

QPixmap splashPicture(QSize size, qreal dpr)
{
    QPixmap pixmap = canvas(size, dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF room(0, 0, size.width(), size.height());
    const double w = room.width(), h = room.height();
    const double floorY = h - 17;

    // The dark of the cellar, warmer in the middle where the texts stand.
    QLinearGradient dark(0, 0, 0, h);
    dark.setColorAt(0, QColor(0x46, 0x0d, 0x1d));
    dark.setColorAt(1, QColor(0x1c, 0x04, 0x0a));
    p.fillRect(room, dark);
    QRadialGradient glow(QPointF(w / 2, h * 0.53), w * 0.6);
    glow.setColorAt(0, QColor(0x8a, 0x22, 0x3a, 170));
    glow.setColorAt(1, QColor(0x8a, 0x22, 0x3a, 0));
    p.fillRect(room, glow);

    drawVault(p, room, QPointF(w / 2, h * 0.53), w * 0.44, w * 0.39, floorY);
    drawWineGlass(p, QRectF(w / 2 - 31, 14, 62, 84));

    // The barrels on their cradle, and the floor.
    const double radius = 27, barrelY = floorY - radius - 3;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2c, 0x18, 0x0c));
    // Half the cradle is 3.2 * 27 = 86.4 wide, just more than the 85.05 the outer barrels reach.
    // Painted first, it is covered by the barrels, which sink 3 units into it.
    p.drawRect(QRectF(w / 2 - 3.2 * radius, floorY - 6, 6.4 * radius, 6));
    drawBarrel(p, QPointF(w / 2 - 2.15 * radius, barrelY), radius, false);
    drawBarrel(p, QPointF(w / 2 + 2.15 * radius, barrelY), radius, false);
    drawBarrel(p, QPointF(w / 2, barrelY), radius, true);
    QLinearGradient floor(0, floorY, 0, h);
    floor.setColorAt(0, QColor(0x2a, 0x16, 0x10));
    floor.setColorAt(1, QColor(0x12, 0x06, 0x05));
    // The floor comes after the vault so that it covers the lower half of the opening's outline,
    // whose base runs along floorY.
    p.fillRect(QRectF(0, floorY, w, h - floorY), floor);
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x28), 1));
    p.drawLine(QPointF(0, floorY), QPointF(w, floorY));
    return pixmap;
}
