/*
 * Paints prepared pages, given in millimetres, at a scale of s device pixels per millimetre. The
 * fonts are first resized for the device and handed to a LinePainter, which is told of every text
 * line before the first one is drawn, so that it knows which lines recur and when each is drawn
 * for the last time. paintPage does this for a single page, while paintPages shares one
 * LinePainter over a whole range, so that a text repeated on many pages is shaped once.
 */
#include "report/PageRenderer.h"

#include "report/LinePainter.h"
#include "report/TextMeasure.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace report {

namespace {
QRectF scaled(const QRectF& r, double s) { return QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s); }

QPen pen(const Primitive& p, double s)
{
    // Qt would draw a pen of width 0 as a hairline, so no outline has to be asked for explicitly.
    if (p.penWidth <= 0)
        return Qt::NoPen;
    // Thin lines keep at least half a pixel: 0.1 mm at 4 pixels per millimetre would be 0.4 and
    // becomes 0.5.
    QPen pen(p.color, std::max(0.5, p.penWidth * s), p.penStyle, Qt::FlatCap, Qt::MiterJoin);
    return pen;
}

// The report's fonts at the painter's resolution, sized so that a point on
// paper stays a point at any zoom.
QList<QFont> fontsFor(const QPainter& painter, const PreparedReport& report, double s)
{
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // The painter turns points into pixels by its device's dpi, while the page is drawn at s *
    // 25.4 dots per inch, and the ratio makes up the difference. A PDF at 600 dpi gets 1. A 96 dpi
    // screen showing a page at 192 dots per inch gets 2, so 10 points are set as 20.
    const double fontScale = s * 25.4 / dpi;
    QList<QFont> fonts;
    fonts.reserve(report.fonts.size());
    for (const FontStyle& style : report.fonts) {
        QFont f = toQFont(style);
        f.setPointSizeF(style.size * fontScale);
        fonts << f;
    }
    return fonts;
}

void paintPageWith(QPainter& painter, LinePainter& lines, const PreparedReport& report, int pageIndex, double s)
{
    const PreparedPage& page = report.pages.at(size_t(pageIndex));
    painter.save();
    // The restore() that ended the page before also put the old font back, so the line painter
    // must not rely on the font it set last.
    lines.painterRestored();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case Primitive::Text: {
            // The line painter uses the index unchecked when drawing, so a text without a valid
            // font is left out here.
            if (p.font < 0 || p.font >= report.fonts.size())
                break;
            // Needed before each text: after a shape without outline the pen would still be NoPen,
            // and the line painter draws nothing with that.
            painter.setPen(p.color);
            // Unclipped: the lines were fitted to the box when the page was
            // laid out, and a clip for every line makes a PDF twice as long
            // to write.
            const int align = Qt::AlignVCenter | Qt::TextDontClip
                              | (p.align == HAlign::Right    ? Qt::AlignRight
                                 : p.align == HAlign::Center ? Qt::AlignHCenter
                                                             : Qt::AlignLeft);
            for (int i = 0; i < p.lines.size(); ++i) {
                QRectF line = scaled(p.lineRect(i), s);
                // A little room on either side so a glyph that measures wider at
                // this resolution is not cut off.
                lines.draw(line.adjusted(-0.2 * s, 0, 0.2 * s, 0), align, p.font, p.lines.at(i));
            }
            break;
        }
        case Primitive::Line:
            painter.setPen(pen(p, s));
            // The corners serve as end points, so a rectangle of negative height gives a rising
            // line.
            painter.drawLine(p.rect.topLeft() * s, p.rect.bottomRight() * s);
            break;
        case Primitive::Rect:
        case Primitive::RoundRect:
        case Primitive::Ellipse: {
            painter.setPen(pen(p, s));
            painter.setBrush(p.fill.isValid() ? QBrush(p.fill) : QBrush(Qt::NoBrush));
            const QRectF r = scaled(p.rect, s);
            if (p.kind == Primitive::Rect)
                painter.drawRect(r);
            else if (p.kind == Primitive::RoundRect)
                painter.drawRoundedRect(r, p.radius * s, p.radius * s);
            else
                painter.drawEllipse(r);
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case Primitive::Image:
            if (p.image >= 0 && p.image < report.images.size())
                painter.drawImage(scaled(p.rect, s), report.images.at(p.image));
            break;
        }
    }
    painter.restore();
}

// Announces each line once for each time paintPageWith will draw it. The two must walk the same
// texts, because the line painter counts down these announcements to know when a shaped line can
// be dropped.
void expectLines(LinePainter& lines, const PreparedPage& page)
{
    for (const Primitive& p : page.items)
        if (p.kind == Primitive::Text)
            for (const QString& line : p.lines)
                lines.expect(p.font, line);
}

}

void paintPage(QPainter& painter, const PreparedReport& report, int pageIndex, double s)
{
    LinePainter lines(painter, fontsFor(painter, report, s));
    expectLines(lines, report.pages.at(size_t(pageIndex)));
    paintPageWith(painter, lines, report, pageIndex, s);
}

QPageLayout pageLayoutFor(const PreparedPage& page)
{
    const QSizeF size = page.size;
    // The paper size is given upright and the orientation turns it: a page of 297 x 210 mm becomes
    // 210 x 297, landscape. A square page counts as portrait. The fuzzy match lets a size that is
    // slightly off still be taken as the standard one.
    const bool landscape = size.width() > size.height();
    QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Millimeter, QString(),
                       QPageSize::FuzzyOrientationMatch);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void paintPages(QPagedPaintDevice& device, QPainter& painter, const PreparedReport& report, int from, int to,
                double dpi)
{
    const double s = dpi / 25.4;
    LinePainter lines(painter, fontsFor(painter, report, s));
    // All pages are announced before any is painted, otherwise a text occurring once on each page
    // would look unique and be shaped anew every time.
    for (int i = from; i <= to; ++i)
        expectLines(lines, report.pages.at(size_t(i)));
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            // The layout must be set before newPage(), as it applies to the sheet begun next.
            device.setPageLayout(pageLayoutFor(report.pages.at(size_t(i))));
            device.newPage();
        }
        paintPageWith(painter, lines, report, i, s);
    }
}

}
