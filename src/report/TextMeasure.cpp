/*
 * Measures and breaks text by working in pixels at 1200 dpi against a one-pixel image that exists
 * only to carry that resolution, then scaling the results to millimetres. Callers first get a
 * handle from font() and pass it to the other methods; it indexes two lists that grow together and
 * never shrink. breakLines() answers from its store of earlier results where it can and leaves the
 * real work to laidOut().
 */
#include "report/TextMeasure.h"

#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace report {

namespace {
constexpr double referenceDpi = 1200;
// 25.4 / 1200 is about 0.0212 mm, so a 100 mm box is about 4724 pixels wide.
constexpr double mmPerPixel = 25.4 / referenceDpi;

QString& familyOverride()
{
    static QString family;
    return family;
}
}

// Read only when toQFont() runs: a style that already has a handle keeps its old family, so set
// this before the first font() call.
void setFamilyOverride(const QString& family) { familyOverride() = family; }

QFont toQFont(const FontStyle& style)
{
    // A comma-separated name becomes an ordered list of fallbacks: "A, B" gives A, then B. With no
    // usable name, Qt's default family stays.
    QFont font;
    QStringList families;
    const QString& named = familyOverride().isEmpty() ? style.family : familyOverride();
    for (const QString& family : named.split(QLatin1Char(',')))
        if (!family.trimmed().isEmpty())
            families << family.trimmed();
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

struct TextMeasure::Metrics {
    QFont font;
    QFontMetricsF metrics;
    double lineHeight;
    Metrics(const QFont& f, QPaintDevice* device)
        : font(f, device), metrics(font, device), lineHeight(metrics.lineSpacing() * mmPerPixel)
    {}
};

TextMeasure::TextMeasure() : m_device(1, 1, QImage::Format_RGB32)
{
    // QImage takes whole dots per metre: 1200 / 0.0254 is about 47244.09, which rounds to 47244.
    const int dotsPerMeter = int(referenceDpi / 0.0254 + 0.5);
    m_device.setDotsPerMeterX(dotsPerMeter);
    m_device.setDotsPerMeterY(dotsPerMeter);
}

TextMeasure::~TextMeasure() = default;

int TextMeasure::font(const FontStyle& font)
{
    int index = int(m_fontStyles.indexOf(font));
    if (index < 0) {
        m_fontStyles.append(font);
        m_metrics.push_back(std::make_unique<Metrics>(toQFont(font), &m_device));
        index = int(m_fontStyles.size()) - 1;
    }
    return index;
}

double TextMeasure::lineHeight(int font) const { return m_metrics.at(size_t(font))->lineHeight; }

double TextMeasure::width(int font, const QString& text) const
{
    return m_metrics.at(size_t(font))->metrics.horizontalAdvance(text) * mmPerPixel;
}

QStringList TextMeasure::breakLines(int font, const QString& text, double widthMm, bool wrap)
{
    // Kept within bounds: texts a box, and boxes (the designer's resizing
    // makes a new one at every width).
    constexpr qsizetype kKept = 20000;
    constexpr size_t kBoxes = 256;
    auto same = [&](const Breaks& b) { return b.font == font && b.widthMm == widthMm && b.wrap == wrap; };
    auto box = std::find_if(m_breaks.begin(), m_breaks.end(), same);
    if (box == m_breaks.end()) {
        // Clearing also drops the box iterator, so the insertion below asks for end() afresh.
        if (m_breaks.size() >= kBoxes)
            m_breaks.clear();
        box = m_breaks.insert(m_breaks.end(), Breaks{font, widthMm, wrap, {}});
    }
    if (const auto found = box->lines.constFind(text); found != box->lines.constEnd())
        return found.value();
    if (box->lines.size() >= kKept)
        box->lines.clear();
    QStringList lines = laidOut(font, text, widthMm, wrap);
    box->lines.insert(text, lines);
    return lines;
}

QStringList TextMeasure::laidOut(int font, const QString& text, double widthMm, bool wrap)
{
    QStringList lines;
    Metrics& m = *m_metrics.at(size_t(font));
    const double widthPx = widthMm / mmPerPixel;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        // An empty paragraph still yields one line, so blank lines keep their height, and a
        // paragraph that fits skips the costly layout.
        if (paragraph.isEmpty() || m.metrics.horizontalAdvance(paragraph) <= widthPx) {
            lines << paragraph;
            continue;
        }
        if (!wrap) {
            // Cut at the box's edge, never drawn over the neighbour.
            lines << m.metrics.elidedText(paragraph, Qt::ElideRight, std::max(0.0, widthPx));
            continue;
        }
        QTextLayout layout(paragraph, m.font, &m_device);
        QTextOption option;
        // A single word wider than the box is broken inside the word instead of running past the
        // edge.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(widthPx);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // Spaces at a break would shift right-aligned or centred text; leading spaces stay.
            while (piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    return lines;
}

}
