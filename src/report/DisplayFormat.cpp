#include "report/DisplayFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTime>
#include <cmath>

namespace report {

namespace {

// Splits at ';' outside quotes.
QStringList sections(const QString& pattern)
{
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

QString applySection(double value, const QString& section)
{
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
        if (c == QLatin1Char('0') || c == QLatin1Char('#')
            || ((c == QLatin1Char('.') || c == QLatin1Char(',')) && first >= 0)) {
            if (first < 0)
                first = i;
            last = i;
        } else if (c == QLatin1Char('.') && first < 0) {
            first = last = i;
        }
    }
    auto literal = [](const QString& text) {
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
    };
    if (first < 0)
        return literal(section);

    const QString digits = section.mid(first, last - first + 1);
    const int point = digits.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? digits : digits.left(point);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    const bool group = whole.contains(QLatin1Char(','));
    const int minWhole = int(whole.count(QLatin1Char('0')));
    const int minDecimals = int(fraction.count(QLatin1Char('0')));
    const int maxDecimals = minDecimals + int(fraction.count(QLatin1Char('#')));

    const QLocale locale;
    QString number = QString::number(std::fabs(value), 'f', maxDecimals);
    QString intPart = number.section(QLatin1Char('.'), 0, 0);
    QString fracPart = number.section(QLatin1Char('.'), 1, 1);
    while (fracPart.size() > minDecimals && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    if (intPart == QLatin1String("0") && minWhole == 0)
        intPart.clear();
    while (intPart.size() < minWhole)
        intPart.prepend(QLatin1Char('0'));
    if (group && intPart.size() > 3) {
        QString grouped;
        for (int i = 0; i < intPart.size(); ++i) {
            if (i > 0 && (intPart.size() - i) % 3 == 0)
                grouped += locale.groupSeparator();
            grouped += intPart.at(i);
        }
        intPart = grouped;
    }
    QString result = intPart;
    if (!fracPart.isEmpty())
        result += locale.decimalPoint() + fracPart;
    return literal(section.left(first)) + result + literal(section.mid(last + 1));
}

QString shortDatePattern()
{
    QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    if (!pattern.contains(QLatin1String("yyyy")))
        pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

}

QString formatNumber(double value, const QString& pattern)
{
    const QStringList parts = sections(pattern);
    // Round first, so a value that rounds to zero takes the zero section.
    const QString& positive = parts.at(0);
    int decimals = 0;
    if (int point = positive.indexOf(QLatin1Char('.')); point >= 0)
        for (int i = point + 1;
             i < positive.size() && (positive.at(i) == QLatin1Char('0') || positive.at(i) == QLatin1Char('#')); ++i)
            ++decimals;
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    if (rounded == 0 && parts.size() >= 3 && !parts.at(2).isEmpty())
        return applySection(0, parts.at(2));
    if (rounded < 0) {
        if (parts.size() >= 2 && !parts.at(1).isEmpty())
            return applySection(value, parts.at(1));
        return QLatin1Char('-') + applySection(value, positive);
    }
    return applySection(value, positive);
}

QString formatValue(const QVariant& value, const QString& pattern)
{
    if (!value.isValid() || value.isNull())
        return {};
    const QLocale locale;
    switch (value.typeId()) {
    case QMetaType::QString: return value.toString();
    case QMetaType::Bool: {
        if (!pattern.isEmpty()) {
            QStringList parts = sections(pattern);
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
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(number, 'f', QLocale::FloatingPointShortest);
}

}
