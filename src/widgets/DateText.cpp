/*
 * Turns typed text into a date and works out the format in which a date is shown, both from the
 * locale's short format. parse() cuts the text into digit groups, order() says which group is the
 * day, month or year, and fullYear() completes a two-digit year before QDate judges the result.
 * Nothing is kept between calls, and today is passed in, so equal arguments give equal dates.
 */
#include "widgets/DateText.h"

#include <QList>

namespace datetext {
namespace {

enum class Part { Day, Month, Year };

// The order of day, month and year in the locale's short format.
QList<Part> order(const QLocale& locale)
{
    QList<Part> parts;
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QChar previous;
    for (const QChar c : format) {
        // Only the first letter of a run counts: "dd/MM/yyyy" gives day, month, year and "M/d/yy"
        // gives month, day, year.
        if (c != previous) {
            if (c == QLatin1Char('d'))
                parts << Part::Day;
            else if (c == QLatin1Char('M'))
                parts << Part::Month;
            else if (c == QLatin1Char('y'))
                parts << Part::Year;
        }
        previous = c;
    }
    // "ddd" names the weekday; a format without all three reads day first.
    if (parts.size() != 3 || !parts.contains(Part::Day) || !parts.contains(Part::Month) || !parts.contains(Part::Year))
        return {Part::Day, Part::Month, Part::Year};
    return parts;
}

int fullYear(int typed, int digits, const QDate& today)
{
    // Four digits stand as typed, so "0027" is the year 27 and not 2027.
    if (digits == 4)
        return typed;
    const int century = (today.year() / 100) * 100;
    const int year = century + typed;
    // With today in 2027, "57" stays 2057, exactly 30 years ahead, while "58" becomes 1958.
    return year > today.year() + 30 ? year - 100 : year;
}

}

QString displayFormat(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    // A weekday or a month name cannot be typed back as digits.
    if (format.contains(QLatin1String("ddd")) || format.contains(QLatin1String("MMM")))
        return QStringLiteral("dd/MM/yyyy");
    QString shown;
    for (qsizetype i = 0; i < format.size();) {
        // A run of y of whatever length becomes "yyyy", so "dd/MM/yy" turns into "dd/MM/yyyy";
        // other characters are copied as they are.
        if (format.at(i) == QLatin1Char('y')) {
            while (i < format.size() && format.at(i) == QLatin1Char('y'))
                ++i;
            shown += QLatin1String("yyyy");
        } else {
            shown += format.at(i++);
        }
    }
    if (!shown.contains(QLatin1String("yyyy")))
        return QStringLiteral("dd/MM/yyyy");
    return shown;
}

QDate parse(const QString& text, const QLocale& locale, const QDate& today)
{
    const QString typed = text.trimmed();
    QStringList groups;
    QString current;
    for (const QChar c : typed) {
        // isDigit() also accepts the digits of other scripts; the limit of 128 leaves only 0 to 9.
        if (c.isDigit() && c.unicode() < 128) {
            current += c;
        } else if (!mayType(c)) {
            return {};
        } else if (!current.isEmpty()) {
            // Separators in a row close one group only, so "15. 6. 2027" still gives three groups.
            groups << current;
            current.clear();
        }
    }
    if (!current.isEmpty())
        groups << current;

    const QList<Part> parts = order(locale);
    // Digits only: two for the day, two for the month and two or four for the year.
    if (groups.size() == 1 && (groups.first().size() == 8 || groups.first().size() == 6)) {
        // Taking the only group out empties the list, so that the three pieces cut below become
        // its whole content.
        const QString digits = groups.takeFirst();
        const int yearWidth = digits.size() == 8 ? 4 : 2;
        qsizetype at = 0;
        for (Part p : parts) {
            const int width = p == Part::Year ? yearWidth : 2;
            // Day first, "150627" is cut into 15, 06 and 27; month first, "06152027" is cut into
            // 06, 15 and 2027.
            groups << digits.mid(at, width);
            at += width;
        }
    }
    if (groups.size() != 3)
        return {};

    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString& g = groups.at(i);
        const int value = g.toInt();
        switch (parts.at(i)) {
        case Part::Day:
            if (g.size() > 2)
                return {};
            day = value;
            break;
        case Part::Month:
            if (g.size() > 2)
                return {};
            month = value;
            break;
        case Part::Year:
            // A year of one or three digits is refused rather than guessed at.
            if (g.size() != 2 && g.size() != 4)
                return {};
            year = fullYear(value, int(g.size()), today);
            break;
        }
    }
    // The parts were checked for length only; this is where a day such as 31 February is refused.
    if (year < 1 || !QDate::isValid(year, month, day))
        return {};
    return QDate(year, month, day);
}

// parse() relies on this too: one character refused here makes the whole text invalid.
bool mayType(QChar c)
{
    return (c.isDigit() && c.unicode() < 128) || c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-')
           || c == QLatin1Char(' ');
}

}
