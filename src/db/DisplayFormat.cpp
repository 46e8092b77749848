/*
 * Turns stored values into display text and typed text back into numbers. displayValue sorts a
 * value by null, date, boolean and number, in that order, and hands numbers to formatNumber.
 * Output follows the default QLocale without group separators, while parseNumber accepts either
 * separator whatever the locale.
 */
#include "db/DisplayFormat.h"

#include "db/DateValue.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace db {

QString formatNumber(double value, const QString& format)
{
    // Returns before the zero test below, so without a format zero shows as "0".
    if (format.isEmpty())
        return QString::number(value, 'g', 15);
    // "0.#…": as many decimals as there are '#', at most, trailing zeros dropped.
    const bool optional = format.startsWith(QLatin1String("0.#"));
    int decimals = format.startsWith(QLatin1String("0.00")) ? 2 : 0;
    if (optional)
        while (2 + decimals < format.size() && format.at(2 + decimals) == QLatin1Char('#'))
            ++decimals;
    const double scale = std::pow(10.0, decimals);
    const double shown = std::round(value * scale) / scale;
    // Tested after rounding: with two decimals 0.004 is blank too, and -0.004 never shows as
    // "-0.00".
    if (shown == 0.0)
        return {};
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = locale.toString(shown, 'f', decimals);
    // The separator stops the chopping, so 10 under "0.##" goes from "10.00" to "10", not "1".
    if (optional) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(locale.decimalPoint()))
            text.chop(locale.decimalPoint().size());
    }
    return text;
}

QString displayValue(const QVariant& value, const QString& format, bool isDate)
{
    if (!value.isValid() || value.isNull())
        return {};
    // Comes before the number test because dates arrive as doubles too.
    if (isDate) {
        const QDateTime at = fromDays(value.toDouble());
        if (!at.isValid())
            return {};
        const QString day = QLocale().toString(at.date(), QLocale::ShortFormat);
        return at.time() == QTime(0, 0) ? day : day + QLatin1Char(' ') + at.time().toString(QStringLiteral("HH:mm"));
    }
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong
        || value.typeId() == QMetaType::Int)
        return formatNumber(value.toDouble(), format);
    return value.toString();
}

bool parseNumber(const QString& text, double* value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d*)(?:[.,](\\d*))?\\s*$"));
    const auto m = number.match(text);
    // "5." and ".5" pass, a lone separator does not; "1.234,5" already failed the pattern.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return false;
    bool ok = false;
    const double v = (m.captured(1) + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2)) + QLatin1Char('.')
                      + (m.captured(3).isEmpty() ? QStringLiteral("0") : m.captured(3)))
                         .toDouble(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

}
