/*
 * Turns one report object, already placed at a rectangle and with its text already split into
 * lines, into the drawing primitives appended to a page's item list. The object's kind picks the
 * branch, and the cast there relies on kind() matching the real class. Primitives are only
 * appended, so their order in the list is the order built here. Pictures and bar codes also go
 * through the prepared report, which supplies the indexes their primitives carry.
 */
#include "report/ObjectPrimitives.h"

#include "report/BarcodeSymbol.h"

#include <algorithm>

namespace report {

// `lines`, `lineHeight` and `font` serve text objects; a bar code reads only the first line and
// picks its own fonts, and the other kinds ignore all three.
void appendPrimitives(const ReportObject& object, const QRectF& r, const QStringList& lines, double lineHeight,
                      int font, PreparedReport& report, std::vector<Primitive>& items)
{
    switch (object.kind()) {
    case ObjectKind::Band: return;
    case ObjectKind::Text: {
        const auto& t = static_cast<const TextObject&>(object);
        // Fill, text and frame are appended in this order, so a painter that follows the list puts
        // the frame on top.
        if (t.fill.isValid()) {
            Primitive fill;
            fill.kind = Primitive::Rect;
            fill.rect = r;
            fill.fill = t.fill;
            items.push_back(fill);
        }
        if (!lines.isEmpty()) {
            Primitive p;
            p.kind = Primitive::Text;
            p.rect = r;
            p.color = t.color;
            p.font = font;
            p.align = t.hAlign;
            p.padding = t.padding;
            p.lineHeight = lineHeight;
            p.lines = lines;
            // Height left once padding and lines are taken off: a box 20 high with padding 1 and
            // two lines of 4 leaves 10, so textTop is 1, 6 or 11 for top, middle or bottom. Lines
            // too tall for the box make this negative; the clamp below then starts them at the top
            // padding and lets them run over the bottom.
            const double free = r.height() - 2 * t.padding - lines.size() * lineHeight;
            const double factor = t.vAlign == VAlign::Top ? 0 : t.vAlign == VAlign::Middle ? 0.5 : 1;
            p.textTop = t.padding + std::max(0.0, free * factor);
            items.push_back(std::move(p));
        }
        if (t.frame.any() && t.frame.width > 0) {
            auto side = [&](bool on, QPointF a, QPointF b) {
                if (!on)
                    return;
                Primitive p;
                p.kind = Primitive::Line;
                // The rectangle of a Line primitive holds its two end points, so a side has no
                // width or no height.
                p.rect = QRectF(a, b);
                p.color = t.frame.color;
                p.penWidth = t.frame.width;
                items.push_back(p);
            };
            side(t.frame.top, r.topLeft(), r.topRight());
            side(t.frame.bottom, r.bottomLeft(), r.bottomRight());
            side(t.frame.left, r.topLeft(), r.bottomLeft());
            side(t.frame.right, r.topRight(), r.bottomRight());
        }
        return;
    }
    case ObjectKind::Line: {
        const auto& l = static_cast<const LineObject&>(object);
        Primitive p;
        p.kind = Primitive::Line;
        p.rect = r;
        p.color = l.color;
        p.penWidth = l.width;
        p.penStyle = l.style;
        items.push_back(p);
        return;
    }
    case ObjectKind::Shape: {
        const auto& s = static_cast<const ShapeObject&>(object);
        Primitive p;
        p.rect = r;
        p.color = s.color;
        p.penWidth = s.lineWidth;
        p.fill = s.fill;
        switch (s.shape) {
        case ShapeType::Rectangle: p.kind = Primitive::Rect; break;
        case ShapeType::RoundRect:
            p.kind = Primitive::RoundRect;
            p.radius = s.radius;
            break;
        case ShapeType::Ellipse: p.kind = Primitive::Ellipse; break;
        case ShapeType::DiagonalDown:
        case ShapeType::DiagonalUp:
            p.kind = Primitive::Line;
            p.fill = QColor();
            // Running from bottom left to top right gives a negative height, which carries the
            // slope; normalizing this rectangle would turn the line into the other diagonal.
            if (s.shape == ShapeType::DiagonalUp)
                p.rect = QRectF(r.bottomLeft(), r.topRight());
            break;
        }
        items.push_back(p);
        return;
    }
    case ObjectKind::Picture: {
        const auto& pic = static_cast<const PictureObject&>(object);
        if (pic.image.isNull())
            return;
        Primitive p;
        p.kind = Primitive::Image;
        p.rect = r;
        if (pic.keepAspect && pic.image.width() > 0 && pic.image.height() > 0) {
            // A 400 x 200 image in a 50 x 50 box becomes 50 x 25 and sits 12.5 below the box's
            // top.
            QSizeF size = QSizeF(pic.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
            p.rect = QRectF(r.x() + (r.width() - size.width()) / 2, r.y() + (r.height() - size.height()) / 2,
                            size.width(), size.height());
        }
        p.image = report.imageIndex(pic.image);
        items.push_back(p);
        return;
    }
    case ObjectKind::Barcode:
        // value(0) gives an empty string when there are no lines, and an empty value draws
        // nothing.
        appendBarcodePrimitives(static_cast<const BarcodeObject&>(object), r, lines.value(0), report, items);
        return;
    }
}

}
