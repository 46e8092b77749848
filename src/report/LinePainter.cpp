#include "report/LinePainter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace report {

struct LinePainter::Laid {
    QTextLayout layout;
    double height = 0; // of all its lines, as drawText stacks them
    Laid(const QString& text, const QFont& font) : layout(text, font) {}
};

namespace {

// Texts whose drawing takes a path of drawText's that is not followed here:
// length variants and the decorations it draws after each line.
bool drawnPlainly(const QString& text, const QFont& font)
{
    return text.contains(QChar(0x9c)) || font.underline() || font.overline() || font.strikeOut();
}

// drawText shows a carriage return and, without tab expansion, a tab as a blank.
QString shownText(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\t')))
        return text;
    QString shown = text;
    shown.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
    return shown;
}

}

LinePainter::LinePainter(QPainter& painter, const QList<QFont>& fonts)
    : m_painter(painter), m_fonts(fonts), m_expected(size_t(fonts.size()))
{
    const QFont saved = painter.font();
    for (const QFont& font : fonts) {
        painter.setFont(font);
        m_deviceFonts << painter.font();
        m_leadings << QFontMetricsF(painter.font()).leading();
    }
    painter.setFont(saved);
}

LinePainter::~LinePainter() = default;

void LinePainter::expect(int font, const QString& text)
{
    if (font >= 0 && font < m_fonts.size() && !text.isEmpty())
        ++m_expected[size_t(font)][text].remaining;
}

std::shared_ptr<LinePainter::Laid> LinePainter::layOut(int font, const QString& text,
                                                       Qt::LayoutDirection direction) const
{
    auto laid = std::make_shared<Laid>(shownText(text), m_deviceFonts.at(font));
    QTextLayout& layout = laid->layout;
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment(Qt::AlignLeft);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    // The lines stacked as drawText stacks them: each on a whole pixel, a
    // leading apart.
    const double leading = m_leadings.at(font);
    double height = -leading;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(0x01000000);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
    }
    layout.endLayout();
    laid->height = height;
    return laid;
}

void LinePainter::drawPlainly(const QRectF& box, int flags, int font, const QString& text)
{
    // Set only when it changes: the painter looks a new font up again for
    // every drawing.
    if (m_painterFont != font) {
        m_painter.setFont(m_fonts.at(font));
        m_painterFont = font;
    }
    m_painter.drawText(box, flags, text);
}

void LinePainter::draw(const QRectF& box, int flags, int font, const QString& text)
{
    if (text.isEmpty() || m_painter.pen().style() == Qt::NoPen)
        return;
    auto& expected = m_expected[size_t(font)];
    const auto found = expected.find(text);
    if (found == expected.end()) {
        drawPlainly(box, flags, font, text);
        return;
    }
    Expected& line = found.value();
    // A text written right to left is aligned by rules of its own.
    const Qt::LayoutDirection direction = m_painter.layoutDirection();
    const bool plainly = direction == Qt::RightToLeft || (direction == Qt::LayoutDirectionAuto && text.isRightToLeft())
                         || drawnPlainly(text, m_deviceFonts.at(font));
    if (plainly || (line.remaining <= 1 && !line.laid)) {
        drawPlainly(box, flags, font, text);
    } else {
        if (!line.laid)
            line.laid = layOut(font, text, direction);
        const Laid& laid = *line.laid;
        const double top = flags & Qt::AlignBottom    ? box.height() - laid.height
                           : flags & Qt::AlignVCenter ? (box.height() - laid.height) / 2
                                                      : 0;
        for (int i = 0; i < laid.layout.lineCount(); ++i) {
            const QTextLine shaped = laid.layout.lineAt(i);
            const double advance = shaped.horizontalAdvance();
            const double left = flags & Qt::AlignRight     ? box.width() - advance
                                : flags & Qt::AlignHCenter ? (box.width() - advance) / 2
                                                           : 0;
            shaped.draw(&m_painter, QPointF(box.x() + left, box.y() + top));
        }
    }
    if (--line.remaining <= 0)
        expected.erase(found);
}

}
