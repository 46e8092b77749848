#pragma once
#include "report/Template.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace report {

QFont toQFont(const FontStyle& style);

// One family in place of every family the templates name, for laying out and
// drawing alike; empty (the default) keeps the templates' own. Which of the
// named fonts a machine has decides where lines break, so the tests lay out
// in a font they carry with them.
void setFamilyOverride(const QString& family);

// Measures and breaks text in millimetres at one fine reference resolution,
// so that the lines of a prepared page are the same on every output.
class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();
    // A handle for the font, for the calls below; the same font gives the same handle.
    int font(const FontStyle& font);
    double lineHeight(int font) const;
    double width(int font, const QString& text) const;
    // Breaks at line feeds and, with wrap, at word boundaries to fit widthMm;
    // without wrap, a line too long for widthMm is cut short with an ellipsis.
    QStringList breakLines(int font, const QString& text, double widthMm, bool wrap);

private:
    QStringList laidOut(int font, const QString& text, double widthMm, bool wrap);

    // The lines of texts broken before, for each box they were broken for: a
    // list repeats its producers, years, prices and quantities from row to
    // row, and shaping a text costs far more than looking it up.
    struct Breaks {
        int font;
        double widthMm;
        bool wrap;
        QHash<QString, QStringList> lines;
    };
    std::vector<Breaks> m_breaks;
    struct Metrics;
    QImage m_device;
    QList<FontStyle> m_fontStyles;
    std::vector<std::unique_ptr<Metrics>> m_metrics;
};

}
