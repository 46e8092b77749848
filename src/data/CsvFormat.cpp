/*
 * Writes single values as CSV fields and undoes part of that on reading. A flavour holds the
 * choices (separator, decimal point, date format, yes and no) and csvField applies them by the
 * kind of the value. Text passes through csvQuoted, which quotes it and, if asked, puts an
 * apostrophe before what a spreadsheet would run as a formula. csvGuardRemoved takes that
 * apostrophe off again by the same test, needsGuard, so the two must change together.
 */
#include "data/CsvFormat.h"

#include "db/DateValue.h"

#include <QDate>
#include <cmath>

namespace data {
namespace {

// Apart from a tab or carriage return at the very front, the first character that is no blank
// decides: "  =A1" is a formula, "a=b" is not.
bool runsAsFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (text.front() == u'\t' || text.front() == u'\r')
        return true;
    for (const QChar c : text) {
        if (c == u' ' || c == QChar(0x00A0))
            continue;
        return c == u'=' || c == u'+' || c == u'-' || c == u'@';
    }
    return false;
}

// Text that already starts with an apostrophe is guarded too. Otherwise "'=x" would be written
// unchanged and lose its own apostrophe when the guard is removed.
bool needsGuard(const QString& text) { return runsAsFormula(text) || text.startsWith(u'\''); }

QString fourDigitYear(QString format)
{
    // The test comes first because a replacement inside "yyyy" would double it to eight letters.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString numberText(double value, QChar decimalPoint)
{
    // The fewest digits that read back as the same double, without exponent or grouping.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (decimalPoint != u'.')
        text.replace(u'.', decimalPoint);
    return text;
}

}

CsvFlavour CsvFlavour::plain() { return {}; }

CsvFlavour CsvFlavour::spreadsheet(const QLocale& locale)
{
    CsvFlavour f;
    // csvField writes numbers without quotes, so the decimal point and the separator must differ,
    // or "3,5" would fall into two fields.
    f.decimalPoint = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().front();
    // Where the comma is the decimal separator, spreadsheets separate the
    // fields of a list with a semicolon.
    f.separator = f.decimalPoint == u',' ? QChar(u';') : QChar(u',');
    f.dateFormat = fourDigitYear(locale.dateFormat(QLocale::ShortFormat));
    f.byteOrderMark = true;
    f.guardFormulas = true;
    // parseCsvBoolean reads both marks back.
    f.yes = QStringLiteral("1");
    f.no = QStringLiteral("0");
    return f;
}

// Quotes only where needed. A guarded text is always quoted, with the apostrophe inside: =A1
// becomes "'=A1".
QString csvQuoted(const QString& text, QChar separator, bool guard)
{
    const bool guarded = guard && needsGuard(text);
    if (!guarded && !text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted;
    quoted.reserve(text.size() + 4);
    quoted += u'"';
    if (guarded)
        quoted += u'\'';
    for (const QChar c : text) {
        // A quote within the text is doubled, so that it does not end the field.
        if (c == u'"')
            quoted += u'"';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

// Expects the field with its quotes already taken off. "'=A1" becomes "=A1", but "'90s" keeps its
// apostrophe, since "90s" would not have been guarded.
QString csvGuardRemoved(const QString& field)
{
    if (field.size() > 1 && field.front() == u'\'' && needsGuard(field.mid(1)))
        return field.mid(1);
    return field;
}

QString csvField(const QVariant& value, db::FieldKind kind, const CsvFlavour& flavour)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
    case db::FieldKind::Float: {
        const double number = value.toDouble();
        // Returned without a guard, so a negative number stays a number. Infinity and NaN have no
        // CSV form and leave the field empty.
        return std::isfinite(number) ? numberText(number, flavour.decimalPoint) : QString();
    }
    case db::FieldKind::AutoNumber:
    case db::FieldKind::SmallInt:
    case db::FieldKind::Integer: return QString::number(value.toLongLong());
    case db::FieldKind::Boolean: return value.toBool() ? flavour.yes : flavour.no;
    case db::FieldKind::DateTime: {
        const double days = value.toDouble();
        // 0 stands for no date, just as parseDateIn reads empty text as 0.
        if (days == 0 || !std::isfinite(days))
            return {};
        const QDateTime at = db::fromDays(days);
        QString text = at.date().toString(flavour.dateFormat);
        // Midnight counts as a date without a time, and the time is left out.
        if (at.time() != QTime(0, 0))
            text += u' ' + at.time().toString(QStringLiteral("HH:mm:ss"));
        // A locale's date format may itself contain the separator.
        return csvQuoted(text, flavour.separator);
    }
    case db::FieldKind::Text: break;
    }
    return csvQuoted(value.toString(), flavour.separator, flavour.guardFormulas);
}

// Accepts the words of several languages, regardless of case and outer blanks. Empty text is no;
// an unknown word gives nullopt, so the caller can tell it from a no.
std::optional<bool> parseCsvBoolean(const QString& text)
{
    // The lists below must hold case-folded words, or they would not match.
    const QString t = text.trimmed().toCaseFolded();
    static const QStringList yes = {QStringLiteral("1"),    QStringLiteral("true"),      QStringLiteral("yes"),
                                    QStringLiteral("y"),    QStringLiteral("x"),         QStringLiteral("vero"),
                                    QStringLiteral("sì"),   QStringLiteral("si"),        QStringLiteral("s"),
                                    QStringLiteral("wahr"), QStringLiteral("ja"),        QStringLiteral("vrai"),
                                    QStringLiteral("oui"),  QStringLiteral("verdadero"), QStringLiteral("verdadeiro"),
                                    QStringLiteral("waar"), QStringLiteral("-1")};
    static const QStringList no = {QString(),
                                   QStringLiteral("0"),
                                   QStringLiteral("false"),
                                   QStringLiteral("no"),
                                   QStringLiteral("n"),
                                   QStringLiteral("falso"),
                                   QStringLiteral("falsch"),
                                   QStringLiteral("nein"),
                                   QStringLiteral("faux"),
                                   QStringLiteral("non"),
                                   QStringLiteral("onwaar"),
                                   QStringLiteral("não")};
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    return std::nullopt;
}

}
