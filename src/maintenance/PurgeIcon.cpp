/*
 * Paints the purge button's picture in code and returns it as one icon holding four sizes, each
 * coloured for the normal state and grey for the disabled one. QPixmap needs a QGuiApplication, so
 * purgeIcon() must be called after the application object exists.
 */
#include "maintenance/PurgeIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QPixmap drawBin(int size, bool enabled)
{
    QPixmap pixmap(size, size);
    // A new pixmap holds undefined pixels, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The coordinates below lie on a 32 by 32 grid; at size 16 the factor is 0.5, so the lid's 22
    // units become 11 pixels.
    p.scale(size / 32.0, size / 32.0);

    const QColor body = enabled ? QColor(0x8e, 0x1b, 0x2e) : QColor(0x9a, 0x9a, 0x9a);
    const QColor light = enabled ? QColor(0xc9, 0x4a, 0x5c) : QColor(0xc8, 0xc8, 0xc8);
    const QColor edge = enabled ? QColor(0x4a, 0x0b, 0x16) : QColor(0x70, 0x70, 0x70);

    // The lid with its handle.
    p.setPen(QPen(edge, 1.2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(12, 3, 8, 4), 1.5, 1.5);
    p.drawRoundedRect(QRectF(5, 6, 22, 4), 1.5, 1.5);

    // The bin, narrowing towards the bottom.
    QPainterPath bin;
    bin.moveTo(7, 11);
    bin.lineTo(25, 11);
    bin.lineTo(23, 29);
    bin.quadTo(23, 30, 22, 30);
    bin.lineTo(10, 30);
    bin.quadTo(9, 30, 9, 29);
    bin.closeSubpath();
    QLinearGradient fill(7, 0, 25, 0);
    fill.setColorAt(0, light);
    fill.setColorAt(1, body);
    p.setBrush(fill);
    p.drawPath(bin);

    // Its ribs.
    p.setPen(QPen(edge, 1.4, Qt::SolidLine, Qt::RoundCap));
    for (double x : {12.5, 16.0, 19.5})
        p.drawLine(QPointF(x, 14), QPointF(x + (x - 16.0) * 0.12, 27));
    return pixmap;
}

}

QIcon purgeIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        icon.addPixmap(drawBin(size, true), QIcon::Normal);
        icon.addPixmap(drawBin(size, false), QIcon::Disabled);
    }
    return icon;
}
