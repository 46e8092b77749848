#pragma once
#include "report/Template.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

namespace report {

QFont toQFont(const FontSpec& spec);

// Measures and breaks text in millimetres at one fine reference resolution,
// so that the lines of a prepared page are the same on every output.
class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();
    double lineHeight(const FontSpec& font);
    double width(const FontSpec& font, const QString& text);
    // Breaks at line feeds and, with wrap, at word boundaries to fit widthMm.
    QStringList breakLines(const FontSpec& font, const QString& text, double widthMm, bool wrap);

private:
    struct Metrics;
    Metrics& metrics(const FontSpec& font);
    QImage m_device;
    QHash<QString, std::shared_ptr<Metrics>> m_cache;
};

}
