#include "data/CsvFormat.h"

#include "db/DateValue.h"

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace data {
namespace {

bool startsAsFormula(const QString& text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

QString fourDigitYear(QString format)
{
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QString numberText(double value, QChar decimalPoint)
{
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
    f.decimalPoint = locale.decimalPoint().isEmpty() ? QChar(u'.') : locale.decimalPoint().front();
    // Where the comma is the decimal separator, spreadsheets separate the
    // fields of a list with a semicolon.
    f.separator = f.decimalPoint == u',' ? QChar(u';') : QChar(u',');
    f.dateFormat = fourDigitYear(locale.dateFormat(QLocale::ShortFormat));
    f.byteOrderMark = true;
    return f;
}

QString csvQuoted(const QString& text, QChar separator)
{
    const bool formula = startsAsFormula(text);
    if (!formula && !text.contains(separator) && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted;
    quoted.reserve(text.size() + 4);
    quoted += u'"';
    if (formula)
        quoted += u'\'';
    for (const QChar c : text) {
        if (c == u'"')
            quoted += u'"';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

QString csvField(const QVariant& value, db::FieldKind kind, const CsvFlavour& flavour)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
    case db::FieldKind::Float: {
        const double number = value.toDouble();
        return std::isfinite(number) ? numberText(number, flavour.decimalPoint) : QString();
    }
    case db::FieldKind::AutoNumber:
    case db::FieldKind::SmallInt:
    case db::FieldKind::Integer: return QString::number(value.toLongLong());
    case db::FieldKind::Boolean: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case db::FieldKind::DateTime: {
        const double days = value.toDouble();
        if (days == 0 || !std::isfinite(days))
            return {};
        const QDateTime at = db::fromDays(days);
        QString text = at.date().toString(flavour.dateFormat);
        if (at.time() != QTime(0, 0))
            text += u' ' + at.time().toString(QStringLiteral("HH:mm:ss"));
        return csvQuoted(text, flavour.separator);
    }
    case db::FieldKind::Text: break;
    }
    return csvQuoted(value.toString(), flavour.separator);
}

QString csvFieldText(const QString& field)
{
    if (field.size() > 1 && field.front() == u'\'' && startsAsFormula(field.mid(1, 1)))
        return field.mid(1);
    return field;
}

std::optional<double> parseCsvNumber(const QString& text)
{
    QString t = text.trimmed();
    // Currency signs and the blanks (also no-break) that group thousands.
    static const QRegularExpression noise(QStringLiteral("[\\s\\x{00A0}\\x{202F}€$£]|EUR|CHF|USD"));
    t.remove(noise);
    if (t.isEmpty())
        return 0.0;
    const qsizetype dot = t.lastIndexOf(u'.'), comma = t.lastIndexOf(u',');
    if (comma >= 0 && dot >= 0) {
        if (comma > dot) {
            t.remove(u'.');
            t.replace(u',', u'.');
        } else {
            t.remove(u',');
        }
    } else if (comma >= 0) {
        if (t.count(u',') > 1)
            return std::nullopt;
        t.replace(u',', u'.');
    }
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseCsvDate(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    static const QRegularExpression yearAlone(QStringLiteral("^\\d{4}$"));
    if (yearAlone.match(t).hasMatch()) {
        const QDate last(t.toInt(), 12, 31);
        if (last.isValid() && last.year() >= 1800)
            return db::toDays(last);
        return std::nullopt;
    }
    // A time of day after the date is kept.
    QString datePart = t, timePart;
    if (const qsizetype blank = t.indexOf(u' '); blank > 0) {
        datePart = t.left(blank);
        timePart = t.mid(blank + 1).trimmed();
    } else if (const qsizetype tee = t.indexOf(u'T'); tee == 10) {
        datePart = t.left(tee);
        timePart = t.mid(tee + 1);
    }
    QDate day = QDate::fromString(datePart, Qt::ISODate);
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    for (const QString& format : {fourDigitYear(shortFormat), shortFormat, QStringLiteral("d/M/yyyy"),
                                  QStringLiteral("d.M.yyyy"), QStringLiteral("d-M-yyyy")}) {
        if (day.isValid())
            break;
        day = QDate::fromString(datePart, format);
        // Two-digit years read as this century's or the last's, whichever is nearer.
        if (day.isValid() && !format.contains(QLatin1String("yyyy")) && day.year() < 1950)
            day = day.addYears(100);
    }
    if (!day.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        time = QTime::fromString(timePart, QStringLiteral("H:mm:ss"));
        if (!time.isValid())
            time = QTime::fromString(timePart, QStringLiteral("H:mm"));
        if (!time.isValid())
            return std::nullopt;
    }
    return db::toDays(QDateTime(day, time));
}

std::optional<bool> parseCsvBoolean(const QString& text)
{
    const QString t = text.trimmed().toLower();
    static const QStringList yes = {QStringLiteral("1"),  QStringLiteral("true"), QStringLiteral("yes"),
                                    QStringLiteral("y"),  QStringLiteral("x"),    QStringLiteral("vero"),
                                    QStringLiteral("sì"), QStringLiteral("si"),   QStringLiteral("s")};
    static const QStringList no = {
        QString(),           QStringLiteral("0"),    QStringLiteral("false"), QStringLiteral("no"),
        QStringLiteral("n"), QStringLiteral("falso")};
    if (yes.contains(t))
        return true;
    if (no.contains(t))
        return false;
    return std::nullopt;
}

}
