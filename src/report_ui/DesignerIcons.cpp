/*
 * Draws the designer's tool icons in code, so no image files are needed. Each call paints the
 * chosen symbol afresh at three sizes and collects the pixmaps in one QIcon, which picks the
 * fitting one when shown. The symbols are described once, in a square of 24 units, and the
 * painter's scale adapts them. Within a symbol, later shapes cover earlier ones, so the drawing
 * order matters.
 */
#include "report_ui/DesignerIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace report {

QIcon designerIcon(DesignerIcon which)
{
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        // A new pixmap has undefined contents, so it is cleared before painting.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Pens and fonts scale along with the shapes: the 1.6 unit pen is about 1.1 pixels wide at
        // 16 and 2.1 at 32.
        p.scale(size / 24.0, size / 24.0);
        const QColor ink(45, 55, 72), accent(30, 110, 230), wine(122, 31, 43);
        // The starting pen for all symbols. Cases may change it freely, because each size gets its
        // own painter.
        p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        switch (which) {
        case DesignerIcon::Text: {
            QFont f(QStringLiteral("DejaVu Serif"));
            f.setPixelSize(20);
            f.setBold(true);
            p.setFont(f);
            p.setPen(ink);
            p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("T"));
            break;
        }
        case DesignerIcon::Line:
            p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(4, 19), QPointF(20, 5));
            break;
        case DesignerIcon::Shape:
            p.setBrush(QColor(200, 220, 250));
            p.drawRoundedRect(QRectF(3, 6, 13, 11), 2, 2);
            p.setBrush(QColor(250, 225, 200));
            p.drawEllipse(QRectF(10, 9, 11, 11));
            break;
        case DesignerIcon::Picture: {
            p.setBrush(QColor(235, 240, 250));
            p.drawRect(QRectF(3, 4.5, 18, 15));
            QPainterPath hills;
            hills.moveTo(4, 18.5);
            hills.lineTo(10, 11);
            hills.lineTo(14, 15);
            hills.lineTo(16.5, 12.5);
            hills.lineTo(20, 18.5);
            hills.closeSubpath();
            p.setBrush(QColor(90, 160, 100));
            p.setPen(Qt::NoPen);
            p.drawPath(hills);
            p.setBrush(QColor(240, 180, 40));
            p.drawEllipse(QPointF(16.5, 8.5), 1.8, 1.8);
            break;
        }
        case DesignerIcon::Barcode: {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            double x = 3;
            // Each bar starts 0.8 after the one before ends: the first covers 3 to 4.2, the second
            // begins at 5.
            for (double w : {1.2, 0.6, 2.0, 0.6, 1.2, 2.4, 0.6, 1.2, 0.6, 2.0, 1.2}) {
                p.drawRect(QRectF(x, 4, w, 16));
                x += w + 0.8;
            }
            break;
        }
        case DesignerIcon::Band:
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(225, 150, 40, 90));
            p.drawRect(QRectF(2, 8, 20, 8));
            p.setPen(QPen(QColor(190, 110, 20), 1.4));
            p.drawLine(QPointF(2, 8), QPointF(22, 8));
            p.drawLine(QPointF(2, 16), QPointF(22, 16));
            break;
        case DesignerIcon::Field: {
            QFont f(QStringLiteral("DejaVu Sans Mono"));
            f.setPixelSize(13);
            f.setBold(true);
            p.setFont(f);
            p.setPen(wine);
            p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("[ ]"));
            break;
        }
        case DesignerIcon::Grid:
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            // Dots at 5, 12 and 19 both ways; the accent square then joins the four at the top
            // left.
            for (int y = 5; y <= 19; y += 7)
                for (int x = 5; x <= 19; x += 7)
                    p.drawEllipse(QPointF(x, y), 1.4, 1.4);
            p.setPen(QPen(accent, 1.8));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(5, 5, 7, 7));
            break;
        case DesignerIcon::Preview:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(4, 2.5, 12, 16));
            p.setPen(QPen(ink, 1));
            for (double y = 6; y <= 13; y += 2.5)
                p.drawLine(QPointF(6.5, y), QPointF(13.5, y));
            p.setPen(QPen(accent, 2));
            // The lens is slightly transparent, so the page shows faintly through it. The handle
            // starts at (18, 18), practically on its rim.
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawEllipse(QPointF(15, 15), 4.2, 4.2);
            p.drawLine(QPointF(18, 18), QPointF(21.5, 21.5));
            break;
        case DesignerIcon::PageSetup:
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5, 2.5, 14, 19));
            // The dashed margin lies 2.5 units inside the sheet on every side.
            p.setPen(QPen(accent, 1, Qt::DashLine));
            p.drawRect(QRectF(7.5, 5, 9, 14));
            break;
        }
        // Painting must be finished before the pixmap is handed to the icon.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}
