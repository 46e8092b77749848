/*
 * Turns numbers, dates, times and yes/no values into text by a pattern and the default locale.
 * formatValue picks the route by the value's type, and with a pattern it hands what converts to a
 * number to formatNumber. That one takes the parsed pattern from a per-thread cache, rounds the
 * value to choose a section, and has applySection write the digits.
 */
#include "report/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <cmath>
#include <vector>

namespace report {

namespace {

// Splits at ';' outside quotes.
QStringList sections(const QString& pattern)
{
    // Quotes stay in the parts, since readSection must still tell quoted text from placeholders.
    // Even an empty pattern yields one part, which lets callers use parts.at(0).
    QStringList parts;
    QString current;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            parts << current;
            current.clear();
        } else {
            current += c;
        }
    }
    parts << current;
    return parts;
}

// Quotes removed from a literal part of a section.
QString literal(QStringView text)
{
    QString out;
    QChar q;
    for (QChar c : text) {
        if (!q.isNull()) {
            if (c == q)
                q = QChar();
            else
                out += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            q = c;
        } else {
            out += c;
        }
    }
    return out;
}

// One section of a number pattern, read once.
struct NumberSection {
    // Tells a section left out, as the middle one in "0;;#", from one that prints text without
    // digits; formatNumber passes over the former.
    bool empty = true;
    bool hasDigits = false;
    QString before, after; // printed as written around the digits; the whole section without digits
    bool group = false;
    int minWhole = 0, minDecimals = 0, maxDecimals = 0;
};

// For "#,##0.00 €" the digit pattern runs from the first # to the last 0, giving group on,
// minWhole 1, minDecimals 2, maxDecimals 2 and " €" as after.
NumberSection readSection(const QString& section)
{
    NumberSection read;
    read.empty = section.isEmpty();
    // Locate the digit pattern: from the first placeholder to the last one.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        // A comma before the first placeholder is plain text; later it belongs to the digits. A
        // point can itself open the digits, as in ".00".
        if (c == QLatin1Char('0') || c == QLatin1Char('#')
            || ((c == QLatin1Char('.') || c == QLatin1Char(',')) && first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        } else if (c == QLatin1Char('.') && first < 0) {
            first = last = i;
        }
    }
    if (first < 0) {
        read.before = literal(section);
        return read;
    }
    read.hasDigits = true;
    const QStringView digits = QStringView(section).mid(first, last - first + 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QStringView whole = point < 0 ? digits : digits.left(point);
    const QStringView fraction = point < 0 ? QStringView() : digits.mid(point + 1);
    read.group = whole.contains(QLatin1Char(','));
    read.minWhole = int(whole.count(QLatin1Char('0')));
    read.minDecimals = int(fraction.count(QLatin1Char('0')));
    read.maxDecimals = read.minDecimals + int(fraction.count(QLatin1Char('#')));
    read.before = literal(QStringView(section).left(first));
    read.after = literal(QStringView(section).mid(last + 1));
    return read;
}

// Writes the magnitude; the sign is up to formatNumber or the section's own text. 1234.5 under
// "#,##0.0#" becomes "1234.50", loses the last zero because one decimal is required, and ends as
// 1,234.5 where the locale groups with a comma.
QString applySection(double value, const NumberSection& section, const QLocale& locale)
{
    if (!section.hasDigits)
        return section.before;
    const QString number = QString::number(std::fabs(value), 'f', section.maxDecimals);
    const qsizetype point = number.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? number : number.left(point);
    QStringView fracPart = point < 0 ? QStringView() : QStringView(number).mid(point + 1);
    while (fracPart.size() > section.minDecimals && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // Without a '0' in the whole part, 0.5 under "#.##" prints as .5 and zero under "#" as
    // nothing.
    if (intPart == QLatin1String("0") && section.minWhole == 0)
        intPart.clear();
    // Padding comes before grouping so the added zeros are grouped too: 42 under "0,000" becomes
    // 0042, then 0,042.
    if (intPart.size() < section.minWhole)
        intPart.prepend(QString(section.minWhole - intPart.size(), QLatin1Char('0')));
    QString result = section.before;
    if (section.group && intPart.size() > 3) {
        const QString separator = locale.groupSeparator();
        for (int i = 0; i < intPart.size(); ++i) {
            // A separator goes where the digits still to come are a multiple of three: in 1234567
            // before the 2 and the 5.
            if (i > 0 && (intPart.size() - i) % 3 == 0)
                result += separator;
            result += intPart.at(i);
        }
    } else {
        result += intPart;
    }
    if (!fracPart.isEmpty()) {
        result += locale.decimalPoint();
        result += fracPart;
    }
    return result += section.after;
}

// A number pattern read into its sections, and the decimals its value is
// rounded to before a section is chosen.
struct NumberPattern {
    std::vector<NumberSection> sections;
    int decimals = 0;
};

NumberPattern readPattern(const QString& pattern)
{
    NumberPattern read;
    const QStringList parts = sections(pattern);
    for (const QString& part : parts)
        read.sections.push_back(readSection(part));
    // The first section alone sets the rounding: "0.00;(0)" gives decimals 2, whichever section
    // then prints.
    const QString& positive = parts.at(0);
    if (int point = int(positive.indexOf(QLatin1Char('.'))); point >= 0)
        for (int i = point + 1;
             i < positive.size() && (positive.at(i) == QLatin1Char('0') || positive.at(i) == QLatin1Char('#')); ++i)
            ++read.decimals;
    return read;
}

// A list prints thousands of values in the few patterns of its columns.
const NumberPattern& numberPattern(const QString& pattern)
{
    // One cache per thread needs no lock. The returned reference points into the hash and holds
    // until a later call inserts or clears, so use it before asking for another pattern.
    thread_local QHash<QString, NumberPattern> read;
    if (const auto found = read.constFind(pattern); found != read.constEnd())
        return *found;
    if (read.size() >= 256)
        read.clear();
    return *read.insert(pattern, readPattern(pattern));
}

QString shortDatePattern()
{
    QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    // The test for yyyy comes first because the replacement would match twice in it and give
    // yyyyyyyy; dd/MM/yy becomes dd/MM/yyyy.
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

}

QString formatNumber(double value, const QString& pattern)
{
    const NumberPattern& read = numberPattern(pattern);
    const std::vector<NumberSection>& parts = read.sections;
    const QLocale locale;
    // Round first, so a value that rounds to zero takes the zero section.
    const double scale = std::pow(10.0, read.decimals);
    // -0.004 under "0.00;;#" scales to -0.4 and rounds to zero, so the third section is used and
    // nothing is printed. Under "0.00" alone it prints 0.00 with no minus, since the rounded value
    // is not below zero.
    const double rounded = std::round(value * scale) / scale;
    if (rounded == 0 && parts.size() >= 3 && !parts.at(2).empty)
        return applySection(0, parts.at(2), locale);
    if (rounded < 0) {
        // A negative section carries its own sign: -5 under "0.00;(0.00)" prints (5.00). It gets
        // the unrounded value, as its number of decimals may differ from the first section's.
        if (parts.size() >= 2 && !parts.at(1).empty)
            return applySection(value, parts.at(1), locale);
        return QLatin1Char('-') + applySection(value, parts.at(0), locale);
    }
    return applySection(value, parts.at(0), locale);
}

QString formatValue(const QVariant& value, const QString& pattern)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    const QLocale locale;
    switch (value.typeId()) {
    case QMetaType::Bool: {
        if (!pattern.isEmpty()) {
            QStringList parts = sections(pattern);
            // value() gives an empty string when the pattern has no second part, so "paid" alone
            // prints nothing for no.
            return value.toBool() ? parts.value(0) : parts.value(1);
        }
        return value.toBool() ? locale.toString(1) : locale.toString(0);
    }
    case QMetaType::QDate: return locale.toString(value.toDate(), pattern.isEmpty() ? shortDatePattern() : pattern);
    case QMetaType::QDateTime: {
        QDateTime dt = value.toDateTime();
        if (pattern.isEmpty())
            return locale.toString(dt.date(), shortDatePattern()) + QLatin1Char(' ')
                   + locale.toString(dt.time(), QStringLiteral("HH:mm"));
        return locale.toString(dt, pattern);
    }
    case QMetaType::QTime:
        return locale.toString(value.toTime(), pattern.isEmpty() ? QStringLiteral("HH:mm") : pattern);
    default: break;
    }
    bool ok = false;
    double number = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    if (!pattern.isEmpty())
        return formatNumber(number, pattern);
    // Grouping is switched off on a copy, and the shortest form that reads back as the same double
    // is printed: 0.1 stays 0.1.
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(number, 'f', QLocale::FloatingPointShortest);
}

}
