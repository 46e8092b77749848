/*
 * Reads and writes one column of a table's current row, converting between the column's kind and
 * the type the caller asks for. A Field keeps no value of its own: reads go through value() to the
 * table's currentValue, and writes end in its writeCurrent. The setters hand a value over to one
 * another until it reaches the branch for the column's kind, so the width cut and the range check
 * apply whichever setter was called. NULL reads as an empty text, zero or false.
 */
#include "db/Field.h"

#include "core/Errors.h"
#include "db/DateValue.h"
#include "db/DisplayFormat.h"
#include "db/Table.h"

#include <cmath>

namespace db {
namespace {

QString numberText(double v)
{
    // Whole numbers without a decimal part, others with the digits they need.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    // Fifteen digits drop the noise of binary fractions: 0.1 + 0.2 gives 0.3.
    return QString::number(v, 'g', 15);
}

// The first `width` UTF-16 units of the text; a character of two units that
// would be cut in half is left out whole, rather than stored as a broken one.
QString cutToWidth(const QString& text, int width)
{
    if (width <= 0 || text.size() <= width)
        return text;
    // With a width of 5 and a pair in units 4 and 5 (counted from 0), the high half would be the
    // last unit kept, so 4 units remain.
    return text.left(text.at(width - 1).isHighSurrogate() ? width - 1 : width);
}

}

const ColumnInfo& Field::info() const { return m_table->column(m_column); }

UserText Field::displayName() const
{
    const ColumnInfo& c = info();
    return c.displayLabel.isEmpty() ? UserText(c.name) : UserText::caption(c.displayLabel, c.name);
}

QVariant Field::value() const { return m_table->currentValue(m_column); }

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (info().kind) {
    case FieldKind::Float: return numberText(v.toDouble());
    case FieldKind::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Gives the locale's short date, not the ISO text that setAsString takes.
    case FieldKind::DateTime: return displayValue(v, {}, true);
    default: return v.toString();
    }
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0.0;
    if (info().kind == FieldKind::Text) {
        double d = 0;
        // parseNumber refuses a blank text, which here counts as zero like NULL.
        if (v.toString().trimmed().isEmpty())
            return 0.0;
        if (!parseNumber(v.toString(), &d))
            throw AppError(
                UserText("[ERR_CAMPO_NUMERO]", "'%1' is not a valid number for %2", {v.toString(), displayName()}));
        return d;
    }
    // True is -1 as a number, the value setAsBoolean writes into number columns too.
    if (info().kind == FieldKind::Boolean)
        return v.toBool() ? -1.0 : 0.0;
    return v.toDouble();
}

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
qint64 Field::asInteger() const { return qint64(std::llround(asFloat())); }

double Field::asDateTime() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return 0.0;
    // Unreadable text gives 0, the same as no date, without an error, whereas setAsString raises
    // one for a date column.
    if (info().kind == FieldKind::Text)
        return storedToDays(v);
    return v.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return false;
    if (info().kind == FieldKind::Text)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return v.toDouble() != 0.0;
}

QString Field::displayText() const
{
    return displayValue(value(), info().displayFormat, info().kind == FieldKind::DateTime);
}

void Field::setValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        clear();
        return;
    }
    switch (info().kind) {
    case FieldKind::Text: setAsString(value.toString()); return;
    case FieldKind::Boolean:
        // QVariant::toBool takes a text such as "no" as true, so a text is compared here instead.
        setAsBoolean(value.typeId() == QMetaType::QString
                         ? value.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                         : value.toBool());
        return;
    case FieldKind::DateTime:
        // An invalid QDate or QDateTime becomes 0 in toDays and so clears the field.
        if (value.typeId() == QMetaType::QDateTime)
            setAsDateTime(toDays(value.toDateTime()));
        else if (value.typeId() == QMetaType::QDate)
            setAsDateTime(toDays(value.toDate()));
        else if (value.typeId() == QMetaType::QString)
            setAsString(value.toString());
        else
            setAsDateTime(value.toDouble());
        return;
    default:
        if (value.typeId() == QMetaType::QString)
            setAsString(value.toString());
        else
            setAsFloat(value.toDouble());
    }
}

void Field::setAsString(const QString& text)
{
    const ColumnInfo& c = info();
    switch (c.kind) {
    case FieldKind::Text: m_table->writeCurrent(m_column, cutToWidth(text, c.width)); return;
    case FieldKind::Boolean:
        setAsBoolean(text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1"));
        return;
    case FieldKind::DateTime: {
        if (text.trimmed().isEmpty()) {
            clear();
            return;
        }
        const double days = storedToDays(text);
        // Blank text was dealt with above, so 0 here means unreadable; the text of 30 December
        // 1899 is refused as well, since its count is 0.
        if (days == 0.0)
            throw AppError(UserText("[ERR_CAMPO_DATA]", "'%1' is not a valid date for %2", {text, displayName()}));
        setAsDateTime(days);
        return;
    }
    default: {
        if (text.trimmed().isEmpty()) {
            clear();
            return;
        }
        double v = 0;
        if (!parseNumber(text, &v))
            throw AppError(UserText("[ERR_CAMPO_NUMERO]", "'%1' is not a valid number for %2", {text, displayName()}));
        setAsFloat(v);
    }
    }
}

void Field::setAsFloat(double value)
{
    const ColumnInfo& c = info();
    switch (c.kind) {
    case FieldKind::Text: setAsString(numberText(value)); return;
    case FieldKind::Boolean: setAsBoolean(value != 0.0); return;
    case FieldKind::DateTime: setAsDateTime(value); return;
    case FieldKind::Float:
        if (!std::isfinite(value))
            throw AppError(
                UserText("[ERR_CAMPO_INFINITO]", "The value for %1 is not a finite number", {displayName()}));
        m_table->writeCurrent(m_column, value);
        return;
    case FieldKind::SmallInt:
        // Tested before rounding and alike on both sides of zero: 32767.4 and -32768 are both
        // refused.
        if (std::fabs(value) > 32767.0)
            throw AppError(UserText("[ERR_CAMPO_FUORI_LIMITI]", "The value %1 is too large for %2",
                                    {QString::number(value), displayName()}));
        [[fallthrough]];
    // Counters and both integer kinds are kept as qint64, rounded to the nearest whole number.
    default: m_table->writeCurrent(m_column, qint64(std::llround(value)));
    }
}

// Passing through a double keeps whole numbers exact up to 2^53.
void Field::setAsInteger(qint64 value) { setAsFloat(double(value)); }

void Field::setAsDateTime(double days)
{
    if (info().kind != FieldKind::DateTime) {
        setAsFloat(days);
        return;
    }
    // Zero means no date, so it is kept as NULL rather than as a number.
    if (days == 0.0)
        clear();
    else
        m_table->writeCurrent(m_column, days);
}

void Field::setAsBoolean(bool value)
{
    if (info().kind == FieldKind::Boolean)
        m_table->writeCurrent(m_column, value);
    else if (info().kind == FieldKind::Text)
        setAsString(value ? QStringLiteral("True") : QStringLiteral("False"));
    else
        setAsFloat(value ? -1.0 : 0.0);
}

void Field::clear() { m_table->writeCurrent(m_column, QVariant()); }

}
